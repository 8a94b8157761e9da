#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"

#include "core/commands/UT_Command.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/TB_TemplateKinds.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/cells/DC_AddRemoveExposure.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "sheetcommands/dragdrop/DD_DropPathGuard.h"
#include "sheetcommands/cells/DC_KeepColumnsCommand.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

DD_DragMode DD_CellItrDragAdapter::s_dragMode;

namespace {

using Kind = AS_DopeSheetLevelType;

DD_DropMode noDrop() { return DD_DropMode(); }

// The three codes at the column's offset in the target string, or empty
// when the column lies outside it.
bool codeOffset(const std::string& target, const AS_COVisIdx& column, size_t& offset)
{
    if (column.GetIndex() < 0)
        return false;
    offset = static_cast<size_t>(column.GetIndex()) * 3;
    return offset < target.size();
}

const char* const kOutsideTheScene = "The dropped cells lie outside the frames of the scene";

// Runs an undo built for a drop that failed half way, so the scene is left
// as it was; the inverse it returns is not wanted.
void rollBack(UT_Command* undo)
{
    if (!undo)
        return;
    std::unique_ptr<UT_Command> owned(undo);
    std::unique_ptr<UT_Command> discarded(owned->Execute());
}

void removeCreatedElements(CAnimationSetObj* project, CDopeSheetObj& scene,
                           const std::vector<DD_CellItrDragUtil::LevelInfo>& infos)
{
    std::vector<DopeSheetLevelId> ids;
    for (const DD_CellItrDragUtil::LevelInfo& info : infos)
        if (info.m_levelId.IsValid())
            ids.push_back(info.m_levelId);
    if (ids.empty())
        return;
    DC_RemoveLevelCommand remove(project, false, scene.GetDopeSheetId(), ids);
    std::unique_ptr<UT_Command> discarded(remove.Execute());
}

AS_CellIterator selectionOf(CDopeSheetObj& scene, AS_SPCompositionOrder& order, const CSelection& first,
                            const CSelection& last)
{
    AS_CellIterator it(&scene, &order);
    it.SetSelection(first.m_visIdx.GetGroup(), first.m_frame, first.m_visIdx.GetIndex(), last.m_frame,
                    last.m_visIdx.GetIndex());
    it.SetCurrentPos(first.m_frame, first.m_visIdx);
    return it;
}

// The global cursor shows what was dropped; the timing change is told for it.
void showDropped(CAnimationSetObj* project, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                 const CSelection& first, const CSelection& last, bool notifyTiming)
{
    if (first.m_frame == -1)
        return;
    const AS_CellIterator dropped = selectionOf(scene, order, first, last);
    AS_GlobalCellIteratorObservable.CopySelection(dropped);
    if (notifyTiming && project)
        project->GetDopeSheetNotifProxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, dropped);
}

// The removal of the drawings a drop made in the scene (none when it made none).
std::unique_ptr<DC_RemoveDrawingCommand> createdDrawingsRemoval(CAnimationSetObj* project, CDopeSheetObj& scene,
                                                                AS_SPCompositionOrder& order,
                                                                const DD_SharedCellsBankList& banks,
                                                                const CSelection& first, const CSelection& last,
                                                                bool notify)
{
    DC_DrawingSelection created;
    banks.BuildDrawingSelection(scene.GetDopeSheetId(), created);
    if (created.IsEmpty())
        return nullptr;
    const AS_CellIterator at = first.m_frame == -1 ? AS_CellIterator(&scene, &order)
                                                    : selectionOf(scene, order, first, last);
    return std::make_unique<DC_RemoveDrawingCommand>(project, created, notify, at, scene.GetDopeSheetId());
}

// The drawings the drop's banks created in the scene, removed again when
// the replace command puts the old cells back.
void embedDrawingRemoval(CAnimationSetObj* project, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                         const DD_SharedCellsBankList& banks, const CSelection& first, const CSelection& last,
                         DC_ReplaceCellsCommand* replace, bool notify = true)
{
    if (!replace)
        return;
    if (std::unique_ptr<DC_RemoveDrawingCommand> remove =
            createdDrawingsRemoval(project, scene, order, banks, first, last, notify))
        replace->SetEmbeddedCommand(remove.release());
}

