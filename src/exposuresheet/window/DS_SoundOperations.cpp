// The controller's sound, media and lip-sync operations: placing, removing,
// playing and stopping the sounds of the current sound element, the media
// sound, media extension and the lip-sync commands. Sound playback, the
// lip-sync progress window and the mapping dialog belong to the player
// manager the media framework installs; without it nothing plays and the
// mapping does nothing.

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "sheetcommands/DC_DrawingNoteCommands.h"
#include "sheetcommands/DC_SoundCommands.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// The gate for the sound and lip-sync methods below: the result is null unless the element under
// the global cursor is an AS_SoundLevel and also reports the type kSound. Callers take null as
// nothing to do and return without a message.
AS_SoundLevel* currentSoundLevel()
{
    auto* sound = dynamic_cast<AS_SoundLevel*>(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr());
    return sound && sound->GetLevelType().Get() == AS_DopeSheetLevelType::kSound ? sound : nullptr;
}

AS_DopeSheetId currentSceneId(CAnimationSetObj* project)
{
    // With no project or no current scene the id is -1, so the commands below can be built without
    // a null check of their own at each call.
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1);
}

// Stands in for the progress window when the media framework shows none:
// the analysis still needs somewhere to report.
class QuietLipSyncProgress : public SE_SoundConverterProgressIntrf {
public:
    void Show() override {}
    void Hide() override {}
    void SetBuffNumber(int) override {}
    void SetMax(int) override {}
    bool StepTo(int) override { return true; }
};

std::unique_ptr<SE_SoundConverterProgressIntrf> lipSyncProgress(QWidget* parent)
{
    // The caller owns the result, and it is not null whichever branch made it. Commands receive it
    // as a raw pointer, so the caller has to keep it alive until the command has run.
    SE_SoundPlayerManagerAbstract* players = SE_SoundPlayerManagerAbstract::m_impl;
    SE_SoundConverterProgressIntrf* made = players ? players->CreateLipSyncProgress(parent) : nullptr;
    if (made)
        return std::unique_ptr<SE_SoundConverterProgressIntrf>(made);
    return std::make_unique<QuietLipSyncProgress>();
}

// The visible elements in the order of a full iteration, each with the
// iterator standing on it.
template <typename Visit>
void forEachVisibleLevel(const AS_CellIterator& from, Visit visit)
{
    // The walk moves a copy, so the cursor passed in stays where it is. Both callers pass the
    // global cursor, which must not jump while names are being collected.
    AS_CellIterator it(from);
    it.BeginVisibleFullIteration(true);
    if (it.IsEmptySelection())
        return;
    do {
        // A position without an element is passed over and visit is not called for it. When visit
        // returns false the walk ends at once.
        if (AS_DopeSheetLevelObj* level = it.GetCurrentLevelPtr())
            if (!visit(level, it))
                return;
    } while (it.NextLevel());
}

} // namespace

void DS_DopeSheetViewImpl::ImportSound(const UT_String& name)
{
    AS_SoundLevel* sound = currentSoundLevel();
    CAnimationSetObj* p = project();
    if (!sound || !p)
        return;
    SE_SoundBufferIntrf* buffer = SE_SoundBufferFactoryAbstract::GetSoundBuffer(name);
    if (!buffer)
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    const int frame = cursor.GetCurrentFrame();
    DC_ImportSoundCommand command(p, true, cursor, frame, buffer->GetSoundData().get(), nullptr, currentSceneId(p));
    // The command is run directly here, so its inverse has to be put on the undo stack by hand. A
    // null inverse adds no undo entry.
    if (UT_Command* inverse = command.Execute())
        p->GetUndoRedoManager()->AddUndo(inverse, UT_String(tr("Import Sound")));
    if (!m_showThumbnails)
        return;
    // The cell is looked up after the command has run, because the import is what fills this
    // frame. The waveform is computed only while thumbnails are shown; the buffer found through
    // the cell is used, not the one loaded above.
    AS_DopeSheetSoundCell* cell = sound->GetSoundCellAt(frame);
    if (!cell || !cell->GetSoundBuffer())
        return;
    GUT_ProgressWnd progress(m_window, "waveformProgress", true);
    progress.setCaption(UT_String(tr("Computing waveform...")));
    progress.Show();
    cell->GetSoundBuffer()->ComputeWaveForm(&progress);
    progress.Hide();
}

