/*
 * Commands that add, remove, rename, switch, copy, move, show and create a scene's elements; an
 * Execute that takes effect returns the command that reverses it. Adding and removing are each
 * other's inverse: the add command's constructor writes the elements and the composition order
 * into a snapshot, and its Execute reads them back in exactly that sequence. Moves are undone
 * through a snapshot of the composition order alone. Since several constructors capture the
 * present state, the place where an inverse is built matters: before the change for removals and
 * moves, but between creating and placing for new elements.
 */
#include "sheetcommands/DC_LevelCommands.h"

#include "core/platform/PL_FileSpecs.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Tags written before each element in the snapshot. kWhole is followed by the complete element;
// kClone by its type, its own part and the id of the element it shares the common part with. They
// are written and read as unsigned short, so the type must stay the same on both sides.
constexpr unsigned short kWhole = 1;
constexpr unsigned short kClone = 2;

// The kept brother of the element at place i: one sharing its common part
// that is not at this or a later place of the list.
AS_DopeSheetLevelObj* KeptBrother(CDopeSheetObj* scene, const std::vector<DopeSheetLevelId>& ids, size_t i)
{
    // Take a list {A, B} of two clones that no third element shares with. For A both are excluded,
    // so there is no brother and A counts as the carrier of the common part; for B only B itself
    // is excluded, so A is found.
    return scene->FindCloneBrotherLevel(ids[i], ids.begin() + static_cast<long>(i), ids.end());
}

// Reading an element with a peg part turns its loop into a fixed length of
// the range it has before its cells are read: the snapshot keeps the loop
// settings beside each element so that adding it back gives it as it was.
void StoreLoop(CPersistentStore& store, AS_DopeSheetLevelObj* level)
{
    // One byte says whether loop settings follow, so an element without a peg part costs just that
    // byte and the reader knows what to skip.
    const auto* peg = dynamic_cast<const AS_PegLevelBase*>(level);
    store << static_cast<unsigned char>(peg ? 1 : 0);
    if (peg)
        store << peg->GetPegValues().loopType << peg->GetPegValues().loopValue;
}

// Must mirror StoreLoop exactly. Both values are read before the type of the element is looked at,
// so the store stays at the right position even if the cast gives null.
void RestoreLoop(CPersistentStore& store, CPersistentObjBase* level)
{
    unsigned char kept = 0;
    store >> kept;
    if (!kept)
        return;
    int32_t type = 0, value = 0;
    store >> type >> value;
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level)) {
        peg->PegValuesInUse().loopType = type;
        peg->PegValuesInUse().loopValue = value;
    }
}

// A repeated index collapses into one entry: {4, 2, 4} with true gives {2: true, 4: true}.
std::map<int, bool> EveryIndexTo(const std::vector<int>& indices, bool value)
{
    std::map<int, bool> values;
    for (int index : indices)
        values[index] = value;
    return values;
}

} // namespace

// ---- add ----

DC_AddLevelCommand::DC_AddLevelCommand(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene,
                                       const std::vector<DopeSheetLevelId>& levels)
    : DC_Command(project, notify, scene), m_levels(levels)
{
    // Without a scene the snapshot stays empty, which Execute recognises by its size and answers
    // with "changed nothing".
    CDopeSheetObj* sceneObj = GetScene();
    if (!sceneObj)
        return;
    // The snapshot is taken here and not in Execute, so this command has to be constructed while
    // the elements are still in the scene.
    std::unique_ptr<CPersistentStore> store = m_snapshot.Writer();
    store->SetColorContext(sceneObj->GetPalList(), scene);
    for (size_t i = 0; i < levels.size(); ++i) {
        AS_DopeSheetLevelObj* level = sceneObj->GetLevelPtr(levels[i]);
        // A missing element stops the construction: leaving it out would put the snapshot out of
        // step with m_levels, which Execute uses to count the entries.
        if (!level)
            throw DB_Exception("An element to keep is not in its scene");
        AS_DopeSheetLevelObj* brother = KeptBrother(sceneObj, levels, i);
        auto* clonable = dynamic_cast<AS_ClonableLevel*>(level);
        unsigned short typeId = 0;
        // The short form needs a brother that carries the common part, an element that can be
        // stored without it, and a registered type id to create it from. If one of these is
        // lacking, the element is stored whole.
        if (brother && clonable && CTypeInfoRepository::FindTypeId(typeid(*level), typeId)) {
            *store << kClone;
            store->RegisterStore(level);
            *store << typeId;
            // The sequence is type id, own part, brother, then the loop settings. Execute reads in
            // the same sequence, so a change here needs the matching change there.
            clonable->StoreWithoutCommon(*store);
            *store << brother->GetLevelId();
        } else {
            *store << kWhole;
            if (!store->StoreObject(level))
                throw DB_Exception(UT_String("The element ") + level->GetLevelName() + " cannot be stored.");
        }
        StoreLoop(*store, level);
    }
    // The order comes last, after the elements it refers to, because Execute can only apply it
    // once they are back in the scene.
    sceneObj->GetSPCompositionOrder()->Store(*store);
}

