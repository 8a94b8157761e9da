/*
 * SoftenEdges surrounds selected areas with rings of falling opacity. AddContour first copies the
 * selected edges into a work map, by layer position and then colour id; only then are the old
 * areas deleted, because the copies are what the rings and the restored areas are built from. For
 * each colour the rings are drawn as wide lines through a DT_TracePass, traced and moved into a
 * new brush layer, and the copied edges follow last. The whole run sits inside one undo mark, so
 * cancelling can take back drawing and palette changes together.
 */
#include "drawtools/feather/DT_EdgeSoftener.h"

#include "core/base/UT_Progress.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CUI_PaletteCommands.h"
#include "drawtools/convert/DT_TracePass.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "edittools/selection/DT_Selection.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <cmath>
#include <memory>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_EdgeSoftener", text)); }

constexpr auto kFill = GR_DrawingAccess::TopologicalFill;

// A layer a listener follows: null once the operations removed it.
GR_Layer* Alive(const GR_DrawingAccess::GR_LayerListener* listener)
{
    // Without a listener there is nothing to follow, which also counts as no layer.
    if (!listener || listener->GetEvent().GetType() == GR_DrawingAccess::GR_Listener::Event::Erase)
        return nullptr;
    return listener->GetLayer();
}

// A layer of type 2 with its listener, kept in step.
struct TrackedLayer {
    // Ending the operations can remove a layer, which would leave a plain pointer dangling. The
    // listener records that removal, and Refresh turns it into null.
    GR_DrawingAccess& access;
    GR_Layer* layer = nullptr;
    std::unique_ptr<GR_DrawingAccess::GR_LayerListener> listener;

    explicit TrackedLayer(GR_DrawingAccess& a) : access(a) {}
    ~TrackedLayer() { Detach(); }
    void Set(GR_Layer* l)
    {
        // The listener of the former layer has to leave the access before it is replaced.
        Detach();
        layer = l;
        if (layer) {
            listener = std::make_unique<GR_DrawingAccess::GR_LayerListener>(*layer);
            access.AddListener(listener.get());
        }
    }
    void Detach()
    {
        // The access was given a raw pointer, so it must forget the listener before reset destroys
        // it.
        if (listener)
            access.RemoveListener(listener.get());
        listener.reset();
    }
    // After the operations ended: the layer, or null when removed.
    GR_Layer* Refresh()
    {
        layer = Alive(listener.get());
        return layer;
    }
};

} // namespace

// Ring k counts outwards from the edge, and k = rings is the faintest. With 3 rings, k = 3, 2, 1
// gives 0.25, 0.50, 0.75. Cutting to hundredths turns 1/3 into 0.33 and makes a stable key for the
// colour's corrections: 1 ring and the middle one of 3 both give 0.50 and share one corrected
// colour.
float DT_EdgeSoftener::RingAlpha(int rings, int k)
{
    const float fraction = float((1.0 / double(rings + 1)) * double(rings - k + 1));
    const float hundredths = fraction * 100.0f;
    return float(std::trunc(hundredths)) / 100.0f;
}

// Returns whether at least one edge was recorded, and clears empty in that case but never sets it.
// Edges that are unselected, have no colour on the inside or lie in no layer node are passed over.
bool DT_EdgeSoftener::AddContour(GR_Contour* contour, GR_Box2d& box, WorkMap& work,
                                 const DT_DrawingSelection& selection, bool* empty, int rings, int width)
{
    if (!contour)
        return false;
    bool recorded = false;
    for (const GR_StrokeAccess& access : contour->GetWalk()) {
        GR_VectorStroke* stroke = access.GetStroke();
        if (!stroke || !selection.IsInSelection(stroke))
            continue;
        const UT_SharedPtr<GR_Color>& facing = access.GetInsideColor();
        if (!facing)
            continue;
        GR_Layer* layer = stroke->GetLayer();
        if (!layer || !layer->GetLayerNode())
            continue;
        // The side of the stroke facing away from the contour depends on the direction in which
        // the contour walks it.
        const int away = access.GetExtremity() == GR_StrokeAccess::Tail ? 0 : 1;
        GR_StrokeData data;
        stroke->GetStrokeData(data);
        // The far side must be tested before its colour is removed. An edge with no colour there
        // is an outer edge and gets rings; one shared with another fill is kept only to close the
        // area again. Removing the far colour makes the copy carry this area's fill alone.
        const bool outer = !data.GetColor(away);
        data.SetColor(UT_SharedPtr<GR_Color>(), away);
        work[UT_NodePosition(layer->GetLayerNode())][facing->GetColorID()].emplace_back(data, outer,
                                                                                       facing->GetMatrix());
        GR_Box2d reach = stroke->GetPath().GetBox();
        // Leaves room for the widest ring: with 3 rings of width 2 the box is enlarged by 16,
        // while that ring's line is 12 wide and reaches 6 from the edge.
        reach.Enlarge(double(2 * rings + 2) * double(width));
        box.Add(reach);
        if (empty)
            *empty = false;
        recorded = true;
    }
    return recorded;
}

