/*
 * Sorts a drag payload into typed parts and writes dragged cells into a scene. For a cells drop,
 * BuildLevel runs first and appends one LevelInfo per payload column. DropSequences then reads
 * that list by the same index as the payload's levels and descriptors, so its order must not
 * change between the two calls. Each column passes through DropLevelSequences, which shifts its
 * ranges to the target frame, hands them to the receiving element and widens the selection
 * rectangle. FitsScene makes the same range check for the whole payload without changing anything.
 */
#include "document/payloads/DD_DragUtil.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/project/CDopeSheetObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"

#include <map>

// ---- DD_DragUtil ----

void DD_DragUtil::GetDragInfo(const DD_DragObject& object, DD_DragLevelDescriptorList*& levelDescriptors,
                              DD_DragLevelList*& levels, DD_DragExternalFileDescriptor*& externalFiles,
                              DD_DragFileDescriptor*& fileDescriptor, DD_DragFile*& file,
                              DD_DragObjectDescriptorList*& descriptors, DD_DragObjectDataList*& data,
                              DD_DragBmpList*& bitmaps)
{
    // The casts accept null and yield null, so each output is written here before any return,
    // whatever the caller left in it.
    DD_DragObjectDescriptor* descriptor = object.GetDragObjectDescriptor();
    CPersistentObjBase* payload = object.GetDragDataObject();
    levelDescriptors = dynamic_cast<DD_DragLevelDescriptorList*>(descriptor);
    levels = dynamic_cast<DD_DragLevelList*>(payload);
    externalFiles = dynamic_cast<DD_DragExternalFileDescriptor*>(descriptor);
    fileDescriptor = dynamic_cast<DD_DragFileDescriptor*>(descriptor);
    file = dynamic_cast<DD_DragFile*>(payload);
    descriptors = dynamic_cast<DD_DragObjectDescriptorList*>(descriptor);
    data = dynamic_cast<DD_DragObjectDataList*>(payload);
    bitmaps = object.GetDragBmpList();
    if (!descriptors || !data || levelDescriptors)
        return;
    // A mixed payload: the first cells and the first library file, by index.
    const unsigned count = std::min(descriptors->CountObjectDescriptor(), data->CountData());
    // Stopping at the shorter list keeps every index valid in both: with 3 descriptors and 2 data
    // entries, entries 0 and 1 are examined.
    for (unsigned i = 0; i < count; ++i) {
        DD_DragObjectDescriptor* d = descriptors->GetObjectDescriptor(i);
        CPersistentObjBase* o = data->GetData(i);
        // Both halves are taken from one index, and a hit on either ends the search. Testing them
        // separately could pair the descriptor of one entry with the cells of another.
        if (!levelDescriptors && !levels) {
            levelDescriptors = dynamic_cast<DD_DragLevelDescriptorList*>(d);
            levels = dynamic_cast<DD_DragLevelList*>(o);
        }
        if (!fileDescriptor && !file) {
            fileDescriptor = dynamic_cast<DD_DragFileDescriptor*>(d);
            file = dynamic_cast<DD_DragFile*>(o);
        }
    }
}

void DD_DragUtil::GetDragDescriptorInfo(const DD_DragObjectDescriptor& descriptor,
                                        const DD_DragLevelDescriptorList*& levelDescriptors,
                                        const DD_DragExternalFileDescriptor*& externalFiles,
                                        const DD_DragFileDescriptor*& fileDescriptor,
                                        const DD_DragObjectDescriptorList*& descriptors)
{
    levelDescriptors = dynamic_cast<const DD_DragLevelDescriptorList*>(&descriptor);
    externalFiles = dynamic_cast<const DD_DragExternalFileDescriptor*>(&descriptor);
    fileDescriptor = dynamic_cast<const DD_DragFileDescriptor*>(&descriptor);
    descriptors = dynamic_cast<const DD_DragObjectDescriptorList*>(&descriptor);
    // A cells descriptor is already the answer, so its entries are not searched, even if it also
    // counts as a descriptor list.
    if (!descriptors || levelDescriptors)
        return;
    // The entries are searched for cells and library files; externalFiles is set from the outer
    // descriptor alone. The null tests keep the first hit of each kind, and the two may come from
    // different entries.
    for (unsigned i = 0; i < descriptors->CountObjectDescriptor(); ++i) {
        const DD_DragObjectDescriptor* d = descriptors->GetObjectDescriptor(i);
        if (!levelDescriptors)
            levelDescriptors = dynamic_cast<const DD_DragLevelDescriptorList*>(d);
        if (!fileDescriptor)
            fileDescriptor = dynamic_cast<const DD_DragFileDescriptor*>(d);
    }
}

