/*
 * Defines the document interface's destructor and its test for sibling-product file extensions.
 */
#include "app/document/TUI_DocumentInterface.h"

TUI_DocumentInterface::~TUI_DocumentInterface() = default;

bool TUI_DocumentInterface::ItIsConsumerProductProjectFile(PL_FileSpec file)
{
    return file.HasExtensionInList(UT_String("dol1;dol2;dol3;rvp;kvp"));
}
