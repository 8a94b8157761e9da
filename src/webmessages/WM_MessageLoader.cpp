/*
 * Fetches message descriptions and pictures over HTTPS into objects the caller supplies. Each
 * request has an id and an entry in _pendingRequests with its buffer, size limit and target: send
 * creates it, collect fills the buffer as bytes arrive, and transferFinished settles the outcome.
 * onRequestFinished then passes the body to receiveMessage or receiveImage, or emits error. The
 * connected lambdas capture the id, not the entry, so the handlers look the entry up again and
 * stop when it is gone.
 */
#include "webmessages/WM_MessageLoader.h"

#include "gui/base/WM_WebMessageNames.h"
#include "gui/dialogs/WM_AppContext.h"
#include "webmessages/WM_Check.h"
#include "webmessages/WM_Config.h"
#include "webmessages/WM_MessageProvider.h"
#include "webmessages/WM_WebMessageData.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <climits>

WM_MessageLoader::WM_MessageLoader() : _client(new QNetworkAccessManager), _settings(WM_LoaderSettings::fromPreferences())
{
    qRegisterMetaType<WM_Error>();
}

WM_MessageLoader::~WM_MessageLoader()
{
    // The connections go first: otherwise the end of a transfer could call transferFinished while
    // its entry and buffer are being freed.
    disconnect();
    _client->disconnect();
    for (auto& [id, info] : _pendingRequests) {
        if (info.reply)
            info.reply->disconnect(this);
        delete info.bufferPtr;
    }
    _pendingRequests.clear();
    // Abandons the transfers still in flight with their replies.
    delete _client;
}

QString WM_MessageLoader::requestText(const QString& msgContext)
{
    const WM_AppContext* app = WM_MessageProvider::appContext();
    const WM_Config* config = WM_MessageProvider::config();
    QString text = config->urlPath() + config->argFormat();
    if (!app)
        return text;
    text.replace(WM_XML_tags::appIDToken, app->getWebAppID(), Qt::CaseSensitive);
    // The version loses its dots, so 4.2.1 is sent as 421; remove() changes the string in place,
    // hence the copy.
    text.replace(WM_XML_tags::appVersionToken, QString(app->getAppVersion()).remove(QLatin1Char('.')),
                 Qt::CaseSensitive);
    text.replace(WM_XML_tags::appBuildNumberToken, app->getAppBuildNumber(), Qt::CaseSensitive);
    text.replace(WM_XML_tags::msgContextToken, msgContext, Qt::CaseSensitive);
    text.replace(WM_XML_tags::languageToken, app->getLanguage(), Qt::CaseSensitive);
    return text;
}

// Returns the id of the new request, or 0 when there is no application context or no target. The
// reply is parsed into the target later, through the stored pointer, so the caller must keep the
// object alive until the request ends.
int WM_MessageLoader::DoMessageDataRequest(const QString& msgContext, WM_WebMessageData* to)
{
    if (!WM_ASSERT(WM_MessageProvider::appContext() && to))
        return 0;
    const QString text = requestText(msgContext);

    // The request text is the path and the query of the address on the server.
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    // From "/get?ctx=3" the path is "/get" and the query "ctx=3"; without a question mark the
    // whole text is the path. The leading slash is needed because QUrl rejects a relative path
    // once a host is set.
    QString path = question < 0 ? text : text.left(question);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(_settings.host.isEmpty() ? WM_MessageProvider::config()->host() : _settings.host);
    url.setPort(_settings.port);
    url.setPath(path, QUrl::TolerantMode);
    if (question >= 0)
        url.setQuery(text.mid(question + 1), QUrl::TolerantMode);

    const int reqID = send(url, true, to, nullptr);
    WM_Print(QStringLiteral("NEW DATA REQUEST(id=%1) : %2").arg(reqID).arg(text));
    return reqID;
}

int WM_MessageLoader::DoMessageImageRequest(const QUrl& url, QPixmap* to)
{
    WM_ASSERT(url.isValid() && to);
    if (!to)
        return 0;
    WM_ASSERT_TEXT(!url.host().isEmpty(), "url.hasHost()");

    // Only the host and the path: scheme, port, query and fragment are not ours to follow.
    QUrl target;
    target.setScheme(QStringLiteral("https"));
    target.setHost(url.host());
    target.setPort(_settings.port);
    // The path is read and set in encoded form, so "/a%20b.png" stays as it is. The default mode
    // of setPath would escape the percent sign again and ask for "/a%2520b.png".
    target.setPath(url.path(QUrl::FullyEncoded), QUrl::TolerantMode);

    const int reqID = send(target, false, nullptr, to);
    WM_Print(QStringLiteral("NEW IMAGE REQUEST(id=%1) : %2").arg(reqID).arg(url.path()));
    return reqID;
}

