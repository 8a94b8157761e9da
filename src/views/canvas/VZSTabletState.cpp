/*
 * Routes pen proximity events from the application to the tool manager of the canvas view under
 * the cursor, and records the reporting device in statics that all views read. The filter looks up
 * the view through ViewAt() first, so an event that reaches no canvas view leaves the recorded
 * state as it was.
 */
#include "views/canvas/VZSTabletState.h"

#include "core/settings/PR_Preferences.h"
#include "views/canvas/CCanvasView.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/tools/DT_ToolManager.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTabletEvent>
#include <QWidget>

bool VZSTabletState::s_usingTabletMouse = false;
int VZSTabletState::currTabletDevice = 0;
int VZSTabletState::currPointerType = 0;
qint64 VZSTabletState::tabletUniqueId = 0;

void VZSTabletState::InstallProximityFilter()
{
    // The application owns the filter as its child; the QPointer turns null when it dies, so a
    // later application gets a new one.
    static QPointer<VZSTabletState> filter;
    if (filter || !qApp)
        return;
    filter = new VZSTabletState;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

QObject* VZSTabletState::ViewAt(const QPoint& global)
{
    // Climbs from the innermost widget, so a child placed on a canvas still finds it. The nearest
    // canvas ends the search, even with a null delegate.
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
        if (auto* canvas = dynamic_cast<VZSCanvasImplementation*>(w))
            return canvas->delegate;
    }
    return nullptr;
}

bool VZSTabletState::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // An application filter sees the events of other objects too; the watched test limits the work
    // to those sent to the application itself.
    if ((type != QEvent::TabletEnterProximity && type != QEvent::TabletLeaveProximity) || watched != qApp)
        return QObject::eventFilter(watched, event);
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (PR_Preferences::LoadUserPref(UT_String("Tablet"), UT_String("Ignored"), 0))
        return false;
    auto* te = static_cast<QTabletEvent*>(event);
    auto* view = qobject_cast<CCanvasView*>(ViewAt(QCursor::pos()));
    if (!view)
        return false;
    const QPointingDevice* device = te->pointingDevice();
    const QPointingDevice::PointerType pointer = device ? device->pointerType() : QPointingDevice::PointerType::Unknown;
    tabletUniqueId = device ? device->uniqueId().numericId() : 0;
    currPointerType = int(pointer);
    currTabletDevice = device ? int(device->type()) : 0;
    const bool pen = pointer == QPointingDevice::PointerType::Pen;
    const bool eraser = pointer == QPointingDevice::PointerType::Eraser;
    // A missing device counts as Unknown, neither pen nor eraser, so the flag becomes true and no
    // tool is told.
    s_usingTabletMouse = (device && device->type() == QInputDevice::DeviceType::Puck) || (!pen && !eraser);
    if (pen || eraser) {
        if (DT_ToolManager* tools = view->GetToolManager())
            tools->HandlerProximity(type == QEvent::TabletEnterProximity ? DT_ToolManager::kEnterProximity
                                                                           : DT_ToolManager::kLeaveProximity,
                                    eraser ? DT_ToolManager::kEraserEnd : DT_ToolManager::kPenTip);
    }
    return false;
}
