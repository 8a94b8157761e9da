// The select tool's side of the editors: pen, element-style and font changes
// applied to the selection, and the editors told what the selection looks
// like.
#include "edittools/select/DT_SelectTool.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/commands/UT_UndoStep.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CDopeSheetObj.h"
#include "drawtools/text/DT_TextAccess.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "edittools/pages/DT_PageElementCommands.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/graphics/CPenStyle.h"
#include "vector/graphics/GR_Color.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/fonts/FUI_FontProperties.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_SelectTool", text)); }

// Kind 3 passes both tests, so it changes colour and thickness together. A kind that passes
// neither makes SetPenStyle return before it touches anything.
bool ChangesColour(int kind) { return kind == OB_PenStyleUpdateData::PenColourChanged || kind == 3; }
bool ChangesThickness(int kind) { return kind == OB_PenStyleUpdateData::PenChosen || kind == 3; }

// The id is -1 when the global cell iterator has no dope sheet, so the page element commands can
// be built without a null check at the call.
AS_DopeSheetId CurrentScene()
{
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    return it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
}

// The pen the editors changed: the one in force, else the one handed over.
const CPenStyle& PenInForce(const CPenStyle& handed)
{
    // Text and page elements take their values from this pen, while strokes and contours use the
    // pen handed over directly. The result is a reference to one of the two pens, not a copy, so
    // it must not outlive them.
    const CPenStyle* inForce = GR_GlobalPenStyleObservable().m_penInForce;
    return inForce ? *inForce : handed;
}

} // namespace

// ---------------------------------------------------------------- pen

