// The window's import-with-keying action: the controller opens the keying
// dialog's file chooser, then keys and inserts the files one frame apart.
#include "exposuresheet/window/CDopeSheetView.h"

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

void CDopeSheetView::OnDopeSheetImportImagesWithKeying() { m_impl->DopeSheetImportImagesWithKeying(); }
