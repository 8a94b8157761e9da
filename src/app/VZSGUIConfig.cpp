/*
 * Sets the product's GUI option values after the base class has set its own, and lists window ids
 * in menu order.
 */
#include "app/VZSGUIConfig.h"

void VZSGUIConfig::Init(BoolMap& bools, IntMap& ints, StringMap& strings)
{
    GUT_ConfigGUI::Init(bools, ints, strings);

    bools[InsertBlankCellFlag] = false;
    bools[IconViewTexts] = true;
    bools[ActionHelpTexts] = true;
    bools[DopeSheetFixedHeight] = false;
    bools[DopeSheetDropInserts] = false;
    bools[NewProjectDialog] = true;
    bools[LibraryListNumbering] = false;
    strings[HelpDocument] = UT_String("English.lproj/help/Vorl_Zask_Studio_v5_Help_System.pdf");
}

void VZSGUIConfig::GetWindowsMenuOrder(std::list<int>& order)
{
    // Window ids; -1 is a separator.
    static const int ids[] = {2, 3, 5, 4, -1, 10, 6, 9, -1, 14, 15, 12, 13, 11, 16, -1, 7, 8};
    // Appends without clearing, so a second call on the same list would repeat the 18 entries.
    for (int id : ids)
        order.push_back(id);
}
