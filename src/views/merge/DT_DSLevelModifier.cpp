/*
 * Merges a dropped drawing or page into the cell of a level at one frame and collects the commands
 * that undo it. The vector and page MergeIn overloads call begin(), which stores the drop's
 * context in members and creates the cell if it is missing, and then one of the two Prepare
 * methods, which read that context. Undo commands go to the caller's complex command in the order
 * the changes were made, or are deleted when the caller passes none. One shared instance,
 * installed when the library loads, serves all calls, so a merge must finish before the next one
 * begins.
 */
#include "views/merge/DT_DSLevelModifier.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "core/commands/UT_Command.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "drawtools/text/DT_SwapTextLayerCommand.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "edittools/operations/DT_SelectionUtil.h"
#include "edittools/pages/DT_PageElementCommands.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_SheetCommandFactory.h"
#include "views/undo/DT_VectorDrawingCommand.h"
#include "views/util/DT_Util.h"

#include <memory>
#include <vector>

namespace {

// Number of children of a root node (0 without one).
unsigned ChildCount(const UT_Node* root) { return root ? root->CountImmediateChildren() : 0u; }

// Every layer and every text layer of a drawing.
void SelectEverything(GR_VectorDrawingObj& drawing, DT_DrawingSelection& selection)
{
    // Layers and text layers are indexed separately, so each needs its own loop. Empty slots are
    // skipped.
    for (int i = 0; i < drawing.GetLayerCount(); ++i)
        if (const GR_Layer* layer = drawing.GetLayerAt(unsigned(i)))
            selection.AddToSelection(*layer);
    for (int i = 0; i < drawing.GetTextLayerCount(); ++i)
        if (const GR_TextLayer* text = drawing.GetTextLayerAt(unsigned(i)))
            selection.AddToSelection(*text);
}

// The drawing tool manager when it is the current tool manager.
DT_DrawingToolManager* CurrentDrawingToolManager()
{
    // The manager counts only while it is the active one. With another tool manager current the
    // result is null, and PrepareDroppedPageForMerge then inserts nothing.
    VZSAppCommandInterface* app = VZSAppCommandInterface::_instance;
    if (!app)
        return nullptr;
    auto* current = dynamic_cast<DT_DrawingToolManager*>(app->GetCurrentToolManager());
    auto* drawing = dynamic_cast<DT_DrawingToolManager*>(app->GetDrawingToolManager());
    return current && current == drawing ? current : nullptr;
}

// The flag exists only so that its initialiser runs at load time and installs the modifier before
// anyone asks for it.
const bool s_installed = [] {
    AS_DSLevelModifierAbstract::_instance = &DT_DSLevelModifier::Instance();
    return true;
}();

} // namespace

DT_DSLevelModifier::DT_DSLevelModifier() = default;

// Clears the hook only while it still points here, so a modifier installed later by someone else
// stays in place.
DT_DSLevelModifier::~DT_DSLevelModifier()
{
    if (AS_DSLevelModifierAbstract::_instance == this)
        AS_DSLevelModifierAbstract::_instance = nullptr;
}

DT_DSLevelModifier& DT_DSLevelModifier::Instance()
{
    // Built on first use, so the installer above does not depend on the order in which static
    // objects are initialised.
    static DT_DSLevelModifier modifier;
    return modifier;
}

// Levels that are neither vector graphic nor page levels accept no merge: the cell stays as it is
// and no command is added.
void DT_DSLevelModifier::MergeIn(AS_DopeSheetLevelObj*, CPersistentObjBase*, CM_PaletteList*, CAnimationSetObj*,
                                 AS_SPCompositionOrder&, const AS_DopeSheetId&, const DD_DropMode&,
                                 const AS_DropOffset&, int, UT_ComplexCommand*)
{
}