// ---- DD_CellItrDragUtil ----

CSelection DD_CellItrDragUtil::EmptySelection() { return CSelection(-1, AS_COVisIdx(AS_COVisIdx::AllGroup, -1)); }

// Leaves the store positioned just behind the identity, which is where DropSequences lets
// DropProperties continue reading. A store error is not caught here, so callers need their own
// handler.
bool DD_CellItrDragUtil::ExtractProperty(DD_DragLevel* level, UT_String& name, AS_CommonLevelId& commonId)
{
    auto* properties = level ? dynamic_cast<DD_DragDataStore*>(level->GetProperties()) : nullptr;
    if (!properties || !properties->GetStore())
        return false;
    CPersistentStore& store = *properties->GetStore();
    // The same store is read once by BuildLevel and again by DropSequences. Without the rewind the
    // second read would start where the first one stopped.
    store.Rewind();
    DopeSheetLevelId id;
    DD_DragLevel::ReadLevelIdentity(store, id, name, commonId);
    return true;
}

AS_DopeSheetLevelObj* DD_CellItrDragUtil::CreateLevel(DD_DragLevelDescriptor* descriptor, CDopeSheetObj& scene,
                                                      const UT_String& name)
{
    // Turns a store error into null, so that BuildLevel has one failure test for an element that
    // could not be made.
    try {
        return AS_DopeSheetLevelObjFactory::_instance.CreateLevel(descriptor, name, scene.GetNextLevelId());
    } catch (const DB_Exception&) {
        return nullptr;
    }
}

long DD_CellItrDragUtil::SelectSequence(AS_COVisIdx column, long frame, long length, CSelection& first,
                                        CSelection& last)
{
    // The end is inclusive: frame 4 with length 3 gives 6.
    const long end = frame + length - 1;
    // An empty rectangle first collapses onto this range, since the -1 in its corners would
    // otherwise win the minimum tests below. Each edge then moves outwards independently: frames 4
    // to 6 in column 2 followed by frames 1 to 2 in column 5 give columns 2 to 5, frames 1 to 6.
    if (first.m_frame == -1) {
        first = CSelection(static_cast<int32_t>(frame), column);
        last = CSelection(static_cast<int32_t>(end), column);
    }
    if (column.GetIndex() < first.m_visIdx.GetIndex())
        first.m_visIdx = column;
    if (frame < first.m_frame)
        first.m_frame = static_cast<int32_t>(frame);
    if (column.GetIndex() > last.m_visIdx.GetIndex())
        last.m_visIdx = column;
    if (end > last.m_frame)
        last.m_frame = static_cast<int32_t>(end);
    return end;
}

