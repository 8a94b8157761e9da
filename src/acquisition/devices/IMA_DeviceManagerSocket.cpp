#include "acquisition/devices/IMA_DeviceManagerSocket.h"

#include "acquisition/IMA_ParametersImpl.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceDriver.h"
#include "acquisition/devices/IMA_DeviceManager.h"
#include "acquisition/devices/IMA_Session.h"
#include "app/shell/BAPP_Application.h"

#include <QCoreApplication>

#include <algorithm>

// The toolkit's event queue locks out of the race checker's sight; these
// marks tell it that a posted event's contents were handed over.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define VZ_HAND_OVER(p) __tsan_release(p)
#define VZ_TAKE_OVER(p) __tsan_acquire(p)
#else
#define VZ_HAND_OVER(p) ((void)(p))
#define VZ_TAKE_OVER(p) ((void)(p))
#endif

IMA_DeviceManagerSocketEvent::IMA_DeviceManagerSocketEvent(int type) : QEvent(QEvent::Type(type)) {}

IMA_DeviceManagerSocketEvent::~IMA_DeviceManagerSocketEvent()
{
    if (owner)
        owner->forgetPreview(this);
    releasePayload();
    if (!handled && int(type()) == DeviceAdded)
        delete device;
}

void IMA_DeviceManagerSocketEvent::releasePayload()
{
    delete parameters;
    parameters = nullptr;
    pixels = nullptr;
}

IMA_DeviceManagerSocket::IMA_DeviceManagerSocket(IMA_DeviceManager* manager) : m_manager(manager) {}

IMA_DeviceManagerSocket::~IMA_DeviceManagerSocket()
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_closing = true;
        m_queuedPreviews.clear();
        m_pendingPreviews = 0;
    }
    QCoreApplication::removePostedEvents(this);
}

void IMA_DeviceManagerSocket::post(IMA_DeviceManagerSocketEvent* e)
{
    VZ_HAND_OVER(e);
    QCoreApplication::postEvent(this, e);
}

IMA_Parameters* IMA_DeviceManagerSocket::createParameters()
{
    return new IMA_ParametersImpl;
}

void IMA_DeviceManagerSocket::report(int type, IMA_ObjectInterface* from, char const* message, char const* detail,
                                     bool force)
{
    const QString first = QString::fromUtf8(message ? message : "");
    const QString second = QString::fromUtf8(detail ? detail : "");
    if (BAPP_Application::isMainThread() && !force) {
        if (type == IMA_DeviceManagerSocketEvent::ReportError)
            m_manager->reportError(from, first, second);
        else if (type == IMA_DeviceManagerSocketEvent::ReportWarning)
            m_manager->reportWarning(from, first, second);
        else
            m_manager->reportDebugMessage(from, first, second);
        return;
    }
    auto* e = new IMA_DeviceManagerSocketEvent(type);
    e->object = from;
    e->firstText = first;
    e->secondText = second;
    post(e);
}

void IMA_DeviceManagerSocket::reportDebugMessage(IMA_ObjectInterface* from, char const* message, char const* detail,
                                                 bool force)
{
    report(IMA_DeviceManagerSocketEvent::ReportDebugMessage, from, message, detail, force);
}

void IMA_DeviceManagerSocket::reportError(IMA_ObjectInterface* from, char const* message, char const* detail, bool force)
{
    report(IMA_DeviceManagerSocketEvent::ReportError, from, message, detail, force);
}

void IMA_DeviceManagerSocket::reportWarning(IMA_ObjectInterface* from, char const* message, char const* detail,
                                            bool force)
{
    report(IMA_DeviceManagerSocketEvent::ReportWarning, from, message, detail, force);
}

void IMA_DeviceManagerSocket::propertyChanged(IMA_ObjectInterface*, char const*) {}

void IMA_DeviceManagerSocket::deviceAdded(IMA_DeviceDriverInterface* driver, IMA_DeviceInterface* device)
{
    if (!BAPP_Application::isMainThread()) {
        auto* e = new IMA_DeviceManagerSocketEvent(IMA_DeviceManagerSocketEvent::DeviceAdded);
        e->driver = driver;
        e->device = device;
        post(e);
        return;
    }
    addDeviceNow(driver, device);
}

void IMA_DeviceManagerSocket::addDeviceNow(IMA_DeviceDriverInterface* driver, IMA_DeviceInterface* device)
{
    auto* wrapper = qobject_cast<IMA_DeviceDriver*>(m_manager->wrapperOf(driver));
    if (!wrapper) {
        // The host owns every announced device: one nobody can use goes now.
        delete device;
        return;
    }
    // Announced twice: one wrapper owns it already.
    if (!device || m_manager->wrapperOf(device))
        return;
    m_manager->attachDevice(wrapper, device);
}

void IMA_DeviceManagerSocket::deviceDisconnected(IMA_DeviceDriverInterface* driver, IMA_DeviceInterface* device)
{
    if (!BAPP_Application::isMainThread()) {
        auto* e = new IMA_DeviceManagerSocketEvent(IMA_DeviceManagerSocketEvent::DeviceDisconnected);
        e->driver = driver;
        e->device = device;
        post(e);
        return;
    }
    disconnectDeviceNow(device);
}

void IMA_DeviceManagerSocket::disconnectDeviceNow(IMA_DeviceInterface* device)
{
    QObject* known = m_manager->wrapperOf(device);
    auto* wrapper = qobject_cast<IMA_Device*>(known);
    if (!wrapper) {
        // Withdrawn before, or another kind of object: someone else owns it.
        if (!known && device && !m_manager->wasWithdrawn(device))
            delete device;
        return;
    }
    m_manager->detachDevice(wrapper);
}

