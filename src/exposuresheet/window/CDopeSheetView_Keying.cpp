// The window's import-with-keying action: the file chooser opens first, then
// the dialog on the window.
#include "exposuresheet/window/CDopeSheetView.h"

#include "exposuresheet/dialogs/DS_ImportKeyingDlg.h"

void CDopeSheetView::OnDopeSheetImportImagesWithKeying()
{
    DS_ImportKeyingDlg dialog(this);
    dialog.LaunchBrowser();
    dialog.Exec();
}