// The drawings a drop that failed half way had made in the scene, removed
// once its cells are put back: no kept cell shows them.
void removeCreatedDrawings(CAnimationSetObj* project, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                           const DD_SharedCellsBankList& banks, const CSelection& first, const CSelection& last,
                           bool notify)
{
    if (std::unique_ptr<DC_RemoveDrawingCommand> remove =
            createdDrawingsRemoval(project, scene, order, banks, first, last, notify))
        std::unique_ptr<UT_Command> discarded(remove->Execute());
}

// The next drawing id of each target element before a drop: one that fails
// half way takes its drawings out again and gives their ids back, so that
// it leaves no trace in the scene.
class NextDrawingIds {
public:
    NextDrawingIds(CDopeSheetObj& scene, const std::vector<DD_CellItrDragUtil::LevelInfo>& infos)
    {
        for (const DD_CellItrDragUtil::LevelInfo& info : infos)
            if (auto* element = dynamic_cast<AS_DrawingLevelObj*>(scene.GetLevelPtr(info.m_levelId)))
                if (AS_CommonDrawingLevel* common = element->GetCommon())
                    m_ids.emplace_back(common, common->GetNextDrawingId());
    }
    void Restore() const
    {
        for (const auto& [common, id] : m_ids)
            common->SetNextDrawingId(id);
    }

private:
    std::vector<std::pair<AS_CommonDrawingLevel*, int32_t>> m_ids;
};

// How the replace command that undoes a drop into existing columns puts
// the kept cells back. Keeping the exposure writes no cell (only drawings
// come, and go again with the undo): its cells come back in place, as an
// overwrite, not inserted before the ones still there, which would lengthen
// the column.
DD_DropMode replaceUndoMode(const DD_DropMode& mode, bool reverseKeyFrames = true)
{
    DD_DropMode undoMode;
    if (mode.GetWriteMode() == DD_DropMode::kKeepExposure) {
        DD_DropMode inPlace = mode;
        inPlace.SetWriteMode(DD_DropMode::kOverwrite);
        inPlace.ReflectWrite(undoMode);
    } else if (reverseKeyFrames && mode.IsKeyFrameMode()) {
        mode.Reverse(undoMode);
    } else {
        mode.ReflectWrite(undoMode);
    }
    return undoMode;
}

std::vector<DopeSheetLevelId> targetIds(const std::vector<DD_CellItrDragUtil::LevelInfo>& infos)
{
    std::vector<DopeSheetLevelId> ids;
    for (const DD_CellItrDragUtil::LevelInfo& info : infos)
        if (info.m_levelId.IsValid())
            ids.push_back(info.m_levelId);
    return ids;
}

} // namespace

// ---- construction ----

DD_CellItrDragAdapter::DD_CellItrDragAdapter() = default;

DD_CellItrDragAdapter::DD_CellItrDragAdapter(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors,
                                             DD_DragBmpList* bitmaps)
    : DD_DragObject(levels, descriptors, bitmaps, kDefaultDataVersion)
{
}

DD_CellItrDragAdapter::DD_CellItrDragAdapter(const AS_CellIterator& iterator, const DD_DragMode& dragMode)
{
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    if (!scene || !order)
        return;
    AS_CellIterator walk(iterator);
    AS_COVisIdxCol columns;
    if (walk.FirstLevel()) {
        do
            columns.push_back(walk.GetCurrentPos().m_visIdx);
        while (walk.NextLevel());
    }
    BuildDragObject(*scene, *order, columns, iterator.GetTopFrame(), iterator.GetBottomFrame(), dragMode);
}

DD_CellItrDragAdapter::DD_CellItrDragAdapter(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
                                             const AS_COVisIdxCol& columns, int firstFrame, int lastFrame,
                                             const DD_DragMode& dragMode)
{
    BuildDragObject(scene, order, columns, firstFrame, lastFrame, dragMode);
}

