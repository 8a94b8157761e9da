#pragma once
// The product's GUI configuration: the product values set over the GUI
// defaults and the order of the Window menu.

#include "core/settings/GUT_ConfigGUI.h"

class VZSGUIConfig : public GUT_ConfigGUI {
public:
    VZSGUIConfig() = default;

    void Init(BoolMap& bools, IntMap& ints, StringMap& strings) override;
    void GetWindowsMenuOrder(std::list<int>& order) override;
};
