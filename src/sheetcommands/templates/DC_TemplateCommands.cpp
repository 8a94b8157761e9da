/*
 * Moves art between the template library and drawings, with one command for each direction. The
 * import command works out an offset, leaves it on the current drawing element and then has the
 * file drag adapter merge the template into the drawings there. The other command copies the
 * selected art into a temporary drawing of the current element, wraps that as a drag payload and
 * lets the catalog store it as a template. Placements are remembered in a static map shared by all
 * import commands, so a later import can start from an earlier one's offset.
 */
#include "sheetcommands/templates/DC_TemplateCommands.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/templates/TB_CatalogNode.h"
#include "document/templates/TB_TemplateKinds.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "edittools/selection/DT_Selection.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "sheetcommands/cells/DC_CellSupport.h"
#include "sheetcommands/cells/DC_KeepColumnsCommand.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_FileDragAdapter.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QCoreApplication>

#include <memory>

namespace {

UT_String tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

GR_Point2d centreOf(const GR_Box2d& box)
{
    return GR_Point2d((box.GetMin().x + box.GetMax().x) * 0.5, (box.GetMin().y + box.GetMax().y) * 0.5);
}

GR_Point2d deviceToModel(CGraphicOps& ops, double x, double y)
{
    GR_Point2d model;
    ops.DeviceToModel(GR_Point2d(x, y), model);
    return model;
}

} // namespace

// ---- import and merge ----

DC_ImportAndMergeTemplateCommand::OffsetMap DC_ImportAndMergeTemplateCommand::m_offsetMap;

// A node that is not a TB_VorlZaskTemplate becomes null in the cast, and Execute then changes
// nothing.
DC_ImportAndMergeTemplateCommand::DC_ImportAndMergeTemplateCommand(TB_TemplateNode* node, CAnimationSetObj* project,
                                                                   const AS_DopeSheetId& scene,
                                                                   const AS_CellIterator& iterator, bool notify,
                                                                   const UT_Rect& view, const GR_Box2d& artBox,
                                                                   CGraphicOps* ops, bool oneVectorDrawing,
                                                                   UT_Progress*)
    : DC_Command(project, notify, scene), m_template(dynamic_cast<TB_VorlZaskTemplate*>(node)),
      m_iterator(iterator), m_view(view), m_artBox(artBox), m_ops(ops), m_oneVectorDrawing(oneVectorDrawing)
{
}

void DC_ImportAndMergeTemplateCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// Leaves the placement in m_offset, from the remembered offset if this template went to the same
// place before, otherwise from the page element or the view. Without a template or graphics ops it
// returns at once and m_offset stays as it was.
void DC_ImportAndMergeTemplateCommand::CalcOffset()
{
    if (!m_template || !m_ops)
        return;
    AS_DopeSheetLevelObj* element = m_iterator.GetCurrentLevelPtr();
    const bool pageCase = m_oneVectorDrawing && element &&
                          element->GetLevelType().Get() == AS_DopeSheetLevelType::kPage;
    auto* pageElement = pageCase ? dynamic_cast<GR_PageElementObj*>(m_iterator.GetCurrentPageElement()) : nullptr;
    // Id 0 stands for the case without a page element. With one, the key tells two page elements
    // on the same frame apart, so each remembers its own placement.
    const OffsetKey key(m_template->GetId(), m_iterator.GetCurrentFrame(),
                        pageElement ? pageElement->GetID() : UT_Id(0));
    const GR_Point2d artCentre = centreOf(m_artBox);
    const auto found = m_offsetMap.find(key);
    if (found == m_offsetMap.end()) {
        if (pageElement) {
            // A one-drawing template goes to the middle of the current page element.
            const GR_Box2d device = pageElement->GetDeviceBBox(*m_ops);
            // Opposite corners are converted and then averaged, which works whichever way the axes
            // run. Corners at (100, 300) and (200, 100) in model units give the middle (150, 200).
            const GR_Point2d a = deviceToModel(*m_ops, device.GetMin().x, device.GetMin().y);
            const GR_Point2d b = deviceToModel(*m_ops, device.GetMax().x, device.GetMax().y);
            m_offset = GR_Vector2d((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
        } else {
            const GR_Point2d a = deviceToModel(*m_ops, m_view.Left(), m_view.Top());
            const GR_Point2d b = deviceToModel(*m_ops, m_view.Right(), m_view.Bottom());
            // Device and model axes may run in opposite directions, so the converted top can be
            // the larger or the smaller y; min and max cover both. With corners (-4, 3) and (8,
            // -3) the origin is in view and the art keeps its own coordinates.
            const bool originInView = std::min(a.x, b.x) <= 0.0 && 0.0 <= std::max(a.x, b.x) &&
                                      std::min(a.y, b.y) <= 0.0 && 0.0 <= std::max(a.y, b.y);
            if (originInView) {
                m_offset = GR_Vector2d(0.0, 0.0);
            } else {
                // With the origin out of sight the art could land where the user does not see it,
                // so the clipboard's paste placement decides. The starting offset is the negated
                // art centre: art centred on (3, 2) starts from (-3, -2).
                DT_SelectToolClipboard::PasteOffsets offsets{GR_Vector2d(0.0, 0.0),
                                                             GR_Vector2d(-artCentre.x, -artCentre.y)};
                DT_SelectToolClipboard::CalculateFinalPastePos(*m_ops, artCentre, m_view, true, offsets, m_offset);
            }
        }
    } else {
        // The same template at the same place again: where it went last
        // time, kept within the view.
        DT_SelectToolClipboard::PasteOffsets offsets{GR_Vector2d(0.0, 0.0), found->second};
        // On true the map entry keeps its old offset and the new one serves this run alone; on
        // false the code goes on to store m_offset over the entry.
        if (DT_SelectToolClipboard::CalculateFinalPastePos(*m_ops, artCentre, m_view, true, offsets, m_offset))
            return;
    }
    m_offsetMap[key] = m_offset;
}

UT_Command* DC_ImportAndMergeTemplateCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!m_template || !scene || !order) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Has to come before the drop, which reads no offset from its arguments; the element carries
    // it there.
    CalcOffset();
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kMerge);
    mode.SetReadMode(DD_DropMode::kMergeRead);
    mode.SetLink(false);
    // The mode carries the template's id and version, so the drop knows where the art comes from.
    mode.SetTemplateSource(m_template->GetId(), m_template->GetVersionId());
    // Only art is merged: the elements' pegs stay as they are (a merge's
    // undo gives back drawings, not pegs).
    mode.SetVelocity(false);
    mode.SetMotion(false);
    mode.SetScaling(false);
    mode.SetRotation(false);
    mode.SetSkew(false);
    mode.SetPivotPath(false);
    // If the current level is not a drawing element, no offset is set and the merge goes on
    // without one.
    if (auto* element = dynamic_cast<AS_DrawingLevelObj*>(m_iterator.GetCurrentLevelPtr()))
        element->SetDropOffset(AS_DropOffset{m_offset.x, m_offset.y});
    // The merge goes into the drawings of the exposure-sheet selection; it
    // may write their elements' pegs, which its undo then gives back.
    std::vector<DopeSheetLevelId> targets{m_iterator.GetCurrentLevelId()};
    // The current column leads the list and may appear again if it is also selected. Visible
    // columns with no place in the order give a negative index and are passed over.
    for (const AS_COVisIdx& selected : DC_SelectedColumns(AS_GlobalCellIteratorObservable)) {
        const int index = order->GetIdxFromVisIdx(selected);
        if (AS_DopeSheetLevelObj* level = index >= 0 ? order->GetLevelPtr(static_cast<unsigned>(index)) : nullptr)
            targets.push_back(level->GetLevelId());
    }
    DC_KeepColumnsCommand::State kept;
    // The state must be captured before the drop, since afterwards the elements could already hold
    // changed pegs.
    if (IsNotify())
        kept = DC_KeepColumnsCommand::Capture(*scene, targets);
    const AS_COVisIdx column(AS_COVisIdx::AllGroup, m_iterator.GetCurrentLevelIdx(AS_COVisIdx::AllGroup));
    UT_Command* result = DD_FileDragAdapter::DropTemplateNode(m_template, *scene, *order, mode, false, column,
                                                              m_iterator.GetCurrentFrame(), false, GetProject(),
                                                              IsNotify(), nullptr);
    if (IsNotify()) {
        if (VZSAppCommandInterface* app = VZSAppCommandInterface::_instance) {
            // The drawing tool is reset just when its manager is the current one. Testing current
            // first matters: if both casts gave null, they would compare equal.
            auto* current = dynamic_cast<DT_DrawingToolManager*>(app->GetCurrentToolManager());
            if (current && current == dynamic_cast<DT_DrawingToolManager*>(app->GetDrawingToolManager()))
                current->ResetCurrentTool();
            app->RefreshAllEditors(nullptr);
        }
    }
    if (!result) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The test matches the one around Capture: with notify the wrapper takes the kept state and
    // the drop's inverse together, without it kept is empty and the bare inverse goes to the
    // caller.
    return IsNotify() ? new DC_KeepColumnsCommand(GetProject(), *scene, std::move(kept), result) : result;
}

