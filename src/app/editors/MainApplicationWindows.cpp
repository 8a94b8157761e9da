// The canvas windows of the editor environments and the switching of an
// environment into another canvas window.
#include "app/shell/MainApplication.h"
#include "app/shell/VZSApplication.h"

#include "app/document/VZSDocument.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"

#include <QWidget>

// Creates one canvas window for an environment and files it in two lists, one of window interfaces
// and one of their widgets. The environment must be one of the stored four; a different one finds
// no name and gets no window.
void MainApplication::CreateEditorsView(VZSEditorEnvironmentInterface* environment)
{
    if (!VZSWorkingDocument::Get() || !environment)
        return;
    const char* name = nullptr;
    if (environment == DrawingEnvironment())
        name = "DrawingViewWindow";
    else if (environment == CameraEnvironment())
        name = "CameraViewWindow";
    else if (environment == TopEnvironment())
        name = "TopViewWindow";
    else if (environment == SideEnvironment())
        name = "SideViewWindow";
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!name || !factory.canvasWindows || !factory.canvasWindows->create)
        return;
    CScrollDrawViewInterface* window = factory.canvasWindows->create(nullptr, name);
    if (!window)
        return;
    // The object name is set here as well, so the widget carries it whatever the factory did with
    // its name argument.
    if (QWidget* w = window->widget())
        w->setObjectName(QString::fromLatin1(name));
    window->SetEditorEnvironment(environment);
    m_canvasWindows.push_back(window);
    m_parts.canvasWindows.append(window->widget());
}

void VZSApplication::DeleteEditorsView(VZS_EditorEnvironment* environment)
{
    if (DocumentStepInstalled(&VZS_ComponentFactory::DocumentSteps::deleteEditorsView)) {
        MainApplication::DeleteEditorsView(environment);
        return;
    }
    if (!environment)
        return;
    // Searches only windows that have a wrapper in the map, and handles the first one showing this
    // environment.
    for (auto it = m_canvasWindowMap.begin(); it != m_canvasWindowMap.end(); ++it) {
        CScrollDrawViewInterface* window = it->second;
        if (!window->GetEditorEnvironment() || window->GetEditorEnvironment() != environment)
            continue;
        TUI_Window* wrapper = it->first;
        // The layout manager lets go of the wrapper first, with false because the wrapper is
        // deleted here. The window leaves both lists while it can still be asked for its widget,
        // and only then are the two objects deleted.
        RemoveWindow(wrapper->windowId(), false);
        m_canvasWindows.remove(window);
        DocumentParts().canvasWindows.removeAll(window->widget());
        delete wrapper;
        delete window;
        m_canvasWindowMap.erase(it);
        // Returning at once is necessary, since the erase has made the loop's iterator invalid.
        return;
    }
}

void MainApplication::RemoveWindow(int windowId, bool deleteIt)
{
    // An ID the layout manager does not know is ignored, as is a call without a layout manager.
    if (m_layoutManager && m_layoutManager->HasWindow(windowId))
        m_layoutManager->RemoveWindows(windowId, deleteIt);
}

void MainApplication::OnSwitchToEditor(CScrollDrawViewInterface* canvasWindow,
                                       VZSEditorEnvironmentInterface* environment)
{
    if (!VZSWorkingDocument::Get() || !canvasWindow || !environment)
        return;
    CScrollDrawViewInterface* host = environment->GetHost();
    // An environment shown nowhere can be placed directly, with no other window to consider.
    if (!host) {
        canvasWindow->SetEditorEnvironment(environment);
        UpdateEditorWindowID();
        return;
    }
    TUI_Window* a = nullptr;
    TUI_Window* b = nullptr;
    for (const auto& [wrapper, window] : m_canvasWindowMap) {
        if (window == canvasWindow)
            a = wrapper;
        if (window == host)
            b = wrapper;
    }
    // Equal wrappers mean the requested environment is already in this window, or that neither
    // window has a wrapper. A host without a wrapper cannot be raised or exchanged either.
    if (a == b || !b)
        return;
    QWidget* outer = b->window();
    if (outer && outer->isVisible()) {
        // Shown elsewhere: bring that window forward instead.
        outer->raise();
        if (outer->isMinimized())
            outer->showNormal();
        return;
    }
    // Hidden: the two canvas windows exchange their environments.
    CScrollDrawViewInterface* other = nullptr;
    // The exchange goes ahead only if the wrapper still holds the host's own widget.
    for (const auto& [wrapper, window] : m_canvasWindowMap)
        if (wrapper == b && window->widget() == b->internalWidget())
            other = window;
    if (!other)
        return;
    // The old environment has to be read before the next line replaces it. If this window shows
    // Drawing and a hidden one holds Camera, this window ends with Camera and the hidden one with
    // Drawing.
    VZSEditorEnvironmentInterface* previous = canvasWindow->GetEditorEnvironment();
    canvasWindow->SetEditorEnvironment(environment);
    other->SetEditorEnvironment(previous);
    UpdateEditorWindowID();
    if (QWidget* w = canvasWindow->widget())
        w->setFocus(Qt::ActiveWindowFocusReason);
}

void MainApplication::switchToDrawing(CScrollDrawViewInterface* canvasWindow)
{
    // Without a drawing environment a null is passed and OnSwitchToEditor returns at once; the
    // three methods below behave the same way.
    OnSwitchToEditor(canvasWindow, DrawingEnvironment());
}

void MainApplication::switchToCamera(CScrollDrawViewInterface* canvasWindow)
{
    OnSwitchToEditor(canvasWindow, CameraEnvironment());
}

void MainApplication::switchToTop(CScrollDrawViewInterface* canvasWindow)
{
    OnSwitchToEditor(canvasWindow, TopEnvironment());
}

void MainApplication::switchToSide(CScrollDrawViewInterface* canvasWindow)
{
    OnSwitchToEditor(canvasWindow, SideEnvironment());
}

void MainApplication::TopLevelWindowActivated(int) {}
