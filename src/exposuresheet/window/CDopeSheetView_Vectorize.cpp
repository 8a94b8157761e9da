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

void CDopeSheetView::OnImportAndVectorize()
{
    QWidget* parent = this;
    if (MainApplication* app = MainApplication::Instance())
        if (QWidget* main = app->MainWindow())
            parent = main;
    DS_ImportVectorizeDlg dialog(parent, true, nullptr);
    if (dialog.Exec() != 1)
        return;
    const std::vector<PL_FileSpec> files = dialog.GetFilesList();
    UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance;
    if (files.empty() || !provider)
        return;
    std::unique_ptr<IM_BmpVectorize> vectorizer(provider->CreateFilesBmpVectorize(
        AS_GlobalCellIteratorObservable, CAnimationSetObj::s_pAS, files, dialog.GetThreshold(), dialog.GetFilter(),
        static_cast<UT_ImportProviderAbstract::eVectorizationType>(dialog.GetVectorizeType())));
    if (!vectorizer)
        return;
    GUT_ProgressWnd progress(nullptr, "Vectorize", true);
    vectorizer->VectorizeBmp(&progress, false);
}

void CDopeSheetView::OnUpdateImportAndVectorize(GUT_CmdUI* record)
{
    record->SetEnabled(m_impl->OnlyOneCellSelected() && m_impl->IsVectorColumn());
}
