/*
 * Builds the native dock and splitter windows and relays the dock's edit and zoom slots to a
 * command handler. Creation runs from the outside in: the dock makes its main window, gives it to
 * the docked implementation as parent, has that create the splitter, and the splitter creates a
 * widget for each listed basic window. The dock's reference and the basic windows must therefore
 * be set up before CreateNativeWindow is called on the dock.
 */
#include "timeline/toolkit/TL_DockSplitter.h"

#include "timeline/toolkit/TL_BasicWindowQT.h"

#include <QCoreApplication>
#include <QMetaObject>

// ---- dock ----

void TL_DockWindow::SetReference(TL_Window* docked)
{
    // An implementation of another kind, or none, makes this call do nothing.
    if (auto* impl = dynamic_cast<TL_DockWindowImplementation*>(GetImplementation()))
        impl->SetReference(docked ? docked->GetImplementation() : nullptr);
}

TL_QTDockWnd::TL_QTDockWnd(QObject* handler, QWidget* parent, const char* name)
    : QMainWindow(parent), m_handler(handler)
{
    setObjectName(QString::fromLatin1(name));
}

// The slot is looked up by name at run time, so a renamed handler slot still compiles but is no
// longer reached. The direct connection runs it before this returns.
void TL_QTDockWnd::call(const char* slot)
{
    if (m_handler)
        QMetaObject::invokeMethod(m_handler, slot, Qt::DirectConnection);
}

void TL_QTDockWnd::update(const char* slot, GUT_CmdUI* cmdUI)
{
    // The type string must match the parameter type in the slot's signature. The argument is the
    // address of the pointer, which is valid here because the slot runs during this call.
    if (m_handler)
        QMetaObject::invokeMethod(m_handler, slot, Qt::DirectConnection, QGenericArgument("GUT_CmdUI*", &cmdUI));
}

void TL_QTDockWnd::cut() { call("OnCut"); }
void TL_QTDockWnd::updateCut(GUT_CmdUI* cmdUI) { update("OnUpdateCut", cmdUI); }
void TL_QTDockWnd::copy() { call("OnCopy"); }
void TL_QTDockWnd::updateCopy(GUT_CmdUI* cmdUI) { update("OnUpdateCopy", cmdUI); }
void TL_QTDockWnd::paste() { call("OnPaste"); }
void TL_QTDockWnd::updatePaste(GUT_CmdUI* cmdUI) { update("OnUpdatePaste", cmdUI); }
// The dock's slot names and the handler's differ in places: clear here is delete there.
void TL_QTDockWnd::OnClear() { call("OnDelete"); }
void TL_QTDockWnd::OnUpdateClear(GUT_CmdUI* cmdUI) { update("OnUpdateDelete", cmdUI); }
void TL_QTDockWnd::OnEditCutSpecial()
{
    call("OnCutSpecial");
    // Runs after the handler's slot has returned, so the dock asks for the focus last.
    setFocus(Qt::OtherFocusReason);
}
void TL_QTDockWnd::OnUpdateEditCutSpecial(GUT_CmdUI* cmdUI) { update("OnUpdateCutSpecial", cmdUI); }
void TL_QTDockWnd::OnEditPasteSpecial()
{
    call("OnPasteSpecial");
    setFocus(Qt::OtherFocusReason);
}
void TL_QTDockWnd::OnUpdateEditPasteSpecial(GUT_CmdUI* cmdUI) { update("OnUpdatePasteSpecial", cmdUI); }
void TL_QTDockWnd::OnEditPasteSpecialAgain()
{
    call("OnPasteSpecialAgain");
    setFocus(Qt::OtherFocusReason);
}
void TL_QTDockWnd::OnUpdateEditPasteSpecialAgain(GUT_CmdUI* cmdUI) { update("OnUpdatePasteSpecialAgain", cmdUI); }
void TL_QTDockWnd::selectAll() { call("OnSelectAll"); }
void TL_QTDockWnd::deselect() { call("OnDeselectAll"); }
void TL_QTDockWnd::updateDeselect(GUT_CmdUI* cmdUI) { update("OnUpdateDeselectAll", cmdUI); }
void TL_QTDockWnd::OnCanvasZoomIn() { call("OnZoomIn"); }
void TL_QTDockWnd::OnUpdateCanvasZoomIn(GUT_CmdUI* cmdUI) { update("OnUpdateZoomIn", cmdUI); }
void TL_QTDockWnd::OnCanvasZoomOut() { call("OnZoomOut"); }
void TL_QTDockWnd::OnUpdateCanvasZoomOut(GUT_CmdUI* cmdUI) { update("OnUpdateZoomOut", cmdUI); }

