/*
 * Records the edits of one undo step as a list of events and replays them backwards. AddEvent
 * keeps the state a node had before its first change, as a stored node or, for a layer changed in
 * place, through a journal that EndCapture turns into a change record. Execute undoes the events
 * on the live drawing from newest to oldest and gathers the opposites into a new command, which
 * serves as the redo. Positions hold for the moment of their event, so lookups carry them through
 * the events between. Store and Load write and read the list, with a layer change written as a
 * full node.
 */
#include "views/undo/DT_VectorDrawingCommand.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "core/store/CPersistentStore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/undo/DT_LayerDelta.h"

#include <memory>

namespace {

using Event = DT_VectorDrawingCommand::Event;

CDopeSheetObj* CurrentScene()
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    return project ? project->GetCurrentDopeSheet() : nullptr;
}

AS_DopeSheetId CurrentSceneId()
{
    CDopeSheetObj* scene = CurrentScene();
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1);
}

// Where a node must be inserted so that it ends up at the position.
bool InsertAt(GR_VectorDrawingObj& drawing, const UT_NodePosition& position, UT_Node* node)
{
    // Takes the node over either way: a refused one is deleted here, so the caller must not use it
    // after a false result.
    if (drawing.InsertNodeAt(position, *node))
        return true;
    delete node;
    return false;
}

void StorePosition(CPersistentStore& store, const UT_NodePosition& position)
{
    // The depth goes first and then one number per level, so the path 2, 0 is written as 2, 2, 0.
    // LoadPosition reads it back in that order.
    store << static_cast<uint32_t>(position.Depth());
    for (unsigned index : position.Indexes())
        store << static_cast<uint32_t>(index);
}

UT_NodePosition LoadPosition(CPersistentStore& store)
{
    const uint32_t depth = store.ReadCount(4);
    UT_NodePosition position;
    for (uint32_t i = 0; i < depth; ++i) {
        uint32_t index = 0;
        store >> index;
        position.Append(index);
    }
    return position;
}

} // namespace

DT_VectorDrawingCommand::DT_VectorDrawingCommand() : m_context(CurrentSceneId()) {}

// Takes the snapshot over; the destructor and Load delete it. Null means there is no tool
// selection to restore.
DT_VectorDrawingCommand::DT_VectorDrawingCommand(DB_MemFile* snapshot, const AS_DopeSheetId& scene, bool toolState)
    : m_toolState(toolState), m_snapshot(snapshot), m_context(scene)
{
}

DT_VectorDrawingCommand::~DT_VectorDrawingCommand()
{
    delete m_snapshot;
}

// ---------------------------------------------------------------- recording

DT_VectorDrawingCommand::Info DT_VectorDrawingCommand::makeInfo(const AS_DrawingKey& key, const Event& event,
                                                                UT_SharedPtr<DB_MemFile> node) const
{
    // The selection and cell position are those at the time of the call, and GetDrawingWithInfo
    // can put them back later.
    Info info;
    info.key = key;
    info.event = event;
    info.node = std::move(node);
    info.selection = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    info.position = AS_GlobalCellIteratorObservable.GetCurrentPos();
    return info;
}

