#pragma once
// The web-message configuration "wmessageconfig.xml": the message server
// (host, request path, argument format with the request tokens, refresh
// interval in hours) and the contexts that may show a message.
//
//   <anything>
//     <server> <host/> <urlPath/> <argFormat/> <refreshrate/> </server>
//     <contexts>
//       <context id="1" sdesc="..." reqArg="..." fileName="..."/>
//     </contexts>
//   </anything>
//
// "server" and "contexts" may sit anywhere below the root (the first one
// counts); the four settings anywhere below "server"; only direct "context"
// children of "contexts" count. Reading never fails: what is missing prints
// its check line (WM_Check.h) and stays empty or 0.

#include <QList>
#include <QString>

class WM_Context {
public:
    WM_Context(int id, const QString& sdesc, const QString& reqArg, const QString& fileName);
    WM_Context(const WM_Context&) = default;
    WM_Context& operator=(const WM_Context&) = default;
    ~WM_Context() = default;

    int id;
    // Short description: kept, not used.
    QString sdesc;
    // Replaces "#MSGCONTEXT#" in this context's requests.
    QString reqArg;
    // The default message, relative to the resource folders.
    QString fileName;
};

class WM_Config {
public:
    explicit WM_Config(const QString& path);
    virtual ~WM_Config();

    const QString& host() const { return _host; }
    const QString& urlPath() const { return _urlPath; }
    const QString& argFormat() const { return _argFormat; }
    int refreshRate() const { return _refreshRate; }
    const QList<WM_Context>& contexts() const { return _contexts; }

    // False (and the duplicate message) when the id is taken: the first stays.
    bool addContext(const WM_Context& context);
    // Removes the first context with this id; false when there is none.
    bool removeContext(int id);

private:
    QString _host;
    QString _urlPath;
    QString _argFormat;
    int _refreshRate = 0;
    QList<WM_Context> _contexts;
};