DD_CellItrDragAdapter::~DD_CellItrDragAdapter() = default;

DD_DragLevelList* DD_CellItrDragAdapter::GetLevelList() const
{
    return dynamic_cast<DD_DragLevelList*>(GetDragDataObject());
}

DD_DragLevelDescriptorList* DD_CellItrDragAdapter::GetLevelDescriptorList() const
{
    return dynamic_cast<DD_DragLevelDescriptorList*>(GetDragObjectDescriptor());
}

void DD_CellItrDragAdapter::AdaptLevel(AS_DopeSheetLevelObj& level, DD_DragLevel& dragLevel,
                                       DD_DragLevelDescriptor& descriptor, int firstFrame, int count,
                                       const DD_DragMode& dragMode, const AS_DopeSheetId& sceneId,
                                       DD_DragBmpList* bitmaps, DB_RegisterObjList& shared)
{
    dragLevel.SetProperties(level.CreateLevelProperties(), true);
    if (count <= 0)
        return;
    descriptor.AddSequence(firstFrame, count);
    dragLevel.AddSequence(firstFrame, level.CreateSequence(firstFrame, count, shared, dragMode, sceneId, bitmaps),
                          true);
}

void DD_CellItrDragAdapter::BuildDragObject(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
                                            const AS_COVisIdxCol& columns, int firstFrame, int lastFrame,
                                            const DD_DragMode& dragMode)
{
    if (columns.empty())
        return;
    const int count = lastFrame - firstFrame + 1;
    auto descriptors = std::make_unique<DD_DragLevelDescriptorList>();
    auto bitmaps = std::make_unique<DD_DragBmpList>();

    // Named after the first column, or the first later column that holds an
    // element with a peg of its own.
    UT_String name;
    if (AS_DopeSheetLevelObj* first = order.GetLevelVisiblePtr(columns.front()))
        name = first->GetLevelName();
    for (size_t i = 1; i < columns.size(); ++i)
        if (auto* element = dynamic_cast<AS_BaseLevelElement*>(order.GetLevelVisiblePtr(columns[i]))) {
            name = element->GetLevelName();
            break;
        }
    auto levels = std::make_unique<DD_DragLevelList>(name, scene.GetDopeSheetId());

    DB_RegisterObjList shared;
    std::unordered_map<int32_t, int> depths;
    int emptyBefore = 0, inRun = 0;
    for (const AS_COVisIdx& column : columns) {
        AS_DopeSheetLevelObj* level = order.GetLevelVisiblePtr(column);
        if (!level)
            continue;
        const int absolute = order.GetIdxFromLevelId(level->GetLevelId());
        const int parent = absolute == -1 ? -1 : order.GetParentIdx(absolute);
        int depth = 1;
        if (parent != -1) {
            const auto it = depths.find(order.GetLevelId(parent).GetId());
            if (it != depths.end())
                depth = it->second + 1;
        }
        depths[level->GetLevelId().GetId()] = depth;
        std::unique_ptr<DD_DragLevelDescriptor> descriptor(GetLevelDescriptor(
            level, depth, order.IsSceneVisible(absolute), order.IsNoteLevel(absolute)));
        if (!descriptor)
            continue;
        auto dragLevel = std::make_unique<DD_DragLevel>();
        AdaptLevel(*level, *dragLevel, *descriptor, firstFrame, count, dragMode, scene.GetDopeSheetId(),
                   bitmaps.get(), shared);
        if (count > 0) {
            ++inRun;
        } else if (inRun > 0) {
            descriptors->AddSequence(emptyBefore, inRun);
            inRun = 0;
            emptyBefore = 1;
        } else {
            ++emptyBefore;
        }
        descriptors->AddObjectDescriptor(descriptor.release(), true);
        levels->AddLevel(dragLevel.release(), true);
    }
    if (inRun > 0)
        descriptors->AddSequence(emptyBefore, inRun);
    static_cast<DD_DragObject&>(*this) =
        DD_DragObject(levels.release(), descriptors.release(), bitmaps.release(), kDefaultDataVersion);
}

// ---- compare information ----

