// The window's clipboard slots: copy, cut, paste (through the application's
// paste redirector, where the window is a paster) and paste as new objects.

#include "exposuresheet/window/CDopeSheetView.h"

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "core/settings/UT_ConfigStrings.h"
#include "gui/commands/GUT_CmdUI.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"

namespace {

// Prefers the live configuration object, whose strings are translated; while there is none, the
// static lookup answers for the same key.
UT_String clipboardText(UT_ConfigStrings::StringConfig_t key)
{
    if (UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance())
        return strings->GetTranslatedConfigString(key);
    return UT_Config<UT_ConfigStrings>::GetConfig(key);
}

} // namespace

// An empty selection makes this a no-op, whatever state the menu entry is in.
void CDopeSheetView::copy()
{
    if (m_impl->IsSelection())
        m_impl->Copy();
}

void CDopeSheetView::updateCopy(GUT_CmdUI* record)
{
    // With nothing selected IsEmpty answers true, because no column fails its test, so the command
    // is disabled in that case as well. The disabled entry shows the plain label, the enabled one
    // the configured text.
    if (!m_impl->IsEditable() || m_impl->IsEmpty()) {
        record->SetEnabled(false);
        record->SetText(UT_String(tr("&Copy")));
        return;
    }
    record->SetEnabled(true);
    record->SetText(clipboardText(UT_ConfigStrings::kCopyCell));
}

void CDopeSheetView::cut()
{
    if (m_impl->IsSelection())
        m_impl->Cut();
}

void CDopeSheetView::updateCut(GUT_CmdUI* record)
{
    if (!m_impl->IsEditable() || m_impl->IsEmpty()) {
        record->SetEnabled(false);
        record->SetText(UT_String(tr("Cu&t")));
        return;
    }
    record->SetEnabled(true);
    record->SetText(clipboardText(UT_ConfigStrings::kCutCell));
}

void CDopeSheetView::paste() { GUT_PasteRedirector::GetInstance().paste(); }

void CDopeSheetView::updatePaste(GUT_CmdUI* record) { GUT_PasteRedirector::GetInstance().updatePaste(record); }

// The return value repeats the enabled state. An empty selection counts as editable, so clipboard
// data alone is then enough.
bool CDopeSheetView::updatePasteStrategy(GUT_CmdUI* record)
{
    if (DC_ClipBoardInfo::IsClipboardDataAvailable() && m_impl->IsEditable()) {
        record->SetEnabled(true);
        record->SetText(clipboardText(UT_ConfigStrings::kPasteCell));
        return true;
    }
    record->SetEnabled(false);
    record->SetText(UT_String(tr("&Paste")));
    return false;
}

// The ordinary paste goes into the selection; pasting as new objects is the
// separate command below.
void CDopeSheetView::pasteStrategy() { m_impl->Paste(false); }

void CDopeSheetView::OnEditPasteNewObject() { m_impl->Paste(true); }

void CDopeSheetView::OnUpdateEditPasteNewObject(GUT_CmdUI* record)
{
    record->SetText(UT_String(tr("P&aste New Object")));
    // Clipboard data is the one condition here; unlike the ordinary paste, the selection does not
    // have to be editable.
    record->SetEnabled(DC_ClipBoardInfo::IsClipboardDataAvailable());
}