UT_Command* DC_AddLevelCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    if (!scene || m_snapshot.Size() == 0) {
        SetChangedNothing(true);
        return nullptr;
    }
    std::unique_ptr<CPersistentStore> store = m_snapshot.Reader();
    // Clones are collected here and joined to the scene after the loop, since the element they
    // share with may itself come from this snapshot.
    std::vector<std::pair<AS_ClonableLevel*, DopeSheetLevelId>> clones;
    std::vector<AS_CommonLevelId> commons;
    try {
        for (size_t i = 0; i < m_levels.size(); ++i) {
            unsigned short tag = 0;
            *store >> tag;
            if (tag == kClone) {
                CPersistentTypeBase* type = CTypeInfoRepository::GetPersistentType(*store);
                // Held by a unique_ptr while loading, so a read that throws does not leak the
                // half-read object.
                std::unique_ptr<CPersistentObjBase> object(type ? type->CreateObject() : nullptr);
                auto* clonable = dynamic_cast<AS_ClonableLevel*>(object.get());
                if (!clonable)
                    store->ThrowUnexpected();
                clonable->LoadWithoutCommon(*store);
                DopeSheetLevelId brother;
                *store >> brother;
                RestoreLoop(*store, object.get());
                // From here the clones list owns the object until the scene takes it over; the
                // catch block below frees what is still in the list.
                object.release();
                clones.emplace_back(clonable, brother);
            } else if (tag == kWhole) {
                // Whole elements are loaded against the palettes of the scene they return to. The
                // store's previous context is put back right after, so it holds only for this one
                // load.
                CM_PaletteList* palettes = store->GetPalettes();
                const AS_DopeSheetId previous = store->GetDopeSheetId();
                store->SetColorContext(scene->GetPalList(), scene->GetDopeSheetId());
                std::unique_ptr<CPersistentObjBase> object(store->LoadDynamic());
                store->SetColorContext(palettes, previous);
                auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(object.get());
                if (!level)
                    store->ThrowUnexpected();
                // Comes after the load, because loading is what turns the loop into a fixed
                // length.
                RestoreLoop(*store, level);
                object.release();
                scene->AddLevel(level, false);
                // Only elements stored whole bring a common part back; a clone joins one that is
                // present already, so its id is not reported.
                commons.push_back(level->GetCommonLevelId());
            } else {
                store->ThrowDamaged();
            }
        }
        // The whole elements are in the scene by now, so a brother stored whole in this same
        // snapshot can be found.
        for (auto it = clones.rbegin(); it != clones.rend(); ++it) {
            auto* brother = dynamic_cast<AS_ClonableLevel*>(scene->GetLevelPtr(it->second));
            if (!brother)
                throw DB_Exception("The element a clone shares its drawings with is gone");
            // The link is set before the element enters the scene, because the clone was loaded
            // without a common part and has no drawings of its own.
            it->first->SetCloneBrother(brother);
            scene->AddLevel(it->first, false);
            // The scene owns the element now. Clearing the entry keeps the catch block from
            // deleting it a second time if a later step throws.
            it->first = nullptr;
        }
        // The stored order names the returned elements, so it is applied after the last of them
        // has been added.
        scene->GetSPCompositionOrder()->Update(*store);
    } catch (...) {
        for (auto& [level, id] : clones)
            delete level;
        throw;
    }
    if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
        AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
        if (order && !m_levels.empty()) {
            const int index = order->GetIdxFromLevelId(m_levels.front());
            // An element has an index in the whole order and another among the shown columns. A
            // hidden or unknown one gives -1, and the selection is then left alone.
            const int column = index < 0 ? -1 : order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, index);
            if (column >= 0)
                AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::ColumnGroup, 0, column, 0, column);
        }
        proxy->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, *scene, m_levels, commons);
    }
    // Names the same ids, so undo and redo can alternate any number of times between the two
    // commands.
    return new DC_RemoveLevelCommand(GetProject(), IsNotify(), GetSceneId(), m_levels);
}