void DT_SelectTool::SetPenStyle(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const
{
    const int kind = data.kind;
    if (!m_context || (!ChangesColour(kind) && !ChangesThickness(kind)))
        return;
    // Text takes the pen's colour through the font properties (a fill-colour
    // update), which the manager hands back to SetFontProperties.
    DT_DrawingToolManager* manager = m_context->GetManager();
    // This runs before the lock test below because SetFontProperties makes that test itself. A
    // colour change on a mixed selection therefore reaches the text first and then the strokes or
    // page elements.
    if (ChangesColour(kind) && m_selection.HasText() && manager) {
        FUI_GlobalFontPropObservable& fonts = FUI_GlobalFontPropObservableInstance();
        OB_FontProperties properties = fonts.GetFontProperties();
        // Only the colour is replaced in the current set of font properties; font, size and the
        // rest travel on unchanged.
        properties.m_colorId = PenInForce(pen).GetColorID();
        fonts.SetFontProperties(properties);
        OB_FontPropUpdateData update(OB_FontPropUpdateData::kFillColor, true);
        update.m_changed = OB_FontPropUpdateData::kColor;
        update.m_properties = properties;
        manager->OnUpdateFontProperties(update);
    }
    if (m_context->IsLocked())
        return;
    // Page elements take precedence: when the selection holds at least one, strokes and contours
    // selected along with it are not changed.
    if (m_selection.HasPageElements())
        setPageElementPens(pen, data);
    else
        setStrokeAndContourPens(pen, kind, data.value1);
}

// Recolours the selected contours and restyles the selected strokes inside one batch of drawing
// operations. The undo step may span several calls: statuses 1, 2, 2, 3 open it on the first call
// and close it on the last, while status 0 does both in one call.
void DT_SelectTool::setStrokeAndContourPens(const CPenStyle& pen, int kind, int status) const
{
    DT_VectorToolContext* vector = vectorContext();
    if (!vector)
        return;
    // Status 0 is a single change; 1 begins a continuous edit, 2 goes on and
    // 3 ends it, so that the edit is one step.
    const bool begins = status == 0 || status == 1;
    const bool ends = status == 0 || status >= 3;
    // For a single change on an empty selection this returns before BeginUndo, so no empty step is
    // left in the history.
    if (m_selection.IsEmpty() || !m_selection.HasObjects()) {
        // The end of a continuous edit closes its step whatever this change does.
        if (status >= 3)
            vector->EndUndo();
        return;
    }
    const bool colour = ChangesColour(kind);
    const bool thickness = ChangesThickness(kind);
    if (begins)
        vector->BeginUndo(kind == OB_PenStyleUpdateData::PenColourChanged ? Tr("Set Colour") : Tr("Set Pen Style"));
    const GR_LineStyle wanted = pen.GetLineStyle();
    const float width = float(pen.GetMaxSize());
    // The loops walk a copy, so a change that the edits cause in m_selection cannot disturb the
    // iteration.
    const DT_DrawingSelection copy(m_selection);
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    try {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (const auto& [layer, entry] : copy.GetLayers()) {
            if (colour)
                for (GR_Contour* contour : entry.first) {
                    // A gradient or texture keeps where it lies.
                    const UT_SharedPtr<GR_Color>& old = contour->GetInsideColor();
                    // The old matrix is carried over to the new colour only when it was
                    // initialized. A contour with no inside colour takes the plain branch, since
                    // the null test comes first.
                    UT_SharedPtr<GR_Color> recoloured = old && old->IsMatrixInitialized()
                                                            ? GR_Color::CreateWith(pen.GetColorID(), old->GetMatrix())
                                                            : GR_Color::CreateWith(pen.GetColorID());
                    access.SetContourAndChildrenColor(contour, recoloured);
                }
            for (GR_VectorStroke* stroke : entry.second) {
                GR_LineStyle style = stroke->GetLineStyle();
                // Strokes of other line types are skipped entirely, for colour as well as
                // thickness.
                if (style.GetLineType() != GR_LineStyle::ThinLine && style.GetLineType() != GR_LineStyle::ThickLine)
                    continue;
                if (colour)
                    style.SetColorID(wanted.GetColorID());
                // The line type follows the width: a pen of size 0 turns a thick stroke into a
                // thin line, and a pen of size 3 turns a thin line into a thick one. With a
                // colour-only change both thickness and type stay as they were.
                if (thickness) {
                    style.SetThickness(width);
                    style.SetLineType(width != 0.0f ? GR_LineStyle::ThickLine : GR_LineStyle::ThinLine);
                }
                access.SetLineStyle(stroke, style);
            }
        }
        access.EndOperations(true);
    } catch (...) {
        // A failed single or final change still closes its step before the exception goes on.
        // During a continuous edit with status 1 or 2 the step stays open for the call that ends
        // it.
        if (ends)
            vector->EndUndo();
        throw;
    }
    if (ends)
        vector->EndUndo();
    invalidate();
}

// Returns one pen for each current one, in the same order, so that entry i still belongs to
// element i in the list the caller builds alongside.
std::vector<GR_PageElmPenStyle> DT_SelectTool::PageElementPens(const std::vector<GR_PageElmPenStyle>& current,
                                                               const CPenStyle& pen,
                                                               const OB_PenStyleUpdateData& data, CGraphicOps* ops)
{
    std::vector<GR_PageElmPenStyle> pens;
    pens.reserve(current.size());
    // Each style is taken by value, so the caller's list keeps the old pens.
    for (GR_PageElmPenStyle style : current) {
        // Both the flag and the kind must agree. Kind 3 with flags[2] set and flags[3] clear
        // changes the colour and leaves the width alone.
        if (data.flags[2] && ChangesColour(data.kind))
            style.SetColorFromID(pen.GetColorID(), ops);
        if (data.flags[3] && ChangesThickness(data.kind))
            style.SetWidth(pen.GetMaxSize());
        pens.push_back(style);
    }
    return pens;
}

void DT_SelectTool::setPageElementPens(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const
{
    DT_DrawingToolManager* manager = m_context->GetManager();
    UT_UndoRedoManager* undo = m_context->GetUndoManager();
    if (!manager || !undo)
        return;
    const int status = data.value1;
    const UT_String label = Tr("Set Colour");
    // Each call of a continuous edit executes its own command. The mark opened here stays open
    // across the calls and groups them until the closing status arrives.
    if (status == 0 || status == 1)
        undo->OpenUndoMark();
    DT_PageElementCommand::ElementList elements;
    std::vector<GR_PageElmPenStyle> current;
    // Elements and their pens are collected in the same pass, which keeps the two lists parallel
    // for the command.
    for (const auto& [z, element] : m_selection.GetPageElements().byZOrder()) {
        elements.push_back(element);
        current.push_back(element->GetElementPen());
    }
    DT_ChangePageElemPenStyleCommand command(CurrentScene(), elements, *manager,
                                             PageElementPens(current, PenInForce(pen), data, GetCurrentGrOps()));
    undo->ExecuteCommand(&command, label);
    if (status == 0 || status >= 3)
        undo->CloseUndoMark(label);
    invalidate();
}

// ---------------------------------------------------------------- element style

void DT_SelectTool::SetElementStyle(const UT_Id& styleId, const OB_ElementStyleUpdateData& data) const
{
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    // UpdatePenEditor announces the front element's style with flag1 set. Without this test, that
    // announcement could come back here and give the style to every selected element of the same
    // type.
    if (!manager || data.flag1 || !m_selection.HasPageElements() || m_context->IsLocked())
        return;
    const GR_PageElementStyle* style = GR_PageElementStyleRepository::Instance().GetStyle(styleId);
    if (!style)
        return;
    const AS_DrawingKey drawing = manager->GetCurrentDrawingId();
    DT_PageElementCommand::KeyList keys;
    for (const auto& [z, element] : m_selection.GetPageElements().byZOrder()) {
        // Elements that are null or have no style are passed over, as are those whose style is of
        // another type.
        const GR_PageElementStyle* own = element ? element->GetStyle() : nullptr;
        if (own && own->GetType() == style->GetType())
            keys.emplace_back(drawing.GetDopeSheetId(), drawing.GetCommonLevelId(), drawing.GetDrawingId(),
                              element->GetID());
    }
    // With no matching element no command is executed, so the undo history gains no step.
    if (keys.empty())
        return;
    DT_ChangePageElementStyleCommand command(styleId, keys, CurrentScene(), *manager);
    if (UT_UndoRedoManager* undo = m_context->GetUndoManager())
        undo->ExecuteCommand(&command, Tr("Set Style"));
    invalidate();
}

// ---------------------------------------------------------------- font

void DT_SelectTool::SetFontProperties(const OB_FontPropUpdateData& data)
{
    DT_VectorToolContext* vector = vectorContext();
    if (!vector || !m_selection.HasText() || data.m_kind == OB_FontPropUpdateData::kRefresh || m_context->IsLocked())
        return;
    DT_TextAccess* text = vector->GetCurrentTextAccess();
    if (!text)
        return;
    {
        // The inner block ends the mark's lifetime before the view is invalidated.
        UT_UndoStep mark(m_context->GetUndoManager(), Tr("Text Property Modified"));
        // The loop removes layers from m_selection and adds others, so it must iterate over a
        // copy.
        const DT_DrawingSelection copy(m_selection);
        for (const GR_TextLayer* layer : copy.GetTextLayers()) {
            if (!layer)
                continue;
            // The text access edits one current layer at a time. The layer has to be made current
            // and selected whole before the change, or the change would not cover all of its text.
            text->SetCurrentTextLayer(layer);
            text->SelectAll();
            text->SetFontProperties(data, false);
            // A layer the change replaced is followed by its successor.
            const GR_TextLayer* now = text->GetCurrentTextLayer();
            // If the layer is unchanged or none is current, the selection stays as it is.
            // Otherwise the old layer leaves the selection first, and a successor without a
            // primary node is not added.
            if (now && now != layer) {
                m_selection.RemoveFromSelection(*layer);
                if (const UT_Node* node = DT_DrawingSelection::PrimaryNode(*now))
                    m_selection.AddToSelection(*node);
            }
        }
    }
    invalidate();
}

// ---------------------------------------------------------------- editor refresh

void DT_SelectTool::UpdatePenEditor() const
{
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    unsigned width = 0;
    bool known = false;
    if (m_selection.HasPageElements()) {
        // The element of highest z-order speaks for the selection.
        GR_PageElementObj* front = m_selection.GetPageElements().byZOrder().rbegin()->second;
        if (front) {
            if (const GR_PageElementStyle* style = front->GetStyle()) {
                // The current style is set before the observers are told, so an observer that
                // reads it back finds the new one.
                GR_GlobalElementStyleObservable.SetCurrentStyle(style->GetType(), front->GetStyleID());
                OB_ElementStyleUpdateData update;
                update.flag1 = true;
                update.id = front->GetStyleID();
                GR_GlobalElementStyleObservable.UpdateAllObserver(manager, update);
            }
            width = front->GetElementPen().GetWidth();
            known = true;
        }
    } else {
        // For anything but page elements the selection itself supplies the width, and its result
        // says whether there is one to show.
        known = m_selection.GetLineWidth(width);
    }
    // A selection without a width leaves the pen editors as they are.
    if (!known)
        return;
    GR_PenStyleObservable& pens = GR_GlobalPenStyleObservable();
    // The manager is passed as the sender through its observer interface; a null manager stays
    // null in the conversion.
    GR_PenStyleObserverInterface* sender = manager;
    OB_PenStyleUpdateData data;
    // With no pen in force only the second update below is sent.
    if (pens.m_penInForce) {
        CPenStyle& pen = *pens.m_penInForce;
        pen.SetMaxSize(width);
        // Keeps the minimum from exceeding the maximum. For a pen of 5 to 8 and a selection of
        // width 3, both become 3; a minimum of 2 would stay 2.
        if (pen.GetMinSize() > width)
            pen.SetMinSize(width);
        data.kind = OB_PenStyleUpdateData::SelectionPen;
        pens.UpdateAllObserver(sender, data);
    }
    data.kind = OB_PenStyleUpdateData::PressureToggled;
    pens.UpdateAllObserver(sender, data);
}

void DT_SelectTool::UpdateFontTab() const
{
    // The first text layer speaks for the whole selection, even when others differ. HasText is
    // tested first because front() needs a list that is not empty.
    if (!m_selection.HasText() || !m_selection.GetTextLayers().front())
        return;
    // Reading the state needs the layer's cursor, which reading does not change.
    auto& text = const_cast<GR_TextLayer&>(*m_selection.GetTextLayers().front());
    const GR_TextLayer::TextCursor::TextCursorState& state = *text.getState();
    FUI_GlobalFontPropObservable& fonts = FUI_GlobalFontPropObservableInstance();
    OB_FontPropUpdateData data(OB_FontPropUpdateData::kAllProperties, false);
    OB_FontProperties& p = data.m_properties;
    // Starting from the current properties leaves the fields not assigned below at the values they
    // already had.
    p = fonts.GetFontProperties();
    p.m_font = state.font;
    p.m_size = float(state.size);
    p.m_bold = state.bold;
    p.m_italic = state.italic;
    // The script is 1 for subscript, 2 for superscript and 0 for neither; subscript wins if both
    // are set.
    p.m_script = state.subscript ? 1 : state.superscript ? 2 : 0;
    p.m_kerningAmount = state.kerningAmount;
    p.m_kerning = state.kerning;
    p.m_colorId = UT_Id::FromInt64(state.fillColor);
    p.m_alignment = int32_t(text.getAlignment());
    p.m_indent = text.getIndent();
    p.m_leftMargin = text.getLeftMargin();
    p.m_rightMargin = text.getRightMargin();
    p.m_lineSpacing = text.getLineSpacing();
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    FUI_FontPropObserverInterface* sender = manager;
    fonts.UpdateAllObserver(sender, data);
}
