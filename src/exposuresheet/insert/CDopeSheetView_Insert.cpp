// The window's insertion and acquisition actions: each update slot says
// where the action applies, each command slot hands it to the controller.
#include "exposuresheet/window/CDopeSheetView.h"

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "gui/commands/GUT_CmdUI.h"
#include "sheetcommands/acquire/UT_TWAIN.h"

#include <QCoreApplication>

// The slots pass no arguments and hold no state: the controller finds the target cell through the
// global cursor when the command runs.
void CDopeSheetView::OnDopeSheetImportImages() { m_impl->DopeSheetImportImages(); }
void CDopeSheetView::OnUpdateDopeSheetImportImages(GUT_CmdUI* record)
{
    // One bitmap cell has to be selected. The scanner slots further down pass their record here,
    // so a change to this test changes them too.
    record->SetEnabled(DS_DopeSheetViewImpl::HasFileImporter() && m_impl->IsBitmapColumn() &&
                       m_impl->OnlyOneCellSelected());
}

void CDopeSheetView::OnImportMovie() { m_impl->DopeSheetImportMovie(); }
void CDopeSheetView::OnUpdateImportMovie(GUT_CmdUI* record)
{
    // A movie needs the media framework besides the importer. The number of selected cells is not
    // tested, unlike for still images.
    record->SetEnabled(DS_DopeSheetViewImpl::HasFileImporter() && DS_DopeSheetViewImpl::HasMediaFramework() &&
                       m_impl->IsBitmapColumn());
}

void CDopeSheetView::OnImportFromPlugin() { m_impl->DopeSheetImportFromPlugin(); }
void CDopeSheetView::OnUpdateImportFromPlugin(GUT_CmdUI* record)
{
    record->SetEnabled(DS_DopeSheetViewImpl::HasFileImporter() && m_impl->OnlyOneCellSelected() &&
                       m_impl->IsVectorColumn());
}

void CDopeSheetView::OnImportSound() { m_impl->DopeSheetImportSound(); }
void CDopeSheetView::OnUpdateImportSound(GUT_CmdUI* record)
{
    // The command goes grey on a cell that already holds sound, so it cannot be started on top of
    // one.
    record->SetEnabled(DS_DopeSheetViewImpl::HasFileImporter() && DS_DopeSheetViewImpl::HasMediaFramework() &&
                       m_impl->IsSoundColumn() && !m_impl->CellContainsSound());
}

// Both texture commands call the same controller method. The flag travels on to the vectoriser:
// false here, true for the panel command below.
void CDopeSheetView::OnImportAndVectorizeTextureOnly() { m_impl->DopeSheetImportVectorizeWithTexture(false); }
void CDopeSheetView::OnUpdateImportAndVectorizeTextureOnly(GUT_CmdUI* record)
{
    record->SetEnabled(DS_DopeSheetViewImpl::HasVectorizer() && m_impl->OnlyOneCellSelected() &&
                       m_impl->IsVectorColumn());
}

void CDopeSheetView::OnImportAndVectorizeToPanel() { m_impl->DopeSheetImportVectorizeWithTexture(true); }
void CDopeSheetView::OnUpdateImportAndVectorizeToPanel(GUT_CmdUI* record)
{
    // The column type is not tested here; a current page element is enough.
    record->SetEnabled(DS_DopeSheetViewImpl::HasVectorizer() && m_impl->HasCurrentPageElement());
}

void CDopeSheetView::OnVectorizeBitmapLevel() { m_impl->DopeSheetVectorizeBitmapLevel(); }
void CDopeSheetView::OnUpdateVectorizeBitmapLevel(GUT_CmdUI* record)
{
    record->SetEnabled(DS_DopeSheetViewImpl::HasVectorizer() && m_impl->IsBitmapColumn());
}

