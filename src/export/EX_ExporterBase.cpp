/*
 * Every proposed file name is accepted unless an exporter overrides the check.
 */
#include "export/EX_ExporterBase.h"

EX_ExporterBase::~EX_ExporterBase() = default;

bool EX_ExporterBase::CanUseFileNameFor(unsigned long, const UT_String&) { return true; }
