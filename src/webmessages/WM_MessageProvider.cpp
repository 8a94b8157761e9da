// The provider's message handling: start and close, the refresh, each fetch
// from description to image, server errors, listeners and which message a
// context shows.
#include "webmessages/WM_MessageProvider.h"

#include "webmessages/WM_Check.h"
#include "webmessages/WM_Config.h"

#include <QFile>
#include <QMutexLocker>
#include <QUrl>

// Carries each fetched message through a chain of ownership: the loader fills a new WM_WebMessage
// in place while it waits in _pendingMessage, first under the id of its description request, then
// under that of its image request, until it ends in _loadedMessages or is deleted. The loader's
// signals drive these steps, and takeReply is the shared gate that removes the entry and rejects
// unusable messages. A fetched message becomes visible to getCurrentMessage once its image has
// arrived. An error sets _serverClosed, which holds back later refreshes and replies.
WM_MessageProvider* WM_MessageProvider::_instance = nullptr;

WM_MessageProvider* WM_MessageProvider::instance()
{
    if (!_instance)
        _instance = new WM_MessageProvider;
    return _instance;
}

WM_MessageProvider::WM_MessageProvider()
{
    connect(&_loader, &WM_MessageLoader::messageReady, this, &WM_MessageProvider::onMessageDataReady);
    connect(&_loader, &WM_MessageLoader::imageReady, this, &WM_MessageProvider::onMessageImageReady);
    connect(&_loader, &WM_MessageLoader::error, this, &WM_MessageProvider::onError);
}

WM_MessageProvider::~WM_MessageProvider()
{
    // closeServerConnection locks the pending mutex again, which works because the mutexes are
    // recursive. The lockers release at the end of this body, before the mutex members themselves
    // are destroyed.
    QMutexLocker messages(&_messagesMutex);
    QMutexLocker pending(&_pendingMutex);
    clearLoadedMessages();
    closeServerConnection();
}

void WM_MessageProvider::init(const WM_AppContext* appContext, bool update)
{
    WM_ASSERT(appContext);
    // The context comes first because the configuration and the cache folder are found through it.
    // The cache is read before the refresh so that the restored time of the last ask can hold the
    // requests back.
    attachAppContext(appContext);
    if (appContext)
        instance()->loadSavedMessages();
    if (update)
        instance()->updateRegistredMessage();
}

void WM_MessageProvider::close()
{
    // The cache is written while the messages and the context still exist, so this must stay ahead
    // of the delete and of forgetConfig(). A later instance() builds a new provider whose
    // connection is open again.
    instance()->storeSavedMessages();
    delete _instance;
    _instance = nullptr;
    forgetConfig();
}

void WM_MessageProvider::updateRegistredMessage()
{
    const QDateTime now = QDateTime::currentDateTime();
    // With a refresh rate of 24 the wait is 24 * 3600 = 86400 seconds: a call after 86399 seconds
    // returns here, one after exactly 86400 goes on. Without a valid last time there is no wait.
    if (_lastUpdate.isValid() && now < _lastUpdate.addSecs(qint64(config()->refreshRate()) * 3600))
        return;
    QMutexLocker pending(&_pendingMutex);
    // Whatever the replies will be: a failing server is not asked again at
    // every start.
    _lastUpdate = now;
    if (_serverClosed)
        return;
    for (const WM_Context& context : config()->contexts()) {
        // On the heap because the loader keeps the address of info() and writes there when the
        // reply comes; the object must not move or go away while its request is in flight.
        auto* message = new WM_WebMessage;
        const int reqID = _loader.DoMessageDataRequest(context.reqArg, message->info());
        if (reqID == 0 || !WM_ASSERT(_pendingMessage.find(reqID) == _pendingMessage.end())) {
            // Nothing went out (or the id is taken): nothing will answer it.
            delete message;
            continue;
        }
        _pendingMessage[reqID] = Pending{context.id, message};
    }
}