std::string DD_CellItrDragAdapter::GetInfoForLevel(const AS_DopeSheetLevelObj* level)
{
    switch (level ? level->GetLevelType().Get() : -1) {
    case Kind::kVectorDrawing: return "VEC";
    case Kind::kBitmap: return "BMP";
    case Kind::kSound: return "SND";
    case Kind::kPeg: return "PEG";
    case Kind::kCamera: return "CAM";
    case Kind::kMediaLink: return "MML";
    case Kind::kEffect: return "EFF";
    case Kind::kParamGroup: return "PRM";
    case Kind::kPage: return "PAG";
    default: return "UNK";
    }
}

DD_DragLevelDescriptor* DD_CellItrDragAdapter::GetLevelDescriptor(const AS_DopeSheetLevelObj* level, int depth,
                                                                  bool sceneVisible, bool note)
{
    switch (level ? level->GetLevelType().Get() : -1) {
    case Kind::kVectorDrawing: return new DD_DragVectorLevelDescriptor(depth, sceneVisible, note);
    case Kind::kBitmap: return new DD_DragBitmapLevelDescriptor(depth, sceneVisible);
    case Kind::kSound: return new DD_DragSoundLevelDescriptor(depth, sceneVisible);
    case Kind::kPeg: return new DD_DragPegLevelDescriptor(depth, sceneVisible);
    case Kind::kCamera: return new DD_DragCameraLevelDescriptor(depth, sceneVisible);
    case Kind::kMediaLink: return new DD_DragMediaLinkLevelDescriptor(depth, sceneVisible);
    case Kind::kEffect: return new DD_DragEffectLevelDescriptor(depth, sceneVisible);
    case Kind::kParamGroup: return new DD_DragParamGroupLevelDescriptor(depth, sceneVisible);
    case Kind::kPage: return new DD_DragPageLevelDescriptor(depth, sceneVisible);
    default: return nullptr;
    }
}

std::string DD_CellItrDragAdapter::CreateCompareInfo(const AS_SPCompositionOrder& order,
                                                     const AS_COVisIdxCol& columns)
{
    std::string info;
    info.reserve(columns.size() * 3);
    for (const AS_COVisIdx& column : columns)
        info += GetInfoForLevel(order.GetLevelVisiblePtr(column));
    return info;
}

std::string DD_CellItrDragAdapter::CreateSceneCompareInfo(const AS_SPCompositionOrder& order)
{
    const int n = order.GetVisibleSize(AS_COVisIdx::AllGroup);
    std::string info;
    info.reserve(static_cast<size_t>(std::max(n, 0)) * 3);
    for (int i = 0; i < n; ++i)
        info += GetInfoForLevel(order.GetLevelVisiblePtr(AS_COVisIdx::AllGroup, i));
    return info;
}

std::string DD_CellItrDragAdapter::CreateCellItrCompareInfo(const AS_CellIterator& iterator)
{
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    return order ? CreateSceneCompareInfo(*order) : std::string();
}

// ---- acceptance ----

DD_DropMode DD_CellItrDragAdapter::CanDrop(const DD_DropMode& mode, const std::string& payload,
                                           const std::string& target, const AS_COVisIdx& column)
{
    size_t offset = 0;
    if (mode.IsLink() || target.size() <= 2 || !codeOffset(target, column, offset))
        return noDrop();
    if (payload == "PEG" && target == "VEC") {
        DD_DropMode use = mode;
        use.SetDrawingTiming(false);
        use.SetPegToVec(true);
        return use;
    }
    if (payload == "VEC" && target == "PEG") {
        DD_DropMode use = mode;
        use.SetVecToPeg(true);
        return use;
    }
    if (payload == "BMP" && (target == "VEC" || target.compare(offset, 3, "VEC") == 0))
        return mode;
    if (target.size() - offset >= payload.size() && target.compare(offset, payload.size(), payload) == 0)
        return mode;
    return noDrop();
}

