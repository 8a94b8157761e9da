/*
 * Puts the timeline behind the shell's dock window interface: construction picks the window
 * implementation, and SetReference docks the panel by handing it to the toolkit base.
 */
#include "timeline/document/TL_TimelineDockWindow.h"

#include "timeline/document/TL_WebVorlTimeline.h"

#include <QWidget>

TL_TimelineDockWindow::TL_TimelineDockWindow(QObject* handler, QWidget* parent)
    : TL_DockWindow(new TL_DockWindowQT(handler, parent))
{
}

TL_TimelineDockWindow::TL_TimelineDockWindow(TL_DockWindowImplementation* implementation)
    : TL_DockWindow(implementation)
{
}

void TL_TimelineDockWindow::SetReference(TL_TimelineInterface* timeline)
{
    // The cast goes through the concrete panel class, which leads to its window side.
    TL_Window* docked = dynamic_cast<TL_WebVorlTimeline*>(timeline);
    TL_DockWindow::SetReference(docked);
}

void TL_TimelineDockWindow::Create() { TL_Window::Create(); }

QWidget* TL_TimelineDockWindow::GetNativeWindow()
{
    return GetImplementation() ? static_cast<QWidget*>(GetImplementation()->GetNativeWindow()) : nullptr;
}
