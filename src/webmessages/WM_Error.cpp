/*
 * Turns failures of an HTTP transfer into a small set of kinds, and the kinds into texts.
 * fromNetworkError picks the kind for a Qt error, toString gives its text, and userFriendlyMessage
 * adds the request id when there is one.
 */
#include "webmessages/WM_Error.h"

// A number such as 8 or -1 becomes UnknownError here, while the constructor taking a Type keeps
// CorruptedFile (8) as it is. An enumerator selects that one, a plain int this one.
WM_Error::WM_Error(int clientError, int relatedRequest)
    : _type(clientError == 0 || (clientError >= 2 && clientError <= 7) ? Type(clientError) : UnknownError),
      _relatedRequest(relatedRequest)
{
}

WM_Error::~WM_Error() = default;

WM_Error WM_Error::fromNetworkError(QNetworkReply::NetworkError error, int relatedRequest)
{
    using E = QNetworkReply;
    switch (error) {
    // E:: names Qt's enumerators; the bare names in the returns are this class's own kinds.
    case E::NoError:
        return WM_Error(NoError, relatedRequest);
    case E::HostNotFoundError:
        return WM_Error(HostNotFound, relatedRequest);
    case E::ConnectionRefusedError:
        return WM_Error(ConnectionRefused, relatedRequest);
    case E::RemoteHostClosedError:
        return WM_Error(UnexpectedClose, relatedRequest);
    case E::OperationCanceledError:
    case E::TimeoutError:
        return WM_Error(Aborted, relatedRequest);
    default:
        break;
    }
    // Content (2xx), protocol (3xx) and server (4xx) ranges of the network
    // error numbers: the server answered, but not with what was asked.
    const int code = int(error);
    // For example, 203 (content not found) gives InvalidResponse, while a proxy error such as 101
    // falls through to UnknownError.
    if (code >= 201 && code <= 499)
        return WM_Error(InvalidResponse, relatedRequest);
    return WM_Error(UnknownError, relatedRequest);
}

QString WM_Error::toString(Type type)
{
    switch (type) {
    case HostNotFound:
        return QStringLiteral("Host not found");
    case ConnectionRefused:
        return QStringLiteral("Connection to server refused");
    case UnexpectedClose:
        return QStringLiteral("Server has close connection unexpectly");
    case InvalidResponse:
        return QStringLiteral("Invalid response from server");
    case WrongContentLength:
        return QStringLiteral("Invalid response length from sereur");
    case Aborted:
        return QStringLiteral("Connection aborted");
    case CorruptedFile:
        return QStringLiteral("Received file corupted");
    default:
        return QStringLiteral("Unknown error");
    }
}

QString WM_Error::userFriendlyMessage() const
{
    // Id 0 stands for no request, as in the loader, which returns 0 when nothing was sent.
    if (_relatedRequest != 0)
        return QStringLiteral("An error occurred while receiving request (id = %1) because of the error: %2")
            .arg(_relatedRequest)
            .arg(toString(_type));
    return QStringLiteral("An error occurred : %1").arg(toString(_type));
}
