#pragma once
// Attributes of drawings and elements that leave the exposure alone: the
// lock of drawings, the media runs of a media-link element, the note of a
// cell and of an element, and the name of a drawing. Each returns a command
// of its own class that puts the previous value back.

#include "sheetcommands/DC_Command.h"

#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingKey.h"
#include "document/elements/AS_LevelIds.h"
#include "document/media/AS_MediaLinkLevelObj.h"

#include <optional>
#include <vector>

// Locks or unlocks the drawings the iterator's cells show. Drawings belong
// to the elements' common part, so clones see the change too. Only drawings
// whose lock changes are touched, and the inverse names exactly those.
class DC_LockDrawingCommand : public DC_Command {
public:
    DC_LockDrawingCommand(CAnimationSetObj* project, bool notify, bool lock, AS_CellIterator iterator,
                          const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    bool m_lock;
    std::optional<std::vector<AS_DrawingKey>> m_keys;
};

// The media runs of the iterator's media-link element as they are at
// construction; executing puts them back and returns the runs it replaced.
class DC_MediaCommand : public DC_Command {
public:
    DC_MediaCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                    const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    std::vector<AS_MediaSequence> m_runs;
};

// The note of the cell at the iterator's frame of a drawing element; on any
// other element nothing changes (the inverse does nothing as well).
class DC_ModifyCellNoteCommand : public DC_Command {
public:
    DC_ModifyCellNoteCommand(CAnimationSetObj* project, const UT_String& note, const AS_CellIterator& iterator,
                             const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    UT_String m_note;
    AS_CellIterator m_iterator;
};

class DC_ModifyElementNoteCommand : public DC_Command {
public:
    DC_ModifyElementNoteCommand(CAnimationSetObj* project, const UT_String& note, DopeSheetLevelId level,
                                const AS_DopeSheetId& scene);
    // A missing scene or element: changed nothing.
    UT_Command* Execute() override;

private:
    UT_String m_note;
    DopeSheetLevelId m_level;
};

// The drawing's name suffix; the drawing is marked modified so the next
// save writes its file under the new name. Names become file names: an
// empty name or one ValidateVZSName refuses changes nothing, as does a
// missing drawing.
class DC_RenameDrawingCommand : public DC_Command {
public:
    DC_RenameDrawingCommand(CAnimationSetObj* project, bool notify, AS_DopeSheetId drawingScene,
                            DopeSheetLevelId level, DopeSheetDrawingId drawing, const UT_String& name,
                            const AS_CellIterator& iterator, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    UT_String m_name;
    AS_DopeSheetId m_drawingScene;
    DopeSheetLevelId m_level;
    DopeSheetDrawingId m_drawing;
};
