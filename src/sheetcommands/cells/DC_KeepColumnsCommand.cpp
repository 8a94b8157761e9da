/*
 * Runs another command and then sets the pegs of the named columns back to a recorded state.
 * Execute captures the present state first, runs the inner command, drops a default camera made
 * meanwhile and puts the record back; the captured state goes into a new wrapper around the inner
 * command's inverse, so undo and redo trade the two states. RestoreContext notes the cameras
 * before the inner command can switch scenes; Execute notes them itself only when that has not
 * happened.
 */
#include "sheetcommands/cells/DC_KeepColumnsCommand.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/elements/AS_CommonPegLevelBase.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <algorithm>

namespace {

// The common peg part's record through the drag-property path: it is read
// back into the part's dropped set, which then becomes the set in use (the
// way an undo snapshot's peg comes back), so the function holders stay.
std::shared_ptr<DB_MemFile> storeCommon(AS_CommonPegLevelBase& common)
{
    DD_DragDataStore box;
    common.CreateLevelProperties(&box);
    CPersistentStore* store = box.GetStore();
    if (!store || box.GetStoreSize() == 0)
        return nullptr;
    auto file = std::make_shared<DB_MemFile>();
    file->Write(box.GetBuffer(), box.GetStoreSize());
    return file;
}

void loadCommon(AS_CommonPegLevelBase& common, const DB_MemFile& file)
{
    // The bytes are copied out, so the record stays unchanged and can be loaded again.
    const unsigned long length = file.GetLength();
    auto* bytes = new unsigned char[length];
    std::copy(file.GetBuffer(), file.GetBuffer() + length, bytes);
    DD_DragDataStore box(bytes, length);
    box.GetStore()->Rewind();
    common.DropLevelProperties(&box, true);
    common.CopyDroppedPeg();
}

} // namespace

DC_KeepColumnsCommand::State DC_KeepColumnsCommand::Capture(CDopeSheetObj& scene, const std::vector<DopeSheetLevelId>& ids)
{
    State state;
    for (const DopeSheetLevelId& id : ids) {
        if (!id.IsValid())
            continue;
        Target target;
        target.id = id;
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(scene.GetLevelPtr(id))) {
            if (AS_CommonPegLevelBase* common = peg->GetCommonPegLevel()) {
                target.common = storeCommon(*common);
                // Without a record putBack leaves the whole peg alone, the start frame and the
                // saved values included.
                target.hasPeg = target.common != nullptr;
            }
            target.inUse = peg->GetPegValues();
            target.saved = peg->GetSavedPegValues();
        }
        // A column without a peg is still listed, as Execute takes the ids for its own capture
        // from these targets.
        state.targets.push_back(std::move(target));
    }
    return state;
}

DC_KeepColumnsCommand::DC_KeepColumnsCommand(CAnimationSetObj* project, CDopeSheetObj& scene, State state,
                                             UT_Command* inner)
    : m_project(project), m_scene(&scene), m_sceneId(scene.GetDopeSheetId()), m_state(std::move(state)),
      m_inner(inner)
{
}

DC_KeepColumnsCommand::~DC_KeepColumnsCommand() = default;

CDopeSheetObj* DC_KeepColumnsCommand::scene() const
{
    // Through the project when there is one: the scene may have been
    // deleted and put back since.
    return m_project ? m_project->GetDopeSheet(m_sceneId) : m_scene;
}

void DC_KeepColumnsCommand::RestoreContext()
{
    // The inner command may switch scenes here already.
    takeCameras();
    if (m_inner)
        m_inner->RestoreContext();
}

void DC_KeepColumnsCommand::takeCameras()
{
    CDopeSheetObj* at = scene();
    if (!at)
        return;
    m_cameras.taken = true;
    m_cameras.hadDefault = at->GetDefaultCamera() != nullptr;
    m_cameras.lastLevelId = at->GetLastLevelId();
}

void DC_KeepColumnsCommand::dropMadeCamera(CDopeSheetObj& at)
{
    // Cleared before any return, so that one run's cameras are never compared with the next run's.
    const Cameras before = m_cameras;
    m_cameras = Cameras();
    AS_DopeSheetLevelObj* made = at.GetDefaultCamera();
    if (!before.taken || before.hadDefault || !made)
        return;
    const int32_t id = made->GetLevelId().GetId();
    // With last id 7 before and a camera that took 8, the last id is 8 and goes back to 7. Had
    // another level taken 9 since, the last id stays at 9, because lowering it could give out an
    // id in use.
    const bool tookNextId = id == at.GetLastLevelId() && id > before.lastLevelId;
    // A current camera that was none becomes none again.
    at.RemoveDefaultCamera();
    if (tookNextId)
        at.SetLastLevelId(before.lastLevelId);
}

size_t DC_KeepColumnsCommand::GetSize() const
{
    size_t size = sizeof(*this) + (m_inner ? m_inner->GetSize() : 0);
    for (const Target& t : m_state.targets)
        size += sizeof(Target) + (t.common ? t.common->GetLength() : 0);
    return size;
}

void DC_KeepColumnsCommand::putBack(CDopeSheetObj& at) const
{
    for (const Target& t : m_state.targets) {
        auto* peg = dynamic_cast<AS_PegLevelBase*>(at.GetLevelPtr(t.id));
        if (!peg || !t.hasPeg)
            continue;
        if (AS_CommonPegLevelBase* common = peg->GetCommonPegLevel())
            loadCommon(*common, *t.common);
        peg->PegValuesInUse() = t.inUse;
        peg->SavedPegValues() = t.saved;
    }
}

UT_Command* DC_KeepColumnsCommand::Execute()
{
    CDopeSheetObj* at = scene();
    if (!m_inner || !at) {
        SetChangedNothing(true);
        return nullptr;
    }
    std::vector<DopeSheetLevelId> ids;
    ids.reserve(m_state.targets.size());
    for (const Target& t : m_state.targets)
        ids.push_back(t.id);
    // Has to come before the inner command runs: this is the state the inverse will put back.
    State found = Capture(*at, ids);
    if (!m_cameras.taken)
        takeCameras();

    // Clears what an earlier run left, since the flag is passed on below when no inverse comes
    // back.
    m_inner->SetChangedNothing(false);
    std::unique_ptr<UT_Command> inverse(m_inner->Execute());
    // Done before the check for an inverse, because the scene switch can make a camera even when
    // the inner command changes nothing.
    dropMadeCamera(*at);
    if (!inverse) {
        SetChangedNothing(m_inner->ChangedNothing());
        return nullptr;
    }
    // Comes after the inner command, whose peg frame edits would otherwise shift the values just
    // put back.
    putBack(*at);
    return new DC_KeepColumnsCommand(m_project, *at, std::move(found), inverse.release());
}