// Must run before AddNewCell and the Prepare methods, which read the members set here. Returns
// null for a missing level, a negative frame or a cell that could not be created. existed reports
// whether the cell was there before the call, and the callers use it to decide whether changes
// inside the drawing need recording.
AS_DopeSheetDrawingObj* DT_DSLevelModifier::begin(AS_DrawingLevelObj* level, CM_PaletteList*, CAnimationSetObj* project,
                                                  AS_SPCompositionOrder& order, const AS_DopeSheetId& sceneId,
                                                  const DD_DropMode& mode, const AS_DropOffset& offset, int frame,
                                                  UT_ComplexCommand* command, bool& existed)
{
    m_project = project;
    m_scene = sceneId;
    m_offset = GR_Vector2d(offset.x, offset.y);
    m_order = &order;
    m_frame = frame;
    m_mode = mode;
    m_level = level;
    existed = false;
    if (!level || frame < 0)
        return nullptr;
    // The conversion to unsigned relies on the test above; a negative frame would turn into a huge
    // index.
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(unsigned(frame));
    existed = drawing != nullptr;
    if (!drawing) {
        UT_Command* inverse = AddNewCell(nullptr);
        if (!inverse)
            return nullptr;
        // Added ahead of the merge's own commands, because the cell was made first. Without a
        // complex command only the means to undo is thrown away; the new cell stays.
        if (command)
            command->AddCommand(inverse);
        else
            delete inverse;
        // The command does not hand back the cell it made, so the level is asked again. This can
        // still give null, which the callers check.
        drawing = level->GetDrawing(unsigned(frame));
    }
    return drawing;
}

void DT_DSLevelModifier::MergeIn(AS_VectorGraphicLevelObj* level, CPersistentObjBase* dropped, CM_PaletteList* palettes,
                                 CAnimationSetObj* project, AS_SPCompositionOrder& order,
                                 const AS_DopeSheetId& sceneId, const DD_DropMode& mode, const AS_DropOffset& offset,
                                 int frame, UT_ComplexCommand* command)
{
    // Tested before begin(), so a payload that is not a vector drawing does not leave an empty new
    // cell behind.
    auto* vectorDropped = dynamic_cast<GR_VectorDrawingObj*>(dropped);
    if (!vectorDropped)
        return;
    CGraphicOps ops;
    ops.AttachPalettes(palettes, sceneId);
    // m_ops points at a local object, so it is valid only during this call and is reset at the
    // end.
    m_ops = &ops;
    bool existed = false;
    AS_DopeSheetDrawingObj* cell = begin(level, palettes, project, order, sceneId, mode, offset, frame, command, existed);
    if (cell) {
        // A new or empty cell may have no drawing yet, and the merge needs one to add layers to.
        if (!cell->GetDrawingObj())
            cell->CreateDrawing();
        if (auto* target = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj())) {
            // existed is passed as the record flag. The result is never null here, since an empty
            // command comes back when nothing was merged.
            UT_ComplexCommand* made = PrepareDroppedDrawingForMerge(vectorDropped, existed, target);
            if (command)
                command->AddCommand(made);
            else
                delete made;
        }
    }
    m_ops = nullptr;
}

void DT_DSLevelModifier::MergeIn(AS_PageLevelObj* level, CPersistentObjBase* dropped, CM_PaletteList* palettes,
                                 CAnimationSetObj* project, AS_SPCompositionOrder& order,
                                 const AS_DopeSheetId& sceneId, const DD_DropMode& mode, const AS_DropOffset& offset,
                                 int frame, UT_ComplexCommand* command)
{
    if (!dropped)
        return;
    CGraphicOps ops;
    ops.AttachPalettes(palettes, sceneId);
    m_ops = &ops;
    bool existed = false;
    AS_DopeSheetDrawingObj* cell = begin(level, palettes, project, order, sceneId, mode, offset, frame, command, existed);
    // Unlike the vector overload, no content is created here: a cell that holds no page leaves the
    // page unchanged.
    auto* page = cell ? dynamic_cast<GR_PageObj*>(cell->GetDrawingObj()) : nullptr;
    UT_Command* made = nullptr;
    if (page) {
        // A page dropped on a page adds its elements beside the existing ones, while a vector
        // drawing goes inside a single element.
        if (auto* droppedPage = dynamic_cast<GR_PageObj*>(dropped)) {
            made = PrepareDroppedPageForMerge(droppedPage, page);
        } else if (auto* vectorDropped = dynamic_cast<GR_VectorDrawingObj*>(dropped)) {
            // Into the drawing of the page element current at the cell.
            auto* element = dynamic_cast<GR_PageElementObj*>(AS_GlobalCellIteratorObservable.GetCurrentPageElement());
            // Without a current page element, or when it has no vector content, nothing is merged.
            GR_VectorDrawingObj* content = element ? element->GetContent() : nullptr;
            if (content)
                made = PrepareDroppedDrawingForMerge(vectorDropped, existed, content);
        }
    }
    if (command)
        command->AddCommand(made);
    else
        delete made;
    m_ops = nullptr;
}

