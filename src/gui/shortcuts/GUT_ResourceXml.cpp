/*
 * Turns a resource name into a parsed DOM tree: the name is checked, resolved to a path, and the
 * file is read whole before parsing. A failure at a step ends in an exception carrying the text
 * the caller supplied for it. The small helpers read attributes and translate the texts found in
 * them; help texts go through a configured string table first.
 */
#include "gui/shortcuts/GUT_ResourceXml.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_Config.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

bool GUT_IsSafeResourceName(const UT_String& name)
{
    const QString n = name.ToQString();
    if (n.isEmpty() || n.startsWith('/') || QFileInfo(n).isAbsolute())
        return false;
    // Whole components are compared, so "a/../b" is refused while "a..b/c" passes.
    for (const QString& part : n.split('/'))
        if (part == "..")
            return false;
    return true;
}

QDomDocument GUT_ReadResourceXml(const UT_String& name, const char* openError, const char* parseError)
{
    if (!GUT_IsSafeResourceName(name))
        throw std::runtime_error(openError);
    const UT_String path = RM_CoreResource::RM_GetResourcePath(name);
    QFile file(path.ToQString());
    // An empty path counts as a file that cannot be opened, so both cases give the same message.
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error(openError);
    QDomDocument doc;
    if (!doc.setContent(&file)) {
        file.close();
        throw std::runtime_error(parseError);
    }
    file.close();
    return doc;
}

QString GUT_Attr(const QDomElement& element, const char* name)
{
    return element.attribute(QString::fromLatin1(name));
}

QString GUT_Translate(const char* context, const QString& text)
{
    const QByteArray source = text.toUtf8();
    return QCoreApplication::translate(context, source.constData());
}

QString GUT_HelpString(const QString& key)
{
    const UT_String table = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::HelpStringTable);
    // Before the configuration is registered, the product's table.
    const std::string tableName = table.empty() ? std::string("UI_HelpStrings") : table.utf8();
    const UT_String text = UT_LoadString(UT_String(key), tableName.c_str());
    return GUT_Translate("Context Help", text.ToQString());
}
