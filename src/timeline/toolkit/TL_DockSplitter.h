#pragma once
// The timeline's host windows. The splitter window lays the toolkit's basic
// windows side by side (no pane narrower than 200 px; the first keeps its
// width when the splitter resizes; at most one pane hidden at a time). The
// dock window is the top-level main window around the splitter; its edit and
// zoom slots, found by the command router because the dock is an ancestor of
// every timeline widget, call the timeline command handler by slot name.

#include "core/strings/UT_String.h"
#include "timeline/toolkit/TL_Window.h"

#include <QMainWindow>
#include <QPointer>
#include <QSplitter>

#include <vector>

class GUT_CmdUI;
class TL_BasicWindowImplementation;
class TL_BasicWindowQT;

class TL_DockWindowImplementation : public TL_WindowImplementation {
public:
    virtual void SetReference(TL_WindowImplementation* docked) = 0;
    virtual void setCaption(UT_String& text) = 0;
};

class TL_DockWindow : public TL_Window {
public:
    // Owns the implementation.
    explicit TL_DockWindow(TL_DockWindowImplementation* implementation) { SetImplementation(implementation); }
    // The docked window's implementation becomes the dock's reference.
    void SetReference(TL_Window* docked);
};

class TL_QTDockWnd : public QMainWindow {
    Q_OBJECT
public:
    // handler: the timeline command handler, called by slot name.
    TL_QTDockWnd(QObject* handler, QWidget* parent, const char* name);

    void SetReference(TL_WindowImplementation* reference) { m_reference = reference; }
    TL_WindowImplementation* GetReference() const { return m_reference; }
    QObject* GetCommandHandler() const { return m_handler.data(); }

public slots:
    void cut();
    void updateCut(GUT_CmdUI* cmdUI);
    void copy();
    void updateCopy(GUT_CmdUI* cmdUI);
    void paste();
    void updatePaste(GUT_CmdUI* cmdUI);
    void OnClear();
    void OnUpdateClear(GUT_CmdUI* cmdUI);
    void OnEditCutSpecial();
    void OnUpdateEditCutSpecial(GUT_CmdUI* cmdUI);
    void OnEditPasteSpecial();
    void OnUpdateEditPasteSpecial(GUT_CmdUI* cmdUI);
    void OnEditPasteSpecialAgain();
    void OnUpdateEditPasteSpecialAgain(GUT_CmdUI* cmdUI);
    void selectAll();
    void deselect();
    void updateDeselect(GUT_CmdUI* cmdUI);
    void OnCanvasZoomIn();
    void OnUpdateCanvasZoomIn(GUT_CmdUI* cmdUI);
    void OnCanvasZoomOut();
    void OnUpdateCanvasZoomOut(GUT_CmdUI* cmdUI);

private:
    void call(const char* slot);
    void update(const char* slot, GUT_CmdUI* cmdUI);

    TL_WindowImplementation* m_reference = nullptr;
    QPointer<QObject> m_handler;
};

class TL_DockWindowQT : public TL_DockWindowImplementation {
public:
    TL_DockWindowQT(QObject* handler, QWidget* parent) : m_handler(handler), m_parent(parent) {}
    ~TL_DockWindowQT() override;

    void CreateNativeWindow() override;
    void* GetNativeWindow() override { return m_native.data(); }
    void SetParentNativeWindow(void*) override {}
    void SetReference(TL_WindowImplementation* docked) override { m_reference = docked; }
    void setCaption(UT_String& text) override;

private:
    QObject* m_handler;
    QWidget* m_parent;
    QPointer<TL_QTDockWnd> m_native;
    TL_WindowImplementation* m_reference = nullptr;
};

class TL_SplitterWindowImplementation : public TL_WindowImplementation {
public:
    virtual TL_BasicWindowImplementation* CreateBasicWindowImplementation() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void ShowBasicWindow(int index, bool show) = 0;
};

class TL_SplitterWindow : public TL_Window {
public:
    // Owns the implementation.
    explicit TL_SplitterWindow(TL_SplitterWindowImplementation* implementation)
    {
        SetImplementation(implementation);
    }
    void SetVisible(bool visible);
};

class TL_QTSplitterWnd : public QSplitter {
public:
    TL_QTSplitterWnd(QWidget* parent, QObject* handler);
    // The i-th pane widget, or null. Panes, not the splitter's handles, are
    // counted: Qt keeps its handles among the splitter's children.
    QWidget* getChildWidget(int i) const;
    // Only when no column is hidden.
    void HideColumn(int i);
    void ShowColumn();
    int GetHiddenColumn() const { return m_hidden; }

private:
    QPointer<QObject> m_handler;
    int m_hidden = -1;
};

class TL_SplitterWindowQT : public TL_SplitterWindowImplementation {
public:
    explicit TL_SplitterWindowQT(QObject* handler) : m_handler(handler) {}

    void CreateNativeWindow() override;
    void* GetNativeWindow() override { return m_native.data(); }
    void SetParentNativeWindow(void* parent) override { m_parent = static_cast<QWidget*>(parent); }
    // Listed here, owned by the basic window it is given to.
    TL_BasicWindowImplementation* CreateBasicWindowImplementation() override;
    void SetVisible(bool visible) override;
    void ShowBasicWindow(int index, bool show) override;

private:
    QObject* m_handler;
    QPointer<TL_QTSplitterWnd> m_native;
    std::vector<TL_BasicWindowQT*> m_windows;
    QWidget* m_parent = nullptr;
    int m_hidden = -1;
};