// ---- new template from the selection ----

DC_NewTemplateFromSelectionCommand::DC_NewTemplateFromSelectionCommand(
    CAnimationSetObj* project, const AS_DopeSheetId& scene, bool notify, TB_CatalogNode* catalog,
    const DT_Selection& selection, CGraphicOps* ops, const AS_CellIterator& iterator, UT_String name,
    TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree)
    : DC_Command(project, notify, scene), m_iterator(iterator), m_selection(selection), m_ops(ops),
      m_catalog(catalog), m_name(std::move(name)), m_list(list), m_tree(tree)
{
}

// Copies the selection into the temporary drawing, either as page elements or as strokes and text,
// and returns false when there is no source or no fitting target. A half-filled drawing needs no
// cleanup here, because the caller removes the temporary one in any case.
bool DC_NewTemplateFromSelectionCommand::fillTemporary(AS_DopeSheetDrawingObj& temporary, AS_DrawingLevelObj& element)
{
    const DT_DrawingSelection& selection = m_selection.GetPaintedZoneSelection();
    // Page elements take precedence: once there are some, the method returns without looking at
    // selected strokes or text.
    if (selection.HasPageElements()) {
        temporary.CreateDrawing();
        // The content exists only after CreateDrawing. On an element whose drawings are not pages
        // the cast gives null and the copy is given up.
        auto* page = dynamic_cast<GR_PageObj*>(temporary.GetLoadedDrawingObj());
        if (!page)
            return false;
        // The copies belong to the new page.
        for (const auto& [zOrder, pageElement] : selection.GetPageElements().byZOrder())
            if (GR_PageElementObj* copy = pageElement ? pageElement->Dupliate() : nullptr)
                page->AddPageElement(copy, false);
        return true;
    }
    if (!m_ops)
        return false;
    GR_VectorDrawingObj* source = nullptr;
    const bool pageLevel = element.GetLevelType().Get() == AS_DopeSheetLevelType::kPage;
    // On a page level the cell's drawing is a page, so the vector art has to be fetched from the
    // current page element's content.
    if (pageLevel) {
        if (auto* pageElement = dynamic_cast<GR_PageElementObj*>(m_iterator.GetCurrentPageElement()))
            source = pageElement->GetContent();
    } else if (AS_DopeSheetDrawingObj* shown = m_iterator.GetDrawing()) {
        source = dynamic_cast<GR_VectorDrawingObj*>(shown->GetDrawingObj());
    }
    if (!source)
        return false;
    GR_VectorDrawingObj* target = nullptr;
    // For the same reason a plain vector drawing is put in by hand here, as the strokes need a
    // vector drawing to go into.
    if (pageLevel) {
        target = new GR_VectorDrawingObj();
        temporary.SetDrawingObj(target);
    } else {
        temporary.CreateDrawing();
        target = dynamic_cast<GR_VectorDrawingObj*>(temporary.GetLoadedDrawingObj());
    }
    if (!target)
        return false;

    // The selection goes to the middle of the view.
    const UT_Rect& window = m_ops->GetWindowCoord();
    const GR_Point2d viewCentre =
        deviceToModel(*m_ops, (window.Left() + window.Right()) * 0.5, (window.Top() + window.Bottom()) * 0.5);
    const GR_Point2d selectionCentre = centreOf(selection.GetBoundingBox());
    // The offset is target minus source: a view centre of (10, 5) and a selection centre of (4, 8)
    // give (6, -3), which is added to strokes and text alike.
    const GR_Vector2d offset(viewCentre.x - selectionCentre.x, viewCentre.y - selectionCentre.y);

    DT_SelectionManipulator manipulator;
    // This map has to be released with FreeStrokes at the end, so a return added in between would
    // leak the strokes.
    DT_DrawingSelection::ContainerMap strokes;
    manipulator.GetOriginalStrokes(selection, strokes);
    DT_SelectToolClipboard::TypeMap types;
    // Layer types are looked up in the source drawing by position, while the strokes are still
    // filed under their old positions; the new drawing has no layers yet to ask.
    DT_SelectToolClipboard::CollectLayerTypes(*source, strokes, types);
    DT_SelectToolClipboard::MovedColors colours;
    for (auto& [position, container] : strokes)
        DT_SelectToolClipboard::ApplyOffsetToObjects(offset, container, colours);

    GR_DrawingAccess access(m_ops);
    access.SetCurrentDrawing(target);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    unsigned index = 0;
    // Layers are numbered anew without gaps, so strokes from the third and sixth layer become
    // layers 0 and 1. A position without a recorded type gets a General layer.
    for (auto& [position, container] : strokes) {
        const auto type = types.count(position) ? types[position] : GR_Layer::General;
        GR_LayerNode* node = access.CreateLayerNodeAt(type, UT_NodePosition{0, index++});
        if (node && node->GetLayer())
            access.Insert(container.strokes, node->GetLayer());
    }
    unsigned text = 0;
    // Text has its own counter, starting at 0 whatever the number of stroke layers. A null layer
    // uses up no number.
    for (const GR_TextLayer* layer : selection.GetTextLayers()) {
        GR_TextNode* node = layer ? access.CreateTextNodeAtNoUndo(UT_NodePosition{0, text++}) : nullptr;
        if (!node || !node->GetTextLayer())
            continue;
        *node->GetTextLayer() = *layer;
        // The shift must follow the assignment, which overwrites the new layer. It moves the copy
        // and leaves the selected text where it is.
        node->GetTextLayer()->applyTransform(GR_Matrix2x3::CreateTranslate(offset));
    }
    access.EndOperations(true);
    DT_SelectToolClipboard::FreeStrokes(strokes);
    return true;
}

