/*
 * Lets a test describe line art in canvas pixels, put it into the drawing, and then click on it
 * with a real mouse event. Strokes are held in model units, so pixel positions go through ToModel
 * and pixel widths through Unit before they are inserted, and ToDevice leads back to the point to
 * click. Everything reaches the tools through Context, which needs the editor's vector tool
 * context to exist. These conversions use the zoom and scroll in force at the call, so points
 * computed before a view change have to be computed again.
 */
#pragma once
// What the paint and polyline tool tests share: colours added to the scene's
// palette, line art built through the tools' drawing access, model points
// turned into the device points of the canvas, and clicks and drags there.

#include "support/EditorFixture.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QTest>

#include <initializer_list>
#include <utility>

namespace painttest {

// A missing context and one of another type both come out of the cast as null, so one check covers
// them and the test stops with a message instead of a null dereference.
inline DT_VectorToolContext& Context(EditorFixture& editor)
{
    auto* context = dynamic_cast<DT_VectorToolContext*>(editor.DrawingTools().GetToolContext(1));
    if (!context)
        throw std::runtime_error("no vector tool context");
    return *context;
}

// The first call on a scene without palettes makes one; later calls return the palette at index 0,
// so colours from several helpers gather in the same place.
inline CM_Palette* ScenePalette(EditorFixture& editor)
{
    CM_PaletteList* list = editor.Scene()->GetPalList();
    if (list->GetNumberOfPalettes() == 0)
        return list->CreateNewPalette(UT_String("P"), UT_String("s"));
    return list->GetPalette(0u);
}

inline CM_Color* AddColour(EditorFixture& editor, const CM_Rgba& value, CM_Color::enColorType type = CM_Color::Solid)
{
    CM_Palette* p = ScenePalette(editor);
    // One style id is read and used for the colour and its markers, so they agree.
    const CM_StyleId s = p->GetCurrentStyleId();
    auto* c = new CM_Color(s, UT_String("c"), type, 0, false);
    // A solid colour has this single marker at 0.0. Other types get a second one at 1.0 in opaque
    // blue, so a red value gives a gradient from red to blue.
    c->AddColorMarker(s, CM_GradientData(0.0, value));
    if (type != CM_Color::Solid)
        c->AddColorMarker(s, CM_GradientData(1.0, CM_Rgba(0, 0, 255, 255)));
    p->AddColor(c);
    return c;
}

inline CM_Texture* AddTexture(EditorFixture& editor, int w, int h, bool tile)
{
    CM_Palette* p = ScenePalette(editor);
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgb(200, 30, 30));
    auto* t = new CM_Texture(p->GetCurrentStyleId(), UT_String("t"), image, tile);
    p->AddColor(t);
    return t;
}

// The current colour of the tools.
inline void UseColour(EditorFixture& editor, const CM_ColorId_t& id)
{
    // Works on a copy of the pen, so everything but the colour keeps its setting.
    CPenStyle pen = Context(editor).GetPenStyle();
    pen.SetColorID(id);
    Context(editor).SetPenStyle(pen);
    if (CDrawTool* tool = editor.DrawingTools().GetDrawingTool())
        tool->SetToolContext();
}

// The thickness is in model units; a width in pixels has to be multiplied by Unit first, as AddBox
// does.
inline GR_StrokeData Stroke(std::initializer_list<GR_Point2d> points, const CM_ColorId_t& colour,
                            int lineType = GR_LineStyle::ThickLine, float thickness = 2.0f)
{
    GR_StrokeData d;
    for (const GR_Point2d& p : points)
        d.GetPath().Append(p, true);
    d.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), colour, thickness, true));
    return d;
}

// Strokes in one new layer of the current drawing, through one batch.
inline GR_Layer* AddStrokes(EditorFixture& editor, std::initializer_list<GR_StrokeData> strokes,
                            GR_Layer::LayerType type = GR_Layer::General)
{
    GR_DrawingAccess& access = Context(editor).GetCurrentDrawingAccess();
    // The layer is made and filled between Begin and End, so all strokes belong to one batch. An
    // empty list still leaves a new, empty layer.
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_Layer* layer = access.CreateLayerAbove(type, nullptr);
    for (const GR_StrokeData& s : strokes)
        access.Insert(s, layer);
    access.EndOperations(true);
    return layer;
}


// For strokes gathered at run time, such as the output of several AddBox calls; the layer type is
// fixed to General.
inline GR_Layer* AddStrokes(EditorFixture& editor, const std::vector<GR_StrokeData>& strokes)
{
    GR_DrawingAccess& access = Context(editor).GetCurrentDrawingAccess();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
    for (const GR_StrokeData& s : strokes)
        access.Insert(s, layer);
    access.EndOperations(true);
    return layer;
}

// Model units per device pixel at the zoom in force.
inline double Unit(EditorFixture& editor)
{
    // Converts a vector and not a point, so the scroll offset plays no part, and taking its length
    // makes the result independent of rotation. At two pixels per model unit this gives 0.5.
    GR_Vector2d v(0, 0);
    Context(editor).GetGrOps()->DeviceToModel(GR_Vector2d(1.0, 0.0), v);
    return v.GetLength();
}

// The result is in whole pixels, so going to the device and back can shift a point by a fraction
// of a pixel.
inline QPoint ToDevice(EditorFixture& editor, const GR_Point2d& p)
{
    UT_Point d(0, 0);
    Context(editor).GetGrOps()->ModelToDevice(p, d);
    return QPoint(d.x, d.y);
}

inline GR_Point2d ToModel(EditorFixture& editor, const QPoint& p)
{
    GR_Point2d m(0.0, 0.0);
    Context(editor).GetGrOps()->DeviceToModel(UT_Point(p.x(), p.y()), m);
    return m;
}

// The outline of a box given in device pixels, as four strokes of the given
// width in pixels.
inline void AddBox(EditorFixture& editor, std::vector<GR_StrokeData>& out, const QRect& r, const CM_ColorId_t& colour,
                   double widthPixels = 3.0)
{
    // QRect's right and bottom are the last pixels inside: a box at (10, 10) of 100 by 50 has its
    // far corner at (109, 59). The first corner is repeated as the fifth entry, so that the pairs
    // i and i + 1 close the outline.
    const GR_Point2d p[5] = {ToModel(editor, r.topLeft()), ToModel(editor, QPoint(r.right(), r.top())),
                             ToModel(editor, r.bottomRight()), ToModel(editor, QPoint(r.left(), r.bottom())),
                             ToModel(editor, r.topLeft())};
    for (int i = 0; i < 4; ++i)
        out.push_back(Stroke({p[i], p[i + 1]}, colour, GR_LineStyle::ThickLine, float(widthPixels * Unit(editor))));
}

inline void Click(EditorFixture& editor, const QPoint& p, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(editor.Canvas(), Qt::LeftButton, modifiers, p);
}

inline void Drag(EditorFixture& editor, const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(editor.Canvas(), Qt::LeftButton, modifiers, from);
    // Two moves lie between press and release: from (10, 10) to (30, 20) the tool gets (20, 15)
    // and then (30, 20). The pointer has thus reached the end point before the button goes up.
    QTest::mouseMove(editor.Canvas(), (from + to) / 2);
    QTest::mouseMove(editor.Canvas(), to);
    QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, modifiers, to);
}

} // namespace painttest
