/*
 * Refreshes the drawings of chosen columns from the library templates they came from, either as a
 * query or as an update. Both passes run through one walk over column, element and template id,
 * which loads the template's payload and hands it to an adapter that lives for that single call.
 * The adapter compares each level of the payload with the element: levels of a matching kind feed
 * the element's own drawings, the others pass through temporary elements that are discarded before
 * the undo is built. Query and update share a collection type, which carries the findings of the
 * one into the other.
 */
#include "sheetcommands/templates/DC_UpdateFromTemplate.h"

#include "core/commands/UT_Command.h"
#include "core/store/DB_Exception.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/TB_TemplateKinds.h"
#include "sheetcommands/DC_DrawingCommands.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

// The element kind's descriptor the template's levels are matched against.
std::unique_ptr<DD_DragLevelDescriptor> referenceOf(const AS_DopeSheetLevelObj* level)
{
    return std::unique_ptr<DD_DragLevelDescriptor>(DD_CellItrDragAdapter::GetLevelDescriptor(level, 0, true, false));
}

} // namespace

// ---- one template, one element ----

DD_TemplateUpdateDragAdapter::DD_TemplateUpdateDragAdapter(DD_DragLevelList* levels,
                                                           DD_DragLevelDescriptorList* descriptors,
                                                           DD_DragBmpList* bitmaps)
    : DD_CellItrDragAdapter(levels, descriptors, bitmaps)
{
}

// A payload without lists, or an element without a descriptor, counts as nothing to report and
// gives true; only a DB_Exception during the loop gives false.
bool DD_TemplateUpdateDragAdapter::QueryUpdateDrawings(const DD_DropMode& mode, AS_DopeSheetLevelObj* level,
                                                       DD_DrawingUpdateInfoCol& col)
{
    DD_DragLevelList* levels = GetLevelList();
    DD_DragLevelDescriptorList* descriptors = GetLevelDescriptorList();
    const std::unique_ptr<DD_DragLevelDescriptor> reference = referenceOf(level);
    if (!levels || !descriptors || !reference)
        return true;
    // Null for an element that holds no drawings. The loop then still passes the names of
    // compatible levels on, but queries no sequence.
    auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level);
    try {
        for (unsigned i = 0; i < levels->CountLevel(); ++i) {
            // Levels and descriptors are parallel lists: entry i of one describes entry i of the
            // other, so both must be fetched with the same index.
            DD_DragLevelDescriptor* descriptor = descriptors->GetLevelDescriptor(i);
            DD_DragLevel* dragged = levels->GetLevel(i);
            if (!descriptor || !dragged || !descriptor->IsCompatibleWith(*reference))
                continue;
            UT_String name;
            AS_CommonLevelId commonId;
            DD_CellItrDragUtil::ExtractProperty(dragged, name, commonId);
            // The name has to be set before the sequences are queried, so that the collection
            // already has it while the element adds this level's drawings.
            col.SetTemplateLevelName(name);
            for (unsigned s = 0; s < dragged->CountSequences(); ++s)
                if (CPersistentObjBase* sequence = dragged->GetSequence(s); sequence && drawing)
                    drawing->QueryUpdateDrawings(*sequence, mode, col);
        }
    } catch (const DB_Exception&) {
        return false;
    }
    return true;
}

// Without a collection each matching sequence goes through DropSequence as a whole, instead of
// through UpdateDrawings.
UT_Command* DD_TemplateUpdateDragAdapter::DropToLevel(CAnimationSetObj* project, CDopeSheetObj& scene,
                                                      const AS_CellIterator& iterator, const DD_DropMode& mode,
                                                      AS_DopeSheetLevelObj* level)
{
    return dropToLevel(project, scene, iterator, mode, level, nullptr);
}

UT_Command* DD_TemplateUpdateDragAdapter::DropToLevel(CAnimationSetObj* project, CDopeSheetObj& scene,
                                                      const AS_CellIterator& iterator, const DD_DropMode& mode,
                                                      AS_DopeSheetLevelObj* level, DD_DrawingUpdateInfoCol& col)
{
    return dropToLevel(project, scene, iterator, mode, level, &col);
}

