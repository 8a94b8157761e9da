// The window's import-with-keying action: the controller opens the keying
// dialog's file chooser, then keys and inserts the files one frame apart.
#include "exposuresheet/window/CDopeSheetView.h"

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "gui/commands/GUT_CmdUI.h"

void CDopeSheetView::OnDopeSheetImportImagesWithKeying() { m_impl->DopeSheetImportImagesWithKeying(); }

// The keyed images go in as the frames of the current image element through
// the file importer: without either there is nowhere for them to go.
void CDopeSheetView::OnUpdateDopeSheetImportImagesWithKeying(GUT_CmdUI* record)
{
    record->SetEnabled(DS_DopeSheetViewImpl::HasFileImporter() && m_impl->IsBitmapColumn());
}
