#pragma once
// The exporters the export commands offer, in order. The export subsystem
// sits above this library: it installs a source that appends its exporters
// (the SWF exporter, then the movie exporter); until then the list is empty.

#include <vector>

class EX_ExporterBase; // defined by the export subsystem

class GUT_ExporterListSource {
public:
    virtual ~GUT_ExporterListSource() = default;
    // Appends new exporters; the caller of GUT_GetExporterList owns them.
    virtual void AppendExporters(std::vector<EX_ExporterBase*>& exporters) = 0;

    // Not owned; null removes the source.
    static void Install(GUT_ExporterListSource* source);
    static GUT_ExporterListSource* Installed();
};

// Clears exporters and fills it from the installed source.
void GUT_GetExporterList(std::vector<EX_ExporterBase*>& exporters);