void DT_VectorDrawingCommand::AddEvent(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event)
{
    const AS_DrawingKey key = GetDrawingId(drawing);
    // Undoing these two needs no stored content: the node is in the drawing, to be erased or moved
    // back.
    if (event.GetType() == Event::Move || event.GetType() == Event::Insert) {
        m_events.push_back(makeInfo(key, event, UT_SharedPtr<DB_MemFile>()));
        return;
    }
    // Looks for a record of this same node under whatever position it had earlier. A Modify has to
    // be announced before the node changes, since the stored node and the journal both start from
    // its present state.
    const auto previous = GetPreviousEvent(key, event.GetFirstPosition());
    if (previous == m_events.end()) {
        // A layer changed in place: its change is followed, not the whole
        // layer stored (a dense layer would cost its every stroke).
        const auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
        GR_Layer* layer = layerNode ? layerNode->GetLayer() : nullptr;
        // A journal of this command already on the layer means its older state is covered, even
        // though the search by position gave no match.
        if (event.GetType() == Event::Modify && layer && layer->GetJournal())
            for (const Info& info : m_events)
                if (info.journal && info.journal.get() == layer->GetJournal())
                    return;  // followed since an earlier change of this command
        // With following switched on, a modified node is followed when it is a childless layer of
        // this very drawing with no journal on it yet. Otherwise the node is stored whole.
        if (m_followLayers && event.GetType() == Event::Modify && layer && !layer->GetJournal() && !node.GetFirstChild() &&
            layer->GetDrawing() == &drawing) {
            Info info = makeInfo(key, event, UT_SharedPtr<DB_MemFile>());
            info.journal = std::make_shared<DT_LayerJournal>(*layer);
            m_events.push_back(std::move(info));
            return;
        }
        m_events.push_back(makeInfo(key, event, StoreNode(node, drawing)));
        return;
    }
    if (event.GetType() == Event::Modify)
        return;  // the earlier record holds the older state
    // An erase after an earlier change of the same node.
    const Event::Type earlier = previous->event.GetType();
    if (earlier == Event::Insert && drawing.GetNodeAt(event.GetFirstPosition())) {
        EraseEvent(previous);  // inserted and erased: nothing happened
        return;
    }
    if (earlier == Event::Modify) {
        // The Modify becomes an Erase that carries the older content, so undoing it brings the
        // node back as it was before both changes.
        UT_SharedPtr<DB_MemFile> older = previous->node;
        if (previous->journal) {
            // The layer goes: its record from before the change is made now,
            // while the layer is as the change left it.
            std::unique_ptr<DT_LayerDelta> delta = previous->journal->Seal();
            previous->journal.reset();
            const auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
            if (delta && layerNode && layerNode->GetLayer())
                older = delta->StoreBefore(*layerNode->GetLayer());
        } else if (previous->delta) {
            const auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
            if (layerNode && layerNode->GetLayer())
                older = previous->delta->StoreBefore(*layerNode->GetLayer());
        }
        // Ends the life of the record that previous points at, so the older node is taken out of
        // it beforehand.
        EraseEvent(previous);
        m_events.push_back(makeInfo(key, event, older));
        return;
    }
    m_events.push_back(makeInfo(key, event, StoreNode(node, drawing)));
}

DT_VectorDrawingCommand::InfoList::iterator DT_VectorDrawingCommand::GetPreviousEvent(const AS_DrawingKey& key,
                                                                                      const UT_NodePosition& position)
{
    // Goes from the newest event to the oldest while tracked says where the node was at that
    // moment. If the node is at 4 now, an Insert at 1 takes tracked back to 3, and an older Modify
    // at 3 is the match.
    UT_NodePosition tracked = position;
    for (auto it = m_events.end(); it != m_events.begin();) {
        --it;
        if (it->key != key)
            continue;
        const Event& event = it->event;
        // An insert names the position the node has after it, so it is compared before stepping
        // back over it. A Modify or Erase names the position before it and is compared after the
        // step.
        if (event.GetType() == Event::Insert && event.GetFirstPosition() == tracked)
            return it;
        tracked = GR_Utilities::TransformBackwardWithEvent(event, tracked);
        if (tracked.IsEmpty())
            return m_events.end();
        // A move only tells where the node was; its older state lies further back.
        if (event.GetType() != Event::Insert && event.GetType() != Event::Move &&
            event.GetFirstPosition() == tracked)
            return it;
    }
    return m_events.end();
}

void DT_VectorDrawingCommand::EraseEvent(InfoList::iterator removed)
{
    const AS_DrawingKey key = removed->key;
    // A Modify shifts no positions, so dropping one leaves the later events valid as they stand.
    // An insert did shift them, and they have to be renumbered.
    if (removed->event.GetType() == Event::Insert) {
        // The later records are rewritten as if the node had never been
        // inserted; its own moves go with it.
        UT_NodePosition carried = removed->event.GetFirstPosition();
        for (auto it = std::next(removed); it != m_events.end();) {
            if (it->key != key) {
                ++it;
                continue;
            }
            const Event original = it->event;
            if (original.GetType() == Event::Move && original.GetFirstPosition() == carried) {
                carried = original.GetSecondPosition();
                it = m_events.erase(it);
                continue;
            }
            // Treats the node as just inserted at its current place and steps back over that,
            // which closes the gap it leaves: with the node at 1, a later event at 3 becomes one
            // at 2.
            const Event gone(Event::Insert, carried);
            const UT_NodePosition first = GR_Utilities::TransformBackwardWithEvent(gone, original.GetFirstPosition());
            if (original.GetType() == Event::Move)
                it->event = Event(Event::Move, first, GR_Utilities::TransformBackwardWithEvent(gone, original.GetSecondPosition()));
            else
                it->event = Event(original.GetType(), first);
            // The carried position moves on through the original event, not the rewritten one,
            // because it still counts the inserted node among its siblings.
            carried = GR_Utilities::TransformForwardWithEvent(original, carried);
            ++it;
        }
    }
    m_events.erase(removed);
}