TL_DockWindowQT::~TL_DockWindowQT()
{
    // The QPointer is null if a Qt parent has already destroyed the dock, and the delete then does
    // nothing.
    delete m_native.data();
}

void TL_DockWindowQT::CreateNativeWindow()
{
    auto* dock = new TL_QTDockWnd(m_handler, m_parent, "timeline");
    m_native = dock;
    dock->SetReference(m_reference);
    if (!m_reference)
        return;
    // The parent has to be known first, since the splitter reads it when it creates its widget.
    m_reference->SetParentNativeWindow(dock);
    m_reference->CreateNativeWindow();
    // The void pointer must hold the address of the QWidget part. The splitter meets this through
    // its single line of inheritance from QSplitter.
    if (auto* central = static_cast<QWidget*>(m_reference->GetNativeWindow()))
        dock->setCentralWidget(central);
}

void TL_DockWindowQT::setCaption(UT_String& text)
{
    // A caption given before creation is dropped, not stored.
    if (m_native)
        m_native->setWindowTitle(text.ToQString());
}

// ---- splitter ----

void TL_SplitterWindow::SetVisible(bool visible)
{
    if (auto* impl = dynamic_cast<TL_SplitterWindowImplementation*>(GetImplementation()))
        impl->SetVisible(visible);
}

TL_QTSplitterWnd::TL_QTSplitterWnd(QWidget* parent, QObject* handler)
    : QSplitter(Qt::Horizontal, parent), m_handler(handler)
{
}

QWidget* TL_QTSplitterWnd::getChildWidget(int i) const
{
    if (i < 0 || i >= count())
        return nullptr;
    return widget(i);
}

void TL_QTSplitterWnd::HideColumn(int i)
{
    // With column 0 hidden, a request to hide column 1 is ignored until ShowColumn has run.
    if (m_hidden != -1)
        return;
    m_hidden = i;
    if (QWidget* child = getChildWidget(i))
        child->hide();
}

void TL_QTSplitterWnd::ShowColumn()
{
    if (m_hidden == -1)
        return;
    if (QWidget* child = getChildWidget(m_hidden))
        child->show();
    m_hidden = -1;
}

void TL_SplitterWindowQT::CreateNativeWindow()
{
    auto* splitter = new TL_QTSplitterWnd(m_parent, m_handler);
    m_native = splitter;
    splitter->setMinimumSize(200, 10);
    // Keeps a drag of the handle from shrinking a pane to nothing, past its minimum width.
    splitter->setChildrenCollapsible(false);
    splitter->setLineWidth(2);
    int index = 0;
    for (TL_BasicWindowQT* window : m_windows) {
        window->CreateQTWindow(splitter, index);
        if (QWidget* widget = window->GetQTWindow()) {
            splitter->addWidget(widget);
            widget->setMinimumSize(200, 0);
            // Screen readers (and the acceptance suite) know the panes by name:
            // the layer list, then the tracks.
            widget->setAccessibleName(index == 0 ? QCoreApplication::translate("TL_SplitterWindowQT", "Timeline Layers")
                                                 : QCoreApplication::translate("TL_SplitterWindowQT", "Timeline Tracks"));
        }
        ++index;
    }
    // Comes after the panes are added because the column is found by its index. A hide requested
    // before creation takes effect here.
    if (m_hidden != -1)
        splitter->HideColumn(m_hidden);
    // The first pane keeps its width; the others take the change.
    for (int i = 0; i < splitter->count(); ++i)
        splitter->setStretchFactor(i, i == 0 ? 0 : 1);
}

// The order of these calls is the order of the panes: the first window becomes pane 0. The list
// holds plain pointers, so the windows must still exist when the native window is created, and one
// requested later gets no widget from it.
TL_BasicWindowImplementation* TL_SplitterWindowQT::CreateBasicWindowImplementation()
{
    auto* window = new TL_BasicWindowQT;
    m_windows.push_back(window);
    return window;
}

void TL_SplitterWindowQT::SetVisible(bool visible)
{
    // Unlike the hidden pane, visibility set before creation is not remembered.
    if (m_native)
        m_native->setVisible(visible);
}

void TL_SplitterWindowQT::ShowBasicWindow(int index, bool show)
{
    // Remembered even without a native window, for use at creation. When showing, the index plays
    // no part: the column hidden at that time comes back.
    m_hidden = show ? -1 : index;
    if (!m_native)
        return;
    if (show)
        m_native->ShowColumn();
    else
        m_native->HideColumn(index);
}