// Creates one empty cell at m_frame on m_level by executing a sheet command, and returns the
// command that undoes it, which the caller then owns. Null means that a cell was passed in, that
// the context is incomplete or that the level has no visible column.
UT_Command* DT_DSLevelModifier::AddNewCell(AS_DopeSheetDrawingObj* drawing)
{
    if (drawing)
        return nullptr;
    DT_SheetCommandFactory* factory = DT_SheetCommandFactory::_instance;
    CDopeSheetObj* scene = m_project ? m_project->GetDopeSheet(m_scene) : nullptr;
    if (!factory || !scene || !m_order || !m_level)
        return nullptr;
    // A private iterator describes the target cell, so the user's selection is not disturbed.
    AS_CellIterator it(scene, m_order);
    // Two translations are needed: level id to position in the order, then position to visible
    // column. Either can come out negative, which ends the attempt before anything is changed.
    const int index = m_order->GetIdxFromLevelId(m_level->GetLevelId());
    if (index < 0)
        return nullptr;
    const int column = m_order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, index);
    if (column < 0)
        return nullptr;
    // Both corners are the same cell: for frame 12 and column 3 the selection runs from (12, 3) to
    // (12, 3).
    it.SetSelection(AS_COVisIdx::AllGroup, m_frame, column, m_frame, column);
    it.SetCurrentPos(m_frame, AS_COVisIdx(AS_COVisIdx::AllGroup, column));
    // A copy of the drop's mode, with write and read modes replaced, because the cell is inserted
    // as new even though the drop itself is a merge.
    DD_DropMode mode = m_mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetReadMode(DD_DropMode::kRemove);
    mode.SetDrawingMode(2);
    std::unique_ptr<UT_Command> create = factory->MakeCreateCellsCommand(m_project, true, 1, true, it, mode, m_scene);
    return create ? create->Execute() : nullptr;
}