void DT_VectorDrawingCommand::EndCapture()
{
    // Afterwards no record has a journal, so a further call changes nothing. Execute, GetSize and
    // Store call it first because they deal with stored nodes and change records, not with open
    // journals.
    for (auto it = m_events.begin(); it != m_events.end();) {
        if (!it->journal) {
            ++it;
            continue;
        }
        std::unique_ptr<DT_LayerDelta> delta = it->journal->Seal();
        it->journal.reset();
        if (!delta) {
            // The layer went without its erase being heard: nothing to take back.
            it = m_events.erase(it);
            continue;
        }
        it->delta = std::move(delta);
        ++it;
    }
}

// ---------------------------------------------------------------- snapshots

UT_SharedPtr<DB_MemFile> DT_VectorDrawingCommand::StoreNode(const UT_Node& node, const GR_VectorDrawingObj& drawing)
{
    UT_SharedPtr<DB_MemFile> file(new DB_MemFile);
    CPersistentStore store(file.get(), true);
    drawing.StoreNode(store, node);
    file->Reset();
    return file;
}

UT_Node* DT_VectorDrawingCommand::LoadNode(DB_MemFile& stream, GR_VectorDrawingObj& drawing)
{
    // The record is reset on both sides of the read so that it can be loaded or stored again.
    stream.Reset();
    CPersistentStore store(&stream, true);
    std::vector<GR_VectorStroke*> refused;
    UT_Node* node = drawing.LoadNode(store, refused);
    stream.Reset();
    return node;
}

DB_MemFile* DT_VectorDrawingCommand::StoreCurrentToolSelection(DT_DrawingToolManager& manager)
{
    // Null unless there is a drawing tool and this manager is the current one. The caller owns the
    // returned file.
    if (!manager.GetDrawingTool() || !manager.IsCurrentToolManager())
        return nullptr;
    auto* file = new DB_MemFile;
    CPersistentStore store(file, true);
    manager.StoreSelection(store);
    file->Reset();
    return file;
}

bool DT_VectorDrawingCommand::RestoreCurrentToolSelection(DT_DrawingToolManager& manager, DB_MemFile& snapshot)
{
    if (!manager.GetDrawingTool() || !manager.IsCurrentToolManager())
        return false;
    snapshot.Reset();
    CPersistentStore store(&snapshot, true);
    const bool result = manager.RestoreSelection(store);
    snapshot.Reset();
    return result;
}

// ---------------------------------------------------------------- drawings

AS_DrawingKey DT_VectorDrawingCommand::GetDrawingId(const GR_VectorDrawingObj& drawing)
{
    CDopeSheetObj* scene = CurrentScene();
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return AS_DrawingKey();
    std::vector<AS_DopeSheetLevelObj*> levels;
    // The current level is searched first and left out when the composition order reaches it, so
    // it is not searched twice.
    if (AS_DopeSheetLevelObj* current = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr())
        levels.push_back(current);
    for (int i = 0; i < order->GetSize(); ++i)
        if (AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i)))
            if (levels.empty() || level != levels.front())
                levels.push_back(level);
    for (AS_DopeSheetLevelObj* level : levels) {
        auto* cells = dynamic_cast<AS_DrawingLevelObj*>(level);
        AS_CommonDrawingLevel* common = cells ? cells->GetCommon() : nullptr;
        if (!common)
            continue;
        const bool page = level->GetLevelType() == AS_DopeSheetLevelType::kPage;
        if (level->GetLevelType() != AS_DopeSheetLevelType::kVectorDrawing && !page)
            continue;
        for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it) {
            CPersistentObjBase* object = it->second.GetLoadedDrawingObj();
            if (!object)
                continue;
            // A plain drawing is matched by address and keyed with element id -1, while a page's
            // key names the element that holds the drawing.
            if (!page) {
                if (object == &drawing)
                    return AS_DrawingKey(scene->GetDopeSheetId(), level->GetCommonLevelId(), it->first, UT_Id(-1));
                continue;
            }
            auto* pageObj = dynamic_cast<GR_PageObj*>(object);
            if (!pageObj || !pageObj->ContainsDrawing(&drawing))
                continue;
            // The fresh id remains when the page contains the drawing but no element has it as
            // direct content; otherwise the matching element's id replaces it.
            UT_Id element = UT_Id::FromInt64(Sg_GiveUniqueID());
            for (const auto& [id, pageElement] : pageObj->GetElements())
                if (pageElement && pageElement->GetContent() == &drawing)
                    element = id;
            return AS_DrawingKey(scene->GetDopeSheetId(), level->GetCommonLevelId(), it->first, element);
        }
    }
    return AS_DrawingKey();
}