// Common body of both overloads; col is null when every drawing is to be updated. The guard
// returns before anything is built, so that exit has nothing to clean up. After BuildLevel each
// exit written here must call removeTemporary first, or the temporary elements would stay in the
// scene.
UT_Command* DD_TemplateUpdateDragAdapter::dropToLevel(CAnimationSetObj* project, CDopeSheetObj& scene,
                                                      const AS_CellIterator& iterator, const DD_DropMode& mode,
                                                      AS_DopeSheetLevelObj* level, DD_DrawingUpdateInfoCol* col)
{
    DD_DragLevelList* levels = GetLevelList();
    DD_DragLevelDescriptorList* descriptors = GetLevelDescriptorList();
    AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    const std::unique_ptr<DD_DragLevelDescriptor> reference = referenceOf(level);
    if (!levels || !descriptors || !order || !reference || !level)
        return nullptr;
    // Only the drawings come: the exposure stays as it is.
    DD_DropMode update = mode;
    // Both settings go into a copy, because the caller's mode is only lent. The copy is the base
    // for the mode of each level below.
    update.SetWriteMode(DD_DropMode::kKeepExposure);
    update.SetReadMode(DD_DropMode::kEmptyKeepPegs);
    const AS_DopeSheetId sceneId = scene.GetDopeSheetId();

    // Levels of the template that the element cannot take go into
    // temporary elements, which take them whole and leave again.
    std::vector<DD_CellItrDragUtil::LevelInfo> infos;
    const bool built = DD_CellItrDragUtil::BuildLevel(levels, descriptors, scene, *order, true,
                                                      AS_COVisIdx(AS_COVisIdx::AllGroup, 0), false, infos);
    // The ids are gathered before the result of BuildLevel is looked at, so that elements made
    // before it gave up are discarded too. Entries without a valid id made no element and are left
    // out.
    std::vector<DopeSheetLevelId> temporary;
    for (const DD_CellItrDragUtil::LevelInfo& info : infos)
        if (info.m_levelId.IsValid())
            temporary.push_back(info.m_levelId);
    const auto removeTemporary = [&] { scene.DiscardLevels(temporary); };
    if (!built) {
        removeTemporary();
        return nullptr;
    }

    auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level);
    // Matching levels fill banks, levels in temporary elements fill otherBanks. The two must stay
    // apart: the undo is built from banks alone, and drawings of the discarded elements must not
    // turn up in it.
    DD_SharedCellsBankList banks;
    DD_SharedCellsBankList otherBanks;
    DB_RegisterObjList shared;
    DB_RegisterObjList otherShared;
    // UpdateDrawings is handed both sets for every sequence, so they cover all levels of the
    // template. Whether a loaded object is still needed is therefore known only after the last
    // level.
    std::set<CPersistentObjBase*> loaded;
    std::set<CPersistentObjBase*> used;
    std::set<UT_String> warnings;
    try {
        for (unsigned i = 0; i < levels->CountLevel(); ++i) {
            DD_DragLevelDescriptor* descriptor = descriptors->GetLevelDescriptor(i);
            DD_DragLevel* dragged = levels->GetLevel(i);
            if (!descriptor || !dragged)
                continue;
            if (descriptor->IsCompatibleWith(*reference)) {
                UT_String name;
                AS_CommonLevelId commonId;
                DD_CellItrDragUtil::ExtractProperty(dragged, name, commonId);
                // A fresh copy per level, since mode 2 is resolved for each level on its own. With
                // mode 2, a level from this scene whose common id equals the element's gets 1, and
                // the next level with another common id gets 0. Had the first result been written
                // into the shared mode, the second level would wrongly keep 1. Modes other than 2
                // pass unchanged.
                DD_DropMode levelMode = update;
                // Drawings dropped back where the template was made keep
                // their ids; elsewhere they are matched as new.
                if (levelMode.GetDrawingMode() == 2)
                    levelMode.SetDrawingMode(
                        levels->GetSceneId() == sceneId && level->GetCommonLevelId() == commonId ? 1 : 0);
                if (col)
                    col->SetTemplateLevelName(name);
                for (unsigned s = 0; s < dragged->CountSequences(); ++s) {
                    CPersistentObjBase* sequence = dragged->GetSequence(s);
                    if (!sequence || !drawing)
                        continue;
                    if (col) {
                        drawing->UpdateDrawings(*sequence, banks, shared, levelMode, *col, loaded, used, sceneId);
                    } else {
                        // DropSequence wants a command to add to, but the undo of this method
                        // comes from banks. The local command therefore ends with the block and is
                        // never returned.
                        UT_ComplexCommand throwaway;
                        drawing->DropSequence(0, 0, *sequence, levelMode, banks, shared, false, sceneId, *order,
                                              project, &throwaway, warnings);
                    }
                }
            } else if (i < infos.size()) {
                // The element is looked up by id again, and a level whose id leads to no element
                // is skipped.
                AS_DopeSheetLevelObj* holder = scene.GetLevelPtr(infos[i].m_levelId);
                if (!holder)
                    continue;
                holder->DropProperties(dynamic_cast<DD_DragDataStore*>(dragged->GetProperties()), true);
                // The drawing mode is set to 0 whatever the caller asked, so the decision between
                // 0 and 1 made for matching levels does not apply here.
                DD_DropMode holderMode = update;
                holderMode.SetDrawingMode(0);
                CSelection first = DD_CellItrDragUtil::EmptySelection();
                CSelection last = DD_CellItrDragUtil::EmptySelection();
                UT_ComplexCommand throwaway;
                DD_CellItrDragUtil::DropLevelSequences(*descriptor, *dragged, otherBanks, *holder, 0, holderMode,
                                                       false, first, last, project, *order, 0, otherShared, false,
                                                       sceneId, warnings, &throwaway);
            }
        }
    } catch (const DB_Exception&) {
        // What was read so far stays updated; the undo below covers it.
    }
    // Reached after a complete loop and after a DB_Exception alike. The temporary elements must be
    // gone before the undo is made, so that it describes the scene as it is left.
    removeTemporary();
    // Objects that were loaded but not marked as used belong to nobody else and are deleted here.
    // Used ones must survive, so an object has to be entered in used before this point if anything
    // still refers to it.
    for (CPersistentObjBase* object : loaded)
        if (!used.count(object))
            delete object;

    // The undo is a removal of the drawings recorded in banks. An empty selection gives null, so
    // callers must expect null even when the template was read without error.
    DC_DrawingSelection created;
    banks.BuildDrawingSelection(sceneId, created);
    if (created.IsEmpty())
        return nullptr;
    return new DC_RemoveDrawingCommand(project, created, true, iterator, sceneId);
}