bool DD_CellItrDragUtil::BuildLevel(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors,
                                    CDopeSheetObj& scene, AS_SPCompositionOrder& order, bool createLevels,
                                    AS_COVisIdx target, bool insertAfter, std::vector<LevelInfo>& infos)
{
    if (!levels || !descriptors)
        return false;
    const AS_COVisIdx::eVisGroup group = target.GetGroup();
    const int index = target.GetIndex();
    // p is the position in the composition order where the next payload column goes; -1 stands for
    // no position until it is replaced by the end of the order.
    int p = order.GetIdxFromVisIdx(target);
    if (group == AS_COVisIdx::ColumnGroup) {
        if (index >= 0 && index < order.GetVisibleSize(group)) {
            // Steps back out of nested entries to the nearest one of depth 1 or less, so the
            // insertion does not start inside a nested run. With depths 1, 2, 3, 2 and p at 3, it
            // stops at 0.
            while (p > 0 && order.GetLevelDepth(p) > 1)
                --p;
        } else {
            // A target outside the visible columns means behind the last column, or the end of the
            // whole order when there are no columns.
            const std::vector<int>& columns = order.GetColumnList();
            p = columns.empty() ? -1 : columns.back() + 1;
        }
    }
    if (p == -1)
        p = order.GetSize();

    DopeSheetLevelId parent;
    if (insertAfter) {
        if (index == -1) {
            p = order.GetSize();
        } else {
            // The target itself becomes the outer parent here, so payload columns of depth 1 are
            // nested under it.
            parent = order.GetLevelId(order.GetIdxFromVisIdx(target));
            p += 1;
        }
    } else if (index < order.GetVisibleSize(group) && p < order.GetSize()) {
        // Without insertAfter the new columns become siblings of the entry now at p. If that entry
        // has no parent, the id stays invalid and columns of depth 1 are not re-parented.
        const int up = order.GetParentIdx(p);
        if (up >= 0)
            parent = order.GetLevelId(up);
    }
    // Indexed by depth: a column of depth d looks for its parent in parents[d - 1], and slot 0
    // holds the parent found above. For depths 1, 2, 1 the first column fills slot 1, the second
    // hangs under it, and the third uses slot 0 again and replaces slot 1.
    std::vector<DopeSheetLevelId> parents{parent};
    // Maps a name as it stands in the payload to the first element created for it.
    std::map<UT_String, DopeSheetLevelId> created;

    const unsigned count = levels->CountLevel();
    for (unsigned i = 0; i < count; ++i) {
        DD_DragLevelDescriptor* descriptor = descriptors->GetLevelDescriptor(i);
        DD_DragLevel* level = levels->GetLevel(i);
        UT_String name;
        AS_CommonLevelId former;
        try {
            ExtractProperty(level, name, former);
        } catch (const DB_Exception&) {
            // Damaged properties: the column cannot be placed, and a drop
            // never sees a store error.
            return false;
        }
        if (!createLevels) {
            // Without creation, payload column i goes to the visible column i places after the
            // target, and the scene stays unchanged. Running past the last visible column fails
            // the call, with the earlier entries left in infos.
            AS_DopeSheetLevelObj* element = order.GetLevelVisiblePtr(group, index + static_cast<int>(i));
            if (!element)
                return false;
            infos.push_back({element->GetLevelId(), element->GetCommonLevelId(), former});
            continue;
        }
        if (!descriptor)
            return false;
        AS_DopeSheetLevelObj* element = CreateLevel(descriptor, scene, name);
        if (!element)
            return false;
        const UT_String unique = scene.UniqLevelName(name);
        if (unique != element->GetLevelName())
            element->SetLevelName(unique);
        // The lookup uses the payload's name, not the unique one. If the scene makes the first "A"
        // take another name, a second "A" in the payload still finds it and becomes its clone.
        // Parameter groups are exempt and are added as separate elements.
        const auto earlier = created.find(name);
        if (earlier != created.end() &&
            element->GetLevelType() != AS_DopeSheetLevelType(AS_DopeSheetLevelType::kParamGroup)) {
            // Dragged clones stay clones.
            const DopeSheetLevelId id = element->GetLevelId();
            // The new element was needed only for its type and its id. The clone is made under
            // that same id, so the old object goes first and the pointer is fetched again from the
            // scene.
            delete element;
            if (!scene.CloneLevel(earlier->second, id, false).IsValid())
                return false;
            element = scene.GetLevelPtr(id);
            if (!element)
                return false;
        } else if (!scene.AddLevel(element, false)) {
            return false;
        }
        infos.push_back({element->GetLevelId(), element->GetCommonLevelId(), former});
        if (earlier == created.end())
            created[name] = element->GetLevelId();

        const int depth = descriptor->GetDepth();
        const DopeSheetLevelId id = element->GetLevelId();
        if (depth >= 1 && static_cast<size_t>(depth - 1) < parents.size() && parents[depth - 1].IsValid())
            order.ChangeParent(order.GetIdxFromLevelId(id), order.GetIdxFromLevelId(parents[depth - 1]));
        // Looked up after ChangeParent, because an index taken before it may no longer be this
        // element's position.
        const int at = order.GetIdxFromLevelId(id);
        if (p != at) {
            if (p < at)
                order.ReorderLevel(at, p, true);
            else if (p >= order.GetSize())
                order.ReorderLevel(at, order.GetSize() - 1, false);
            else
                order.ReorderLevel(at, p, false);
        }
        // Reordering moves the element, so the index is read once more; the old one could set the
        // flags on a neighbour.
        const int now = order.GetIdxFromLevelId(id);
        order.SetSceneVisible(now, descriptor->IsVisible());
        order.SetNoteLevel(now, descriptor->m_noteElement);
        // The next payload column goes behind this one, which keeps the payload's order.
        p += 1;
        if (depth >= 0) {
            if (static_cast<size_t>(depth) == parents.size())
                parents.push_back(id);
            else if (static_cast<size_t>(depth) < parents.size())
                parents[static_cast<size_t>(depth)] = id;
        }
    }
    return true;
}

