#pragma once
// Undoable operations on whole elements of a scene.
//
// Remove snapshots the elements first (an add command) and deletes them; add
// brings them back exactly. Snapshot, per listed id in order: uint16 tag 2,
// the element's type id, its record without the common part and the level
// id of a kept clone brother (an element sharing its common part that is
// not at this or a later place of the list); or tag 1 and the whole element
// as a tagged object. Then the scene's composition order. Clones are
// attached after every whole element is back, last first.
//
// Rename and the three switch maps (scene-planning lock, annotation flag,
// visibility in the scene) return a command of their own class holding the
// previous values.

#include "sheetcommands/DC_Command.h"

#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/elements/AS_LevelIds.h"

#include <map>
#include <vector>

class AS_CellIteratorObservable;

class DC_AddLevelCommand : public DC_Command {
public:
    // Takes the snapshot at once.
    DC_AddLevelCommand(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene,
                       const std::vector<DopeSheetLevelId>& levels);
    UT_Command* Execute() override;
    size_t GetSize() const override { return m_snapshot.Size() + sizeof(*this); }

private:
    std::vector<DopeSheetLevelId> m_levels;
    mutable DC_Snapshot m_snapshot;
};

class DC_RemoveLevelCommand : public DC_Command {
public:
    DC_RemoveLevelCommand(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene,
                          const std::vector<DopeSheetLevelId>& levels);
    // A missing scene or no listed element in it: changed nothing.
    UT_Command* Execute() override;
    const std::vector<DopeSheetLevelId>& GetLevels() const { return m_levels; }

private:
    std::vector<DopeSheetLevelId> m_levels;
};

class DC_RenameLevelCommand : public DC_Command {
public:
    DC_RenameLevelCommand(CAnimationSetObj* project, bool notify, const DopeSheetLevelId& level,
                          const UT_String& name, const AS_DopeSheetId& scene);
    // Refused (changed nothing): a missing scene or element, and a name that
    // cannot be a file name (element names name the drawing files).
    UT_Command* Execute() override;

private:
    DopeSheetLevelId m_level;
    UT_String m_name;
};

// The three per-element switches, by composition-order index. An empty map
// changes and notifies nothing; its inverse is empty too.
class DC_LevelSwitchCommand : public DC_Command {
public:
    enum Switch { kLock, kNote, kSceneVisible };
    DC_LevelSwitchCommand(Switch which, CAnimationSetObj* project, bool notify, AS_CellIteratorObservable& cursor,
                          std::map<int, bool> values, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    const std::map<int, bool>& GetValues() const { return m_values; }

private:
    Switch m_which;
    AS_CellIteratorObservable& m_cursor;
    std::map<int, bool> m_values;
};

class DC_LockLayerCommand : public DC_LevelSwitchCommand {
public:
    DC_LockLayerCommand(CAnimationSetObj* project, bool notify, AS_CellIteratorObservable& cursor,
                        std::map<int, bool> values, const AS_DopeSheetId& scene)
        : DC_LevelSwitchCommand(kLock, project, notify, cursor, std::move(values), scene)
    {
    }
};

class DC_SetLayerAsNoteCommand : public DC_LevelSwitchCommand {
public:
    DC_SetLayerAsNoteCommand(CAnimationSetObj* project, bool notify, AS_CellIteratorObservable& cursor,
                             std::map<int, bool> values, const AS_DopeSheetId& scene)
        : DC_LevelSwitchCommand(kNote, project, notify, cursor, std::move(values), scene)
    {
    }
};

class DC_SetSceneVisibleCommand : public DC_LevelSwitchCommand {
public:
    DC_SetSceneVisibleCommand(CAnimationSetObj* project, bool notify, AS_CellIteratorObservable& cursor,
                              std::map<int, bool> values, const AS_DopeSheetId& scene)
        : DC_LevelSwitchCommand(kSceneVisible, project, notify, cursor, std::move(values), scene)
    {
    }
    // Every index to the one value.
    DC_SetSceneVisibleCommand(CAnimationSetObj* project, bool notify, AS_CellIteratorObservable& cursor,
                              const std::vector<int>& indices, bool value, const AS_DopeSheetId& scene);
};

// A new element sharing the source's common part (clone) or with its own
// copy of it (duplicate). No new id: changed nothing.
class DC_CloneLevelCommand : public DC_Command {
public:
    DC_CloneLevelCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                         const AS_DopeSheetId& scene, const DopeSheetLevelId& source, bool duplicate = false);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    DopeSheetLevelId m_source;
    bool m_duplicate;
};