// False keeps the current column as the target. The menu variant below passes true, which first
// makes a new bitmap element for the pages.
void CDopeSheetView::OnTWAINAcquire() { m_impl->DopeSheetTWAINAcquire(false); }
void CDopeSheetView::OnUpdateTWAINAcquire(GUT_CmdUI* record) { OnUpdateDopeSheetImportImages(record); }

void CDopeSheetView::OnMenuTWAINAcquire() { m_impl->DopeSheetTWAINAcquire(true); }

void CDopeSheetView::OnTWAINAcquireAndVectorize() { m_impl->DopeSheetTWAINAcquireVectorize(); }
void CDopeSheetView::OnUpdateTWAINAcquireAndVectorize(GUT_CmdUI* record)
{
    // The scan is what the command needs first: its pages show in the
    // vectorise dialog even while no vectoriser is installed.
    record->SetEnabled(UT_TWAIN::IsAvailable() && m_impl->OnlyOneCellSelected() && m_impl->IsVectorColumn());
}

void CDopeSheetView::OnTWAINSelectSource() { m_impl->DopeSheetTWAINSelectSource(); }
// The record is left alone, so the command keeps whatever state it arrived with.
void CDopeSheetView::OnUpdateTWAINSelectSource(GUT_CmdUI*) {}

// The grabber. The capture window belongs to the application: reached by name.
void CDopeSheetView::openCaptureWindow()
{
    // The slot is looked up by name at run time, so renaming it would still compile and then fail
    // with just a Qt warning. The direct connection runs it before this call returns.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "OnStartImageAcquisition", Qt::DirectConnection);
}

void CDopeSheetView::updateCameraGrab(GUT_CmdUI* record)
{
    // As the application's own Acquire Images... command: on while a capture window exists.
    record->SetEnabled(false);
    // The record was switched off first, so it stays off when the application has no slot of this
    // name. The type in Q_ARG must be spelled as in the slot's signature for Qt to match it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "OnUpdateMenuStartImageAcquisition", Qt::DirectConnection,
                              Q_ARG(GUT_CmdUI*, record));
}

// One flag stands for both modes, so the two check marks are opposites and act like a pair of
// radio buttons.
void CDopeSheetView::OnTwainMode() { m_cameraMode = false; }
void CDopeSheetView::OnUpdateTwainMode(GUT_CmdUI* record) { record->SetCheck(!m_cameraMode); }
void CDopeSheetView::OnVfwMode() { m_cameraMode = true; }
void CDopeSheetView::OnUpdateVfwMode(GUT_CmdUI* record) { record->SetCheck(m_cameraMode); }

void CDopeSheetView::OnGrabberSelectDevice()
{
    // The grabber commands share this split: camera mode goes to the application's capture window,
    // the other mode to the scanner session.
    if (m_cameraMode)
        openCaptureWindow();
    else
        m_impl->DopeSheetTWAINSelectSource();
}
void CDopeSheetView::OnUpdateGrabberSelectDevice(GUT_CmdUI* record)
{
    if (m_cameraMode)
        updateCameraGrab(record);
    else
        record->SetEnabled(UT_TWAIN::IsAvailable());
}

void CDopeSheetView::OnGrabberWithoutUI()
{
    // In camera mode the choice between with and without a user interface has no effect, as both
    // commands open the same window.
    if (m_cameraMode)
        openCaptureWindow();
    else
        m_impl->DopeSheetTWAINAcquire(false, false);
}
void CDopeSheetView::OnUpdateGrabberWithoutUI(GUT_CmdUI* record)
{
    if (m_cameraMode)
        updateCameraGrab(record);
    else
        OnUpdateDopeSheetImportImages(record);
}

void CDopeSheetView::OnGrabberWithUI()
{
    if (m_cameraMode)
        openCaptureWindow();
    else
        m_impl->DopeSheetTWAINAcquire(false, true);
}
void CDopeSheetView::OnUpdateGrabberWithUI(GUT_CmdUI* record) { OnUpdateGrabberWithoutUI(record); }
