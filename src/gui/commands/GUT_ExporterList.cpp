/*
 * Keeps one process-wide source pointer and answers each request by emptying the caller's vector
 * and letting that source append.
 */
#include "gui/commands/GUT_ExporterList.h"

namespace {
GUT_ExporterListSource* s_source = nullptr;
}

void GUT_ExporterListSource::Install(GUT_ExporterListSource* source) { s_source = source; }

GUT_ExporterListSource* GUT_ExporterListSource::Installed() { return s_source; }

void GUT_GetExporterList(std::vector<EX_ExporterBase*>& exporters)
{
    exporters.clear();
    if (s_source)
        s_source->AppendExporters(exporters);
}
