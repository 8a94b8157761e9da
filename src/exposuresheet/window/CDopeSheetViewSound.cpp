// The window's sound, media and lip-sync slots and their update rules; the
// controller performs the operations.

#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "gui/commands/GUT_CmdUI.h"

// Serves the commands whose menu text carries the name of the sound. The name is asked for only on
// a sound column; elsewhere it is empty, which disables the record and leaves its text as it was.
// With the verb "Select" and a sound named "door", the text becomes the translated verb, a space
// and "door".
void CDopeSheetView::updateSoundNamed(GUT_CmdUI* record, const char* verb)
{
    const UT_String name = m_impl->IsSoundColumn() ? m_impl->GetSelectedSoundName() : UT_String();
    record->SetEnabled(!name.empty());
    if (!name.empty())
        record->SetText(UT_String((tr(verb) + QLatin1Char(' ') + name.ToQString()).toStdString().c_str()));
}

// Enables under the same condition as updateSoundNamed, but leaves the text alone, so the commands
// using it keep the label they already have.
void CDopeSheetView::updateSoundRange(GUT_CmdUI* record)
{
    record->SetEnabled(m_impl->IsSoundColumn() && !m_impl->GetSelectedSoundName().empty());
}

// One rule serves the eight mouth commands: a mouth can be set only while the sound at the current
// frame is in lip-sync mode. No check mark is set, so the menu does not show which mouth is in
// use.
void CDopeSheetView::updateLipSyncMouth(GUT_CmdUI* record)
{
    record->SetEnabled(m_impl->IsSoundColumn() && m_impl->IsLipSyncActive());
}

// The first flag is set by the from-begin command and the second by the to-end command; the plain
// select passes neither.
void CDopeSheetView::OnSelectSound() { m_impl->SelectCurrentSound(false, false); }
void CDopeSheetView::OnUpdateSelectSound(GUT_CmdUI* record) { updateSoundNamed(record, "Select"); }
void CDopeSheetView::OnSelectSoundFromBegin() { m_impl->SelectCurrentSound(true, false); }
void CDopeSheetView::OnUpdateSelectSoundFromBegin(GUT_CmdUI* record) { updateSoundRange(record); }
void CDopeSheetView::OnSelectSoundToEnd() { m_impl->SelectCurrentSound(false, true); }
void CDopeSheetView::OnUpdateSelectSoundToEnd(GUT_CmdUI* record) { updateSoundRange(record); }
void CDopeSheetView::OnRemoveSound() { m_impl->RemoveSound(); }
void CDopeSheetView::OnUpdateRemoveSound(GUT_CmdUI* record) { updateSoundNamed(record, "Delete Sound"); }
void CDopeSheetView::OnEditSound() { m_impl->EditSound(); }
// Editing asks for a sound column and nothing more, so it stays enabled on a cell without sound,
// where select and remove are disabled.
void CDopeSheetView::OnUpdateEditSound(GUT_CmdUI* record) { record->SetEnabled(m_impl->IsSoundColumn()); }
void CDopeSheetView::OnPlaySound() { m_impl->OnPlaySound(true); }
void CDopeSheetView::OnUpdatePlaySound(GUT_CmdUI* record)
{
    // Without a registered sound player the command is disabled whatever the column is.
    record->SetEnabled(DS_DopeSheetViewImpl::HasSoundPlayer() && m_impl->IsSoundColumn());
}
void CDopeSheetView::OnPlayOneSound() { m_impl->OnPlaySound(false); }
void CDopeSheetView::OnUpdatePlayOneSound(GUT_CmdUI* record)
{
    // Playing one sound also needs a sound in the current cell, while OnPlaySound(true) is offered
    // on an empty cell of a sound column too.
    record->SetEnabled(DS_DopeSheetViewImpl::HasSoundPlayer() && m_impl->IsSoundColumn() &&
                       m_impl->CellContainsSound());
}
// The flag separates this command from stop-all, which passes true.
void CDopeSheetView::OnStopSound() { m_impl->StopSound(false); }
void CDopeSheetView::OnUpdateStopSound(GUT_CmdUI* record)
{
    record->SetEnabled(m_impl->IsSoundColumn() && m_impl->IsSoundPlaying());
}
void CDopeSheetView::OnStopAllSound() { m_impl->StopSound(true); }
void CDopeSheetView::OnMuteSound() {}
void CDopeSheetView::OnUpdateMuteSound(GUT_CmdUI*) {}

