#pragma once
// Owns the colour objects of a recovery map read from a store until someone
// takes them (setting an entry's colour to null), whatever way the reading
// ends.
#include "document/colour/CM_Color.h"
#include "document/colour/CM_ColorRecoveryInfo.h"

struct CM_ColorRecoveryMapOwner {
    CM_ColorRecoveryMap& map;
    ~CM_ColorRecoveryMapOwner()
    {
        for (auto& [id, info] : map) {
            delete info.m_color;
            info.m_color = nullptr;
        }
    }
};
