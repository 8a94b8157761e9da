#pragma once
// The receiver of everything an editing view does with the pointer and the
// keyboard. Two managers exist per open project, the drawing one and the
// scene-planning one; they are twins and exactly one of them is current.
// The base fixes the message vocabulary, the twin rule, the ToolSelected
// signal and the edit slots every manager answers (the base's greyed out).

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/platform/PL_Keyboard.h"
#include "core/strings/UT_String.h"

#include <QObject>
#include <QPointer>

class CCanvasViewInterface;
class GUT_CmdUI;
class PL_Window;
class UT_Dialog;
class UT_Point;

class DT_ToolManager : public QObject, public virtual DT_ToolManagerInterface {
    Q_OBJECT
public:
    enum DrawingViewToolMessage : int {
        kLeftButtonDown = 0,
        kLeftButtonUp = 1,
        kMove = 2,
        kLeftDoubleClick = 3,
        kRightButtonUp = 4,
    };
    enum ProximityMessage : int { kEnterProximity = 0, kLeaveProximity = 1 };
    enum PointerTypeMessage : int { kPenTip = 0, kEraserEnd = 1 };

    // name: the object name the command router finds the manager under.
    explicit DT_ToolManager(const char* name);
    // A linked twin is unlinked and becomes current.
    ~DT_ToolManager() override;

    // Links this side only (a twin that is no DT_ToolManager links none).
    void SetTwinToolManager(VZS_ToolManager* twin) override;
    void SetTwinToolManager(DT_ToolManager* twin) { m_twin = twin; }
    DT_ToolManager* GetTwinToolManager() const { return m_twin; }
    // Sets the flag, then makes the twin agree.
    void SetCurrentToolManager(bool current) override;
    bool IsCurrentToolManager() const override { return m_current; }
    // The view of the canvas widget with the keyboard focus, or null.
    static CCanvasViewInterface* GetCanvasViewWithFocus();

    virtual bool OnKeyUp(PL_Keyboard::Key key) = 0;
    virtual bool OnKeyDown(PL_Keyboard::Key key, bool repeat, const UT_String& text) = 0;
    virtual bool HandleToolMessage(DrawingViewToolMessage kind, PL_Keyboard::Flags flags, const UT_Point* points,
                                   float* pressures, int count, const PL_Window& window) = 0;
    virtual void HandlerProximity(ProximityMessage message, PointerTypeMessage pointer);
    virtual void OnCursorMove(const UT_Point& point, PL_Window& window);
    virtual void OnCursorLeave(PL_Window& window);
    virtual void ResetCurrentTool() = 0;
    virtual void SetCurrentCursor(const UT_Point& point) = 0;

public slots:
    virtual void cut();
    virtual void updateCut(GUT_CmdUI* cmd);
    virtual void copy();
    virtual void updateCopy(GUT_CmdUI* cmd);
    virtual void paste();
    virtual void updatePaste(GUT_CmdUI* cmd);
    virtual void OnEditPasteSpecial(UT_Dialog* dialog);
    virtual void OnUpdateEditPasteSpecial(GUT_CmdUI* cmd);
    virtual void OnClear();
    virtual void OnUpdateClear(GUT_CmdUI* cmd);
    virtual void selectAll();
    virtual void updateSelectAll(GUT_CmdUI* cmd);
    virtual void deselect();
    virtual void updateDeselect(GUT_CmdUI* cmd);

signals:
    void ToolSelected();

private:
    // Walks the pair so that the twin's flag is the opposite of this one's.
    void keepOneCurrent();

    // Cleared when the twin goes, also when it was linked one way only.
    QPointer<DT_ToolManager> m_twin;
    bool m_current = true;
};