// ---- remove ----

DC_RemoveLevelCommand::DC_RemoveLevelCommand(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene,
                                             const std::vector<DopeSheetLevelId>& levels)
    : DC_Command(project, notify, scene), m_levels(levels)
{
}

UT_Command* DC_RemoveLevelCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    std::vector<DopeSheetLevelId> present;
    // A deleted element keeps its entry (and id) until the scene is saved:
    // the composition order says what the scene still shows.
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    // Both tests are needed: a deleted element can still be found by its id but no longer has a
    // place in the order. Without the second test, removing it twice would build an inverse for
    // something the scene no longer shows.
    for (const DopeSheetLevelId& id : m_levels)
        if (order && scene->GetLevelPtr(id) && order->GetIdxFromLevelId(id) >= 0)
            present.push_back(id);
    if (present.empty()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Built before anything is announced or deleted, because its constructor reads the elements.
    // If it throws, the scene is still untouched.
    auto* inverse = new DC_AddLevelCommand(GetProject(), IsNotify(), GetSceneId(), present);
    std::vector<AS_CommonLevelId> going;
    // Lists the common parts that disappear, each reported once. When {A, B} are the last two
    // sharing a part, A has no kept brother and adds its id, while B finds A and adds nothing.
    // This has to be worked out before the deletion.
    for (size_t i = 0; i < present.size(); ++i)
        if (!KeptBrother(scene, present, i))
            going.push_back(scene->GetLevelPtr(present[i])->GetCommonLevelId());
    AS_DopeSheetNotifProxy* proxy = Notifier();
    // Announced while the elements still exist, so observers can look them up; the refresh notice
    // after the loop carries no element for the opposite reason.
    if (proxy)
        proxy->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsRemoved, *scene, present, going);
    for (const DopeSheetLevelId& id : present)
        scene->DeleteLevel(id, true);
    if (proxy)
        proxy->NotifyLevel(nullptr, AS_DopeSheetUpdateData::LevelRemovedRefresh, *scene, nullptr);
    return inverse;
}

// ---- rename ----

DC_RenameLevelCommand::DC_RenameLevelCommand(CAnimationSetObj* project, bool notify, const DopeSheetLevelId& level,
                                             const UT_String& name, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_level(level), m_name(name)
{
}

UT_Command* DC_RenameLevelCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    AS_DopeSheetLevelObj* level = scene ? scene->GetLevelPtr(m_level) : nullptr;
    if (!level || m_name.empty() || !ValidateVZSName(m_name)) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Takes the present name before it is overwritten.
    auto* inverse = new DC_RenameLevelCommand(GetProject(), IsNotify(), m_level, level->GetLevelName(), GetSceneId());
    level->SetLevelName(m_name);
    if (AS_DopeSheetNotifProxy* proxy = Notifier())
        proxy->NotifyLevel(nullptr, AS_DopeSheetUpdateData::LevelRenamed, *scene, level);
    return inverse;
}

// ---- switches ----