// ---- a range of columns ----

DC_UpdateFromTemplate::DC_UpdateFromTemplate(CAnimationSetObj* project, const AS_CellIterator& iterator,
                                             const AS_COVisIdxCol& columns)
    : m_iterator(iterator), m_project(project), m_columns(columns)
{
}

// The old content of ids is dropped first, so a null element or one without common drawings leaves
// the list empty. Id 0 marks a drawing that came from no template.
void DC_UpdateFromTemplate::GetTemplateIds(AS_DrawingLevelObj* level, std::vector<UT_Id>& ids)
{
    ids.clear();
    AS_CommonDrawingLevel* common = level ? level->GetCommon() : nullptr;
    if (!common)
        return;
    for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it)
        if (it->second.GetTemplateId() != UT_Id(0))
            ids.push_back(it->second.GetTemplateId());
    // Sorting must come first because unique removes only neighbouring duplicates. Drawings with
    // the template ids 7, 0, 3, 7 are collected as 7, 3, 7, sorted to 3, 7, 7 and end as 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Calls f once for each readable template of each drawing element in the columns. A column that is
// not in the order, an element of another kind or a template that cannot be found is passed over,
// and the walk goes on. A template used in two columns is loaded twice, because an adapter
// consumes its payload.
template <class F>
void DC_UpdateFromTemplate::forEachTemplate(F&& f)
{
    CDopeSheetObj* scene = m_iterator.GetDopeSheet();
    AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
    if (!m_project || !scene || !order)
        return;
    for (const AS_COVisIdx& column : m_columns) {
        const int index = order->GetIdxFromVisIdx(column);
        if (index < 0)
            continue;
        auto* element = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelPtr(static_cast<unsigned>(index)));
        if (!element)
            continue;
        // The ids are copied out before f runs, since f may change the element's drawings and the
        // loop must not depend on their container.
        std::vector<UT_Id> ids;
        GetTemplateIds(element, ids);
        for (const UT_Id& id : ids) {
            auto* node = dynamic_cast<TB_VorlZaskTemplate*>(static_cast<TB_Node*>(m_project->FindTemplateNode(id)));
            if (!node)
                continue;
            DD_DropMode mode;
            // Records which template, and which version of it, the drawings come from, so the mode
            // must be filled anew for each node.
            mode.SetTemplateSource(node->GetId(), node->GetVersionId());
            std::unique_ptr<DD_DragLevelList> levels;
            std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
            std::unique_ptr<DD_DragBmpList> bitmaps;
            int version = 0;
            try {
                node->GetDragLevelList(levels, descriptors, bitmaps, version);
            } catch (const DB_Exception&) {
                continue; // a template that cannot be read is skipped
            }
            if (!levels || !descriptors)
                continue;
            // Ownership of all three parts passes to the adapter, so they must not be touched
            // after this line. The bitmap list may be null here; only the other two are required.
            DD_TemplateUpdateDragAdapter adapter(levels.release(), descriptors.release(), bitmaps.release());
            f(adapter, mode, *scene, element);
        }
    }
}

// The result of each query is not looked at: if one template fails halfway, its findings so far
// stay in the collection and the next template is asked.
void DC_UpdateFromTemplate::CheckChangedDrawings(DD_DrawingUpdateInfoCol& col)
{
    forEachTemplate([&](DD_TemplateUpdateDragAdapter& adapter, const DD_DropMode& mode, CDopeSheetObj&,
                        AS_DrawingLevelObj* element) { adapter.QueryUpdateDrawings(mode, element, col); });
}

// Each adapter call may give one undo, and these are gathered in the order of the updates. An
// empty collection of undos is freed and reported as null, so the caller never gets a command that
// does nothing.
UT_ComplexCommand* DC_UpdateFromTemplate::Update(DD_DrawingUpdateInfoCol& col, bool updateColours)
{
    auto result = std::make_unique<UT_ComplexCommand>();
    forEachTemplate([&](DD_TemplateUpdateDragAdapter& adapter, DD_DropMode mode, CDopeSheetObj& scene,
                        AS_DrawingLevelObj* element) {
        // The mode arrives by value, so the colour setting stays within this one call.
        mode.SetUpdateColors(updateColours);
        if (UT_Command* undo = adapter.DropToLevel(m_project, scene, m_iterator, mode, element, col))
            result->AddCommand(undo);
    });
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}