void IMA_DeviceManagerSocket::sessionCaptureStatus(IMA_SessionInterface* session, IMA_Parameters const* status)
{
    if (!BAPP_Application::isMainThread()) {
        auto* e = new IMA_DeviceManagerSocketEvent(IMA_DeviceManagerSocketEvent::SessionCaptureStatus);
        e->session = session;
        e->parameters = status ? status->clone(false) : nullptr;
        post(e);
        return;
    }
    captureStatusNow(session, status);
}

void IMA_DeviceManagerSocket::captureStatusNow(IMA_SessionInterface* session, IMA_Parameters const* status)
{
    auto* wrapper = qobject_cast<IMA_Session*>(m_manager->wrapperOf(session));
    if (!wrapper || !status)
        return;
    const double completion = status->getDouble(IMA_KEY_COMPLETION, 0);
    const long long type = status->getInteger(IMA_KEY_TYPE, 0);
    if (type == IMA_CAPTURE_TYPE_PREVIEW) {
        emit wrapper->previewStatus(completion);
        return;
    }
    // A capture's progress would come after its image otherwise.
    if (!wrapper->isDelivering() && wrapper->pendingCaptureCount() == 0)
        emit wrapper->captureStatus(completion);
}

void IMA_DeviceManagerSocket::sessionCapture(IMA_SessionInterface* session, IMA_Parameters const* result,
                                             IMA_PixelData* buffer, bool force)
{
    if (BAPP_Application::isMainThread() && !force) {
        auto* wrapper = qobject_cast<IMA_Session*>(m_manager->wrapperOf(session));
        if (wrapper && result)
            wrapper->sessionCapture(result, buffer, false);
        return;
    }
    if (!result)
        return;
    const bool preview = result->getInteger(IMA_KEY_TYPE, 0) != IMA_CAPTURE_TYPE_CAPTURE;
    if (preview) {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_pendingPreviews > kMaxPendingPreviews)
            return; // dropped; the caller keeps its buffer and set
    }
    auto* e = new IMA_DeviceManagerSocketEvent(IMA_DeviceManagerSocketEvent::SessionCapture);
    e->session = session;
    e->parameters = result->clone(false);
    e->pixels = buffer;
    if (preview) {
        // Checked again and counted in one step, so two plug-in threads
        // cannot both pass the limit.
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_pendingPreviews > kMaxPendingPreviews) {
            delete e;
            return;
        }
        ++m_pendingPreviews;
        e->counted = true;
        e->owner = this;
        m_queuedPreviews.push_back(e);
    }
    post(e);
}

void IMA_DeviceManagerSocket::forgetPreview(IMA_DeviceManagerSocketEvent* e)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (m_closing)
        return;
    auto it = std::find(m_queuedPreviews.begin(), m_queuedPreviews.end(), e);
    if (it == m_queuedPreviews.end())
        return;
    m_queuedPreviews.erase(it);
    --m_pendingPreviews;
}

void IMA_DeviceManagerSocket::RemoveQueuedCaptureEvent()
{
    std::vector<IMA_DeviceManagerSocketEvent*> withdrawn;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        withdrawn.swap(m_queuedPreviews);
        m_pendingPreviews -= int(withdrawn.size());
        for (IMA_DeviceManagerSocketEvent* e : withdrawn) {
            e->withdrawn = true;
            // Released now: the frames are not wanted, their buffers may be large.
            e->releasePayload();
        }
    }
}

int IMA_DeviceManagerSocket::pendingPreviews() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_pendingPreviews;
}

bool IMA_DeviceManagerSocket::event(QEvent* qe)
{
    // Taken over before anything is read, its type included: the poster wrote
    // it on another thread. An event no thread released is left as it is.
    VZ_TAKE_OVER(qe);
    const int type = int(qe->type());
    if (type < IMA_DeviceManagerSocketEvent::DeviceAdded || type > IMA_DeviceManagerSocketEvent::ReportDebugMessage) {
        QObject::event(qe); // deferred deletes and the like still work
        return true;
    }
    auto* e = static_cast<IMA_DeviceManagerSocketEvent*>(qe);
    e->handled = true;
    switch (type) {
    case IMA_DeviceManagerSocketEvent::DeviceAdded:
        addDeviceNow(e->driver, e->device);
        break;
    case IMA_DeviceManagerSocketEvent::DeviceDisconnected:
        disconnectDeviceNow(e->device);
        break;
    case IMA_DeviceManagerSocketEvent::SessionCapture: {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            if (e->withdrawn)
                return true;
            if (e->counted) {
                auto it = std::find(m_queuedPreviews.begin(), m_queuedPreviews.end(), e);
                if (it != m_queuedPreviews.end()) {
                    m_queuedPreviews.erase(it);
                    --m_pendingPreviews;
                }
            }
        }
        auto* wrapper = qobject_cast<IMA_Session*>(m_manager->wrapperOf(e->session));
        if (wrapper && e->parameters)
            wrapper->sessionCapture(e->parameters, e->pixels.p, false);
        e->releasePayload();
        break;
    }
    case IMA_DeviceManagerSocketEvent::SessionCaptureStatus:
        captureStatusNow(e->session, e->parameters);
        e->releasePayload();
        break;
    case IMA_DeviceManagerSocketEvent::ReportError:
        m_manager->reportError(e->object, e->firstText, e->secondText);
        break;
    case IMA_DeviceManagerSocketEvent::ReportWarning:
        m_manager->reportWarning(e->object, e->firstText, e->secondText);
        break;
    case IMA_DeviceManagerSocketEvent::ReportDebugMessage:
        m_manager->reportDebugMessage(e->object, e->firstText, e->secondText);
        break;
    }
    return true;
}
