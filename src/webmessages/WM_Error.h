#pragma once
// The error the message loader reports: a kind and the request it ended.
// Kinds 2 to 7 keep the numbers of the HTTP client errors they stand for;
// WM_MessageLoader maps the network layer's errors onto them.

#include <QMetaType>
#include <QNetworkReply>
#include <QString>

class WM_Error {
public:
    enum Type {
        NoError = 0,
        UnknownError = 1,
        HostNotFound = 2,
        ConnectionRefused = 3,
        UnexpectedClose = 4,
        InvalidResponse = 5,
        WrongContentLength = 6,
        Aborted = 7,
        CorruptedFile = 8,
    };

    WM_Error() = default;
    WM_Error(Type type, int relatedRequest) : _type(type), _relatedRequest(relatedRequest) {}
    // From an HTTP client error number: 0 and 2 to 7 keep their value, any
    // other becomes 1.
    WM_Error(int clientError, int relatedRequest);
    WM_Error(const WM_Error&) = default;
    WM_Error& operator=(const WM_Error&) = default;
    virtual ~WM_Error();

    // Host not found 2, refused 3, closed by the peer 4, protocol, content
    // and server errors 5, cancelled and timed out 7, TLS failures and
    // anything else 1.
    static WM_Error fromNetworkError(QNetworkReply::NetworkError error, int relatedRequest);

    Type type() const { return _type; }
    int relatedRequest() const { return _relatedRequest; }

    // "Unknown error" for 0, 1 and anything outside 2 to 8.
    static QString toString(Type type);
    // With a request: "An error occurred while receiving request (id = <id>)
    // because of the error: <text>"; without: "An error occurred : <text>".
    QString userFriendlyMessage() const;

private:
    Type _type = NoError;
    int _relatedRequest = 0;
};

Q_DECLARE_METATYPE(WM_Error)
