/*
 * Recognises project files by extension alone, ignoring case; the file itself is not opened here.
 */
#include "gui/panels/TUI_DocumentInterface.h"

bool TUI_DocumentInterface::ItIsConsumerProductProjectFile(const PL_FileSpec& file)
{
    const UT_String ext = file.GetExtension().lower();
    for (const char* known : {"dol1", "dol2", "dol3", "rvp", "kvp"})
        if (ext == known)
            return true;
    return false;
}
