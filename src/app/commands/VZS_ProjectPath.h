#pragma once
// The file an open of a path loads: a project folder (".vzpd") stands for its
// main file, the one named after the folder, else the first ".vzp" file the
// folder lists (a project renamed by hand). Anything else is opened as given,
// so a folder that holds no main file is reported by the open itself.

#include "core/platform/PL_FileSpecs.h"

PL_FileSpec VZS_ResolveProjectPath(const PL_FileSpec& file);