GR_VectorDrawingObj* DT_VectorDrawingCommand::GetDrawingWithInfo(const Info& info, bool restoreView)
{
    // The drawing is looked up from the ids in the key each time, since the record holds no
    // pointer to it. A level, drawing or page element that cannot be found ends in a
    // DT_DrawingCommandError.
    CDopeSheetObj* scene = CurrentScene();
    AS_DopeSheetLevelObj* level = scene ? scene->GetLevelPtr(info.key.GetCommonLevelId()) : nullptr;
    auto* cells = dynamic_cast<AS_DrawingLevelObj*>(level);
    if (!cells)
        throw DT_DrawingCommandError("DT_VectorDrawingCommand::GetDrawingWithInfo invalid level");
    AS_DopeSheetDrawingObj* drawing = cells->GetDrawing(info.key.GetDrawingId());
    if (!drawing)
        throw DT_DrawingCommandError("DT_VectorDrawingCommand::GetDrawingWithInfo invalid drawing");
    CPersistentObjBase* object = drawing->GetDrawingObj();
    GR_VectorDrawingObj* target = nullptr;
    if (auto* page = dynamic_cast<GR_PageObj*>(object)) {
        if (GR_PageElementObj* element = page->GetPageElementByID(info.key.GetUId()))
            target = element->GetContent();
    } else {
        target = dynamic_cast<GR_VectorDrawingObj*>(object);
    }
    // An entry without an object gets a new drawing. An object of another kind, or a page lacking
    // the element, is not replaced and falls through to the throw below.
    if (!object && !target) {
        drawing->CreateDrawing();
        target = dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj());
    }
    if (!target)
        throw DT_DrawingCommandError("DT_VectorDrawingCommand::GetDrawingWithInfo invalid retval");
    // Selection and position are written only where they differ from the present ones, the
    // selection first.
    if (restoreView) {
        AS_CellIteratorObservable& it = AS_GlobalCellIteratorObservable;
        if (it.GetAbsoluteSelection() != info.selection)
            it.SetAbsoluteSelection(info.selection);
        if (!(it.GetCurrentPos() == info.position))
            it.SetCurrentPos(info.position.m_frame, info.position.m_visIdx);
    }
    return target;
}

DT_DrawingToolManager* DT_VectorDrawingCommand::GetToolManager() const
{
    // On null, Execute replays the drawing alone, with no tool selection stored or restored.
    if (!m_toolState || !VZSAppCommandInterface::_instance)
        return nullptr;
    return dynamic_cast<DT_DrawingToolManager*>(VZSAppCommandInterface::_instance->GetDrawingToolManager());
}

// ---------------------------------------------------------------- replay

