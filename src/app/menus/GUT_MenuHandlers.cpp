/*
 * Fills menus at the moment they open and acts on the chosen item, the two steps being linked by
 * an integer id that filling puts on an item and activation looks up. The page format and goodies
 * handlers resolve the id in a member table built while filling, so a menu has to be filled before
 * a choice from it can be found; the skin handler asks the skins manager instead. Page format and
 * skin compare against the shared preferences, both to check the current item and to ignore a
 * choice that changes nothing. A refill first clears the menu, so entries do not pile up between
 * openings.
 */
#include "app/menus/GUT_MenuHandlers.h"

#include "app/commands/VZS_ExternFile.h"
#include "app/shell/MainApplication.h"
#include "app/shell/VZSApplication.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/settings/UT_SkinsManager.h"
#include "gui/commands/GUT_PopupMenu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

// Appends an item carrying id; id menus keep their own bookkeeping.
QAction* AddItem(QMenu* menu, const QString& text, int id)
{
    // An id menu assigns and looks up its own items, so the action is fetched back through it; a
    // plain menu gets the id as the action's data. Either way the caller receives the action and
    // can add a check mark, icon or tooltip.
    if (auto* idMenu = qobject_cast<GUT_IdMenu*>(menu))
        return idMenu->findItem(idMenu->insertItem(text, id));
    QAction* action = menu->addAction(text);
    action->setData(id);
    return action;
}

// Skins are named by their folder "<name>.skin"; the preferences name the
// skin's style-sheet folder "<name>".
UT_String SkinName(const UT_String& folder)
{
    // Both spellings reduce to one form, so "Dark.skin" and "Dark" compare equal. The suffix test
    // is case-sensitive, and the 5 is the length of ".skin".
    QString name = folder.ToQString();
    if (name.endsWith(QLatin1String(".skin")))
        name.chop(5);
    return UT_String(name);
}

void Check(QAction* action)
{
    action->setCheckable(true);
    action->setChecked(true);
}

// The goodies sub-menu a file's entries go into: its root element's "name"
// (empty: straight into the menu).
UT_String GoodiesFileName(const UT_String& path)
{
    // A file that cannot be opened or parsed gives the same empty name as a root element without
    // the attribute, so neither case stops the menu from filling.
    QFile file(path.ToQString());
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return UT_String();
    return UT_String(doc.documentElement().attribute("name"));
}

// Clears the items and the sub-menus the handler made at the last opening.
void ClearMenu(QMenu* menu)
{
    // QMenu::clear() removes the entries but does not delete the sub-menu objects behind them, so
    // those are deleted separately. Only direct children marked "vz_filled" go; a sub-menu from
    // elsewhere stays alive. findChildren returns a list of its own, which deleting children does
    // not disturb.
    menu->clear();
    for (QMenu* sub : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (sub->property("vz_filled").toBool())
            delete sub;
}

} // namespace

// ---- language ----

GUT_LanguageMenuHandler::GUT_LanguageMenuHandler(QObject* parent)
    : QObject(parent), m_prefs(PR_Preferences::GetInstance())
{
}

void GUT_LanguageMenuHandler::PopulateDropDownMenu(eDropDownType, QMenu*) {}
void GUT_LanguageMenuHandler::OnDropDownMenuActivated(eDropDownType, int) {}

// ---- page format ----

GUT_PageFormatMenuHandler::GUT_PageFormatMenuHandler(QObject* parent)
    : QObject(parent), m_prefs(PR_Preferences::GetInstance())
{
}

