/*
 * Changes small properties around drawings: locks, media runs, cell and element notes, and drawing
 * names. The commands are their own inverses: Execute reads the old value, writes the new one and
 * returns a command of the same class carrying the old value. Commands that keep a cell iterator
 * rebind it in RestoreContext, since Execute relies on it to find its target or to report the
 * change. Unlike the art commands, they hold their state in plain members, not in a snapshot
 * stream.
 */
#include "sheetcommands/DC_DrawingNoteCommands.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

// ---- lock ----

DC_LockDrawingCommand::DC_LockDrawingCommand(CAnimationSetObj* project, bool notify, bool lock,
                                             AS_CellIterator iterator, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_iterator(std::move(iterator)), m_lock(lock)
{
}

void DC_LockDrawingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// A command without m_keys takes its drawings from the iterator's selection, while an inverse
// carries the exact list. If one of three selected drawings is already locked, locking changes
// two, and the undo unlocks just those two.
UT_Command* DC_LockDrawingCommand::Execute()
{
    std::vector<AS_DrawingKey> keys;
    if (m_keys) {
        keys = *m_keys;
    } else {
        DC_DrawingSelection selection;
        selection.BuildSelectionFromIterator(m_iterator, false);
        for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it)
            keys.push_back(it->GetKey());
    }
    auto* inverse = new DC_LockDrawingCommand(GetProject(), IsNotify(), !m_lock, m_iterator, GetSceneId());
    // Engaged even if it stays empty. An empty list means that no drawing was changed, while an
    // unset one would make the undo work on the whole selection.
    inverse->m_keys.emplace();
    bool notified = false;
    for (const AS_DrawingKey& key : keys) {
        CDopeSheetObj* scene = GetProject() ? GetProject()->GetDopeSheet(key.GetDopeSheetId()) : nullptr;
        auto* level = scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(key.GetCommonLevelId())) : nullptr;
        AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(key.GetDrawingId()) : nullptr;
        // Drawings already in the wanted state are left out of the inverse, so undo does not flip
        // them.
        if (!drawing || drawing->IsDrawingLocked() == m_lock)
            continue;
        level->LockDrawing(key.GetDrawingId(), m_lock);
        inverse->m_keys->push_back(key);
        AS_DopeSheetNotifProxy* proxy = Notifier();
        CDopeSheetObj* shown = m_iterator.GetDopeSheet();
        // The flag is set only when a notice is really sent, so a silent command never sets it.
        if (proxy && shown && !notified) {
            // One notification names the first drawing; observers redraw the rest.
            notified = true;
            CopyToGlobalIterator(m_iterator);
            proxy->NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::DrawingLockChanged, key, *shown, level, drawing);
        }
    }
    return inverse;
}

// ---- media runs ----

DC_MediaCommand::DC_MediaCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                 const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_iterator(iterator)
{
    // The runs are not passed in but captured from the current media element as it is now. A
    // command meant to undo an edit must therefore be constructed before that edit is made.
    if (auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(m_iterator.GetCurrentMediaLinkLevelPtr()))
        m_runs = media->GetSequences();
}

void DC_MediaCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_MediaCommand::Execute()
{
    // Its constructor captures the present runs, so it has to be made before SetSequences replaces
    // them.
    auto* inverse = new DC_MediaCommand(GetProject(), IsNotify(), m_iterator, GetSceneId());
    if (auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(m_iterator.GetCurrentMediaLinkLevelPtr())) {
        media->SetSequences(m_runs);
        // Comes after the new runs are set and before the timing notice, so observers are not told
        // of the change too early.
        media->BuildCellCol();
        if (AS_DopeSheetNotifProxy* proxy = Notifier())
            proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_iterator);
    }
    return inverse;
}

// ---- notes ----