UT_Command* DT_VectorDrawingCommand::Execute()
{
    // Sealing comes first because it can empty the list, and an empty list gives no inverse.
    EndCapture();
    if (m_events.empty())
        return nullptr;
    DT_DrawingToolManager* manager = GetToolManager();
    // Stored before the drawing changes, because it goes to the inverse and describes the state
    // that the inverse leads back to.
    DB_MemFile* snapshot = manager ? StoreCurrentToolSelection(*manager) : nullptr;
    // Held by a unique_ptr so that it is freed if GetDrawingWithInfo throws midway.
    auto inverse = std::make_unique<DT_VectorDrawingCommand>(snapshot, m_context.GetSceneId(), m_toolState);
    bool newest = true;
    // Each step appends its opposite, so the inverse lists them in the order performed and its own
    // backward walk takes the last one first. Undoing Insert A, Insert B erases B and then A, and
    // the redo inserts A and then B.
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
        // The view is put back once, from the newest event; the older events leave it alone.
        GR_VectorDrawingObj* drawing = GetDrawingWithInfo(*it, newest);
        newest = false;
        const Event& event = it->event;
        const UT_NodePosition& first = event.GetFirstPosition();
        switch (event.GetType()) {
        case Event::Insert:
            if (UT_Node* node = drawing->GetNodeAt(first)) {
                // The node is stored while it still exists, as the redo's Erase record needs its
                // content. A position without a node adds nothing to the inverse.
                inverse->m_events.push_back(makeInfo(it->key, Event(Event::Erase, first), StoreNode(*node, *drawing)));
                drawing->Erase(node);
            }
            break;
        case Event::Modify:
            if (UT_Node* node = drawing->GetNodeAt(first)) {
                if (it->delta) {
                    auto* layerNode = dynamic_cast<GR_LayerNode*>(node);
                    GR_Layer* layer = layerNode ? layerNode->GetLayer() : nullptr;
                    // Null from Revert means the layer was not in the recorded state and was left
                    // untouched; no redo step is added then.
                    std::unique_ptr<DT_LayerDelta> redo = layer ? it->delta->Revert(*layer) : nullptr;
                    if (redo) {
                        Info info = makeInfo(it->key, event, UT_SharedPtr<DB_MemFile>());
                        info.delta = std::move(redo);
                        inverse->m_events.push_back(std::move(info));
                        // Changed in place: the lists drawn from it are stale.
                        layer->DropCanvasObjects();
                        drawing->UpdateModificationFlags();
                    }
                    break;
                }
                // The present node is stored for the redo before it goes. The older one is linked
                // in next to it and takes over the position once the present one is erased.
                inverse->m_events.push_back(makeInfo(it->key, event, StoreNode(*node, *drawing)));
                UT_Node* older = it->node ? LoadNode(*it->node, *drawing) : new UT_Node;
                node->AddBefore(*older);
                drawing->Erase(node);
                drawing->UpdateModificationFlags();
            }
            break;
        case Event::Erase: {
            // With no stored node a bare UT_Node stands in, which keeps the positions in the other
            // events valid.
            UT_Node* older = it->node ? LoadNode(*it->node, *drawing) : new UT_Node;
            if (InsertAt(*drawing, first, older))
                inverse->m_events.push_back(makeInfo(it->key, Event(Event::Insert, first), UT_SharedPtr<DB_MemFile>()));
            break;
        }
        case Event::Move: {
            // The node is found where the move put it and detached before going in at first, so
            // that first is resolved without it. A move from 0 to 2 is undone by taking the node
            // at 2 to 0, with Move(2, 0) as the redo step. If the insertion is refused, the node
            // goes back to second and no redo step is added.
            const UT_NodePosition& second = event.GetSecondPosition();
            UT_Node* node = drawing->GetNodeAt(second);
            if (!node || !node->GetParent())
                break;
            node->DetachFromGraph();
            if (drawing->InsertNodeAt(first, *node)) {
                drawing->UpdateModificationFlags();
                inverse->m_events.push_back(makeInfo(it->key, Event(Event::Move, second, first), UT_SharedPtr<DB_MemFile>()));
            } else {
                drawing->InsertNodeAt(second, *node);
            }
            break;
        }
        }
    }
    // The tool is reset and the observers are told once the drawing is in its final state. The
    // selection comes last and is taken from this command's own snapshot; the one stored at the
    // start went to the inverse.
    if (manager) {
        manager->ResetCurrentTool();
        AS_GlobalCellIteratorObservable.UpdateAllObserver(
            nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
        if (m_snapshot)
            RestoreCurrentToolSelection(*manager, *m_snapshot);
    }
    return inverse.release();
}

size_t DT_VectorDrawingCommand::GetSize() const
{
    // The cast allows sealing inside a const method, since a journal adds nothing to the sum until
    // it becomes a change record.
    const_cast<DT_VectorDrawingCommand*>(this)->EndCapture();
    size_t size = 0;
    // A record with a stored node of length 1000 and no change record counts 1092. The tool
    // snapshot is left out of the sum.
    for (const Info& info : m_events)
        size += 92 + (info.node ? info.node->GetLength() : 0) + (info.delta ? info.delta->GetSize() : 0);
    return size;
}

void DT_VectorDrawingCommand::RestoreContext()
{
    m_context.Restore();
}