DD_DropMode DD_CellItrDragAdapter::CanDrop(const DD_DropMode& mode, const std::string& payload,
                                           const std::string& target)
{
    return CanDrop(mode, payload, target, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
}

DD_DropMode DD_CellItrDragAdapter::CanDrop(const DD_DropMode& mode, const std::string& payload,
                                           const std::string& target, const AS_COVisIdxCol& columns)
{
    if (mode.IsLink() || target.size() <= 2)
        return noDrop();
    std::string chosen;
    chosen.reserve(columns.size() * 3);
    for (const AS_COVisIdx& column : columns) {
        size_t offset = 0;
        if (codeOffset(target, column, offset))
            chosen.append(target, offset, 3);
    }
    if (chosen.size() < payload.size())
        return noDrop();
    if ((payload == "VEC" && chosen == "PEG") || (payload == "PEG" && chosen == "VEC"))
        return mode;
    if (payload == "BMP" && target == "VEC")
        return mode;
    if (chosen.compare(0, payload.size(), payload) == 0)
        return mode;
    return noDrop();
}

// ---- drops ----

void DD_CellItrDragAdapter::ExtractBitmaps(CAnimationSetObj* project)
{
    DD_DragBmpList* bitmaps = GetDragBmpList();
    if (!bitmaps || bitmaps->GetTemplatePath().empty())
        return;
    // The template path comes from the payload's maker: it is read only
    // from the project, an open library or the cache.
    if (!DD_DropPathGuard::Screen(*bitmaps, project)) {
        delete ReleaseDragBmpList();
        return;
    }
    TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(bitmaps->GetTemplatePath()), *bitmaps);
}