int WM_MessageLoader::send(const QUrl& url, bool isMessage, WM_WebMessageData* message, QPixmap* image)
{
    // After INT_MAX the ids start again at 1, which avoids signed overflow and keeps 0 free for
    // "no request". An id still pending is skipped.
    do {
        _lastRequestId = _lastRequestId == INT_MAX ? 1 : _lastRequestId + 1;
    } while (_pendingRequests.count(_lastRequestId) != 0);
    const int reqID = _lastRequestId;

    QNetworkRequest request(url);
    // This is a copy, so the extra authorities apply to this request and not to the program's
    // other connections. They join those already configured; a file that yields none is reported
    // and the request goes on without them.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!_settings.trustedCertificates.isEmpty()) {
        const QList<QSslCertificate> authorities =
            QSslCertificate::fromPath(_settings.trustedCertificates, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        WM_ASSERT(!authorities.isEmpty());
        tls.addCaCertificates(authorities);
    }
    request.setSslConfiguration(tls);
    // A redirection is an answer of its own, never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Setting this header by hand also stops Qt from decompressing the body itself, so the bytes
    // counted here can be compared with Content-Length.
    request.setRawHeader("Accept-Encoding", "identity");

    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    WM_ASSERT_TEXT(_pendingRequests.find(reqID) == _pendingRequests.end(),
                   "_pendingRequests.find(reqID) == _pendingRequests.end()");
    // The entry owns the buffer until forget or the destructor deletes it; the two target pointers
    // are only borrowed.
    RequestInfo& info = _pendingRequests[reqID];
    info.bufferPtr = buffer;
    info.bIsMessage = isMessage;
    info.webMessagePtr = message;
    info.imagePtr = image;
    info.limit = isMessage ? _settings.maxDescriptionBytes : _settings.maxImageBytes;

    QNetworkReply* reply = _client->get(request);
    info.reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reqID] { collect(reqID); });
    connect(reply, &QIODevice::readyRead, this, [this, reqID] { collect(reqID); });
    connect(reply, &QNetworkReply::finished, this, [this, reqID] { transferFinished(reqID); });
    // As a child of the reply the timer goes away with it. It limits the whole transfer, not the
    // idle time: with 30000 ms, a reply still trickling in after 30 seconds is aborted.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, reqID] { abortRequest(reqID, WM_Error::Aborted); });
    deadline->start(_settings.timeoutMs);
    return reqID;
}

void WM_MessageLoader::collect(int reqID)
{
    const auto itr = _pendingRequests.find(reqID);
    if (itr == _pendingRequests.end() || !itr->second.reply)
        return;
    RequestInfo& info = itr->second;
    const QVariant announced = info.reply->header(QNetworkRequest::ContentLengthHeader);
    // A length announced over the limit ends the request without reading the body: 300000 is
    // refused for a description, whose default limit is 262144.
    if (announced.isValid() && announced.toLongLong() > info.limit) {
        abortRequest(reqID, WM_Error::WrongContentLength);
        return;
    }
    while (info.reply->bytesAvailable() > 0) {
        const qint64 room = info.limit - info.bufferPtr->size();
        // One byte more than fits is asked for, so an overflow shows at once. With 262000 of
        // 262144 bytes stored, room is 144; getting 145 bytes means the body is too long, while a
        // body of exactly the limit passes.
        const QByteArray bytes = info.reply->read(room + 1);
        if (bytes.size() > room) {
            abortRequest(reqID, WM_Error::WrongContentLength);
            return;
        }
        if (bytes.isEmpty())
            break;
        info.bufferPtr->write(bytes);
    }
}

void WM_MessageLoader::abortRequest(int reqID, WM_Error::Type reason)
{
    const auto itr = _pendingRequests.find(reqID);
    if (itr == _pendingRequests.end() || !itr->second.reply)
        return;
    // The reason is stored before abort(), which makes Qt report OperationCanceledError; without
    // it a WrongContentLength would end up as Aborted.
    itr->second.abortReason = reason;
    // finished() follows, possibly at once: the entry must not be touched after this.
    itr->second.reply->abort();
}

void WM_MessageLoader::transferFinished(int reqID)
{
    const auto itr = _pendingRequests.find(reqID);
    if (itr == _pendingRequests.end())
        return;
    RequestInfo& info = itr->second;
    QNetworkReply* reply = info.reply;
    if (!reply)
        return;
    // A null reply marks the transfer as over: collect and abortRequest return early, and forget
    // does not abort or delete it a second time. deleteLater keeps the reply readable for the rest
    // of this method.
    info.reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    // Takes what arrived after the last collect, under the same limit. The bytes of an aborted
    // transfer are left alone.
    if (info.abortReason == WM_Error::NoError && reply->error() != QNetworkReply::OperationCanceledError &&
        reply->bytesAvailable() > 0) {
        const qint64 room = info.limit - info.bufferPtr->size();
        const QByteArray rest = reply->read(room + 1);
        if (rest.size() > room)
            info.abortReason = WM_Error::WrongContentLength;
        else
            info.bufferPtr->write(rest);
    }

    // The loader's own reason takes precedence over the error Qt reports.
    if (info.abortReason != WM_Error::NoError) {
        info.transportError = WM_Error(info.abortReason, reqID);
    } else {
        info.transportError = WM_Error::fromNetworkError(reply->error(), reqID);
        // A body of another length than announced (when nothing re-encoded it).
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool plain = !reply->hasRawHeader("Content-Encoding") ||
                           reply->rawHeader("Content-Encoding").trimmed().compare("identity", Qt::CaseInsensitive) == 0;
        // With 1000 bytes announced and 600 received the kind is WrongContentLength, even if Qt
        // reports a closed connection. Other failures, such as a 404, keep the kind
        // fromNetworkError gave them.
        if (announced.isValid() && plain && announced.toLongLong() != info.bufferPtr->size() &&
            (reply->error() == QNetworkReply::NoError || reply->error() == QNetworkReply::RemoteHostClosedError))
            info.transportError = WM_Error(WM_Error::WrongContentLength, reqID);
    }
    onRequestFinished(reqID, info.transportError.type() != WM_Error::NoError);
}

