/*
 * Numbers the view kinds that VL_View subclasses report through GetViewType.
 */
#pragma once

#include <cstdint>

struct VL_ViewType {
    enum ViewType : int32_t { NoView = 0, CameraView = 1, SideView = 2, TopView = 3, DrawingView = 4 };
};