UT_Command* DD_CellItrDragAdapter::DropToDopsheetObject(CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                                        const DD_DropMode& mode, bool newElements,
                                                        const AS_COVisIdx& column, int frame, bool placeAfter,
                                                        CAnimationSetObj* project, bool sequence, bool undo)
{
    DD_DragLevelList* levels = GetLevelList();
    DD_DragLevelDescriptorList* descriptors = GetLevelDescriptorList();
    if (!levels || !descriptors)
        return nullptr;
    if (!DD_CellItrDragUtil::FitsScene(*descriptors, frame))
        throw DB_Exception(kOutsideTheScene);
    ExtractBitmaps(project);

    std::vector<DD_CellItrDragUtil::LevelInfo> infos;
    if (!DD_CellItrDragUtil::BuildLevel(levels, descriptors, scene, order, newElements, column, placeAfter, infos)) {
        if (newElements)
            removeCreatedElements(project, scene, infos);
        return nullptr;
    }
    const bool merge = mode.GetWriteMode() == DD_DropMode::kMerge;
    CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
    DD_SharedCellsBankList banks;

    if (newElements) {
        auto work = std::make_unique<UT_ComplexCommand>();
        if (!DD_CellItrDragUtil::DropSequences(levels, descriptors, mode, scene, project, order, frame, infos, true,
                                               sequence, first, last, banks, work.get())) {
            rollBack(work.release());
            removeCreatedElements(project, scene, infos);
            throw DB_Exception("The dropped cells could not be read");
        }
        if (!undo || merge)
            return work.release();
        std::vector<DopeSheetLevelId> ids;
        std::vector<AS_CommonLevelId> commonIds;
        for (const DD_CellItrDragUtil::LevelInfo& info : infos)
            if (info.m_levelId.IsValid()) {
                ids.push_back(info.m_levelId);
                commonIds.push_back(info.m_commonId);
            }
        std::sort(commonIds.begin(), commonIds.end(),
                  [](const AS_CommonLevelId& a, const AS_CommonLevelId& b) { return a.GetId() < b.GetId(); });
        commonIds.erase(std::unique(commonIds.begin(), commonIds.end(),
                                    [](const AS_CommonLevelId& a, const AS_CommonLevelId& b) {
                                        return a.GetId() == b.GetId();
                                    }),
                        commonIds.end());
        if (project)
            project->GetDopeSheetNotifProxy()->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, scene,
                                                               ids, commonIds);
        return new DC_RemoveLevelCommand(project, true, scene.GetDopeSheetId(), ids);
    }

    // Into existing columns: the targets' pegs are kept as they are, the
    // exposures extended up to the drop, then the cells the drop will
    // overwrite are kept, where the extension may have moved them (the
    // empty cells after an extended exposure move on with it).
    DC_KeepColumnsCommand::State kept;
    if (undo && !merge)
        kept = DC_KeepColumnsCommand::Capture(scene, targetIds(infos));
    const NextDrawingIds nextIds(scene, infos);
    UT_ComplexCommand* result = DD_CellItrDragUtilCmd::ExtendExposure(mode, infos, frame, scene, order, project);
    if (!result)
        result = new UT_ComplexCommand;
    DC_ReplaceCellsCommand* replace = nullptr;
    if (undo && !merge) {
        long firstColumn = 0, firstFrame = 0, lastColumn = 0, endFrame = 0;
        descriptors->GetDragRectangle(firstColumn, firstFrame, lastColumn, endFrame);
        const int levelCount = static_cast<int>(lastColumn + 1);
        long span = std::max(1L, endFrame - firstFrame);
        for (const DD_CellItrDragUtil::LevelInfo& info : infos)
            if (AS_DopeSheetLevelObj* element = scene.GetLevelPtr(info.m_levelId))
                span = std::max(span, element->ComputeDropSequenceRange(frame, span, mode));
        AS_CellIterator range(&scene, &order);
        range.SetSelection(column.GetGroup(), frame, column.GetIndex(), frame + static_cast<int>(span) - 1,
                           column.GetIndex() + levelCount - 1);
        range.SetCurrentPos(frame, column);
        // Inserted cells only pushed the others along: their undo takes them
        // out again, never writes the pushed cells a second time.
        DD_DropMode undoMode = replaceUndoMode(mode, mode.GetWriteMode() != DD_DropMode::kInsert);
        replace = new DC_ReplaceCellsCommand(project, true, range, undoMode, scene.GetDopeSheetId());
    }
    result->AddCommand(replace);
    // Existing elements keep their own values: the dragged ones are only
    // set aside, where an undo snapshot's drop takes them back from.
    if (!DD_CellItrDragUtil::DropSequences(levels, descriptors, mode, scene, project, order, frame, infos, false,
                                           sequence, first, last, banks, result)) {
        rollBack(result);
        removeCreatedDrawings(project, scene, order, banks, first, last, true);
        nextIds.Restore();
        throw DB_Exception("The dropped cells could not be read");
    }
    if (undo) {
        if (!merge)
            embedDrawingRemoval(project, scene, order, banks, first, last, replace);
        showDropped(project, scene, order, first, last, !merge);
    }
    if (undo && !merge)
        return new DC_KeepColumnsCommand(project, scene, std::move(kept), result);
    return result;
}

UT_Command* DD_CellItrDragAdapter::DropToDopsheetObject(CAnimationSetObj* project, CDopeSheetObj& scene,
                                                        AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                                        bool newElements, const AS_COVisIdx& column, int frame,
                                                        bool placeAfter)
{
    return DropToDopsheetObject(scene, order, mode, newElements, column, frame, placeAfter, project, false, true);
}

