#pragma once
// The window the shell docks: the toolkit's dock window around the bound
// timeline, seen through the shell's dock interface.

#include "app/editors/VZS_EditorInterfaces.h"
#include "timeline/toolkit/TL_DockSplitter.h"

class QObject;
class QWidget;

class TL_TimelineDockWindow : public TL_DockWindow, public TL_DockWindowInterface {
public:
    // handler: the timeline command handler the dock's edit slots call.
    TL_TimelineDockWindow(QObject* handler, QWidget* parent);
    // Over an implementation of the caller's (owned from here on).
    explicit TL_TimelineDockWindow(TL_DockWindowImplementation* implementation);

    // A timeline of another kind docks nothing.
    void SetReference(TL_TimelineInterface* timeline) override;
    void Create() override;
    QWidget* GetNativeWindow() override;
};
