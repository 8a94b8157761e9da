#include "webmessages/WM_Config.h"

#include "gui/base/WM_WebMessageNames.h"
#include "webmessages/WM_Check.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>

WM_Context::WM_Context(int id, const QString& sdesc, const QString& reqArg, const QString& fileName)
    : id(id), sdesc(sdesc), reqArg(reqArg), fileName(fileName)
{
}

namespace {

// The text of the first element named tag below parent, or a null string
// when there is none (after the check and the "missing" message).
QString firstText(const QDomElement& parent, const QString& tag, const char* missing)
{
    const QDomNodeList list = parent.elementsByTagName(tag);
    WM_ASSERT(list.count() == 1);
    if (list.isEmpty()) {
        WM_FAIL(QString::fromLatin1(missing));
        return QString();
    }
    return list.at(0).toElement().text();
}

} // namespace

WM_Config::WM_Config(const QString& path)
{
    QFile file(path);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file)) {
        WM_FAIL(QStringLiteral("Config file is missing or invalid"));
        return;
    }
    const QDomElement root = doc.documentElement();

    const QDomNodeList servers = root.elementsByTagName(WM_XML_tags::server);
    WM_ASSERT_TEXT(servers.count() == 1, "list.count() == 1");
    if (servers.isEmpty()) {
        WM_FAIL(QStringLiteral("Missing Server node in config file"));
    } else {
        const QDomElement server = servers.at(0).toElement();
        _host = firstText(server, WM_XML_tags::host, "Missing Server host in config file");
        _urlPath = firstText(server, WM_XML_tags::urlPath, "Missing Server urlPath in config file");
        _argFormat = firstText(server, WM_XML_tags::argFormat, "Missing Server argFormat in config file");
        const QString rate = firstText(server, WM_XML_tags::refreshrate, "Missing Server _refreshrate in config file");
        bool ok = false;
        const int hours = rate.toInt(&ok, 10);
        _refreshRate = ok ? hours : 0;
    }

    const QDomNodeList contextLists = root.elementsByTagName(WM_XML_tags::contexts);
    WM_ASSERT_TEXT(contextLists.count() == 1, "list.count() == 1");
    if (contextLists.isEmpty()) {
        WM_FAIL(QStringLiteral("Missing Contexts node in config file"));
        return;
    }
    for (QDomNode node = contextLists.at(0).firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != WM_XML_tags::context)
            continue;
        const QString ID = element.attribute(WM_XML_tags::id);
        const QString sdesc = element.attribute(WM_XML_tags::sdesc);
        const QString reqArg = element.attribute(WM_XML_tags::reqArg);
        const QString fileName = element.attribute(WM_XML_tags::fileName);
        WM_ASSERT_TEXT(addContext(WM_Context(ID.toInt(), sdesc, reqArg, fileName)),
                       "addContext( WM_Context( ID.toInt(), sdesc, reqArg, fileName ) )");
    }
}

WM_Config::~WM_Config() = default;

bool WM_Config::addContext(const WM_Context& context)
{
    bool found = false;
    for (const WM_Context& known : _contexts)
        found = found || known.id == context.id;
    if (!WM_ASSERT(!found)) {
        WM_Warn(QStringLiteral("Trying to add a new web message context, but a existing context have the same ID"));
        return false;
    }
    _contexts.append(context);
    return true;
}

bool WM_Config::removeContext(int id)
{
    for (qsizetype i = 0; i < _contexts.size(); ++i) {
        if (_contexts.at(i).id == id) {
            _contexts.removeAt(i);
            return true;
        }
    }
    return false;
}