UT_Command* DD_CellItrDragAdapter::DropToDopsheetObject(CAnimationSetObj* project, CDopeSheetObj& scene,
                                                        AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                                        const AS_COVisIdxCol& columns, int frame, bool sequence,
                                                        bool undo, bool notify)
{
    DD_DragLevelList* levels = GetLevelList();
    DD_DragLevelDescriptorList* descriptors = GetLevelDescriptorList();
    if (columns.empty() || !levels || !descriptors)
        return nullptr;
    if (!DD_CellItrDragUtil::FitsScene(*descriptors, frame))
        throw DB_Exception(kOutsideTheScene);
    ExtractBitmaps(project);

    std::vector<DD_CellItrDragUtil::LevelInfo> infos;
    infos.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        AS_DopeSheetLevelObj* element = order.GetLevelVisiblePtr(columns[i]);
        DD_CellItrDragUtil::LevelInfo info{DopeSheetLevelId(), AS_CommonLevelId(), AS_CommonLevelId()};
        if (element) {
            info.m_levelId = element->GetLevelId();
            info.m_commonId = element->GetCommonLevelId();
        }
        // The dragged element's identity decides how drawings are matched.
        if (i < levels->CountLevel()) {
            UT_String name;
            try {
                DD_CellItrDragUtil::ExtractProperty(levels->GetLevel(static_cast<unsigned>(i)), name,
                                                    info.m_draggedCommonId);
            } catch (const DB_Exception&) {
                return nullptr;
            }
        }
        infos.push_back(info);
    }
    const bool merge = mode.GetWriteMode() == DD_DropMode::kMerge;

    DC_KeepColumnsCommand::State kept;
    if (undo)
        kept = DC_KeepColumnsCommand::Capture(scene, targetIds(infos));

    // Exposures are extended only when some dragged cell carries a drawing.
    bool anyFrame = false;
    for (unsigned i = 0; i < levels->CountLevel() && !anyFrame; ++i)
        if (DD_DragLevel* level = levels->GetLevel(i))
            for (unsigned k = 0; k < level->CountSequences() && !anyFrame; ++k)
                if (auto* seq = dynamic_cast<DD_DragSequence*>(level->GetSequence(k)))
                    for (unsigned f = 0; f < seq->CountFrames(); ++f)
                        if (seq->GetFrame(f)) {
                            anyFrame = true;
                            break;
                        }
    const NextDrawingIds nextIds(scene, infos);
    UT_ComplexCommand* result =
        anyFrame ? DD_CellItrDragUtilCmd::ExtendExposure(mode, infos, frame, scene, order, project, notify)
                 : nullptr;
    if (!result)
        result = new UT_ComplexCommand;

    // The cells the drop will overwrite, kept after the extension moved them.
    DC_ReplaceCellsCommand* replace = nullptr;
    if (undo) {
        long firstColumn = 0, firstFrame = 0, lastColumn = 0, endFrame = 0;
        descriptors->GetDragRectangle(firstColumn, firstFrame, lastColumn, endFrame);
        long span = std::max(1L, endFrame - firstFrame);
        for (const DD_CellItrDragUtil::LevelInfo& info : infos)
            if (AS_DopeSheetLevelObj* element = scene.GetLevelPtr(info.m_levelId))
                span = std::max(span, element->ComputeDropSequenceRange(frame, span, mode));
        int low = columns.front().GetIndex(), high = low;
        for (const AS_COVisIdx& c : columns) {
            low = std::min(low, c.GetIndex());
            high = std::max(high, c.GetIndex());
        }
        AS_CellIterator range(&scene, &order);
        range.SetSelection(columns.front().GetGroup(), frame, low, frame + static_cast<int>(span) - 1, high);
        range.SetCurrentPos(frame, AS_COVisIdx(columns.front().GetGroup(), low));
        DD_DropMode undoMode = replaceUndoMode(mode, false);
        replace = new DC_ReplaceCellsCommand(project, notify, range, undoMode, scene.GetDopeSheetId());
    }
    result->AddCommand(replace);

    CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
    DD_SharedCellsBankList banks;
    if (!DD_CellItrDragUtil::DropSequences(levels, descriptors, mode, scene, project, order, frame, infos, false,
                                           sequence, first, last, banks, result)) {
        rollBack(result);
        removeCreatedDrawings(project, scene, order, banks, first, last, notify);
        nextIds.Restore();
        throw DB_Exception("The dropped cells could not be read");
    }
    if (undo && !merge)
        embedDrawingRemoval(project, scene, order, banks, first, last, replace, notify);
    if (undo && notify)
        showDropped(project, scene, order, first, last, true);
    if (undo)
        return new DC_KeepColumnsCommand(project, scene, std::move(kept), result);
    return result;
}

