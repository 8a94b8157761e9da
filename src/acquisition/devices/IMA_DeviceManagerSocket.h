#pragma once
// The program's side of the plug-in contract: the one object through which
// the drivers report devices, images, progress and messages, from any thread.
// Work on host objects happens on the GUI thread only (BAPP_Application's
// recorded thread): a call from another thread, or one that asks to be posted,
// becomes an event (types 1001 to 1007) posted to the socket and handled when
// the GUI thread's loop delivers it. Events arrive in the order posted.
//
// Preview frames are counted on the way in: a frame is posted only while 8 or
// fewer wait, so at most 9 are ever queued and the rest are dropped quietly.
// Captures are never dropped. RemoveQueuedCaptureEvent withdraws the queued
// preview frames only: each is marked withdrawn (its parameter copy and pixel
// reference released at once) and skipped when the loop reaches it, and the
// count goes down by exactly those frames.
//
// Parameter sets are copied on the calling thread before posting, so the plug-in
// may delete its own as soon as the call returns.

#include "acquisition/IMA_Interfaces.h"

#include <QEvent>
#include <QObject>
#include <QString>

#include <mutex>
#include <vector>

class IMA_DeviceManager;

class IMA_DeviceManagerSocketEvent : public QEvent {
public:
    enum : int {
        DeviceAdded = 1001,
        DeviceDisconnected = 1002,
        SessionCapture = 1003,
        SessionCaptureStatus = 1004,
        ReportError = 1005,
        ReportWarning = 1006,
        ReportDebugMessage = 1007,
    };
    explicit IMA_DeviceManagerSocketEvent(int type);
    ~IMA_DeviceManagerSocketEvent() override;
    IMA_DeviceManagerSocketEvent(const IMA_DeviceManagerSocketEvent&) = delete;
    IMA_DeviceManagerSocketEvent& operator=(const IMA_DeviceManagerSocketEvent&) = delete;

    // Releases the parameter copy and the pixel reference.
    void releasePayload();

    QString firstText;
    QString secondText;
    bool counted = false;   // a preview frame counted in the pending previews
    bool withdrawn = false; // taken back by RemoveQueuedCaptureEvent (under the queue lock)
    bool handled = false;   // reached the socket; a device announced in an event never
                            // handled is deleted with the event (the host owns it)
    IMA_ObjectInterface* object = nullptr;
    IMA_DeviceDriverInterface* driver = nullptr;
    IMA_DeviceInterface* device = nullptr;
    IMA_SessionInterface* session = nullptr;
    IMA_Parameters* parameters = nullptr; // owned
    IMA_PixelDataPtr pixels;
    // The socket that counted this preview frame (null for other events).
    class IMA_DeviceManagerSocket* owner = nullptr;
};

class IMA_DeviceManagerSocket : public QObject, public IMA_DeviceSocket {
    Q_OBJECT
public:
    static constexpr int kMaxPendingPreviews = 8; // posted only while this many or fewer wait

    explicit IMA_DeviceManagerSocket(IMA_DeviceManager* manager);
    // Discards the events still queued (their copies and references with them).
    ~IMA_DeviceManagerSocket() override;

    bool event(QEvent* e) override;

    IMA_Parameters* createParameters() override;
    void reportDebugMessage(IMA_ObjectInterface* from, char const* message, char const* detail, bool force) override;
    void reportError(IMA_ObjectInterface* from, char const* message, char const* detail, bool force) override;
    void reportWarning(IMA_ObjectInterface* from, char const* message, char const* detail, bool force) override;
    // Nothing listens for property changes.
    void propertyChanged(IMA_ObjectInterface* from, char const* name) override;
    void deviceAdded(IMA_DeviceDriverInterface* driver, IMA_DeviceInterface* device) override;
    void deviceDisconnected(IMA_DeviceDriverInterface* driver, IMA_DeviceInterface* device) override;
    void sessionCaptureStatus(IMA_SessionInterface* session, IMA_Parameters const* status) override;
    void sessionCapture(IMA_SessionInterface* session, IMA_Parameters const* result, IMA_PixelData* buffer,
                        bool force) override;

    // Any thread.
    void RemoveQueuedCaptureEvent();
    int pendingPreviews() const;

    // A queued preview frame going away unhandled (any thread).
    void forgetPreview(IMA_DeviceManagerSocketEvent* e);

private:
    void report(int type, IMA_ObjectInterface* from, char const* message, char const* detail, bool force);
    void post(IMA_DeviceManagerSocketEvent* e);
    // The GUI thread's work of a call or an event.
    void addDeviceNow(IMA_DeviceDriverInterface* driver, IMA_DeviceInterface* device);
    void disconnectDeviceNow(IMA_DeviceInterface* device);
    void captureStatusNow(IMA_SessionInterface* session, IMA_Parameters const* status);

    IMA_DeviceManager* m_manager;
    // A standard mutex, so the race checker sees it. Guards the count and the
    // list of queued preview frames.
    mutable std::mutex m_queueLock;
    int m_pendingPreviews = 0;
    std::vector<IMA_DeviceManagerSocketEvent*> m_queuedPreviews;
    bool m_closing = false;
};
