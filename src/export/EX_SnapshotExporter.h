#pragma once
// The snapshot exporter: writes one frame as one picture file through the
// graphics-image component ('grex', PNG unless the user chose otherwise in
// its settings window). The component's settings are kept per format code
// in "ExportQuickTime" beside the movie exporter's ("xerg" for 'grex').
// Failures end in false: a standard exception silently, anything else with
// one warning.

#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "export/EX_ExporterBase.h"
#include "export/EX_MovieExportComponent.h"

#include <memory>

class MMX_TrackSource;

class EX_SnapshotExporter : public EX_ExporterBase {
public:
    static constexpr unsigned long kGraphicsExporter = EX_MovieExportComponent::kImageSequence; // 'grex'

    EX_SnapshotExporter() = default;
    ~EX_SnapshotExporter() override;

    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override;
    int GetSpportedPostExportOperations() const override { return 0; }
    // settings, settingsDialog and the operations play no part.
    bool PrepareExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                       VL_DrawingView* view, Settings settings, UT_Dialog* settingsDialog,
                       int postExportOperations) override;
    bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOperations) override;
    using EX_ExporterBase::DoExport;

    // Runs the component's settings window and stores what it leaves (also
    // after a cancel). Throws QT_Exception when there is no component.
    void configureExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                         VL_DrawingView* view);
    // The extension of the picture format the stored settings choose ("png"
    // by default).
    static UT_String StoredExtension(unsigned long format);

    int Depth() const { return m_depth; }
    const EX_MovieExportComponent* Component() const { return m_component.get(); }

protected:
    // Throws QT_Exception('nilp') when no component can be opened.
    void SetupExporterComponent();
    bool LoadSettings(unsigned long format);
    void SaveSettings(unsigned long format);

private:
    bool prepare(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                 VL_DrawingView* view);
    bool write(UT_Progress* progress);

    std::unique_ptr<EX_MovieExportComponent> m_component;
    PL_FileSpec m_file;
    AS_SceneExportIterator m_range;
    VL_DrawingView* m_view = nullptr;
    std::unique_ptr<MMX_TrackSource> m_source;
    unsigned long m_format = kGraphicsExporter;
    int m_depth = 0;
};