void DT_EdgeSoftener::SoftenEdges(DT_ToolContext& context, int rings, int width, UT_Progress* progress)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    if (!vector || !vector->GetSelection() || !vector->GetGrOps() || !vector->GetVectCanvas() || rings < 1)
        return;
    DT_Selection& toolSelection = *vector->GetSelection();
    DT_DrawingSelection& zone = toolSelection.GetPaintedZoneSelection();
    if (zone.IsEmpty())
        return;
    CGraphicOps& ops = *vector->GetGrOps();
    auto* palettes = const_cast<CM_PaletteList*>(ops.GetPalettes());
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing || !palettes)
        return;

    // ---- collect the selected areas' edges and the fills to delete ----
    WorkMap work;
    GR_Box2d box;
    bool empty = true;
    DT_DrawingSelection deletion;
    // Gives -1 when the palette or the colour is not found, which differs from the kinds 0 and 1
    // tested below.
    auto kindOf = [](CM_Palette* palette, const CM_ColorId_t& id) {
        CM_BaseColorObj* colour = palette ? palette->GetColor(id) : nullptr;
        return colour ? colour->GetKindOfColor() : -1;
    };
    for (int i = 0; i < drawing->GetLayerCount(); ++i) {
        GR_Layer* layer = drawing->GetLayerAt(unsigned(i));
        if (!layer)
            continue;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
            GR_Contour* contour = *it;
            if (!contour || contour->IsOutlineContour() || !contour->GetInsideColor())
                continue;
            const CM_ColorId_t id = contour->GetInsideColor()->GetColorID();
            CM_Palette* palette = palettes->GetPaletteForColor(id);
            if (!palette)
                continue;
            GR_SolidContourData area(contour, layer);
            if (!zone.IsInSelection(&area))
                continue;
            // The area is deleted only if edges of it were recorded. An area of kind 1 stays in
            // place, because the loop below builds rings for kind 0 only.
            if (AddContour(contour, box, work, zone, &empty, rings, width) && kindOf(palette, id) != 1)
                deletion.AddToSelection(access, &area);
            // Contours nested in the area are handled with it, each under its own inside colour,
            // so their edges land in their own colour group.
            for (GR_Component* component : contour->GetChildren())
                for (GR_Contour* inner : component ? component->GetContours() : std::vector<GR_Contour*>()) {
                    if (!inner || inner->IsOutlineContour() || !inner->GetInsideColor())
                        continue;
                    const CM_ColorId_t innerId = inner->GetInsideColor()->GetColorID();
                    // A colour of another palette is an area of its own.
                    CM_Palette* innerPalette =
                        palette->GetColor(innerId) ? palette : palettes->GetPaletteForColor(innerId);
                    GR_SolidContourData child(inner, layer);
                    if (AddContour(inner, box, work, zone, &empty, rings, width) &&
                        kindOf(innerPalette, innerId) != 1)
                        deletion.AddToSelection(access, &child);
                }
        }
    }
    // Leaving here comes before the backup, the undo mark and the first change, so nothing has to
    // be undone.
    if (empty || work.empty())
        return;

    // ---- render set-up, undo and progress ----
    toolSelection.Backup(context);
    DT_TracePass pass(ops, *vector->GetVectCanvas(), box);
    UT_UndoRedoManager* undo = context.GetUndoManager();
    // The mark is opened outside the drawing's own undo step so that the palette commands added
    // below fall into the same run.
    undo->OpenUndoMark();
    vector->BeginUndo(Tr("Feather Edges"));
    GR_DrawingAccess::GR_ChangeListener changes;
    access.AddListener(&changes);
    size_t groups = 0;
    for (const auto& [position, byColour] : work)
        groups += byColour.size();
    if (progress) {
        progress->SetMsg(Tr("Feather Edges"));
        // One step per ring and colour plus a closing one: 3 rings and 2 colour groups give 7.
        progress->SetRange(0, unsigned(rings) * unsigned(groups) + 1, 1);
        progress->Show();
    }
    auto cancelled = [progress] { return progress && progress->Cancelled(); };

    bool textureSkipped = false;
    bool stop = false;
    CM_ColorId_t lastPalette;
    access.BeginOperations(kFill);
    // The work map holds copies of the stroke data, so deleting the areas does not touch it.
    DT_SelectionManipulator::DeleteSelection(access, deletion);
    for (auto& [position, byColour] : work) {
        if (stop)
            break;
        for (auto& [colourId, infos] : byColour) {
            if ((stop = cancelled()))
                break;
            // The colour, or the one it corrects.
            CM_Palette* palette = palettes->GetPaletteForColor(colourId);
            CM_BaseColorObj* base = palette ? palette->GetColor(colourId) : nullptr;
            CM_Color* colour = dynamic_cast<CM_Color*>(base);
            // A corrected colour is replaced by its original, so the ring opacities are applied to
            // the base colour and corrections are not stacked. The palette is looked up again
            // because the original may live in another one.
            if (colour && colour->IsCorrection()) {
                bool missing = false;
                CM_StyleId style;
                CM_Color* original = static_cast<CM_CorrectedColor*>(colour)->GetOriginalColor(missing, style);
                colour = missing ? nullptr : original;
                palette = colour ? palettes->GetPaletteForColor(colour->GetColorId()) : nullptr;
            }
            if (!colour || !palette || colour->GetKindOfColor() != 0) {
                textureSkipped = true;
                continue;
            }
            lastPalette = palette->GetPaletteId();

            // Shapes are first inserted into the insertion layer and then moved to the ring layer.
            // Both are tracked, as either can disappear when operations end.
            TrackedLayer ring(access), insertion(access);
            const UT_Node* node = drawing->GetLayerAt(position) ? drawing->GetNodeAt(position) : nullptr;
            if (node) {
                ring.Set(access.CreateLayerUnder(GR_Layer::Brush, node));
                insertion.Set(access.CreateLayerAbove(GR_Layer::Brush, nullptr));
            } else {
                ring.Set(access.CreateLayerAbove(GR_Layer::Brush, nullptr));
                insertion.Set(access.CreateLayerUnder(GR_Layer::Brush, nullptr));
            }
            // Makes a new insertion layer when the last one was removed, so callers must ask again
            // before every insert instead of keeping the pointer.
            auto insertionLayer = [&]() {
                if (!insertion.layer)
                    insertion.Set(access.CreateLayerAbove(GR_Layer::Brush, nullptr));
                return insertion.layer;
            };

            // The widest and faintest ring goes first and the narrower, more opaque ones follow
            // over it. With 3 rings of width 2 the lines are 12, 8 and 4 wide at opacities 0.25,
            // 0.50 and 0.75.
            for (int k = rings; k >= 1; --k) {
                const float alpha = RingAlpha(rings, k);
                CM_ColorId_t correction;
                // An existing correction of this opacity is reused; otherwise a new one is added
                // to the palette and registered under alpha, so the next search finds it.
                if (!colour->FindCorrection(alpha, correction)) {
                    auto* corrected = new CM_CorrectedColor(1.0, 1.0, 1.0, double(alpha),
                                                            palette->GetCurrentStyleId(), palettes,
                                                            colour->GetColorId());
                    correction = corrected->GetColorId();
                    palette->AddColor(corrected);
                    colour->GetCorrections()[alpha] = correction;
                    // The palette change is not part of the drawing's undo, so it needs its own
                    // command to remove the colour again.
                    undo->AddUndo(new CUI_RemoveCorrectionColorCommand(palettes, palette->GetPaletteId(), correction),
                                  Tr("Add Color"));
                }
                bool drawn = false;
                GR_Matrix2x3 matrix;
                if (pass.Begin(correction)) {
                    for (const StrokeInfo& info : infos) {
                        if (info.m_outerEdge) {
                            // The line is centred on the edge, so only half of its width, k times
                            // width, shows outside the area; the inner half is covered when the
                            // area is inserted again.
                            pass.DrawLine(info.m_data.GetPath(), 2.0 * double(k) * double(width));
                            drawn = true;
                        }
                        // Taken from inner edges too; the last edge of the group decides the
                        // matrix of the whole ring.
                        matrix = info.m_matrix;
                    }
                    pass.End();
                }
                const UT_SharedPtr<GR_Color> ringColour = GR_Color::CreateWith(correction, matrix);
                std::vector<GR_StrokeData*> outlines;
                // A trace that finds nothing leaves no shapes to commit, so the operations stay
                // open and the progress does not step.
                if (pass.Trace(outlines, 5.0) && outlines.empty())
                    drawn = false;
                for (GR_StrokeData* outline : outlines) {
                    GR_Layer* into = insertionLayer();
                    for (int side = 0; side < 2; ++side)
                        if (outline->GetColor(side))
                            outline->SetColor(ringColour, side);
                    if (into && ring.layer)
                        if (GR_VectorStroke* stroke = access.Insert(*outline, into))
                            access.Move(stroke, ring.layer);
                    delete outline;
                }
                if (drawn) {
                    // Each ring is committed on its own before the next is inserted. Refresh has
                    // to follow EndOperations, since that is when a layer may have been removed.
                    access.EndOperations(true);
                    ring.Refresh();
                    insertion.Refresh();
                    if (progress)
                        progress->NextStep();
                    access.BeginOperations(kFill);
                }
                if ((stop = cancelled()))
                    break;
            }
            // The area itself again, at full opacity above its rings.
            if (ring.layer && !stop) {
                // Inner edges are inserted here as well as outer ones; without them the outline
                // would have gaps and the fill would not be bounded.
                for (const StrokeInfo& info : infos) {
                    GR_Layer* into = insertionLayer();
                    if (!into)
                        break;
                    if (GR_VectorStroke* stroke = access.Insert(info.m_data, into))
                        access.Move(stroke, ring.layer);
                }
                access.EndOperations(true);
                ring.Refresh();
                insertion.Refresh();
                access.BeginOperations(kFill);
            }
        }
    }
    // Closes the operations opened before the loop or reopened after the last commit, so begin and
    // end stay paired on every way out of the loops.
    access.EndOperations(true);
    std::vector<GR_Layer*> created;
    changes.GetAllNewLayers(*drawing, created);
    access.RemoveListener(&changes);
    vector->EndUndo();

    if (stop) {
        // Everything of the run is taken back at once; the undo and redo
        // lists stay as they were.
        std::unique_ptr<UT_Command> mark = undo->ReleaseUndoMark();
        if (mark)
            delete mark->Execute();
    } else {
        if (progress)
            progress->NextStep();
        // The closing command refreshes the palettes and is given the palette of the last colour
        // processed.
        undo->CloseUndoMark(Tr("Feather Edges"), new CUI_UpdatePalettesCommand(palettes, lastPalette));
    }
    toolSelection.Restore(context);
    // After a cancelled run the created layers have been taken back, so their pointers must not be
    // used.
    if (!stop)
        for (GR_Layer* layer : created)
            if (layer)
                zone.AddToSelection(*layer);
    if (CCanvas* canvas = context.GetCanvas())
        canvas->Invalidate();
    if (textureSkipped)
        UT_AnnoyingInfoMessage(Tr("Feather Edges does not support textures. Textured strokes were ignored."));
}