void GUT_PageFormatMenuHandler::PopulateDropDownMenu(eDropDownType type, QMenu* menu)
{
    // Returning before ClearMenu leaves the previous entries in place, for instance while a modal
    // dialog is open.
    if (type != PageFormatMenu || !menu || QApplication::activeModalWidget())
        return;
    ClearMenu(menu);
    // The table is built once and kept, since the offered formats are taken as fixed for the
    // handler's life. The third format (i = 2) gets ids 4 and 5, and as the map is sorted by id,
    // its portrait and landscape items stand next to each other.
    if (m_formats.empty()) {
        const std::vector<UT_PageFormat::eFormat>& list = UT_PageFormat::getList();
        for (size_t i = 0; i < list.size(); ++i) {
            m_formats.emplace(2 * i, UT_PageFormat(list[i], UT_PageFormat::ePortrait));
            m_formats.emplace(2 * i + 1, UT_PageFormat(list[i], UT_PageFormat::eLandscape));
        }
    }
    for (const auto& [id, format] : m_formats) {
        QAction* item = AddItem(
            menu, UT_PageFormat::getPageFormatText(format.format(), format.orientation()).ToQString(), int(id));
        if (format.format() == m_prefs->m_pageFormat && format.orientation() == m_prefs->m_pageOrientation)
            Check(item);
    }
}

void GUT_PageFormatMenuHandler::OnDropDownMenuActivated(eDropDownType type, int id)
{
    // Negative ids are refused before the cast to unsigned below, which would turn them into huge
    // keys.
    if (type != PageFormatMenu || QApplication::activeModalWidget() || id < 0)
        return;
    const auto it = m_formats.find(static_cast<unsigned long>(id));
    if (it == m_formats.end())
        return;
    const UT_PageFormat& format = it->second;
    // Choosing the format already in use ends here, so the application does not reset its page
    // format for nothing.
    if (format.format() == m_prefs->m_pageFormat && format.orientation() == m_prefs->m_pageOrientation)
        return;
    // Both preferences are written before the application is told, so format and orientation
    // already match when it reacts.
    m_prefs->m_pageFormat = format.format();
    m_prefs->m_pageOrientation = format.orientation();
    if (MainApplication* app = MainApplication::Instance())
        app->resetPageFormat();
}

// ---- skin ----

GUT_SkinMenuHandler::GUT_SkinMenuHandler(QObject* parent) : QObject(parent), m_prefs(PR_Preferences::GetInstance()) {}

void GUT_SkinMenuHandler::PopulateDropDownMenu(eDropDownType type, QMenu* menu)
{
    if (type != SkinMenu || !menu)
        return;
    ClearMenu(menu);
    const UT_SkinsManager* skins = UT_SkinsManager::GetInstance();
    // A skin carries one name per language and only names in the current language become items; a
    // skin without one is not listed. The item's id is the skin's index, which activation passes
    // to GetSkinName.
    for (const UT_SkinsManager::LocaleSkinsInfo& skin : UT_SkinsManager::GetSkins())
        for (const UT_SkinsManager::SkinsLocalizedName& name : skin.localizedNames) {
            if (!(name.language == skins->GetCurrentLanguage()))
                continue;
            QAction* item = AddItem(menu, name.localizedName.ToQString(), skin.index);
            if (SkinName(skin.skinFolderName) == SkinName(m_prefs->m_skin))
                Check(item);
        }
}

void GUT_SkinMenuHandler::OnDropDownMenuActivated(eDropDownType type, int id)
{
    if (type != SkinMenu || id < 0)
        return;
    UT_SkinsManager* skins = UT_SkinsManager::GetInstance();
    const UT_String folder = skins->GetSkinName(static_cast<unsigned long>(id));
    // An empty folder name means there is nothing to switch to. Both sides go through SkinName
    // because the manager gives the folder and the preferences the short form.
    if (folder.empty() || SkinName(folder) == SkinName(m_prefs->m_skin))
        return;
    // The preferences keep the short name, while the skins manager is given the folder name it
    // returned.
    m_prefs->m_skin = SkinName(folder);
    skins->SetCurrentLocale(folder, m_prefs->GetPreferredLanguage());
    UT_MessageBox(UT_MessageHandler::kInformation,
                  UT_String(QCoreApplication::translate("GUT_SkinMenuHandler", "Appearance change")),
                  UT_String(QCoreApplication::translate(
                      "GUT_SkinMenuHandler",
                      "Changes to the appearance setting will only take effect after restarting the application.")),
                  UT_String(), UT_String(), UT_String());
}

