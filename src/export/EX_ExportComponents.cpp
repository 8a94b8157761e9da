// What the export library gives the application when it loads: the
// exporters of the export commands (the SWF exporter first), the export
// dialog, the two preview exporters and the export commands themselves.
#include "app/shell/VZS_ComponentFactory.h"
#include "export/EX_Export.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/dialogs/EX_ExportDialog.h"
#include "export/dialogs/EX_MovieSettingsDialog.h"
#include "export/movie/EX_FlashExporter.h"
#include "export/web/EX_FacebookExporter.h"
#include "export/web/EX_YouTubeExporter.h"
#include "gui/commands/GUT_ExporterList.h"

namespace {

class ExporterList : public GUT_ExporterListSource {
public:
    void AppendExporters(std::vector<EX_ExporterBase*>& exporters) override
    {
        exporters.push_back(new EX_FlashExporter);
        exporters.push_back(new EX_QuickTimeExporter);
    }
};

struct ExportComponents {
    ExportComponents()
    {
        VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        if (!factory.exporters)
            factory.exporters.emplace();
        factory.exporters->newMovieExporter = []() -> EX_PreviewExporterInterface* {
            return new EX_QuickTimeExporter;
        };
        EX_MovieSettingsDialog::Install();
        factory.exporters->newFlashExporter = []() -> EX_PreviewExporterInterface* { return new EX_FlashExporter; };
        GUT_ExporterListSource::Install(&m_list);
        // The dialog has no parent window, whatever the caller offers: it
        // stays up beside the main window while the export waits for it.
        factory.exporters->createExportDialog = [](const std::vector<EX_ExporterBase*>& exporters,
                                                   CAnimationSetObj* project,
                                                   QWidget*) -> EX_ExportDialogInterface* {
            return new EX_ExportDialog(exporters, project, nullptr);
        };
        // The export commands.
        factory.exporters->userExport = &EX_Export::DoUserExport;
        factory.exporters->jpgExport = &EX_Export::DoJpgExport;
        factory.exporters->snapshotExport = &EX_Export::DoSnapshotExport;
        factory.exporters->pdfExport = &EX_Export::DoPdfExport;
        factory.exporters->printerExport = &EX_Export::DoPrinterExport;
        // The clients a full export leaves behind for its upload target.
        EX_Export::s_newYouTubeClient = [](const PL_FileSpec& movie) -> EX_WebExporterInterface* {
            return new EX_YouTubeExporter(movie);
        };
        EX_Export::s_newFacebookClient = [](const PL_FileSpec& movie, double seconds) -> EX_WebExporterInterface* {
            return new EX_FacebookExporter(movie, seconds);
        };
    }
    ~ExportComponents()
    {
        if (GUT_ExporterListSource::Installed() == &m_list)
            GUT_ExporterListSource::Install(nullptr);
    }
    ExporterList m_list;
};

const ExportComponents g_exportComponents;

} // namespace
