// What the timeline library gives the application shell when it loads: the
// command handler, the timeline bound to the document on a splitter window of
// that handler, and the dock window around it.
#include "app/shell/VZS_ComponentFactory.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"
#include "timeline/document/TL_TimelineDockWindow.h"
#include "timeline/document/TL_WebVorlTimeline.h"

namespace {

struct TimelineComponents {
    TimelineComponents()
    {
        VZS_ComponentFactory::Instance().timeline = VZS_ComponentFactory::Timeline{
            []() -> TL_TimelineCommandHandlerInterface* { return new TL_TimelineCommandHandlerQT; },
            [](TL_TimelineCommandHandlerInterface* handler) -> TL_TimelineInterface* {
                return new TL_WebVorlTimeline(new TL_SplitterWindowQT(dynamic_cast<QObject*>(handler)));
            },
            [](TL_TimelineCommandHandlerInterface* handler, QWidget* parent) -> TL_DockWindowInterface* {
                return new TL_TimelineDockWindow(dynamic_cast<QObject*>(handler), parent);
            }};
    }
};

const TimelineComponents g_timelineComponents;

} // namespace