// ---------------------------------------------------------------- record

void DT_VectorDrawingCommand::Store(CPersistentStore& store) const
{
    const_cast<DT_VectorDrawingCommand*>(this)->EndCapture();
    store << m_toolState;
    store << (m_snapshot != nullptr);
    if (m_snapshot)
        m_snapshot->Store(store);
    store << static_cast<int32_t>(m_context.GetSceneId());
    store << static_cast<uint32_t>(m_events.size());
    // Records made here live to the end: the store names objects by address.
    std::vector<UT_SharedPtr<DB_MemFile>> made;
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        const Info& info = *it;
        store << info.key;
        store << static_cast<uint32_t>(info.event.GetType());
        StorePosition(store, info.event.GetFirstPosition());
        StorePosition(store, info.event.GetSecondPosition());
        if (info.delta) {
            // The record holds the node as it was: made from the layer,
            // found where the later changes of its drawing put it.
            UT_NodePosition now = info.event.GetFirstPosition();
            // The event's position dates from the event, so it is carried through the later events
            // of the same drawing: a Modify at 1 followed by an Insert at 0 is looked up at 2. An
            // empty result means there is no node to look up, and null is stored for it.
            for (auto later = std::next(it); later != m_events.end() && !now.IsEmpty(); ++later)
                if (later->key == info.key)
                    now = GR_Utilities::TransformForwardWithEvent(later->event, now);
            UT_SharedPtr<DB_MemFile> node;
            try {
                Info at = info;
                // Passing false keeps the user's selection and cell position as they are while
                // storing.
                GR_VectorDrawingObj* drawing = now.IsEmpty() ? nullptr : GetDrawingWithInfo(at, false);
                const auto* layerNode = drawing ? dynamic_cast<const GR_LayerNode*>(drawing->GetNodeAt(now)) : nullptr;
                if (layerNode && layerNode->GetLayer())
                    node = info.delta->StoreBefore(*layerNode->GetLayer());
            } catch (const DT_DrawingCommandError&) {
                // The drawing is gone: the record keeps no node.
            }
            store.StoreRegisteredObj(node.get());
            made.push_back(node);
        } else {
            store.StoreRegisteredObj(info.node.get());
        }
        store << info.selection;
        store << info.position;
        // Load reads this number under the same version test. The two have to change together, or
        // what follows in the stream is misread.
        if (store.GetFileVersion() > 63)
            store << static_cast<int32_t>(0);
    }
}

void DT_VectorDrawingCommand::Load(CPersistentStore& store)
{
    // Reads in the order Store writes. What was a change record comes back as a stored node, so
    // Execute then replaces the whole node instead of editing the layer in place.
    store >> m_toolState;
    bool hasSnapshot = false;
    store >> hasSnapshot;
    delete m_snapshot;
    // Nulled right after the delete, with the new snapshot in a unique_ptr until it is read, so a
    // throw while reading leaves no dangling pointer.
    m_snapshot = nullptr;
    if (hasSnapshot) {
        auto snapshot = std::make_unique<DB_MemFile>();
        snapshot->Load(store);
        m_snapshot = snapshot.release();
    }
    int32_t scene = -1;
    store >> scene;
    m_context = GUT_CommandContext(scene);
    m_events.clear();
    const uint32_t count = store.ReadCount(4);
    for (uint32_t i = 0; i < count; ++i) {
        Info info;
        store >> info.key;
        uint32_t kind = 0;
        store >> kind;
        // Checked before the cast to Event::Type, and relies on Move being the enumerator with the
        // highest value.
        if (kind > Event::Move)
            store.ThrowDamaged();
        const UT_NodePosition first = LoadPosition(store);
        const UT_NodePosition second = LoadPosition(store);
        info.event = Event(static_cast<Event::Type>(kind), first, second);
        // Null stands for a record without a node, as with inserts and moves. An object of a type
        // other than DB_MemFile is refused.
        CPersistentObjBase* object = store.LoadRegisteredObj();
        if (object) {
            auto* file = dynamic_cast<DB_MemFile*>(object);
            if (!file)
                store.ThrowUnexpected();
            info.node = UT_SharedPtr<DB_MemFile>(file);
        }
        store >> info.selection;
        store >> info.position;
        if (store.GetFileVersion() > 63) {
            int32_t ignored = 0;
            store >> ignored;
        }
        m_events.push_back(std::move(info));
    }
}