DC_LevelSwitchCommand::DC_LevelSwitchCommand(Switch which, CAnimationSetObj* project, bool notify,
                                             AS_CellIteratorObservable& cursor, std::map<int, bool> values,
                                             const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_which(which), m_cursor(cursor), m_values(std::move(values))
{
}

DC_SetSceneVisibleCommand::DC_SetSceneVisibleCommand(CAnimationSetObj* project, bool notify,
                                                     AS_CellIteratorObservable& cursor,
                                                     const std::vector<int>& indices, bool value,
                                                     const AS_DopeSheetId& scene)
    : DC_SetSceneVisibleCommand(project, notify, cursor, EveryIndexTo(indices, value), scene)
{
}

// Works in two passes: the first records the present value of each index that can be switched, the
// second writes the new ones. The inverse holds just the recorded indices. In an order of 3
// elements, {1: true, 7: true} records and switches index 1 and passes over 7.
UT_Command* DC_LevelSwitchCommand::Execute()
{
    AS_SPCompositionOrder* order = m_cursor.GetCompositionOrder();
    std::map<int, bool> previous;
    const int count = order ? order->GetSize() : 0;
    for (const auto& [index, value] : m_values) {
        if (index < 0 || index >= count)
            continue;
        switch (m_which) {
        case kLock:
            // An index without an element is not recorded, so the second pass can use the pointer
            // without asking again.
            if (AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(index)))
                previous[index] = level->IsScenePlanningLocked();
            break;
        case kNote: previous[index] = order->IsNoteLevel(index); break;
        case kSceneVisible: previous[index] = order->IsSceneVisible(index); break;
        }
    }
    auto* inverse = new DC_LevelSwitchCommand(m_which, GetProject(), IsNotify(), m_cursor, previous, GetSceneId());
    for (const auto& [index, value] : previous) {
        // Cannot fail: the keys of previous were taken from m_values.
        const bool on = m_values.at(index);
        switch (m_which) {
        case kLock: order->GetLevelPtr(static_cast<unsigned>(index))->SetScenePlanningLock(on); break;
        case kNote: order->SetNoteLevel(index, on); break;
        case kSceneVisible: order->SetSceneVisible(index, on); break;
        }
    }
    AS_DopeSheetNotifProxy* proxy = Notifier();
    CDopeSheetObj* scene = m_cursor.GetDopeSheet();
    // One notice is sent for the whole set, carrying the element with the lowest switched index. A
    // non-empty previous also implies that order is not null.
    if (proxy && scene && !previous.empty())
        proxy->NotifyLevel(nullptr,
                           m_which == kLock ? AS_DopeSheetUpdateData::LevelLockChanged
                                            : AS_DopeSheetUpdateData::LevelDisplayChanged,
                           *scene, order->GetLevelPtr(static_cast<unsigned>(previous.begin()->first)));
    return inverse;
}

// ---- clone and duplicate ----

DC_CloneLevelCommand::DC_CloneLevelCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                           const AS_DopeSheetId& scene, const DopeSheetLevelId& source,
                                           bool duplicate)
    : DC_Command(project, notify, scene), m_iterator(iterator), m_source(source), m_duplicate(duplicate)
{
}

void DC_CloneLevelCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// A duplicate gets a common part of its own, a clone shares that of the source. This decides what
// the notice lists, while undo is the same for both: remove the one new element.
UT_Command* DC_CloneLevelCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    const DopeSheetLevelId made = !scene ? DopeSheetLevelId()
                                  : m_duplicate ? scene->DuplicateLevel(m_source, DopeSheetLevelId(-1), true)
                                                : scene->CloneLevel(m_source, DopeSheetLevelId(-1), true);
    // An invalid id and an id without an element are treated alike, as nothing made.
    AS_DopeSheetLevelObj* level = made.IsValid() ? scene->GetLevelPtr(made) : nullptr;
    if (!level) {
        SetChangedNothing(true);
        return nullptr;
    }
    if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
        std::vector<AS_CommonLevelId> commons;
        if (m_duplicate)
            commons.push_back(level->GetCommonLevelId());
        proxy->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, *scene, {made}, commons);
    }
    return new DC_RemoveLevelCommand(GetProject(), IsNotify(), GetSceneId(), {made});
}

