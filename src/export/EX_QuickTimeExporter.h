#pragma once
// The movie exporter: writes a range of frames of the animation as a
// QuickTime movie through the installed movie-export component, with the
// component's default settings for the format (the Animation codec at the
// project's frame rate and camera size). The application's movie preview
// prepares it over the frames to preview and plays the file it writes.

#include "app/commands/VZS_ExportInterfaces.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "export/EX_MovieExportComponent.h"

#include <memory>

class EX_QuickTimeExporter : public EX_PreviewExporterInterface {
public:
    static constexpr uint32_t kQuickTimeMovie = 0x4D6F6F56; // 'MooV'

    EX_QuickTimeExporter() = default;

    // Opens the component for format and settles its default settings; a
    // missing component or a failure shows "Unknown error" and gives false.
    bool PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& iterator,
                       VL_View* view) override;
    // Replaces the target, writes the movie; false on any failure or cancel.
    bool DoExport(UT_Progress* progress, UT_String* report) override;

    // A movie size imposed by the caller (both non-zero), else the camera's.
    void SetOverrideSize(int width, int height)
    {
        m_overrideWidth = width;
        m_overrideHeight = height;
    }
    const EX_MovieExportComponent* Component() const { return m_component.get(); }

private:
    void setDefaultSettings(uint32_t format);

    std::unique_ptr<EX_MovieExportComponent> m_component;
    PL_FileSpec m_target;
    AS_SceneExportIterator m_range;
    VL_View* m_view = nullptr;
    uint32_t m_format = 0;
    int m_overrideWidth = 0;
    int m_overrideHeight = 0;
};
