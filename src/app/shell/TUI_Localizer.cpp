#include "app/shell/TUI_Localizer.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_SkinsManager.h"
#include "core/strings/UT_String.h"

#include <QCoreApplication>
#include <QFileInfo>

QString TUI_Localizer::GetString(const QString& text) const
{
    if (text.isNull())
        return text;
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    return shown;
}

QString TUI_Localizer::GetResourcePath(const QString& name) const
{
    if (name.isNull())
        return name;
    const QString path = UT_SkinsManager::GetInstance()->GetResource(UT_String(name)).ToQString();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return path;
    return name;
}

QString TUI_Localizer::GetHelpString(const QString& key) const
{
    if (key.isNull())
        return key;
    const UT_String table = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::HelpStringTable);
    const std::string tableName = table.utf8();
    const QByteArray text = UT_LoadString(UT_String(key), tableName.c_str()).ToQString().toUtf8();
    return QCoreApplication::translate("Context Help", text.constData());
}