// ---- moves ----

DC_ReSwitchLevelCommand::DC_ReSwitchLevelCommand(CAnimationSetObj* project, bool notify, AS_CellIterator iterator,
                                                 const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_iterator(std::move(iterator))
{
    // The iterator's order is preferred over the scene's. Execute chooses in the same way, so the
    // snapshot goes back into the order it was taken from.
    AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
    if (!order && GetScene())
        order = GetScene()->GetSPCompositionOrder();
    if (order)
        order->Store(*m_snapshot.Writer());
}

void DC_ReSwitchLevelCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_ReSwitchLevelCommand::Execute()
{
    AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
    CDopeSheetObj* scene = GetScene();
    if (!order && scene)
        order = scene->GetSPCompositionOrder();
    // The size is zero when the constructor found no order to store.
    if (!order || m_snapshot.Size() == 0) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The constructor stores the arrangement as it is now, so this line must come before Update;
    // that snapshot is what makes the undo itself reversible.
    auto* inverse = new DC_ReSwitchLevelCommand(GetProject(), IsNotify(), m_iterator, GetSceneId());
    order->Update(*m_snapshot.Reader());
    if (AS_DopeSheetNotifProxy* proxy = Notifier(); proxy && scene)
        proxy->NotifyCompositionOrder(nullptr, AS_DopeSheetUpdateData::CompositionOrderChanged, *scene);
    return inverse;
}

DC_SwitchLevelCommand::DC_SwitchLevelCommand(CAnimationSetObj* project, bool notify, AS_CellIterator& iterator,
                                             std::vector<DopeSheetLevelId>& levels, int from, int to,
                                             AS_DopeSheetObserverInterface* sender, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_iterator(iterator), m_levels(levels), m_from(from), m_to(to),
      m_sender(sender)
{
}

void DC_SwitchLevelCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_SwitchLevelCommand::Execute()
{
    AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
    CDopeSheetObj* scene = GetScene();
    // Both places must lie inside the order, from 0 to its size minus 1. This is settled before
    // the inverse is built, so a refused move leaves no undo step.
    if (!order || m_levels.empty() || m_from < 0 || m_from >= order->GetSize() || m_to < 0
        || m_to >= order->GetSize()) {
        SetChangedNothing(true);
        return nullptr;
    }
    auto* inverse = new DC_ReSwitchLevelCommand(GetProject(), IsNotify(), m_iterator, GetSceneId());
    // The ids only say how many elements move; the places come from m_from and to. Moving down,
    // the next element slides into m_from while the target place drops by one: two elements from 1
    // to 4 give ReorderLevel(1, 4, false) and ReorderLevel(1, 3, false).
    int to = m_to;
    for (size_t i = 0; i < m_levels.size(); ++i) {
        // Tested anew in each round, since to can come down to m_from. Three elements from 1 to 2
        // give (1, 2, false), then (1, 1, true) twice.
        if (m_from < to) {
            order->ReorderLevel(m_from, to, false);
            --to;
        } else {
            order->ReorderLevel(m_from, to, true);
        }
    }
    // The sender goes along with the notice, so observers can tell who caused the move; the other
    // notices here pass null.
    if (AS_DopeSheetNotifProxy* proxy = Notifier(); proxy && scene)
        proxy->NotifyCompositionOrder(m_sender, AS_DopeSheetUpdateData::CompositionOrderChanged, *scene);
    return inverse;
}

// ---- columns shown and hidden ----

DC_ShowLevelCommand::DC_ShowLevelCommand(CAnimationSetObj* project, bool notify,
                                         const std::vector<DopeSheetLevelId>& levels, bool show,
                                         AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_levels(levels), m_show(show), m_iterator(iterator)
{
}

void DC_ShowLevelCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_ShowLevelCommand::Execute()
{
    // Works on the sheet that is current when it runs, not on the scene the command was made for.
    CDopeSheetObj* scene = GetProject() ? GetProject()->GetCurrentDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The inverse is the same list with the switch turned round.
    auto* inverse = new DC_ShowLevelCommand(GetProject(), IsNotify(), m_levels, !m_show, m_iterator, GetSceneId());
    // Gives the column an element occupies among the shown ones, or -1 if it is hidden or not in
    // the order.
    const auto column = [order](const DopeSheetLevelId& id) {
        const int index = order->GetIdxFromLevelId(id);
        return index < 0 ? -1 : order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, index);
    };
    // When hiding, the column must be read before the loop, because a hidden element has none;
    // when showing, it is read after the loop for the same reason.
    int anchor = -1;
    if (!m_show && !m_levels.empty())
        anchor = std::max(column(m_levels.front()) - 1, 0);
    for (const DopeSheetLevelId& id : m_levels) {
        const int index = order->GetIdxFromLevelId(id);
        if (index >= 0)
            order->SetVisible(AS_COVisIdx::ColumnGroup, index, m_show);
    }
    if (m_show && !m_levels.empty())
        anchor = column(m_levels.front());
    int cursor = 0;
    if (order->GetVisibleSize(AS_COVisIdx::ColumnGroup) == 1)
        cursor = 0;
    else if (m_show)
        cursor = std::max(anchor, 0);
    else
        cursor = anchor > 0 ? anchor - 1 : 0;
    // Columns were renumbered by the loop, so the shared cursor is set again to a column that fits
    // the new numbering, at frame 0.
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::ColumnGroup, 0, cursor, 0, cursor);
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::ColumnGroup, cursor));
    if (AS_DopeSheetNotifProxy* proxy = GetProject()->GetDopeSheetNotifProxy())
        if (CDopeSheetObj* shown = AS_GlobalCellIteratorObservable.GetDopeSheet())
            proxy->NotifyCompositionOrder(nullptr, AS_DopeSheetUpdateData::CompositionOrderChanged, *shown);
    return inverse;
}