// ---- goodies ----

GUT_TutorialsMenuHandler::GUT_TutorialsMenuHandler(QObject* parent) : QObject(parent) {}

UT_String GUT_TutorialsMenuHandler::GoodiesAddress()
{
    // The address passes through the translator, so a translation can lead to a page in its own
    // language.
    return UT_String(QCoreApplication::translate("GUT_TutorialsMenuHandler", "https://www.vorlzask.example/goodies/"));
}

void GUT_TutorialsMenuHandler::PopulateDropDownMenu(eDropDownType type, QMenu* menu)
{
    if (type != GoodiesMenu || !menu)
        return;
    ClearMenu(menu);
    // The copies are rebuilt together with the items, so an id from the open menu is looked up
    // among the entries it was made from.
    m_tutorials.clear();
    // Maps a name to its sub-menu for this one filling. Two files both named "Effects" share a
    // single sub-menu, with a separator before the second file's entries.
    std::map<UT_String, QMenu*> named;
    for (const UT_String& file : RM_CoreResource::RM_GoodiesFilesList()) {
        const SU_Tutorials list(file);
        // Files without entries are skipped before a sub-menu is made, so they leave no empty one
        // behind.
        if (list.count() == 0)
            continue;
        QMenu* into = menu;
        if (const UT_String name = GoodiesFileName(file); !name.empty()) {
            auto found = named.find(name);
            if (found == named.end()) {
                auto* sub = new GUT_IdMenu(menu, name.ToQString());
                // The mark by which ClearMenu finds this sub-menu at the next opening.
                sub->setProperty("vz_filled", true);
                menu->addMenu(sub);
                // Choices in the sub-menu reach the handler through the menu.
                if (auto* idMenu = qobject_cast<GUT_IdMenu*>(menu))
                    connect(sub, &GUT_IdMenu::activated, idMenu, &GUT_IdMenu::activated);
                else
                    connect(sub, &GUT_IdMenu::activated, this,
                            [this](int id) { OnDropDownMenuActivated(GoodiesMenu, id); });
                found = named.emplace(name, sub).first;
            } else {
                found->second->addSeparator();
            }
            into = found->second;
        }
        for (int i = 0; i < list.count(); ++i) {
            const SU_Tutorial* t = list.tutorial(i);
            // The list is destroyed at the end of this pass, so the entry is copied for use when
            // it is chosen later.
            m_tutorials.push_back(*t);
            QAction* item = AddItem(into, t->caption().ToQString(), t->tutorialID());
            if (!t->icon().isNull())
                item->setIcon(t->icon());
            item->setToolTip(t->tooltip().ToQString());
        }
    }
    if (!m_tutorials.empty()) {
        menu->addSeparator();
        AddItem(menu, QCoreApplication::translate("GUT_TutorialsMenuHandler", "Get more Goodies online..."),
                kGoodiesOnlineId);
    } else {
        AddItem(menu, QCoreApplication::translate("GUT_TutorialsMenuHandler", "Get Goodies online..."),
                kGoodiesOnlineId);
    }
}

void GUT_TutorialsMenuHandler::OnDropDownMenuActivated(eDropDownType type, int id)
{
    if (type != GoodiesMenu)
        return;
    // The web page item has no entry in m_tutorials, so it is handled before the search.
    if (id == kGoodiesOnlineId) {
        MainApplication::ShowURL(GoodiesAddress(), false);
        return;
    }
    for (const SU_Tutorial& t : m_tutorials) {
        if (t.tutorialID() != id)
            continue;
        // Only http and https addresses go to the browser; anything else (a
        // local page, say) is a local file, opened by the rules that never run
        // a program.
        const QString target = t.target().ToQString();
        if (VZSApplication::IsOpenableWebAddress(target))
            MainApplication::ShowURL(t.target(), false);
        else
            MainApplication::ShowURL(UT_String(QFileInfo(target).absoluteFilePath()), true);
    }
}
