/*
 * Changes the sound cells of the sound element under an iterator and builds, for each change, the
 * command that takes it back. An Execute here finds the level, captures what undo needs while the
 * old state is still there, makes the change, notifies and returns the inverse. Import and removal
 * are each other's inverse and pass the sound, its placement and its lip-sync between them. The
 * lip-sync commands work from DC_LipSyncData snapshots, which the restore mode of
 * DC_RecomputeLipSyncCommand also writes back on behalf of the other commands.
 */
#include "sheetcommands/DC_SoundCommands.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/sound/SE_SoundData.h"

#include <memory>

// ---- lip-sync data ----

DC_LipSyncData DC_LipSyncData::Take(const AS_DopeSheetSoundCell& cell)
{
    DC_LipSyncData data;
    data.mouths = cell.GetMouths();
    data.names = cell.GetMouthNames();
    data.valid = cell.GetLipSyncValidFlag();
    data.mode = cell.InLipSyncMode();
    return data;
}

// Entry i goes to frame start + i, so with a start of 10 the third mouth lands on frame 12. The
// snapshot thus holds offsets, not frames, and still fits a cell that has moved. Mouths and names
// have separate loops because the two lists may differ in length.
void DC_LipSyncData::Put(AS_DopeSheetSoundCell& cell, bool withMode) const
{
    cell.ClearLipSync(valid);
    const long start = cell.GetStartFrame();
    for (size_t i = 0; i < mouths.size(); ++i)
        cell.SetLipSyncInfo(start + static_cast<long>(i), mouths[i], false);
    for (size_t i = 0; i < names.size(); ++i)
        cell.SetLipSyncInfo(start + static_cast<long>(i), names[i]);
    // Set again after the writes, so the cell ends with the stored flag whatever the calls above
    // did to it.
    cell.SetLipSyncValidFlag(valid);
    if (withMode)
        cell.SetLipSyncMode(mode);
}

// The cast gives null both for no level and for a level of another kind, so callers need a single
// check.
AS_SoundLevel* DC_SoundLevelAt(const AS_CellIterator& iterator)
{
    return dynamic_cast<AS_SoundLevel*>(iterator.GetCurrentSoundLevelPtr());
}

// The import is made at once, outside any command; the caller receives only the undo step, as a
// new object.
UT_Command* DC_ImportSoundFile(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                               const PL_FileSpec& file, const AS_DopeSheetId& scene)
{
    AS_SoundLevel* level = DC_SoundLevelAt(iterator);
    const int frame = iterator.GetCurrentFrame();
    // A result of zero or less counts as failure, as it does in DC_ImportSoundCommand::Execute.
    if (!level || level->Import(file, frame) <= 0)
        return nullptr;
    if (notify && project)
        project->GetDopeSheetNotifProxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, iterator);
    return new DC_RemoveSoundCommand(project, notify, iterator, frame, scene);
}

// ---- base ----

DC_SoundCommandBase::DC_SoundCommandBase(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                         const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_iterator(iterator)
{
}

// The iterator is set up again after the base has restored its own context, because the Execute
// methods reach their level and frame through it.
void DC_SoundCommandBase::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

void DC_SoundCommandBase::NotifyTiming() const
{
    if (AS_DopeSheetNotifProxy* proxy = Notifier())
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_iterator);
}

// This notification names the scene as well as the level, so with either the proxy or the scene
// missing nothing is sent.
void DC_SoundCommandBase::NotifyLipSync(AS_SoundLevel* level) const
{
    AS_DopeSheetNotifProxy* proxy = Notifier();
    CDopeSheetObj* scene = GetScene();
    if (proxy && scene)
        proxy->NotifyLevel(nullptr, AS_DopeSheetUpdateData::LevelLipSyncChanged, *scene, level);
}

UT_Command* DC_SoundCommandBase::Nothing()
{
    SetChangedNothing(true);
    return nullptr;
}

// ---- import ----

DC_ImportSoundCommand::DC_ImportSoundCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                             int frame, SE_SoundData* sound, const SE_SoundBufferDesc* description,
                                             const AS_DopeSheetId& scene)
    : DC_SoundCommandBase(project, notify, iterator, scene), m_frame(frame)
{
    // The sound is copied, not referenced, so the command can recreate it after the original has
    // gone. A null or empty sound leaves m_bytes empty, which makes Execute refuse.
    if (sound) {
        m_name = sound->GetName();
        unsigned long size = 0;
        const char* bytes = sound->GetSoundDataPtr(size);
        if (bytes && size)
            m_bytes.assign(reinterpret_cast<const unsigned char*>(bytes),
                           reinterpret_cast<const unsigned char*>(bytes) + size);
        // Unlocked only after the copy, because bytes points at data obtained from the sound
        // object.
        sound->UnlockData();
    }
    if (description)
        m_description = *description;
}

