#pragma once
// Hears video nodes come and go: an inotify watch on a folder (/dev) on a
// thread of its own, which runs the driver's re-enumeration whenever a node
// whose name starts with "video" is created, removed or changes its
// permissions (udev sets them just after creating the node). The handlers
// are those of the device notifications: connected and disconnected
// re-enumerate; every other event changes nothing.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class IMAQT_DeviceWatch {
public:
    // Starts watching at once; onChange runs on the watch's thread.
    IMAQT_DeviceWatch(std::string folder, std::function<void()> onChange);
    // Stops the thread and waits for it (a re-enumeration in progress ends first).
    ~IMAQT_DeviceWatch();
    IMAQT_DeviceWatch(const IMAQT_DeviceWatch&) = delete;
    IMAQT_DeviceWatch& operator=(const IMAQT_DeviceWatch&) = delete;

    // False when the folder could not be watched (nothing will be heard).
    bool isWatching() const { return m_watch >= 0; }

    void deviceConnected() { m_onChange(); }
    void deviceDisconnected() { m_onChange(); }

private:
    void run();

    std::function<void()> m_onChange;
    int m_inotify = -1;
    int m_watch = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};
