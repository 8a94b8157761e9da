/*
 * Defines the one shared separator and looks up menu items after checking the index.
 */
#include "timeline/toolkit/TL_Menu.h"

TL_MenuItem::~TL_MenuItem() = default;

TL_MenuSeparator TL_MenuSeparator::m_globalInstance;

const TL_MenuItem* TL_Menu::GetItem(int index) const
{
    if (index < 0 || index >= GetNumberOfItems())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}