UT_Command* DC_ImportSoundCommand::Execute()
{
    AS_SoundLevel* level = DC_SoundLevelAt(m_iterator);
    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();
    if (!level || m_bytes.empty() || !manager)
        return Nothing();
    UT_SharedPtr<SE_SoundData> sound = manager->CreateWithPtr(m_name, m_bytes.data(), m_bytes.size());
    if (!sound)
        return Nothing();
    // Held by a unique_ptr because the placement below can still fail, and the early return then
    // frees it; release() hands it over on success.
    auto inverse = std::make_unique<DC_RemoveSoundCommand>(GetProject(), IsNotify(), m_iterator, m_frame, GetSceneId());
    long placed = 0;
    if (m_description) {
        // Import gets a local copy, so the stored description stays as it was captured. m_frame
        // plays no part in this placement but still finds the cell for the lip-sync and the
        // inverse, so both must mean the same cell.
        SE_SoundBufferDesc description = *m_description;
        placed = level->Import(sound, description);
    } else {
        placed = level->Import(sound, m_frame);
    }
    if (placed <= 0)
        return Nothing();
    // The lip-sync can be written only now that the sound has been placed and has a cell. The mode
    // is written too, so a removed cell comes back shown or hidden as it was.
    if (m_lipSync)
        if (AS_DopeSheetSoundCell* cell = level->GetSoundCellAt(m_frame))
            m_lipSync->Put(*cell, true);
    NotifyTiming();
    return inverse.release();
}

// ---- removal ----

DC_RemoveSoundCommand::DC_RemoveSoundCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                             int frame, const AS_DopeSheetId& scene)
    : DC_SoundCommandBase(project, notify, iterator, scene), m_frame(frame)
{
}

UT_Command* DC_RemoveSoundCommand::Execute()
{
    AS_SoundLevel* level = DC_SoundLevelAt(m_iterator);
    AS_DopeSheetSoundCell* cell = level ? level->GetSoundCellAt(m_frame) : nullptr;
    if (!cell)
        return Nothing();
    // m_frame may be any frame the cell covers: for a cell starting at 10, a removal at 17 finds
    // start 10, removes there and gives the inverse import frame 10.
    const int start = level->FindSoundStartFrame(m_frame);
    UT_SharedPtr<SE_SoundData> sound = level->GetSoundData(start);
    SE_SoundBufferIntrf* buffer = level->GetBufferAt(m_frame);
    // A cell whose sound file is missing has nothing to put back.
    if (!sound || !buffer)
        return Nothing();
    // Sound, placement and lip-sync are all read before Remove takes the cell away. The import
    // command copies the bytes in its constructor, so it needs neither the cell nor this shared
    // pointer later.
    const SE_SoundBufferDesc placement = buffer->GetProperties();
    auto* inverse =
        new DC_ImportSoundCommand(GetProject(), IsNotify(), m_iterator, start, sound.get(), &placement, GetSceneId());
    inverse->SetLipSync(DC_LipSyncData::Take(*cell));
    level->Remove(start);
    NotifyTiming();
    return inverse;
}

// ---- shift ----

DC_ShiftSoundCommand::DC_ShiftSoundCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                           long shift, long first, long last, const AS_DopeSheetId& scene)
    : DC_SoundCommandBase(project, notify, iterator, scene), m_shift(shift), m_first(first), m_last(last)
{
}

UT_Command* DC_ShiftSoundCommand::Execute()
{
    AS_SoundLevel* level = DC_SoundLevelAt(m_iterator);
    if (!level)
        return Nothing();
    // Both ends of the range move with the sounds: a shift of 5 over [10, 20] is undone by a shift
    // of -5 over [15, 25].
    auto* inverse = new DC_ShiftSoundCommand(GetProject(), IsNotify(), m_iterator, -m_shift, m_first + m_shift,
                                             m_last + m_shift, GetSceneId());
    level->MoveAllSoundCellAfterFrame(static_cast<int>(m_first), static_cast<int>(m_last), static_cast<int>(m_shift));
    // Players hold the old placement: they start again from the new one.
    if (SE_SoundPlayerManagerAbstract* players = SE_SoundPlayerManagerAbstract::m_impl)
        players->PlayerStopAll();
    NotifyTiming();
    return inverse;
}

