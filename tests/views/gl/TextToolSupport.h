/*
 * Opens an editor with the text tool current and gives tests short ways to type, click and drag in
 * it and to read the text back. TextEditor registers the tool, builds the window, makes a drawing
 * if asked and then selects the tool, in that order. Its accessors look up the tool, context and
 * layer anew at each call, so they follow what the editor currently holds. Mouse helpers take
 * widget pixels; ToWidget turns a model position into one.
 */
#pragma once
// What the text tests share: the editor window with the real text tool,
// fonts pinned to Debian's DejaVu set, text objects made in memory, and the
// model-to-widget conversions that let a test click on a text box.

#include "support/EditorFixture.h"
#include "support/WaitFor.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/project/CAnimationSetObj.h"
#include "drawtools/text/DT_TextAccess.h"
#include "drawtools/text/DT_TextTool.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QString>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace text_test {

// Initialised before main, and once per program because the variable is inline. Fontconfig reads
// the variable when it loads its configuration, so it has to be set before the first font is used.
// The last argument replaces a value already in the environment.
inline const bool kFontsPinned = [] {
    setenv("FONTCONFIG_FILE", VZ_SOURCE_ROOT "/tests/vector/data/fonts.conf", 1);
    return true;
}();

// Reading the text needs a selection, so it is made on a copy and the layer under test keeps its
// own.
inline QString TextOf(const GR_TextLayer& layer)
{
    GR_TextLayer copy;
    copy = layer;
    copy.selectAll();
    return copy.getSelectedText().ToQString();
}

inline GR_TextNode* MakeTextNode(const QString& text, double x = 0.0, double y = 0.0)
{
    auto* layer = new GR_TextLayer;
    layer->insertString(UT_String(text));
    layer->translate(GR_Vector2d(x, y));
    return new GR_TextNode(layer);
}

// No node, a node of another type and a node without a layer all give the marker string, which
// keeps them distinct from a text that is empty.
inline QString TextAt(GR_VectorDrawingObj& drawing, unsigned index)
{
    auto* node = dynamic_cast<GR_TextNode*>(drawing.GetTextNodeAt(UT_NodePosition{0, index}));
    return node && node->GetTextLayer() ? TextOf(*node->GetTextLayer()) : QStringLiteral("<none>");
}

// The editor with the text tool current on a drawing of the vector element.
class TextEditor {
public:
    explicit TextEditor(bool makeDrawing = true)
    {
        // Comes before the editor is built and OnTextTool is called, so the tool is in the table
        // when it is asked for.
        DT_TextTool::RegisterInToolTable();
        editor = std::make_unique<EditorFixture>(EditorFixture::Backend::OpenGL, QSize(400, 300));
        if (makeDrawing)
            drawing = editor->MakeDrawing();
        // As the toolbar's action does: the drawing tools become current.
        editor->DrawingTools().OnTextTool();
    }

    DT_DrawingToolManager& Tools() const { return editor->DrawingTools(); }
    // Valid only while the text tool is current, since the result of the cast is dereferenced at
    // once.
    DT_TextTool& Tool() const { return *dynamic_cast<DT_TextTool*>(Tools().GetDrawingTool()); }
    DT_VectorToolContext& Context() const { return *dynamic_cast<DT_VectorToolContext*>(Tools().GetToolContext(1)); }
    DT_TextAccess& Access() const { return *Context().GetCurrentTextAccess(); }
    UT_UndoRedoManager& Undo() const { return *editor->Project()->GetUndoRedoManager(); }
    CGraphicOps& Ops() const { return *Context().GetGrOps(); }
    GR_TextLayer* Layer() const { return Access().GetCurrentTextLayer(); }

    QPoint ToWidget(const GR_Point2d& model) const
    {
        UT_Point device;
        Ops().ModelToDevice(model, device);
        return QPoint(device.x, device.y);
    }
    GR_Point2d ToModel(const QPoint& widget) const
    {
        GR_Point2d model;
        Ops().DeviceToModel(UT_Point(widget.x(), widget.y()), model);
        return model;
    }
    // Model units per widget pixel along x.
    double UnitsPerPixel() const { return (ToModel(QPoint(101, 0)).x - ToModel(QPoint(1, 0)).x) / 100.0; }

    void Click(const QPoint& at) const { QTest::mouseClick(editor->Canvas(), Qt::LeftButton, {}, at); }
    void Drag(const QPoint& from, const QPoint& to) const
    {
        QWidget* canvas = editor->Canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        const int steps = 8;
        // Multiplying before dividing keeps the rounding from adding up. For a drag 20 pixels wide
        // the first move is at 20 / 8, rounded to 3, and the last exactly at 20; eight steps of 3
        // would end at 24.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(canvas, from + (to - from) * i / steps);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    }
    void Type(const QString& text) const
    {
        // Characters go out as Latin-1, and one outside that set becomes 0, so such text has to be
        // sent through Key with its text argument.
        for (QChar c : text)
            QTest::keyClick(editor->Canvas(), c.toLatin1());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = QString()) const
    {
        QWidget* canvas = editor->Canvas();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        // sendEvent delivers at once and does not take the event over, so it can live on the stack
        // and its effect is there on return.
        QCoreApplication::sendEvent(canvas, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(canvas, &release);
    }

    std::unique_ptr<EditorFixture> editor;
    GR_VectorDrawingObj* drawing = nullptr;
};

}  // namespace text_test
