#pragma once
// What the select tool's window tests share: the editor window with two
// strokes of one layer in a vector drawing and the select tool current, and
// drags whose events carry modifiers.

#include "views/gl/PaintToolSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/select/DT_SelectTool.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selecttest {

using namespace painttest;

inline const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

using M = DT_SelectableObjectManipulator;

// A level stroke and a slanted one below it, apart, in one layer.
inline const QPoint A0(90, 90), A1(170, 90), B0(90, 150), B1(170, 170);

struct SelectSetup {
    SelectSetup() : editor(EditorFixture::Backend::Painter)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        width = float(3.0 * Unit(editor));
        layer = AddStrokes(editor, {Stroke({ToModel(editor, A0), ToModel(editor, A1)}, ink, GR_LineStyle::ThickLine, width),
                                    Stroke({ToModel(editor, B0), ToModel(editor, B1)}, ink, GR_LineStyle::ThickLine, width)});
        editor.DrawingTools().OnSelectTool();
    }
    DT_SelectTool& Tool() { return dynamic_cast<DT_SelectTool&>(*editor.DrawingTools().GetDrawingTool()); }
    DT_DrawingSelection& Selection() { return *Tool().GetSelection(); }
    DT_Selection& Managed() { return editor.DrawingTools().GetSelection(); }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    GR_VectorStroke* StrokeFrom(const QPoint& p)
    {
        const GR_Point2d m = ToModel(editor, p);
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            for (GR_VectorStroke* s : drawing->GetLayerAt(unsigned(i))->GetStrokes())
                if (s->GetPath().GetFromPoint().GetDistance(m) < 0.01 || s->GetPath().GetToPoint().GetDistance(m) < 0.01)
                    return s;
        return nullptr;
    }
    // "A", "B", "AB" or "" for what is selected of the two strokes.
    std::string Selected()
    {
        std::string out;
        if (GR_VectorStroke* a = StrokeFrom(A0); a && Selection().IsInSelection(a))
            out += "A";
        if (GR_VectorStroke* b = StrokeFrom(B0); b && Selection().IsInSelection(b))
            out += "B";
        return out;
    }
    size_t StrokeCount() const
    {
        size_t n = 0;
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            n += drawing->GetLayerAt(unsigned(i))->GetStrokes().size();
        return n;
    }
    // A device point on the art, a quarter into the selection's box (the
    // pivot lies at its middle).
    QPoint Centre()
    {
        const GR_Box2d box = Selection().GetBoundingBox();
        return ToDevice(editor, GR_Point2d((3 * box.GetMin().x + box.GetMax().x) / 4,
                                           (3 * box.GetMin().y + box.GetMax().y) / 4));
    }
    // A device point over the given part of the selection's frame.
    QPoint Over(unsigned part)
    {
        CGraphicOps& ops = *Context(editor).GetGrOps();
        const GR_Box2d box = Selection().GetBoundingBox();
        GR_Point2d pivot((box.GetMin().x + box.GetMax().x) / 2, (box.GetMin().y + box.GetMax().y) / 2);
        for (int y = 20; y < 260; ++y)
            for (int x = 20; x < 300; ++x) {
                float angle = 0.0f;
                if (M::AnalyzePoint(UT_Point(x, y), ops, box, pivot, false, angle) == part)
                    return QPoint(x, y);
            }
        ADD_FAILURE() << "no frame part " << part;
        return QPoint();
    }

    // Before the editor: its manager makes its tools from the table.
    const bool rows = (DT_AddSelectToolRow(), true);
    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    GR_Layer* layer = nullptr;
    CM_ColorId_t ink;
    float width = 1.0f;
};

// A press, moves and a release whose events carry the modifiers.
inline void DragWith(EditorFixture& editor, const std::vector<QPoint>& points, Qt::KeyboardModifiers modifiers,
              Qt::KeyboardModifiers atRelease)
{
    QTest::mousePress(editor.Canvas(), Qt::LeftButton, modifiers, points.front());
    for (size_t i = 1; i < points.size(); ++i)
        QTest::mouseEvent(QTest::MouseMove, editor.Canvas(), Qt::NoButton, modifiers, points[i]);
    QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, atRelease, points.back());
}

} // namespace selecttest