// ---- creation ----

DC_CreateLevelCommand::DC_CreateLevelCommand(CAnimationSetObj* project, bool notify, unsigned int count,
                                             const UT_String& name, const AS_DopeSheetLevelType& kind,
                                             bool annotation, const AS_COVisIdx& column, int kindParameter,
                                             const AS_DopeSheetId& scene, bool insertBefore)
    : DC_Command(project, notify, scene), m_count(count), m_name(name), m_kind(kind), m_column(column),
      m_kindParameter(kindParameter), m_insertBefore(insertBefore), m_annotation(annotation)
{
}

// Called by ExecuteCmd between creating the elements and moving them, so an override sees the new
// elements at the places where creation put them.
UT_Command* DC_CreateLevelCommand::GetReverseCommand(const std::vector<DopeSheetLevelId>& created)
{
    return new DC_RemoveLevelCommand(GetProject(), IsNotify(), GetSceneId(), created);
}

UT_Command* DC_CreateLevelCommand::ExecuteCmd(bool reparent)
{
    // Holds the wait cursor until the function returns, on whichever path; without a cursor
    // manager it stays empty.
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();
    CDopeSheetObj* scene = GetScene();
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Read before creating, because m_column is a place among the visible elements and new ones
    // can shift it. From here on the target is followed by its id.
    const DopeSheetLevelId target = order->GetVisibleLevelId(m_column);
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commons;
    if (!DC_Level::DC_CreateLevel(scene, m_count, m_name, m_kind, m_kindParameter, ids, commons)) {
        // Elements made before the failure go again: nothing without an undo step.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            scene->DeleteLevel(*it, true);
        SetChangedNothing(true);
        return nullptr;
    }
    // Must stay between creation and the moves below: an override may store the order as it is at
    // this moment.
    UT_Command* inverse = GetReverseCommand(ids);
    const AS_COVisIdx::eVisGroup group = m_column.GetGroup();
    // Sounds keep the place creation gave them, and so do new elements when the column shows no
    // target.
    if (m_kind.Get() != AS_DopeSheetLevelType::kSound && target.IsValid()) {
        const int parent = order->GetParentIdx(order->GetIdxFromLevelId(target));
        if (parent >= 0) {
            // The parent is remembered by id and its index looked up for each element, since every
            // ChangeParent can renumber the order. The new elements thus become siblings of the
            // target.
            const DopeSheetLevelId parentId = order->GetLevelId(parent);
            for (const DopeSheetLevelId& id : ids)
                order->ChangeParent(order->GetIdxFromLevelId(id), order->GetIdxFromLevelId(parentId));
        }
        for (const DopeSheetLevelId& id : ids) {
            // An element that the column's group does not show has no visible place, so it is
            // neither marked nor moved.
            const AS_COVisIdx at = order->GetVisIdxFromLevelId(group, id);
            if (at.GetIndex() < 0)
                continue;
            order->SetNoteLevel(order->GetIdxFromLevelId(id), m_annotation);
            // Looked up again in each round, because the element placed before may have shifted
            // the target.
            const AS_COVisIdx targetAt = order->GetVisIdxFromLevelId(group, target);
            if (targetAt.GetIndex() >= 0)
                order->ReorderVisibleLevel(order->GetVisIdxFromLevelId(group, id), targetAt.GetIndex(), m_insertBefore);
        }
        // Puts the target under the new element. This needs exactly one new element, and the group
        // that shows the whole order.
        if (reparent && ids.size() == 1 && group == AS_COVisIdx::AllGroup)
            order->ChangeVisibleParent(order->GetVisIdxFromLevelId(group, target),
                                       order->GetVisIdxFromLevelId(group, ids.front()));
    }
    const bool sound = m_kind.Get() == AS_DopeSheetLevelType::kSound;
    // A new sound takes the cursor even when notify is off; other kinds take it only with notify
    // on.
    if ((IsNotify() || sound) && !ids.empty()) {
        AS_SPCompositionOrder* shared = AS_GlobalCellIteratorObservable.GetCompositionOrder();
        // The shared cursor may show another order or none, in which case the index is -1 and the
        // cursor stays where it is.
        const AS_COVisIdx at = shared ? shared->GetVisIdxFromLevelId(group, ids.front()) : AS_COVisIdx(group, -1);
        if (at.GetIndex() >= 0) {
            AS_GlobalCellIteratorObservable.SetSelection(group, 0, at.GetIndex(), 0, at.GetIndex());
            AS_GlobalCellIteratorObservable.SetCurrentPos(0, at);
        }
    }
    if (AS_DopeSheetNotifProxy* proxy = Notifier())
        proxy->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsCreated, *scene, ids, commons);
    return inverse;
}

