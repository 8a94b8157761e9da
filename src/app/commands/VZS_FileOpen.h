#pragma once
// Opening a project as the working document. The open one is asked to close
// first (closeCurrent false: nothing happens). On success the document views
// are set up around it and the recent-file list gains the opened path; a failed
// open takes the path as given out of the recent list, destroys the new
// document once and brings the start page back on the next event-loop turn
// (the document has shown its message).

#include "core/platform/PL_FileSpecs.h"

#include <functional>

class VZS_RecentFileList;

bool VZS_FileOpen(const PL_FileSpec& file, const std::function<bool()>& closeCurrent, VZS_RecentFileList* recent);