void WM_MessageLoader::forget(int reqID)
{
    const auto itr = _pendingRequests.find(reqID);
    if (itr == _pendingRequests.end())
        return;
    if (itr->second.reply) {
        QNetworkReply* reply = itr->second.reply;
        // Disconnecting before abort() keeps finished() from calling transferFinished on the entry
        // about to be erased.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    delete itr->second.bufferPtr;
    _pendingRequests.erase(itr);
}

void WM_MessageLoader::onRequestFinished(int reqID, bool bError)
{
    auto itr = _pendingRequests.find(reqID);
    // Once _closed is set, a finished transfer only has its entry removed: nothing is parsed and
    // no signal is emitted.
    if (_closed) {
        WM_ASSERT(itr != _pendingRequests.end());
        forget(reqID);
        return;
    }

    WM_Error e;
    if (bError) {
        // The error is copied out because forget erases the entry that holds it.
        e = itr != _pendingRequests.end() ? itr->second.transportError : WM_Error(WM_Error::UnknownError, reqID);
        if (e.type() == WM_Error::NoError)
            e = WM_Error(WM_Error::UnknownError, reqID);
        if (WM_ASSERT(itr != _pendingRequests.end()))
            forget(reqID);
    } else if (itr != _pendingRequests.end()) {
        if (itr->second.bIsMessage) {
            e = receiveMessage(reqID);
        } else if (itr->second.imagePtr) {
            e = receiveImage(reqID);
        } else {
            WM_ASSERT(0);
            forget(reqID);
        }
        if (e.type() == WM_Error::NoError)
            WM_Print(QStringLiteral("REQUEST RECEIVED SUCCESSFULY (ID=%1)").arg(reqID));
    }

    if (e.type() != WM_Error::NoError)
        emit error(e);
}

WM_Error WM_MessageLoader::receiveMessage(int reqID)
{
    const auto itr = _pendingRequests.find(reqID);
    if (!WM_ASSERT(itr != _pendingRequests.end()))
        return WM_Error(WM_Error::UnknownError, reqID);
    WM_ASSERT(itr->second.bIsMessage && itr->second.webMessagePtr);
    WM_ASSERT(itr->second.bufferPtr);
    WM_WebMessageData* target = itr->second.webMessagePtr;
    if (!itr->second.bufferPtr || !target) {
        forget(reqID);
        return WM_Error(WM_Error::UnknownError, reqID);
    }

    // The copy shares the buffer's bytes by reference count, so they survive when forget deletes
    // the buffer. The entry is gone before the signals go out, so a slot can start a new request
    // without meeting this one.
    const QByteArray bytes = itr->second.bufferPtr->data();
    forget(reqID);
    WM_WebMessageData& info = *target;
    if (!info.loadFromXml(bytes))
        return WM_Error(WM_Error::InvalidResponse, reqID);
    // An empty description is not a failure: neither error nor the ready signals are emitted.
    if (info.isEmpty())
        return WM_Error();
    if (!WM_ASSERT(info.isValid()))
        return WM_Error(WM_Error::InvalidResponse, reqID);
    emit requestReady(reqID);
    emit messageReady(reqID);
    return WM_Error();
}

WM_Error WM_MessageLoader::receiveImage(int reqID)
{
    const auto itr = _pendingRequests.find(reqID);
    if (!WM_ASSERT(itr != _pendingRequests.end()))
        return WM_Error(WM_Error::UnknownError, reqID);
    WM_ASSERT(!itr->second.bIsMessage && itr->second.imagePtr);
    WM_ASSERT(itr->second.bufferPtr);
    QPixmap* image = itr->second.imagePtr;
    if (!itr->second.bufferPtr || !image) {
        forget(reqID);
        return WM_Error(WM_Error::UnknownError, reqID);
    }

    // Must come before forget, which deletes the buffer. Bytes that Qt cannot decode leave the
    // pixmap null, and that becomes InvalidResponse below.
    image->loadFromData(itr->second.bufferPtr->data());
    forget(reqID);
    WM_Error result;
    if (!WM_ASSERT(!image->isNull())) {
        result = WM_Error(WM_Error::InvalidResponse, reqID);
    } else {
        emit requestReady(reqID);
        emit imageReady(reqID);
    }
    return result;
}