void CDopeSheetView::OnActiveLipSync() { m_impl->ActiveLipSync(); }
void CDopeSheetView::OnUpdateActiveLipSync(GUT_CmdUI* record)
{
    // Leaves before SetCheck, so away from a sound column the record is disabled and its check
    // mark is not touched.
    if (!m_impl->IsSoundColumn()) {
        record->SetEnabled(false);
        return;
    }
    record->SetCheck(m_impl->IsLipSyncActive(), true);
    // Enabling does not look at the lip-sync mode, so the command can be reached with the mode on
    // or off as long as the cell holds a sound.
    record->SetEnabled(m_impl->CellContainsSound());
}
void CDopeSheetView::OnRecomputeLipSync() { m_impl->RecomputeLipSync(); }
void CDopeSheetView::OnUpdateRecomputeLipSync(GUT_CmdUI* record)
{
    // Offered whenever mouths show, valid or not: detecting them again is
    // how the user drops hand-set mouths, and it can be undone.
    record->SetEnabled(m_impl->IsSoundColumn() && m_impl->CellContainsSound() && m_impl->IsLipSyncActive());
}
void CDopeSheetView::OnApplyLipsync() { m_impl->ApplyLipSyncMapping(); }
void CDopeSheetView::OnUpdateApplyLipsync(GUT_CmdUI* record) { record->SetEnabled(m_impl->IsSoundColumn()); }

// Mouths A to G are shapes 1 to 7, X is 8.
void CDopeSheetView::OnLipSyncMouthA() { m_impl->SetUserLipSync(1); }
void CDopeSheetView::OnLipSyncMouthB() { m_impl->SetUserLipSync(2); }
void CDopeSheetView::OnLipSyncMouthC() { m_impl->SetUserLipSync(3); }
void CDopeSheetView::OnLipSyncMouthD() { m_impl->SetUserLipSync(4); }
void CDopeSheetView::OnLipSyncMouthE() { m_impl->SetUserLipSync(5); }
void CDopeSheetView::OnLipSyncMouthF() { m_impl->SetUserLipSync(6); }
void CDopeSheetView::OnLipSyncMouthG() { m_impl->SetUserLipSync(7); }
void CDopeSheetView::OnLipSyncMouthX() { m_impl->SetUserLipSync(8); }
void CDopeSheetView::OnUpdateLipSyncMouthA(GUT_CmdUI* record) { updateLipSyncMouth(record); }
void CDopeSheetView::OnUpdateLipSyncMouthB(GUT_CmdUI* record) { updateLipSyncMouth(record); }
void CDopeSheetView::OnUpdateLipSyncMouthC(GUT_CmdUI* record) { updateLipSyncMouth(record); }
void CDopeSheetView::OnUpdateLipSyncMouthD(GUT_CmdUI* record) { updateLipSyncMouth(record); }
void CDopeSheetView::OnUpdateLipSyncMouthE(GUT_CmdUI* record) { updateLipSyncMouth(record); }
void CDopeSheetView::OnUpdateLipSyncMouthF(GUT_CmdUI* record) { updateLipSyncMouth(record); }
void CDopeSheetView::OnUpdateLipSyncMouthG(GUT_CmdUI* record) { updateLipSyncMouth(record); }
void CDopeSheetView::OnUpdateLipSyncMouthX(GUT_CmdUI* record) { updateLipSyncMouth(record); }

void CDopeSheetView::OnPlayMediaSound() { m_impl->PlayMediaSoundPlayer(); }
void CDopeSheetView::OnStopMediaSound() { m_impl->StopMediaSoundPlayer(); }
void CDopeSheetView::OnMediaExtend() { m_impl->MediaExtend(); }
// Needs a media-link column with a media sequence under the selected frames; CanExtendMedia tests
// both.
void CDopeSheetView::OnUpdateMediaExtend(GUT_CmdUI* record) { record->SetEnabled(m_impl->CanExtendMedia()); }
