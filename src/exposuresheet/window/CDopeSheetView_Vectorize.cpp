// The window's import-and-vectorise action: the vectorise dialog chooses the
// files and settings on the main window, then the import subsystem's
// vectoriser turns the files into drawings at the cursor as its own undo step.
#include "exposuresheet/window/CDopeSheetView.h"

#include "exposuresheet/dialogs/DS_ImportVectorizeDlg.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "bitmap/IM_BmpVectorize.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/dialogs/GUT_ProgressWnd.h"

#include <memory>

void CDopeSheetView::OnImportAndVectorize() { m_impl->DopeSheetImportVectorize(); }

void CDopeSheetView::OnUpdateImportAndVectorize(GUT_CmdUI* record)
{
    record->SetEnabled(DS_DopeSheetViewImpl::HasVectorizer() && m_impl->OnlyOneCellSelected() &&
                       m_impl->IsVectorColumn());
}