bool WM_MessageProvider::takeReply(int reqID, bool reportInvalid, Pending& entry)
{
    const auto found = _pendingMessage.find(reqID);
    if (found == _pendingMessage.end())
        return false;
    // The entry leaves the list before the checks, so a second reply with the same id finds
    // nothing. The message now belongs to this call, and to the caller once true is returned;
    // after false the caller must not touch entry.message, which may be deleted.
    entry = found->second;
    _pendingMessage.erase(found);
    if (!entry.message)
        return false;
    // Runs for the image reply as well, so a message that expires while its image is on the way is
    // still dropped.
    if (entry.message->info()->isValid() && !entry.message->info()->isOutOfDate())
        return true;
    if (reportInvalid)
        WM_Print(QStringLiteral("WEB MESSAGE ON SERVER IS INVALID OR OUT OF DATE..."));
    delete entry.message;
    return false;
}

void WM_MessageProvider::onMessageDataReady(int reqID)
{
    if (_serverClosed)
        return;
    QMutexLocker messages(&_messagesMutex);
    QMutexLocker pending(&_pendingMutex);
    Pending entry;
    if (!takeReply(reqID, true, entry))
        return;
    WM_WebMessage* message = entry.message;
    // Descriptions are compared before the image is asked for, so a message already held costs no
    // second request.
    for (const WM_WebMessage* known : _loadedMessages[entry.context]) {
        if (known && *known->info() == *message->info()) {
            delete message;
            return;
        }
    }
    const int imageID = _loader.DoMessageImageRequest(QUrl(message->info()->imageUrl()), message->image());
    if (imageID == 0 || !WM_ASSERT(_pendingMessage.find(imageID) == _pendingMessage.end())) {
        delete message;
        return;
    }
    // The same message waits again, now under the image request's id; the context is carried over
    // because the reply brings only an id.
    _pendingMessage[imageID] = Pending{entry.context, message};
}

void WM_MessageProvider::onMessageImageReady(int reqID)
{
    if (_serverClosed)
        return;
    QMutexLocker messages(&_messagesMutex);
    QMutexLocker listeners(&_listenersMutex);
    QMutexLocker pending(&_pendingMutex);
    Pending entry;
    if (!takeReply(reqID, false, entry))
        return;
    WM_WebMessage* message = entry.message;
    // Appended before the listeners are told, so one that calls getCurrentMessage from its
    // callback already finds it. The recursive mutexes let such a call through on the same thread.
    _loadedMessages[entry.context].append(message);
    // A copy of the list: a listener may leave while it is told.
    const QList<WM_MsgListener*> told = _listeners[entry.context];
    for (WM_MsgListener* listener : told)
        if (listener)
            listener->OnMessageReady(message);
}

void WM_MessageProvider::onError(WM_Error err)
{
    QMutexLocker pending(&_pendingMutex);
    // An error that belongs to no pending request finds nothing here but still closes the
    // connection.
    const auto found = _pendingMessage.find(err.relatedRequest());
    if (found != _pendingMessage.end()) {
        delete found->second.message;
        _pendingMessage.erase(found);
    }
    WM_Print(err.userFriendlyMessage() +
             QStringLiteral("\nClosing all comminication with the server......"));
    _serverClosed = true;
    closeServerConnection();
}

void WM_MessageProvider::closeServerConnection()
{
    QMutexLocker pending(&_pendingMutex);
    // Signals are cut and the loader closed before the messages are deleted, because requests
    // still in flight hold pointers into them.
    _loader.disconnect();
    _loader.setClosed();
    for (auto& [id, entry] : _pendingMessage)
        delete entry.message;
    _pendingMessage.clear();
}