void DS_DopeSheetViewImpl::RemoveSound()
{
    CAnimationSetObj* p = project();
    if (!currentSoundLevel() || !p)
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    DC_RemoveSoundCommand command(p, true, cursor, cursor.GetCurrentFrame(), currentSceneId(p));
    // ExecuteCommand runs the command and takes the undo text in one call, so no AddUndo follows
    // as it does after an import.
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Remove Sound")));
}

void DS_DopeSheetViewImpl::OnPlaySound(bool)
{
    AS_SoundLevel* sound = currentSoundLevel();
    SE_SoundPlayerManagerAbstract* players = SE_SoundPlayerManagerAbstract::m_impl;
    if (!sound)
        return;
    if (!players) {
        UT_WarningMessage(UT_String(tr("Sounds cannot be played: no sound player is installed.")));
        return;
    }
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    const int top = cursor.GetTopFrame();
    const int bottom = cursor.GetBottomFrame();
    // The top frame alone decides which sound plays: a selection that begins on an empty frame
    // plays nothing, even if a sound starts further down.
    AS_DopeSheetSoundCell* cell = sound->GetSoundCellAt(top);
    if (!cell || !cell->GetSoundBuffer())
        return;
    const long start = static_cast<long>(cell->GetStartFrame());
    const double rate = AS_SoundLevel::GetFrameRate();
    // One frame plays on to the end of the sound; a range stops at its
    // bottom frame, counted from the sound's start.
    const long end = top == bottom ? -1 : bottom - start;
    // The end is a frame count from the sound's start, the last argument an offset in seconds.
    // With a sound starting at frame 10, a selection of 12 to 20 and a rate of 24, the end is 10
    // and the offset 2 / 24, about 0.083 s. With frame 12 alone selected the offset is the same
    // and the end is -1.
    players->PlayerStart(cell->GetSoundBuffer(), end, rate, static_cast<double>(top - start) / rate);
}

void DS_DopeSheetViewImpl::StopSound(bool all)
{
    SE_SoundPlayerManagerAbstract* players = SE_SoundPlayerManagerAbstract::m_impl;
    if (!players)
        return;
    if (all) {
        players->PlayerStopAll();
        return;
    }
    AS_SoundLevel* sound = currentSoundLevel();
    if (!sound)
        return;
    // Stopping goes by the whole current element, not by the selection: each of its cells that has
    // a buffer is stopped, whichever frames are selected.
    for (const AS_DopeSheetSoundCell& cell : sound->GetCells())
        if (SE_SoundBufferIntrf* buffer = cell.GetSoundBuffer())
            players->PlayerStop(buffer);
}

bool DS_DopeSheetViewImpl::IsSoundPlaying() const
{
    SE_SoundPlayerManagerAbstract* players = SE_SoundPlayerManagerAbstract::m_impl;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    AS_SPCompositionOrder* order = cursor.GetCompositionOrder();
    if (!players || !order || cursor.IsEmptySelection())
        return false;
    const long top = cursor.GetTopFrame();
    const long bottom = cursor.GetBottomFrame();
    // The selection may span several elements, so each selected one is looked up in the group the
    // selection belongs to; those that are not sound elements are skipped.
    for (int index : cursor.GetAbsoluteSelection().GetLevels()) {
        auto* sound = dynamic_cast<AS_SoundLevel*>(order->GetLevelVisiblePtr(cursor.GetSelectionGroup(), index));
        if (!sound)
            continue;
        for (const AS_DopeSheetSoundCell& cell : sound->GetCells()) {
            const long first = static_cast<long>(cell.GetStartFrame());
            // The stop frame is exclusive, hence the - 1. A sound with start 10 and stop 20 covers
            // 10 to 19, so a selection of 19 to 25 touches it and one of 20 to 25 does not.
            const long last = static_cast<long>(cell.GetStopFrame()) - 1;
            if (last >= top && first <= bottom && cell.GetSoundBuffer() && players->PlayerIsPlaying(cell.GetSoundBuffer()))
                return true;
        }
    }
    return false;
}

