#pragma once
// Talks to the message server: asks for a context's message description and
// for message images, keeps the requests in flight, parses what arrives into
// the caller's objects and reports through signals (delivered directly, on
// the GUI thread, from inside the completion).
//
// A description request is the configuration's urlPath followed by its
// argFormat, with "#PRODUCTID#", "#PRODUCTVERSION#" (dots removed),
// "#BUILDNUMBER#", "#MSGCONTEXT#" and "#LANGUAGE#" replaced in that order,
// case-sensitively, every occurrence, the values inserted as they are. An
// image request uses only the host and the path of its URL. Both go over
// HTTPS as WM_LoaderSettings.h says; request ids are the loader's own
// positive counter, unique for its life.
//
// Completion: a transport error, a reply over its size bound or its time
// (WM_Error 6 and 7), a description that does not parse or is not valid,
// or an image that does not decode emits error(); a valid description emits
// requestReady then messageReady, an image requestReady then imageReady; an
// empty description ("result" 0) ends silently. Once setClosed() is called,
// replies that still arrive are dropped without a signal.

#include "webmessages/WM_Error.h"
#include "webmessages/WM_LoaderSettings.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <map>

class QBuffer;
class QNetworkAccessManager;
class QNetworkReply;
class QPixmap;
class WM_WebMessageData;

class WM_MessageLoader : public QObject {
    Q_OBJECT
public:
    WM_MessageLoader();
    ~WM_MessageLoader() override;

    // The request id, 0 when nothing was sent (no application context or no target).
    int DoMessageDataRequest(const QString& msgContext, WM_WebMessageData* to);
    // The request id, 0 without a target.
    int DoMessageImageRequest(const QUrl& url, QPixmap* to);

    // The request text of a context before it is sent (path and query).
    static QString requestText(const QString& msgContext);

    const WM_LoaderSettings& settings() const { return _settings; }
    // For the requests sent afterwards.
    void setSettings(const WM_LoaderSettings& settings) { _settings = settings; }

    // The provider stops talking to the server: never undone.
    void setClosed() { _closed = true; }
    bool isClosed() const { return _closed; }
    bool isPending(int reqID) const { return _pendingRequests.count(reqID) != 0; }
    int pendingCount() const { return int(_pendingRequests.size()); }

signals:
    void requestReady(int reqID);
    void messageReady(int reqID);
    void imageReady(int reqID);
    void error(WM_Error e);

protected slots:
    void onRequestFinished(int reqID, bool bError);

protected:
    WM_Error receiveMessage(int reqID);
    WM_Error receiveImage(int reqID);

private:
    struct RequestInfo {
        QBuffer* bufferPtr = nullptr;
        bool bIsMessage = true;
        WM_WebMessageData* webMessagePtr = nullptr;
        QPixmap* imagePtr = nullptr;
        QNetworkReply* reply = nullptr;
        qint64 limit = 0;
        // Set when the loader itself ended the transfer (too long, too slow).
        WM_Error::Type abortReason = WM_Error::NoError;
        // The transport's verdict, set when the transfer finished.
        WM_Error transportError;
    };

    int send(const QUrl& url, bool isMessage, WM_WebMessageData* message, QPixmap* image);
    void collect(int reqID);
    void abortRequest(int reqID, WM_Error::Type reason);
    void transferFinished(int reqID);
    void forget(int reqID);

    QNetworkAccessManager* _client = nullptr;
    bool _closed = false;
    std::map<int, RequestInfo> _pendingRequests;
    int _lastRequestId = 0;
    WM_LoaderSettings _settings;
};
