/*
 * Replaces selected texts with separate pieces and selects the result. Each source is read through
 * a copy, then turned into letter texts or an outline layer, and finally removed by an undoable
 * command. All of that happens between one OpenUndoMark and CloseUndoMark, so it undoes together.
 * New layers and text nodes are collected along the way, because the selection is rebuilt after
 * the loop, once the sources are gone.
 */
#include "drawtools/breaktext/DT_TextBreaker.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "drawtools/text/DT_SwapTextLayerCommand.h"
#include "drawtools/text/DT_TextAccess.h"
#include "edittools/selection/DT_Selection.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_TextBreaker", text)); }

// The glyph outlines of a one-character text as a new layer on top, placed
// by the text's transform, recorded as one drawing step.
GR_Layer* ConvertToDrawing(DT_VectorToolContext& context, const GR_TextLayer& text)
{
    std::unique_ptr<GR_VectorDrawingObj> glyphs(text.createDrawing(context.GetGrOps()));
    // Leaving here, before BeginUndo, means a text without outlines opens no drawing step.
    if (!glyphs || glyphs->GetLayerCount() == 0)
        return nullptr;
    const GR_Matrix2x3& placement = text.getTransform();
    GR_DrawingAccess& access = context.GetCurrentDrawingAccess();
    context.BeginUndo(Tr("Convert to drawing"));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
    // The listener lives on the stack, so it must be removed from the access before this function
    // returns. It watches the new layer because EndOperations may erase it again.
    GR_DrawingAccess::GR_LayerListener watch(*layer);
    access.AddListener(&watch);
    if (const GR_Layer* source = glyphs->GetLayerAt(0u))
        for (const GR_VectorStroke* stroke : source->GetStrokes()) {
            GR_StrokeData data;
            stroke->GetStrokeData(data);
            GR_BezierPath2d& path = data.GetPath();
            // Outline points are mapped through the text's transform before insertion, since the
            // new layer is given no transform of its own here.
            for (unsigned i = 0; i < path.GetNumPoints(); ++i)
                path.SetPoint(i, placement.Transform(path.GetPoint(i)));
            access.Insert(data, layer);
        }
    access.EndOperations(true);
    access.RemoveListener(&watch);
    context.EndUndo();
    // After an erase event the layer pointer must not be used, so the caller gets null and selects
    // nothing for this text.
    return watch.GetEvent().GetType() == GR_DrawingAccess::GR_Listener::Event::Erase ? nullptr : layer;
}

} // namespace

void DT_TextBreaker::BreakTextApart(DT_ToolContext& context)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    if (!vector || !vector->GetSelection())
        return;
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing || (drawing->GetLayerCount() == 0 && drawing->GetTextLayerCount() == 0))
        return;
    // The wait cursor is held until this function returns; without a cursor manager the pointer
    // stays null and the work goes on.
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();

    DT_Selection& selection = *vector->GetSelection();
    DT_DrawingSelection& zone = selection.GetPaintedZoneSelection();
    DT_TextAccess* texts = vector->GetCurrentTextAccess();
    const DT_DrawingSelection::TextList sources = zone.GetTextLayers();
    // Layers that were already selected are remembered here, because zone.Clear() below drops
    // them; they are selected again together with the new ones.
    std::vector<const GR_Layer*> layers;
    for (const auto& [layer, entry] : zone.GetLayers())
        layers.push_back(layer);
    std::vector<GR_TextNode*> letters;

    UT_UndoRedoManager* undo = context.GetUndoManager();
    // The early returns all come before this point, so an opened mark is always reached by its
    // CloseUndoMark. A skipped source only continues the loop.
    undo->OpenUndoMark();
    for (const GR_TextLayer* constSource : sources) {
        auto* source = const_cast<GR_TextLayer*>(constSource);
        if (!source || !source->GetTextNode())
            continue;
        // Read through a copy: the source keeps its caret, so undo gives it
        // back as it was.
        GR_TextLayer reader;
        reader = *source;
        std::vector<GR_Point2d> positions;
        // Positions are indexed by character, counting spaces and returns. For "A B", the letter B
        // is i = 2 and takes positions[2], although it is the second text created.
        reader.compCharPos(&positions);
        const GR_Matrix2x3 transform = reader.getTransform();
        reader.selectAll();
        const UT_String text = reader.getSelectedText();
        const int count = int(text.length());
        // An empty text matches neither branch: it yields no new object but is still deleted
        // below.
        if (count > 1 && texts) {
            reader.goToFirstChar();
            for (int i = 0; i < count; ++i) {
                // The caret moves before the skip test, so it stays in step with i across spaces
                // (32) and returns (13), and the state read below belongs to character i.
                reader.goToNextChar();
                const unsigned short c = text.at(i);
                if (c == 32 || c == 13)
                    continue;
                const GR_TextLayer::TextCursor::TextCursorState state = *reader.getState();
                GR_TextNode* node = texts->CreateNewTextObject(GR_Point2d(0, 0), GR_Point2d(0, 0), true, source,
                                                               GR_Vector2d(0, 0));
                GR_TextLayer* letter = node ? node->GetTextLayer() : nullptr;
                if (!letter)
                    continue;
                letter->selectAll();
                letter->insertCharacter(c);
                letter->setFixedWidth(false);
                letter->setAlignment(GR_TextLayer::LEFT);
                // If fewer positions than characters were computed, the letter falls back to the
                // text's own origin.
                const GR_Point2d at = i < int(positions.size()) ? positions[size_t(i)] : GR_Point2d(0, 0);
                // The character's offset is combined with the source's whole transform, so a
                // rotated or scaled text yields letters rotated or scaled the same way.
                letter->setTransform(GR_Matrix2x3::CreateTranslate(at - GR_Point2d(0, 0)) * transform);
                // The inserted character is selected again so that the format setters below have
                // it as their target.
                letter->selectAll();
                letter->setFillColor(state.fillColor);
                letter->setFont(state.font);
                letter->setSize(state.size);
                letter->setItalic(state.italic);
                letter->setBold(state.bold);
                letter->setIndent(0);
                letter->setKerning(0);
                letter->setKerning(false);
                letter->setChanged(true);
                // The node is kept rather than its layer; the layer is fetched again, with a null
                // check, when the selection is rebuilt.
                letters.push_back(node);
            }
        } else if (count == 1) {
            if (GR_Layer* converted = ConvertToDrawing(*vector, *source))
                layers.push_back(converted);
        }
        // The node's position is taken while it is still in the drawing, and removal comes last
        // because the source serves as input to the new objects above.
        const UT_NodePosition position(source->GetTextNode());
        DT_SwapTextLayerCommand remove(*source->GetTextNode(), position, *drawing, DT_SwapTextLayerCommand::kRemove,
                                       nullptr);
        undo->ExecuteCommand(&remove, Tr("Delete Text"));
    }
    undo->CloseUndoMark(Tr("Break Text Apart"));

    // Clearing must come before the additions, and Backup after them, so that it sees the finished
    // selection.
    zone.Clear();
    for (const GR_Layer* layer : layers)
        zone.AddToSelection(*layer);
    for (GR_TextNode* node : letters)
        if (node && node->GetTextLayer())
            zone.AddToSelection(*node->GetTextLayer());
    selection.Backup(context);
    if (texts)
        texts->SetCurrentTextLayer(nullptr);
    if (CCanvas* canvas = context.GetCanvas())
        canvas->Invalidate();
}