void DS_DopeSheetViewImpl::SelectCurrentSound(bool before, bool after)
{
    if (!m_grid)
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    const int frame = cursor.GetCurrentFrame();
    const int column = cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    // The current frame goes in as the first or the second bound, with -1 for the other one. If
    // both flags are set, before wins; with neither, the two-argument overload takes the frame
    // alone.
    if (before)
        m_grid->SelectSoundAt(frame, -1, column);
    else if (after)
        m_grid->SelectSoundAt(-1, frame, column);
    else
        m_grid->SelectSoundAt(frame, column);
}

void DS_DopeSheetViewImpl::PlayMediaSoundPlayer()
{
    // The old player is stopped before the checks, so it falls silent even when no new one can be
    // made, and two media players never run side by side from here.
    StopMediaSoundPlayer();
    SE_SoundPlayerManagerAbstract* players = SE_SoundPlayerManagerAbstract::m_impl;
    CAnimationSetObj* p = project();
    if (!players || !p)
        return;
    m_mediaSoundPlayer.reset(players->CreateMediaSoundPlayer(AS_CellIterator(AS_GlobalCellIteratorObservable)));
    if (m_mediaSoundPlayer)
        m_mediaSoundPlayer->PlayMedia(static_cast<double>(p->GetFrameRate()));
}

void DS_DopeSheetViewImpl::StopMediaSoundPlayer()
{
    if (!m_mediaSoundPlayer)
        return;
    // Stop comes before the reset, while the object still exists. The empty pointer then makes a
    // second call return at once.
    m_mediaSoundPlayer->Stop();
    m_mediaSoundPlayer.reset();
}

void DS_DopeSheetViewImpl::MediaExtend()
{
    auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(currentLevel());
    CAnimationSetObj* p = project();
    if (!media || !p)
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // The snapshot is taken before the model changes; it is the undo.
    auto snapshot = std::make_unique<DC_MediaCommand>(p, true, cursor, currentSceneId(p));
    const int top = cursor.GetTopFrame();
    // Both ends of the selection count, hence the + 1: frames 5 to 8 give a length of 4. If
    // nothing was extended, the unique_ptr discards the snapshot and no undo entry appears.
    if (!media->ExtendSequenceUnderSeq(top, cursor.GetBottomFrame() - top + 1))
        return;
    p->GetUndoRedoManager()->AddUndo(snapshot.release(), UT_String(tr("Reset Media")));
    // The element was changed directly and not through an executed command, so the timing change
    // is announced here by hand.
    if (AS_DopeSheetNotifProxy* proxy = p->GetDopeSheetNotifProxy())
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, AS_CellIterator(cursor));
}

void DS_DopeSheetViewImpl::ActiveLipSync()
{
    AS_SoundLevel* sound = currentSoundLevel();
    CAnimationSetObj* p = project();
    if (!sound || !p)
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    std::unique_ptr<SE_SoundConverterProgressIntrf> progress = lipSyncProgress(m_window);
    // The mode at the current frame picks the direction, and with it the undo text. The progress
    // object is passed only for showing; hiding gets null.
    const bool show = !sound->InLipSyncMode(cursor.GetCurrentFrame());
    DC_ShowHideLipSyncCommand command(p, true, cursor, show ? progress.get() : nullptr, currentSceneId(p));
    p->GetUndoRedoManager()->ExecuteCommand(&command,
                                            UT_String(show ? tr("Show Lip-Sync") : tr("Hide Lip-Sync")));
}

