#pragma once
// The SWF exporter: keeps six SWF settings in the "Export" preferences, lets
// the user change them in the SWF settings dialog, drives the SWF export
// over the chosen frames, writes the page beside the movie, shows the
// export's warnings in one message and composes the size report the player
// shows beside the movie.
//
// Settings: kDefaultSettings uses the built-in defaults and stores nothing
// (a quick preview never touches what the user chose); kStoredSettings uses
// the stored ones; kCustomizationDialog stores what the dialog accepts and
// stores nothing when it is cancelled.

#include "app/commands/VZS_ExportInterfaces.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "export/EX_ExporterBase.h"

class FL_SizeReporter;

class EX_FlashExporter : public EX_ExporterBase, public EX_PreviewExporterInterface {
public:
    // The built-in defaults.
    static constexpr int kDefaultJpegQuality = 80;

    EX_FlashExporter() = default;
    ~EX_FlashExporter() override;

    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override;
    int GetSpportedPostExportOperations() const override { return 0; }
    bool PrepareExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                       VL_DrawingView* view, Settings settings, UT_Dialog* settingsDialog,
                       int postExportOperations) override;
    // True only when the whole movie was written; false when cancelled
    // (nothing written) or when the file could not be written.
    bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOperations) override;
    using EX_ExporterBase::DoExport;

    // The application's previews: format 0, the built-in defaults, no dialog.
    bool PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& iterator,
                       VL_View* view) override;
    bool DoExport(UT_Progress* progress, UT_String* report) override;

    void LoadSettings();
    void SaveSettings() const;
    // Runs dialog (an EX_FlashSettingsDialogIntrf) pre-set with the members;
    // accepted, its six values become the members. False when cancelled or
    // when dialog is no SWF settings dialog.
    bool RunCustomizationDialog(UT_Dialog* dialog);

    // The report's lines for a sorted copy of reporter: the header, the
    // title line, then one line per item.
    static UT_String BuildSizeReport(const FL_SizeReporter& reporter);
    // After a written movie: the warnings in one message; without warnings,
    // for a movie not written compressed, the size report appended to report
    // (may be null).
    static void ReportOutcome(const std::vector<UT_String>& warnings, bool compressed, const FL_SizeReporter& sizes,
                              UT_String* report);

    int GetJpegQuality() const { return m_jpegQuality; }
    bool GetProtectMovie() const { return m_protectMovie; }
    bool GetClip() const { return m_clip; }
    bool GetPalette() const { return m_palette; }
    bool GetCompression() const { return m_compression; }
    bool GetIncludePreloader() const { return m_includePreloader; }

private:
    void SetDefaults();
    bool Export(UT_Progress* progress, UT_String* report, const int& postExportOperations);

    int m_jpegQuality = kDefaultJpegQuality;
    bool m_protectMovie = false;
    bool m_clip = false;
    bool m_palette = false;
    bool m_compression = false;
    bool m_includePreloader = false;
    PL_FileSpec m_file;
    AS_SceneExportIterator m_range;
    VL_DrawingView* m_view = nullptr;
};