// Checks everything that can be checked before touching the element, then builds the temporary
// drawing, the payload, the template and the command that adds it to the catalog. A failure at any
// of these steps returns null with the changed-nothing mark set.
UT_Command* DC_NewTemplateFromSelectionCommand::Execute()
{
    const DT_DrawingSelection& selection = m_selection.GetPaintedZoneSelection();
    auto* element = dynamic_cast<AS_DrawingLevelObj*>(m_iterator.GetCurrentLevelPtr());
    CDopeSheetObj* scene = GetScene();
    const bool selected = selection.CountPrimaryObjects() > 0 || selection.CountPrimaryTextObjects() > 0 ||
                          selection.HasPageElements();
    // The name becomes a file name in the library's folder.
    if (!selected || !element || !scene || !m_catalog || m_name.empty() || !ValidateVZSName(m_name)) {
        SetChangedNothing(true);
        return nullptr;
    }

    // The temporary drawing is made in the element itself, because the payload below is built from
    // an element and one of its drawings.
    const DopeSheetDrawingId temporaryId = element->CreateDrawing();
    // Whatever happens, the temporary drawing leaves the element again.
    struct Discard {
        AS_DrawingLevelObj& element;
        DopeSheetDrawingId id;
        ~Discard() { element.DeleteDrawing(id); }
    } discard{*element, temporaryId};
    AS_DopeSheetDrawingObj* temporary = element->GetDrawing(temporaryId);
    if (!temporary || !fillTemporary(*temporary, *element)) {
            SetChangedNothing(true);
        return nullptr;
    }

    // Declared after the guard on purpose of order: locals die in reverse, so the payload is gone
    // before the drawing it refers to is deleted. Moving the guard below it would turn that round.
    DD_DrawingDragAdapter payload(scene, element, temporary);
    UT_String scratch;
    bool isTemplate = false;
    // Called for the extension alone; the name written to scratch and the isTemplate answer are
    // not used.
    const UT_String extension = m_catalog->DetermineFileName(scratch, payload, DD_DropMode(), nullptr, isTemplate);
    UT_String fileName = m_name;
    fileName += ".";
    fileName += extension;
    // From here on m_name is the full file name, extension included, as made unique by the
    // catalog. The template and its node must both get this same name.
    m_name = m_catalog->GetUniqName(fileName);

    std::unique_ptr<TB_VorlZaskTemplate> node = m_catalog->CreateTemplate(m_name, payload);
    if (!node) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The template moves into the command here, so node is empty afterwards.
    std::unique_ptr<UT_Command> newNode =
        m_catalog->MakeNewNodeCommand(std::move(node), m_list, m_tree, m_catalog->GetId(), m_name, GetSceneId());
    // The error log is looked at as well, since storing the template can log an error and still
    // give a node. Leaving before Execute means the new node is not added to the catalog.
    if (!newNode || !CDatabaseManager::GetErrorLog()->IsEmpty()) {
        UT_MessageBox(UT_MessageHandler::kError, tr("Error"), tr("Cannot create template"), UT_String(), UT_String(),
                      UT_String());
        SetChangedNothing(true);
        return nullptr;
    }
    // The adding command dies on return and its inverse goes to the caller. Undo concerns the
    // catalog node alone, as the temporary drawing is already gone by then.
    UT_Command* inverse = newNode->Execute();
    if (!inverse)
        SetChangedNothing(true);
    return inverse;
}
