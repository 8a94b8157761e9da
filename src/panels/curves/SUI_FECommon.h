#pragma once
// The curve editor's tools: the graph's three (select, zoom, grabber) and the
// tool bar's other buttons.

namespace SUI_FECommon {
enum enFEDTools_t {
    kSelect = 0, kZoom = 1, kGrabber = 2, kToggleGrid = 3, kFitToWindow = 4, kAdd = 5, kDelete = 6, kLockInTime = 7
};
} // namespace SUI_FECommon
