#pragma once
// What the menu tests share: a resource folder that is the program's own
// with some files replaced or added (menu files, goodies files, skins), the
// texts of a menu's items, and a scene with a drawing element and a peg for
// the status bar.
#include "app/shell/AppTestSupport.h"
#include "core/platform/PL_Bundle.h"
#include "core/settings/UT_SkinsManager.h"
#include "gui/commands/GUT_PopupMenu.h"
#include "support/TempDir.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <string>

// The program's resources, each entry linked, with files of the test's own
// written over them; the real folder comes back when it goes.
class ResourceOverlay {
public:
    ResourceOverlay() : m_previous(PL_Bundle::ResourceFolder())
    {
        const QDir real(QString::fromStdString(m_previous));
        const QString root = QString::fromStdString(m_dir.path());
        for (const QFileInfo& e : real.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (e.fileName() != "add-ons")
                QFile::link(e.absoluteFilePath(), root + "/" + e.fileName());
        QDir(root).mkpath("add-ons");
        PL_Bundle::SetResourceFolder(m_dir.path());
    }
    ~ResourceOverlay()
    {
        PL_Bundle::SetResourceFolder(m_previous);
        UT_SkinsManager::GetInstance()->GetLocalizedSkins();
    }
    // Writes name (relative to the folder) replacing a linked entry.
    void Write(const std::string& name, const std::string& content)
    {
        const QString path = QString::fromStdString(m_dir.file(name));
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content.data(), qint64(content.size()));
    }
    // A real folder in place of a linked one, holding the linked entries.
    void Unlink(const std::string& folder)
    {
        const QString path = QString::fromStdString(m_dir.file(folder));
        const QString target = QFileInfo(path).symLinkTarget();
        QFile::remove(path);
        QDir().mkpath(path);
        for (const QFileInfo& e : QDir(target).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QFile::link(e.absoluteFilePath(), path + "/" + e.fileName());
    }
    std::string Path() const { return m_dir.path(); }

private:
    TestTempDir m_dir;
    std::string m_previous;
};

// Item texts without their shortcut labels; "-" for a separator, a
// sub-menu's title followed by ">".
inline QStringList ItemTexts(const QWidget* menuOrBar)
{
    QStringList texts;
    for (QAction* a : menuOrBar->actions()) {
        if (a->isSeparator())
            texts << "-";
        else
            texts << a->text().section('\t', 0, 0) + (a->menu() && qobject_cast<const QMenu*>(menuOrBar) ? ">" : "");
    }
    return texts;
}

inline QMenu* TopMenu(const char* title)
{
    const auto& map = App()->MenuMap();
    const auto it = map.find(UT_String(title));
    return it == map.end() ? nullptr : it->second.menu;
}

// Opens a top-level menu by clicking its title in the menu bar.
inline QMenu* OpenTop(const char* title)
{
    // A command that closed a document rebuilds the menus on the next turn.
    QCoreApplication::processEvents();
    QMenu* menu = TopMenu(title);
    EXPECT_NE(menu, nullptr) << title;
    if (!menu)
        return nullptr;
    QMenuBar* bar = App()->GlobalMenuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
        ADD_FAILURE() << title << " did not open";
    return menu;
}

// Opens a sub-menu of an open menu by clicking its entry.
inline QMenu* OpenSub(QMenu* menu, const QString& title)
{
    QMenu* sub = menu ? GUT_PopupMenu::FindItem(menu, title) : nullptr;
    if (!sub)
        return nullptr;
    const QPoint at = menu->actionGeometry(sub->menuAction()).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 5000))
        ADD_FAILURE() << title.toStdString() << " did not open";
    return sub;
}

// Clicks the item of an open menu shown with text (its shortcut label aside).
inline void Choose(QMenu* menu, const QString& text)
{
    if (!menu)
        return;
    for (QAction* a : menu->actions())
        if (a->text().section('\t', 0, 0) == text) {
            EXPECT_TRUE(a->isEnabled()) << text.toStdString();
            const QPoint at = menu->actionGeometry(a).center();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            return;
        }
    ADD_FAILURE() << "no item " << text.toStdString() << " in " << ItemTexts(menu).join("|").toStdString();
}