UT_ComplexCommand* DT_DSLevelModifier::PrepareDroppedDrawingForMerge(GR_VectorDrawingObj* dropped, bool record,
                                                                     GR_VectorDrawingObj* target)
{
    auto result = std::make_unique<UT_ComplexCommand>();
    if (!dropped || !target)
        return result.release();

    // 1. Everything of the dropped drawing, strokes as stored.
    DT_DrawingSelection selection;
    SelectEverything(*dropped, selection);
    DT_SelectionManipulator manipulator;
    DT_SelectionManipulator::ContainerMap strokes;
    manipulator.GetOriginalStrokes(selection, strokes);
    // These pointers refer to layers of the dropped drawing, which must stay alive until the
    // copies below are made.
    std::vector<const GR_TextLayer*> texts(selection.GetTextLayers().begin(), selection.GetTextLayers().end());

    // 2. The facade on the target; a new cell is undone whole by its own
    // command, so only an existing drawing's changes are recorded.
    GR_DrawingAccess access(m_ops);
    // The target has to be set before operations begin, and it is released again at the end.
    access.SetCurrentDrawing(target);
    DT_Util::UndoListener listener(nullptr, m_scene, true);
    if (record)
        access.AddListener(&listener);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);

    // 3, 4. New layers above the target's own, in the dropped order.
    UT_NodePosition position{0, ChildCount(target->GetRootnode())};
    // Positions actually filled, kept for the grouping step. Indexes start at the child count: a
    // target with 3 layers that receives 2 gets them at {0, 3} and {0, 4}.
    std::vector<UT_NodePosition> made;
    DT_SelectToolClipboard::MovedColors colours;
    for (auto& [where, container] : strokes) {
        // The strokes themselves are shifted before insertion, so the new layers need no
        // transformation of their own.
        DT_SelectToolClipboard::ApplyOffsetToObjects(m_offset, container, colours);
        const GR_Layer* source = dropped->GetLayerAt(where);
        const GR_Layer::LayerType type = source ? source->GetType() : GR_Layer::General;
        GR_LayerNode* node = access.CreateLayerNodeAt(type, position);
        if (node && node->GetLayer()) {
            access.Insert(container.strokes, node->GetLayer());
            // The strokes now belong to the layer. Emptying the list keeps ClearContainer below
            // from reaching them, so it deals only with what was not inserted.
            container.strokes.clear();
            made.push_back(position);
            // Advances only after a successful insertion, so a failed layer leaves no gap in the
            // numbering.
            position = UT_NodePosition{0, position.Indexes()[1] + 1};
        }
    }
    DT_SelectionManipulator::ClearContainer(strokes);

    // 5. Text layers after the target's.
    UT_NodePosition textPosition{0, ChildCount(target->GetTextRootnode())};
    const GR_Matrix2x3 shift = GR_Matrix2x3::CreateTranslate(m_offset);
    for (const GR_TextLayer* text : texts) {
        GR_TextNode* node = access.CreateTextNodeAt(textPosition);
        if (!node || !node->GetTextLayer())
            continue;
        GR_TextLayer& copy = *node->GetTextLayer();
        copy = *text;
        // The assignment copies the whole source layer, including its link to its own node, so the
        // link must be set to the new node afterwards.
        copy.SetTextNode(node);
        // A text layer carries a transformation, so the drop offset is combined with it and the
        // contents are not moved.
        copy.setTransform(text->getTransform() * shift);
        // The undo of a created text is its removal. This is added whether or not record is set,
        // separately from what the listener collects.
        result->AddCommand(new DT_SwapTextLayerCommand(*node, textPosition, *target, DT_SwapTextLayerCommand::kRemove,
                                                       nullptr, UT_NodePosition()));
        textPosition = UT_NodePosition{0, textPosition.Indexes()[1] + 1};
    }
    access.EndOperations(true);

    // 7. The new layers become one group.
    DT_DrawingSelection added;
    // The nodes are looked up again by position. Those positions still hold, because the texts
    // were added under a different root.
    for (const UT_NodePosition& at : made)
        if (UT_Node* node = target->GetNodeAt(at))
            added.AddToSelection(*node);
    UT_Node* group = nullptr;
    // Done through the same access while the listener is still attached, so the grouping is
    // recorded together with the new layers.
    DT_SelectionUtil::Group(access, added, group);

    if (record)
        access.RemoveListener(&listener);
    access.SetCurrentDrawing(nullptr);
    // 8. The record of the drawing's changes.
    if (record)
        result->AddCommand(listener.Retrieve());
    // The caller takes ownership. The text commands come first in the result and the recorded
    // drawing changes last.
    return result.release();
}

UT_Command* DT_DSLevelModifier::PrepareDroppedPageForMerge(GR_PageObj* dropped, GR_PageObj* target)
{
    // The insert command below takes the manager by reference, so no page merge is possible
    // without one.
    DT_DrawingToolManager* manager = CurrentDrawingToolManager();
    if (!manager || !dropped || !target)
        return nullptr;
    DT_PageElementCommand::ElementList copies;
    const GR_Matrix2x3 shift = GR_Matrix2x3::CreateTranslate(m_offset);
    for (const UT_Id& id : dropped->GetZOrder()) {
        GR_PageElementObj* element = dropped->GetPageElementByID(id);
        if (!element)
            continue;
        // The dropped page keeps its own elements; only duplicates are shifted and inserted.
        GR_PageElementObj* copy = element->Dupliate();
        if (!copy)
            continue;
        copy->AddTransformation(shift, true);
        // Adding at the front reverses the z-order: elements a, b, c end up in the list as c, b,
        // a.
        copies.push_front(copy);
    }
    // No elements means no insertion and no undo command.
    if (copies.empty())
        return nullptr;
    // The command can live on the stack because only what Execute() returns, the command that
    // undoes the insertion, is passed to the caller.
    DT_InsertPageElementCommand insert(m_scene, copies, target, *manager);
    return insert.Execute();
}