bool WM_MessageProvider::getCurrentMessage(int context, WM_WebMessage& out)
{
    QMutexLocker messages(&_messagesMutex);
    const WM_WebMessage* best = nullptr;
    // The strict comparison keeps the first of equal numbers: with 5, 7, 7 the second entry wins.
    // Operator [] also adds an empty list for a context not seen before, which loadedContexts()
    // then reports.
    for (const WM_WebMessage* message : _loadedMessages[context])
        if (message && (!best || message->info()->uniqueID() > best->info()->uniqueID()))
            best = message;
    if (best) {
        out = *best;
        return true;
    }
    if (!WM_ASSERT(_appContext))
        return false;
    out = loadDefaultMessage(context);
    return true;
}

WM_WebMessage WM_MessageProvider::loadDefaultMessage(int context) const
{
    // Separates an unknown id from a known context whose file could not be used, so the second
    // case is not also reported as unknown.
    bool known = false;
    for (const WM_Context& entry : config()->contexts()) {
        if (entry.id != context)
            continue;
        known = true;
        const QString path = getResourceFilePath(entry.fileName);
        QFile file(path);
        const bool exists = !path.isEmpty() && file.exists();
        WM_ASSERT(exists);
        if (exists && file.open(QIODevice::ReadOnly)) {
            const WM_WebMessageData data(file.readAll());
            WM_ASSERT(data.isValid());
            QPixmap image;
            // For a default message the description's image address is taken as a resource file
            // name and looked up locally.
            const QString imagePath = getResourceFilePath(data.imageUrl());
            if (!imagePath.isEmpty())
                image.load(imagePath);
            WM_ASSERT(!image.isNull());
            // Returned even after a failed check, so the caller can receive a null picture or an
            // invalid description.
            return WM_WebMessage(data, image);
        }
        if (exists) {
            WM_Warn(QStringLiteral("Invalid default file for context %1").arg(context));
            WM_ASSERT_TEXT(false, "0");
        } else {
            WM_FAIL(QStringLiteral("Invalid default file for context %1").arg(context));
        }
    }
    if (!known)
        WM_FAIL(QStringLiteral("The context %1 is not known by web message controler, see the config file").arg(context));
    return WM_WebMessage();
}

void WM_MessageProvider::registerListener(int context, WM_MsgListener* listener)
{
    if (!listener)
        return;
    QMutexLocker listeners(&_listenersMutex);
    // Duplicates are kept: a listener registered twice for a context is told twice, and one
    // unregisterListener call takes away only one of the two.
    _listeners[context].append(listener);
}

void WM_MessageProvider::unregisterListener(WM_MsgListener* listener)
{
    QMutexLocker listeners(&_listenersMutex);
    for (auto& [context, list] : _listeners)
        list.removeOne(listener);
}

int WM_MessageProvider::listenerCount(int context) const
{
    QMutexLocker listeners(&_listenersMutex);
    const auto found = _listeners.find(context);
    return found == _listeners.end() ? 0 : int(found->second.size());
}

int WM_MessageProvider::pendingCount() const
{
    QMutexLocker pending(&_pendingMutex);
    return int(_pendingMessage.size());
}

QList<int> WM_MessageProvider::loadedIds(int context) const
{
    QMutexLocker messages(&_messagesMutex);
    QList<int> ids;
    // find() rather than operator [], which would add an entry and does not exist for a const map.
    // A null message is listed as 0.
    const auto found = _loadedMessages.find(context);
    if (found != _loadedMessages.end())
        for (const WM_WebMessage* message : found->second)
            ids << (message ? message->info()->uniqueID() : 0);
    return ids;
}

QList<int> WM_MessageProvider::loadedContexts() const
{
    QMutexLocker messages(&_messagesMutex);
    QList<int> contexts;
    for (const auto& [context, list] : _loadedMessages)
        contexts << context;
    return contexts;
}

void WM_MessageProvider::addLoadedMessage(int context, WM_WebMessage* message)
{
    QMutexLocker messages(&_messagesMutex);
    _loadedMessages[context].append(message);
}
