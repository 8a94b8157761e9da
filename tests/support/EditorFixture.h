#pragma once
// The editor window every tool test drives: a real project whose scene holds
// a vector element and a page element, the twin tool managers (the real
// drawing tool manager and a scene-side twin that answers nothing), the
// drawing environment shown in a canvas host window of a fixed size on the
// OpenGL or the QPainter back end, and a command gateway naming the drawing
// tool manager. Modifiers are held at the X server (XTest), so the live
// modifier query the tools make agrees with the QTest events sent meanwhile.
//
// Needs a display (Xvfb); link the test program with x11 and xtst and add
// tests/support/EditorFixture.cpp to it.
//
//     EditorFixture editor(EditorFixture::Backend::OpenGL);
//     editor.Goto(editor.Vector(), 0);
//     XTestModifiers held(Qt::ShiftModifier);
//     QTest::mouseClick(editor.Canvas(), Qt::LeftButton, Qt::ShiftModifier, {20, 30});

#include "app/editors/VZSAppCommandInterface.h"

#include <QImage>
#include <QSize>
#include <Qt>

#include <memory>
#include <vector>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CCanvasView;
class CDopeSheetObj;
class CScrollDrawView;
class DT_DrawingToolManager;
class GR_VectorDrawingObj;
class QWidget;
class VZSEditorEnvironment;

// A drawing's stored record (the bytes its Store writes), for comparing a
// drawing before and after an edit, an undo or a redo.
std::vector<unsigned char> StoredDrawingRecord(const GR_VectorDrawingObj& drawing);

// Modifier keys pressed at the X server through XTest and released again
// when the object dies (or at Release). Qt's meanings: ControlModifier is
// Ctrl, MetaModifier Super, AltModifier Alt, ShiftModifier Shift.
class XTestModifiers {
public:
    XTestModifiers() = default;
    explicit XTestModifiers(Qt::KeyboardModifiers modifiers) { Hold(modifiers); }
    ~XTestModifiers() { Release(); }
    XTestModifiers(const XTestModifiers&) = delete;
    XTestModifiers& operator=(const XTestModifiers&) = delete;

    // Releases what was held, then presses these; returns once the toolkit's
    // live query (QGuiApplication::queryKeyboardModifiers) reports them.
    void Hold(Qt::KeyboardModifiers modifiers);
    void Release();
    Qt::KeyboardModifiers Held() const { return m_held; }

private:
    Qt::KeyboardModifiers m_held = Qt::NoModifier;
};

class EditorFixture {
public:
    enum class Backend { OpenGL, Painter };

    // The window is shown at the given canvas size and has painted once
    // when the constructor returns.
    explicit EditorFixture(Backend backend = Backend::OpenGL, QSize canvasSize = QSize(320, 240));
    ~EditorFixture();
    EditorFixture(const EditorFixture&) = delete;
    EditorFixture& operator=(const EditorFixture&) = delete;

    CAnimationSetObj* Project() const;
    CDopeSheetObj* Scene() const;
    AS_DopeSheetLevelObj* Vector() const;
    AS_DopeSheetLevelObj* Page() const;

    DT_DrawingToolManager& DrawingTools() const;
    VZSEditorEnvironment& Environment() const;
    CScrollDrawView& Window() const;
    CCanvasView& View() const;
    // The canvas widget the tools' input goes to.
    QWidget* Canvas() const;
    Backend GetBackend() const { return m_backend; }

    // The element's cell at the frame becomes current and selected; the
    // observers hear it.
    void Goto(AS_DopeSheetLevelObj* level, int frame);
    // A drawing made in the current cell, now the tools' current drawing.
    GR_VectorDrawingObj* MakeDrawing();
    // The current cell's drawing, or null.
    GR_VectorDrawingObj* CurrentDrawing() const;
    // Repaints the canvas now and returns what it shows.
    QImage Grab();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    Backend m_backend;
};