void DD_CellItrDragUtil::DropLevelSequences(const DD_DragLevelDescriptor& descriptor, const DD_DragLevel& level,
                                            DD_SharedCellsBankList& banks, AS_DopeSheetLevelObj& element,
                                            int targetFrame, const DD_DropMode& mode, bool, CSelection& first,
                                            CSelection& last, CAnimationSetObj* project, AS_SPCompositionOrder& order,
                                            int firstFrame, DB_RegisterObjList& shared, bool passOn,
                                            const AS_DopeSheetId& sceneId, std::set<UT_String>& warnings,
                                            UT_ComplexCommand* command)
{
    // The payload's ranges are plain numbers, not backed by its bytes: one
    // the scene cannot hold would have the element make billions of cells.
    for (unsigned k = 0; k < descriptor.CountSequences(); ++k) {
        long start = 0, length = 0;
        descriptor.GetSequence(k, start, length);
        // Moves the payload's first frame onto the target and keeps the distances: with firstFrame
        // 10 and targetFrame 5, a range starting at 12 lands on 7. The length is compared with the
        // room left instead of being added to frame, so a huge length cannot overflow a sum. At
        // frame kMaxFrames - 1 only lengths 0 and 1 pass.
        const long frame = static_cast<long>(targetFrame) - firstFrame + start;
        if (frame < 0 || frame >= CDopeSheetObj::kMaxFrames || length < 0 ||
            length > CDopeSheetObj::kMaxFrames - frame)
            throw DB_Exception("The dropped cells lie outside the frames of the scene");
    }
    const AS_COVisIdx row = order.GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, element.GetLevelId());
    // A second loop, so that a bad last range throws before the first range has been written.
    for (unsigned k = 0; k < descriptor.CountSequences(); ++k) {
        long start = 0, length = 0;
        descriptor.GetSequence(k, start, length);
        const long frame = static_cast<long>(targetFrame) - firstFrame + start;
        // A range without a stored sequence writes nothing, yet it still counts towards the
        // selection.
        if (CPersistentObjBase* sequence = level.GetSequence(k))
            element.DropSequence(frame, length, *sequence, mode, banks, shared, passOn, sceneId, order, project,
                                 command, warnings);
        SelectSequence(row, frame, length, first, last);
    }
}