void DS_DopeSheetViewImpl::RecomputeLipSync()
{
    CAnimationSetObj* p = project();
    if (!currentSoundLevel() || !p)
        return;
    // Declared before the command, so it is destroyed after it and the raw pointer the command
    // receives stays valid throughout.
    std::unique_ptr<SE_SoundConverterProgressIntrf> progress = lipSyncProgress(m_window);
    DC_RecomputeLipSyncCommand command(p, true, AS_GlobalCellIteratorObservable, currentSceneId(p), progress.get());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Recompute Lip-Sync")));
}

void DS_DopeSheetViewImpl::SetUserLipSync(int shape)
{
    AS_SoundLevel* sound = currentSoundLevel();
    CAnimationSetObj* p = project();
    if (!sound || !p)
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // Choosing the shape the frame already has would leave an undo entry that changes nothing, so
    // it ends here.
    if (sound->GetLipSyncInfo(cursor.GetCurrentFrame()) == shape)
        return;
    DC_SetLipSyncUserInfoCommand command(p, true, cursor, shape, false, currentSceneId(p));
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Rename Cell")));
}

void DS_DopeSheetViewImpl::ApplyLipSyncMapping()
{
    AS_SoundLevel* sound = currentSoundLevel();
    CAnimationSetObj* p = project();
    if (!sound || !p)
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    std::vector<UT_String> names;
    // Only drawing elements are listed, in walk order. The chosen index refers to this list, not
    // to columns, so the second walk below must filter and count in exactly the same way.
    forEachVisibleLevel(cursor, [&names](AS_DopeSheetLevelObj* level, const AS_CellIterator&) {
        if (auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level))
            names.push_back(drawing->GetDecoratedLevelName());
        return true;
    });
    if (names.empty()) {
        UT_WarningMessage(UT_String(tr("No drawing element to apply lipsync to.")));
        return;
    }
    SE_SoundPlayerManagerAbstract* players = SE_SoundPlayerManagerAbstract::m_impl;
    int chosen = -1;
    std::vector<UT_String> mapping;
    if (!players || !players->LipSyncMapping(m_window, sound->GetLevelName(), names, chosen, mapping))
        return;
    // The answer is checked before use: chosen must point into names, and mapping must hold a name
    // because mapping.back() below is undefined on an empty vector.
    if (chosen < 0 || chosen >= static_cast<int>(names.size()) || mapping.empty())
        return;

    // One pair per frame of the sound; a mouth outside the mapping (none
    // at all among them) takes its last name.
    std::vector<std::pair<bool, UT_String>> pairs;
    const long last = sound->LastFrame();
    for (long frame = 0; frame <= last; ++frame) {
        // Shapes count from 1 and the mapping from 0. With 9 names, shape 3 takes mapping[2],
        // while shape 0 gives -1 and shape 10 gives 9; both lie outside and take the last name.
        const long index = sound->GetLipSyncInfo(static_cast<int>(frame)) - 1;
        const bool inside = index >= 0 && index < static_cast<long>(mapping.size());
        pairs.emplace_back(true, inside ? mapping[static_cast<size_t>(index)] : mapping.back());
    }

    AS_CellIterator target(cursor);
    bool found = false;
    int seen = 0;
    forEachVisibleLevel(cursor, [&](AS_DopeSheetLevelObj* level, const AS_CellIterator& at) {
        if (!dynamic_cast<AS_DrawingLevelObj*>(level))
            return true;
        // The count grows only on drawing elements. With the visible order sound, drawing, drawing
        // and chosen 1, the first drawing is passed at 0 and the second one matches.
        if (seen++ != chosen)
            return true;
        // The iterator is copied because the one passed in belongs to the walk and is gone when it
        // returns.
        target = at;
        found = true;
        return false;
    });
    if (!found)
        return;
    DC_ApplyLipsync command(p, true, target, pairs, currentSceneId(p));
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Modify Lip-Sync Mapping...")));
}