DC_ModifyCellNoteCommand::DC_ModifyCellNoteCommand(CAnimationSetObj* project, const UT_String& note,
                                                   const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(project, true, scene), m_note(note), m_iterator(iterator)
{
}

void DC_ModifyCellNoteCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// The target is the iterator's current level and frame, not its selection, so one cell's note is
// changed even when several cells are selected.
UT_Command* DC_ModifyCellNoteCommand::Execute()
{
    UT_String previous;
    AS_DrawingLevelObj* level = m_iterator.GetCurrentDrawingLevelPtr();
    if (level) {
        const int frame = m_iterator.GetCurrentFrame();
        // Read before the overwrite below, as this is the only copy of the old note and the
        // inverse needs it.
        previous = level->GetCellAnnotation(frame);
        level->SetCellAnnotation(frame, m_note);
        CopyToGlobalIterator(m_iterator);
        if (AS_DopeSheetNotifProxy* proxy = Notifier())
            proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::CellNoteChanged, m_iterator);
    }
    return new DC_ModifyCellNoteCommand(GetProject(), previous, m_iterator, GetSceneId());
}

// Finds its element by id and keeps no iterator, so the base RestoreContext is enough.
DC_ModifyElementNoteCommand::DC_ModifyElementNoteCommand(CAnimationSetObj* project, const UT_String& note,
                                                         DopeSheetLevelId level, const AS_DopeSheetId& scene)
    : DC_Command(project, true, scene), m_note(note), m_level(level)
{
}

UT_Command* DC_ModifyElementNoteCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    AS_DopeSheetLevelObj* level = scene ? scene->GetLevelPtr(m_level) : nullptr;
    if (!level) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Takes the old annotation as its argument, so it must be built before SetAnnotation.
    auto* inverse = new DC_ModifyElementNoteCommand(GetProject(), level->GetAnnotation(), m_level, GetSceneId());
    level->SetAnnotation(m_note);
    if (AS_DopeSheetNotifProxy* proxy = Notifier())
        proxy->NotifyLevel(nullptr, AS_DopeSheetUpdateData::LevelNoteChanged, *scene, level);
    return inverse;
}

// ---- drawing names ----

DC_RenameDrawingCommand::DC_RenameDrawingCommand(CAnimationSetObj* project, bool notify, AS_DopeSheetId drawingScene,
                                                 DopeSheetLevelId level, DopeSheetDrawingId drawing,
                                                 const UT_String& name, const AS_CellIterator& iterator,
                                                 const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_iterator(iterator), m_name(name), m_drawingScene(drawingScene),
      m_level(level), m_drawing(drawing)
{
}

void DC_RenameDrawingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_RenameDrawingCommand::Execute()
{
    // The drawing's scene is kept apart from the command's context scene, so the two may differ.
    CDopeSheetObj* scene = GetProject() ? GetProject()->GetDopeSheet(m_drawingScene) : nullptr;
    auto* level = scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(m_level)) : nullptr;
    AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(m_drawing) : nullptr;
    // The suffix names the drawing's file.
    if (!drawing || m_name.empty() || !ValidateVZSName(m_name)) {
        // Refuses a missing drawing and an empty or invalid name before anything is changed, so
        // the old name stays.
        SetChangedNothing(true);
        return nullptr;
    }
    // Carries the current suffix as its new name, so it has to be made before Rename.
    auto* inverse = new DC_RenameDrawingCommand(GetProject(), IsNotify(), m_drawingScene, m_level, m_drawing,
                                                drawing->GetNameSuffix(), m_iterator, GetSceneId());
    drawing->Rename(m_name);
    if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
        // The selection is copied only when the iterator belongs to the drawing's scene; a rename
        // in another scene leaves the global selection alone.
        if (m_iterator.GetDopeSheet() == scene)
            CopyToGlobalIterator(m_iterator);
        const AS_DrawingKey key(m_drawingScene, level->GetCommonLevelId(), m_drawing, UT_Id(-1));
        proxy->NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::DrawingRenamed, key, *scene, level, drawing);
    }
    return inverse;
}
