// What the export library gives the application when it loads: the movie
// exporter of the previews.
#include "app/shell/VZS_ComponentFactory.h"
#include "export/EX_QuickTimeExporter.h"

namespace {

struct ExportComponents {
    ExportComponents()
    {
        VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        if (!factory.exporters)
            factory.exporters.emplace();
        factory.exporters->newMovieExporter = []() -> EX_PreviewExporterInterface* {
            return new EX_QuickTimeExporter;
        };
    }
};

const ExportComponents g_exportComponents;

} // namespace