class DC_DuplicateLevelCommand : public DC_CloneLevelCommand {
public:
    DC_DuplicateLevelCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                             const AS_DopeSheetId& scene, const DopeSheetLevelId& source)
        : DC_CloneLevelCommand(project, notify, iterator, scene, source, true)
    {
    }
};

// Puts a snapshot of a composition order back (the inverse of moves).
class DC_ReSwitchLevelCommand : public DC_Command {
public:
    // Snapshots the iterator's composition order now.
    DC_ReSwitchLevelCommand(CAnimationSetObj* project, bool notify, AS_CellIterator iterator,
                            const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    size_t GetSize() const override { return m_snapshot.Size() + sizeof(*this); }
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    mutable DC_Snapshot m_snapshot;
};

// Moves an element in the composition order: from < to lands after the
// element at to and its children, otherwise in front of the element at to.
class DC_SwitchLevelCommand : public DC_Command {
public:
    DC_SwitchLevelCommand(CAnimationSetObj* project, bool notify, AS_CellIterator& iterator,
                          std::vector<DopeSheetLevelId>& levels, int from, int to,
                          AS_DopeSheetObserverInterface* sender, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    std::vector<DopeSheetLevelId> m_levels;
    int m_from;
    int m_to;
    AS_DopeSheetObserverInterface* m_sender;
};

// Shows or hides exposure-sheet columns of the current scene and moves the
// shared cursor next to them; always notifies the composition order.
class DC_ShowLevelCommand : public DC_Command {
public:
    DC_ShowLevelCommand(CAnimationSetObj* project, bool notify, const std::vector<DopeSheetLevelId>& levels, bool show,
                        AS_CellIterator& iterator, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    std::vector<DopeSheetLevelId> m_levels;
    bool m_show;
    AS_CellIterator m_iterator;
};

// Creates count elements of a kind next to the element at a column: under
// that element's parent, in front of it (insert-before) or after it and its
// children. Sound elements stay where the scene put them. Inverse: a
// remove of the created elements. No scene, an empty or unusable name:
// nothing stays created and the command changed nothing.
class DC_CreateLevelCommand : public DC_Command {
public:
    DC_CreateLevelCommand(CAnimationSetObj* project, bool notify, unsigned int count, const UT_String& name,
                          const AS_DopeSheetLevelType& kind, bool annotation, const AS_COVisIdx& column,
                          int kindParameter, const AS_DopeSheetId& scene, bool insertBefore);
    UT_Command* Execute() override { return ExecuteCmd(false); }
    virtual UT_Command* GetReverseCommand(const std::vector<DopeSheetLevelId>& created);

protected:
    UT_Command* ExecuteCmd(bool reparent);

private:
    unsigned int m_count;
    UT_String m_name;
    AS_DopeSheetLevelType m_kind;
    AS_COVisIdx m_column;
    int m_kindParameter;
    bool m_insertBefore;
    bool m_annotation;
};

// One element that becomes the parent of the element at the column (a
// column of group 1). Undo puts the order back first, then removes it.
class DC_CreateLevelReparentCommand : public DC_CreateLevelCommand {
public:
    DC_CreateLevelReparentCommand(CAnimationSetObj* project, bool notify, const UT_String& name,
                                  const AS_DopeSheetLevelType& kind, const AS_COVisIdx& column, int kindParameter,
                                  const AS_CellIterator& iterator, const AS_DopeSheetId& scene);
    UT_Command* Execute() override { return ExecuteCmd(true); }
    UT_Command* GetReverseCommand(const std::vector<DopeSheetLevelId>& created) override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
};