// Fixes what reparenting relies on: one element, no annotation, inserted before the target.
DC_CreateLevelReparentCommand::DC_CreateLevelReparentCommand(CAnimationSetObj* project, bool notify,
                                                             const UT_String& name, const AS_DopeSheetLevelType& kind,
                                                             const AS_COVisIdx& column, int kindParameter,
                                                             const AS_CellIterator& iterator,
                                                             const AS_DopeSheetId& scene)
    : DC_CreateLevelCommand(project, notify, 1, name, kind, false, column, kindParameter, scene, true),
      m_iterator(iterator)
{
}

void DC_CreateLevelReparentCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_CreateLevelReparentCommand::GetReverseCommand(const std::vector<DopeSheetLevelId>& created)
{
    // Runs right after the creation, before the moves: undo puts this order
    // back (releasing the target) and then removes the new element.
    InitCellIterator(m_iterator);
    // The order is stored when the second command is constructed, with the new element already in
    // it. Undo therefore has to restore it while that element still exists, and the removal,
    // though added first, runs last.
    auto* inverse = new UT_ComplexCommand();
    inverse->AddCommand(new DC_RemoveLevelCommand(GetProject(), IsNotify(), GetSceneId(), created));
    inverse->AddCommand(new DC_ReSwitchLevelCommand(GetProject(), IsNotify(), m_iterator, GetSceneId()));
    return inverse;
}
