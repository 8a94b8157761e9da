#pragma once
// DC_KeepColumnsCommand: runs an undo (or redo) and then gives the columns
// it names back their pegs as they were when it ran last. The cell
// commands delete and insert peg frames by count (an element's own peg or a
// peg column), which moves start frames and keys when cells come and go at
// the peg's start and refits the velocity; the drops into existing columns
// and duplicate drawing wrap their undo in this command.
// What comes back of a peg: the common part's functions and static values,
// the start frame and the values set aside for drops. Execute returns the
// same kind of command holding the state it found, so undo and redo each
// give back their side exactly.
// An undo makes its scene current again, and a scene made current gets a
// default camera when it has none (a scene that was never shown): a camera
// made while this command ran goes again, with the level id it took, so
// the scene stores what it stored before.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "document/elements/AS_LevelIds.h"
#include "document/elements/AS_PegLevelBase.h"

#include <memory>
#include <vector>

class CAnimationSetObj;
class CDopeSheetObj;
class DB_MemFile;

class DC_KeepColumnsCommand : public UT_Command {
public:
    // What is put back of one target column.
    struct Target {
        DopeSheetLevelId id;
        bool hasPeg = false;
        AS_PegLevelBase::PegValues inUse;
        AS_PegLevelBase::PegValues saved;
        // The common peg part's property record.
        std::shared_ptr<DB_MemFile> common;
    };
    struct State {
        std::vector<Target> targets;
    };

    // The state of the given columns of the scene now.
    static State Capture(CDopeSheetObj& scene, const std::vector<DopeSheetLevelId>& ids);

    // Takes inner; state is what the columns get back after inner ran.
    DC_KeepColumnsCommand(CAnimationSetObj* project, CDopeSheetObj& scene, State state, UT_Command* inner);
    ~DC_KeepColumnsCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override;

    UT_Command* GetInner() const { return m_inner.get(); }

private:
    // The scene's cameras before the inner command switched scenes.
    struct Cameras {
        bool taken = false;
        bool hadDefault = false;
        int32_t lastLevelId = 0;
    };

    CDopeSheetObj* scene() const;
    void putBack(CDopeSheetObj& scene) const;
    void takeCameras();
    void dropMadeCamera(CDopeSheetObj& scene);

    CAnimationSetObj* m_project;
    CDopeSheetObj* m_scene;
    AS_DopeSheetId m_sceneId;
    State m_state;
    std::unique_ptr<UT_Command> m_inner;
    Cameras m_cameras;
};