// ---- lip-sync mode ----

DC_ShowHideLipSyncCommand::DC_ShowHideLipSyncCommand(CAnimationSetObj* project, bool notify,
                                                     const AS_CellIterator& iterator,
                                                     SE_SoundConverterProgressIntrf* progress,
                                                     const AS_DopeSheetId& scene)
    : DC_SoundCommandBase(project, notify, iterator, scene), m_progress(progress), m_show(progress != nullptr)
{
}

// Keeps no progress interface, so Execute only sets the mode and does not analyse, even for a cell
// without lip-sync data.
DC_ShowHideLipSyncCommand::DC_ShowHideLipSyncCommand(CAnimationSetObj* project, bool notify,
                                                     const AS_CellIterator& iterator, bool show,
                                                     const AS_DopeSheetId& scene)
    : DC_SoundCommandBase(project, notify, iterator, scene), m_progress(nullptr), m_show(show)
{
}

UT_Command* DC_ShowHideLipSyncCommand::Execute()
{
    AS_SoundLevel* level = DC_SoundLevelAt(m_iterator);
    const int frame = m_iterator.GetCurrentFrame();
    AS_DopeSheetSoundCell* cell = level ? level->GetSoundCellAt(frame) : nullptr;
    if (!cell)
        return Nothing();
    // The inverse restores the mode the cell had, not the opposite of m_show: showing a cell that
    // is already shown gives an inverse that shows it.
    const bool wasShown = cell->InLipSyncMode();
    UT_Command* inverse =
        new DC_ShowHideLipSyncCommand(GetProject(), IsNotify(), m_iterator, wasShown, GetSceneId());
    if (m_show && m_progress && !cell->LipSyncInfoExist()) {
        // The analysis adds data: undo takes it away again and keeps what
        // it found for redo, which then needs no analysis.
        auto* both = new UT_ComplexCommand;
        // The snapshot must be taken before SetActiveLipSync fills the cell. Running this restore
        // command yields another one holding the analysed data, which is how redo gets it back.
        both->AddCommand(new DC_RecomputeLipSyncCommand(GetProject(), IsNotify(), m_iterator, GetSceneId(),
                                                        DC_LipSyncData::Take(*cell)));
        both->AddCommand(inverse);
        inverse = both;
        level->SetActiveLipSync(frame, m_progress);
    } else {
        cell->SetLipSyncMode(m_show);
    }
    NotifyLipSync(level);
    return inverse;
}

// ---- mouth names and values ----

DC_SetLipSyncNameCommand::DC_SetLipSyncNameCommand(CAnimationSetObj* project, bool notify,
                                                   const AS_CellIterator& iterator, const UT_String& oldName,
                                                   const UT_String& newName, const AS_DopeSheetId& scene)
    : DC_SoundCommandBase(project, notify, iterator, scene), m_oldName(oldName), m_newName(newName)
{
}

// The plain inverse writes m_oldName as the caller gave it, without comparing it with the cell, so
// it must be the name the frame holds before the change.
UT_Command* DC_SetLipSyncNameCommand::Execute()
{
    AS_SoundLevel* level = DC_SoundLevelAt(m_iterator);
    const int frame = m_iterator.GetCurrentFrame();
    AS_DopeSheetSoundCell* cell = level ? level->GetSoundCellAt(frame) : nullptr;
    if (!cell)
        return Nothing();
    // The names as held before: a name given to a frame past the stored
    // names grows the list, which undo shrinks back.
    UT_Command* inverse;
    const DC_LipSyncData before = DC_LipSyncData::Take(*cell);
    // The offset from the cell's start decides the inverse. With a start of 10 and three stored
    // names, frame 12 is index 2 and gets the swapped names; frame 13 is index 3 and needs the
    // snapshot.
    const size_t index = static_cast<size_t>(frame - static_cast<long>(cell->GetStartFrame()));
    if (index >= before.names.size())
        inverse = new DC_RecomputeLipSyncCommand(GetProject(), IsNotify(), m_iterator, GetSceneId(), before);
    else
        inverse = new DC_SetLipSyncNameCommand(GetProject(), IsNotify(), m_iterator, m_newName, m_oldName,
                                               GetSceneId());
    level->SetLipSyncName(frame, m_newName);
    NotifyLipSync(level);
    return inverse;
}