UT_Command* DD_CellItrDragAdapter::DropToDopsheetObject(CAnimationSetObj* project, const AS_CellIterator& iterator,
                                                        const DD_DropMode& mode, bool sequence, bool undo, bool notify)
{
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    if (!scene || !order)
        return nullptr;
    AS_CellIterator walk(iterator);
    AS_COVisIdxCol columns;
    if (walk.FirstLevel()) {
        do
            columns.push_back(walk.GetCurrentPos().m_visIdx);
        while (walk.NextLevel());
    }
    return DropToDopsheetObject(project, *scene, *order, mode, columns, iterator.GetTopFrame(), sequence, undo,
                                notify);
}

// ---- automatic extension ----

UT_ComplexCommand* DD_CellItrDragUtilCmd::ExtendExposure(const DD_DropMode& mode,
                                                         const std::vector<DD_CellItrDragUtil::LevelInfo>& infos,
                                                         int frame, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                                         CAnimationSetObj* project, bool notify)
{
    if (!mode.IsDrawingTiming() || !mode.IsAutoExtendExposure() ||
        mode.GetWriteMode() == DD_DropMode::kKeepExposure || frame <= 0)
        return nullptr;
    auto complex = std::make_unique<UT_ComplexCommand>();
    for (const DD_CellItrDragUtil::LevelInfo& info : infos) {
        AS_DopeSheetLevelObj* element = scene.GetLevelPtr(info.m_levelId);
        if (!element || element->Range() <= 0)
            continue;
        const int target = frame - 1;
        const int last = static_cast<int>(element->LastFrame());
        const AS_COVisIdx column = order.GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, element->GetLevelId());
        if (last < target) {
            AS_CellIterator at(&scene, &order);
            at.SetSelection(AS_COVisIdx::AllGroup, last, column.GetIndex(), last, column.GetIndex());
            at.SetCurrentPos(last, column);
            complex->AddCommand(DC_AddRemoveExposure(project, notify, target - last, at, scene.GetDopeSheetId()));
        } else if (target < last && mode.IsKeyFrameMode() && mode.GetWriteMode() == DD_DropMode::kOverwrite) {
            AS_CellIterator range(&scene, &order);
            range.SetSelection(AS_COVisIdx::AllGroup, target, column.GetIndex(), last, column.GetIndex());
            range.SetCurrentPos(target, column);
            complex->AddCommand(
                new DC_AddCellsCommand(project, notify, range, mode, DD_DragMode(), scene.GetDopeSheetId()));
        }
    }
    if (complex->IsEmpty())
        return nullptr;
    return complex.release();
}

// ---- drawing payloads ----

DD_DrawingDragAdapter::DD_DrawingDragAdapter(CDopeSheetObj* scene, AS_DrawingLevelObj* level,
                                             AS_DopeSheetDrawingObj* drawing)
{
    if (!scene || !level)
        return;
    auto descriptors = std::make_unique<DD_DragLevelDescriptorList>();
    auto levels = std::make_unique<DD_DragLevelList>(level->GetLevelName(), scene->GetDopeSheetId());
    auto bitmaps = std::make_unique<DD_DragBmpList>();
    std::unique_ptr<DD_DragLevelDescriptor> descriptor(GetLevelDescriptor(level, 1, true, false));
    if (!descriptor)
        return;
    auto dragLevel = std::make_unique<DD_DragLevel>();
    dragLevel->SetProperties(level->CreateLevelProperties(), true);
    DB_RegisterObjList shared;
    unsigned count = 0;
    DD_DragSequence* sequence =
        level->CreateDrawingSequence(drawing, shared, count, scene->GetDopeSheetId(), bitmaps.get());
    descriptor->AddSequence(0, static_cast<long>(count));
    dragLevel->AddSequence(0, sequence, true);
    descriptors->AddObjectDescriptor(descriptor.release(), true);
    levels->AddLevel(dragLevel.release(), true);
    static_cast<DD_DragObject&>(*this) =
        DD_DragObject(levels.release(), descriptors.release(), bitmaps.release(), kDefaultDataVersion);
}

DD_DrawingDragAdapter::DD_DrawingDragAdapter(CDopeSheetObj* scene, AS_DrawingLevelObj* level)
    : DD_DrawingDragAdapter(scene, level, nullptr)
{
}