bool DD_CellItrDragUtil::FitsScene(const DD_DragLevelDescriptorList& descriptors, int targetFrame)
{
    // Only firstFrame is used. It has to come from the same rectangle as in DropSequences, or the
    // two would test different frames.
    long firstColumn = 0, firstFrame = 0, lastColumn = 0, endFrame = 0;
    descriptors.GetDragRectangle(firstColumn, firstFrame, lastColumn, endFrame);
    for (unsigned i = 0; i < descriptors.CountObjectDescriptor(); ++i) {
        const DD_DragLevelDescriptor* descriptor = descriptors.GetLevelDescriptor(i);
        if (!descriptor)
            continue;
        for (unsigned k = 0; k < descriptor->CountSequences(); ++k) {
            long start = 0, length = 0;
            descriptor->GetSequence(k, start, length);
            const long frame = static_cast<long>(targetFrame) - firstFrame + start;
            // Must stay the same test as in DropLevelSequences. That one runs column by column, so
            // a failure there can come after earlier columns are written; this one sees all
            // columns beforehand.
            if (frame < 0 || frame >= CDopeSheetObj::kMaxFrames || length < 0 ||
                length > CDopeSheetObj::kMaxFrames - frame)
                return false;
        }
    }
    return true;
}

bool DD_CellItrDragUtil::DropSequences(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors,
                                       const DD_DropMode& mode, CDopeSheetObj& scene, CAnimationSetObj* project,
                                       AS_SPCompositionOrder& order, int targetFrame, std::vector<LevelInfo>& infos,
                                       bool takeProperties, bool passOn, CSelection& first, CSelection& last,
                                       DD_SharedCellsBankList& banks, UT_ComplexCommand* command)
{
    if (!levels || !descriptors)
        return false;
    // Both collections span the whole drop: the columns share one register of objects, and a
    // warning raised by several of them is shown once.
    DB_RegisterObjList shared;
    std::set<UT_String> warnings;
    long firstColumn = 0, firstFrame = 0, lastColumn = 0, endFrame = 0;
    // One first frame serves all columns, which keeps their offsets: columns starting at 10 and
    // 14, dropped at 3, start at 3 and 7.
    descriptors->GetDragRectangle(firstColumn, firstFrame, lastColumn, endFrame);
    for (size_t i = 0; i < infos.size(); ++i) {
        const LevelInfo& info = infos[i];
        // An invalid id marks a column that is not to be dropped; its entry remains so that later
        // indices still match the payload.
        if (!info.m_levelId.IsValid())
            continue;
        AS_DopeSheetLevelObj* element = scene.GetLevelPtr(info.m_levelId);
        DD_DragLevel* level = levels->GetLevel(static_cast<unsigned>(i));
        DD_DragLevelDescriptor* descriptor = descriptors->GetLevelDescriptor(static_cast<unsigned>(i));
        if (!element || !level || !descriptor)
            continue;
        try {
            // A true result from ExtractProperty also proves that the properties are a
            // DD_DragDataStore, which the static_cast below relies on.
            UT_String name;
            AS_CommonLevelId former;
            // The properties are read after the identity at their head.
            if (ExtractProperty(level, name, former))
                element->DropProperties(static_cast<DD_DragDataStore*>(level->GetProperties()), takeProperties);
            // Works on a copy because drawing mode 2 is settled per column: it becomes 1 when the
            // payload comes from this scene and the column lands on an element with the dragged
            // common id, otherwise 0. Changing the caller's mode would carry one column's result
            // over to the next.
            DD_DropMode columnMode = mode;
            columnMode.SetVelocity(true);
            if (columnMode.GetDrawingMode() == 2)
                columnMode.SetDrawingMode(levels->GetSceneId() == scene.GetDopeSheetId() &&
                                                  info.m_draggedCommonId == element->GetCommonLevelId()
                                              ? 1
                                              : 0);
            DropLevelSequences(*descriptor, *level, banks, *element, targetFrame, columnMode, false, first, last,
                               project, order, static_cast<int>(firstFrame), shared, passOn, scene.GetDopeSheetId(),
                               warnings, command);
        } catch (const DB_Exception&) {
            // Columns written before the error stay in the scene, and the warnings gathered so far
            // are not shown.
            return false;
        }
    }
    if (!warnings.empty()) {
        UT_String text;
        for (const UT_String& w : warnings) {
            text += w;
            text += "\n";
        }
        UT_WarningMessage(text);
    }
    return true;
}
