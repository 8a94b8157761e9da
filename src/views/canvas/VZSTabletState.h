#pragma once
// What the canvas views know of the tablet pointer: the last proximity
// report's device, pointer type and unique id (shared by all views), and the
// application event filter that hands proximity events to the view under
// the pointer (the toolkit sends them to the application, not a widget).

#include <QObject>

#include <cstdint>

class VZSTabletState : public QObject {
    Q_OBJECT
public:
    // Set when the pointer is a tablet mouse or neither pen nor eraser.
    static bool s_usingTabletMouse;
    // QInputDevice::DeviceType and QPointingDevice::PointerType numbering.
    static int currTabletDevice;
    static int currPointerType;
    static qint64 tabletUniqueId;

    // Installs the filter on the application once (no-op without one).
    static void InstallProximityFilter();
    // The canvas view delegate of the canvas widget at a global position.
    static QObject* ViewAt(const QPoint& global);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