DC_SetLipSyncUserInfoCommand::DC_SetLipSyncUserInfoCommand(CAnimationSetObj* project, bool notify,
                                                           const AS_CellIterator& iterator, int mouth,
                                                           bool validate, const AS_DopeSheetId& scene)
    : DC_SoundCommandBase(project, notify, iterator, scene), m_mouth(mouth), m_validate(validate),
      m_oldMouth(mouth), m_oldValid(validate)
{
    AS_SoundLevel* level = DC_SoundLevelAt(m_iterator);
    const int frame = m_iterator.GetCurrentFrame();
    if (const AS_DopeSheetSoundCell* cell = level ? level->GetSoundCellAt(frame) : nullptr) {
        m_oldMouth = level->GetLipSyncInfo(frame);
        m_oldValid = cell->GetLipSyncValidFlag();
    }
}

// A command built by a caller writes one mouth. Its inverse carries m_before and writes back the
// whole snapshot instead, without reading m_mouth or m_validate. That inverse takes a snapshot in
// turn, so redo is a restore too.
UT_Command* DC_SetLipSyncUserInfoCommand::Execute()
{
    AS_SoundLevel* level = DC_SoundLevelAt(m_iterator);
    const int frame = m_iterator.GetCurrentFrame();
    AS_DopeSheetSoundCell* cell = level ? level->GetSoundCellAt(frame) : nullptr;
    if (!cell)
        return Nothing();
    auto* inverse = new DC_SetLipSyncUserInfoCommand(GetProject(), IsNotify(), m_iterator, m_oldMouth, m_oldValid,
                                                     GetSceneId());
    inverse->m_before = DC_LipSyncData::Take(*cell);
    if (m_before) {
        // An undo: the mouths and the valid flag exactly as they were.
        m_before->Put(*cell, false);
    } else {
        level->SetLipSyncInfo(frame, m_mouth);
        // A false m_validate only skips this call; it is not a request to clear the flag.
        if (m_validate)
            level->ValidateLipSync(frame);
    }
    NotifyLipSync(level);
    return inverse;
}

// ---- recompute ----

DC_RecomputeLipSyncCommand::DC_RecomputeLipSyncCommand(CAnimationSetObj* project, bool notify,
                                                       const AS_CellIterator& iterator, const AS_DopeSheetId& scene,
                                                       SE_SoundConverterProgressIntrf* progress)
    : DC_SoundCommandBase(project, notify, iterator, scene), m_progress(progress), m_recompute(true)
{
    // This snapshot counts towards GetSize; Execute takes a fresh one for its inverse, since the
    // cell may have changed in between.
    AS_SoundLevel* level = DC_SoundLevelAt(m_iterator);
    if (const AS_DopeSheetSoundCell* cell = level ? level->GetSoundCellAt(m_iterator.GetCurrentFrame()) : nullptr)
        m_data = DC_LipSyncData::Take(*cell);
}

DC_RecomputeLipSyncCommand::DC_RecomputeLipSyncCommand(CAnimationSetObj* project, bool notify,
                                                       const AS_CellIterator& iterator, const AS_DopeSheetId& scene,
                                                       const DC_LipSyncData& data)
    : DC_SoundCommandBase(project, notify, iterator, scene), m_recompute(false), m_data(data)
{
}

// The inverse is in restore mode, and so is every inverse after it, so undo and redo swap stored
// snapshots without using m_progress. That raw pointer must stay valid until the recompute has
// run.
UT_Command* DC_RecomputeLipSyncCommand::Execute()
{
    AS_SoundLevel* level = DC_SoundLevelAt(m_iterator);
    if (!level)
        return Nothing();
    const int frame = m_iterator.GetCurrentFrame();
    AS_DopeSheetSoundCell* cell = level->GetSoundCellAt(frame);
    if (!cell)
        return Nothing();
    auto* inverse = new DC_RecomputeLipSyncCommand(GetProject(), IsNotify(), m_iterator, GetSceneId(),
                                                   DC_LipSyncData::Take(*cell));
    // A restore leaves the mode alone; DC_ShowHideLipSyncCommand pairs it with a separate command
    // for that.
    if (m_recompute)
        level->ComputeLipSync(frame, m_progress);
    else
        m_data.Put(*cell, false);
    NotifyLipSync(level);
    return inverse;
}
