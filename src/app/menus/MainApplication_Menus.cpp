// The application's menu bar: the actions loaded once, the menus rebuilt
// from the menu file whenever the program switches between having a
// document and having none, in one fixed order of the top-level menus; the
// menus the program fills itself get their handlers at each build.

#include "app/commands/VZS_ExternFile.h"
#include "app/commands/VZS_RecentFileList.h"
#include "app/menus/GUT_MenuHandlers.h"
#include "app/menus/VZS_AcceleratorHandler.h"
#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "app/document/VZSDocument.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_PopupMenu.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

#include <array>

namespace {

// The top-level menus in the order the menu bar shows them, whatever the
// menu file's order.
constexpr std::array<const char*, 11> kMenuOrder = {"&File",  "&Edit",   "&View",   "&Play",   "E&lement", "&Tools",
                                                    "Library", "Pages", "Goodies", "&Window", "&Help"};

// Accessibility keeps one interface per action, tied to the first menu that
// showed it. The actions outlive the menus, so the entries of menus about to
// go are forgotten: else the next menus' entries read nameless to screen
// readers once their first menu is gone.
void ForgetAccessibleEntries(const QMenu& menu, int depth = 0)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu(); sub && sub != &menu && depth < 8)
            ForgetAccessibleEntries(*sub, depth + 1);
        if (QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(action))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(entry));
    }
}

} // namespace

QMenuBar* MainApplication::GlobalMenuBar() const
{
    return m_mainWindow ? m_mainWindow->menuBar() : nullptr;
}

void MainApplication::LoadActions(const UT_String& fileName)
{
    // The actions belong to the application, so they outlive the main window
    // until the shortcuts are stored.
    RM_GuiResource::RM_LoadActions(fileName, m_accelerators, this);
    delete m_acceleratorHandler;
    m_acceleratorHandler = new VZS_AcceleratorHandler(static_cast<QWidget*>(m_mainWindow), this);
}

void MainApplication::BuildMenus()
{
    QMenuBar* bar = GlobalMenuBar();
    if (!bar)
        return;
    // 1.
    std::vector<UT_String> titles;
    for (const char* t : kMenuOrder)
        titles.emplace_back(QCoreApplication::translate("Menu", t));
    // 2. The menus of the last build go with their entries.
    for (auto& [title, elem] : m_menuMap)
        if (elem.menu) {
            ForgetAccessibleEntries(*elem.menu);
            elem.menu->deleteLater();
        }
    m_menuMap.clear();
    bar->clear();
    // 3, 4.
    const bool hasDocument = VZSWorkingDocument::Get() != nullptr;
    const UT_String file = UT_Config<UT_ConfigCore>::GetConfig(hasDocument ? UT_ConfigCore::kString23_MenuBarFile
                                                                            : UT_ConfigCore::kString24_MenuBarFileNoDocument);
    RM_GuiResource::RM_LoadMenus(file, m_accelerators, bar, &m_menuMap);
    // Menus of the file left out of the bar still go at the next build.
    // 5.
    for (const UT_String& t : titles)
        m_menuMap.try_emplace(t, RM_GuiResource::tMenuBarElem{-1, nullptr});
    // 6. A missing title leaves no gap.
    bar->clear();
    QMenu* last = nullptr;
    for (size_t i = 0; i < titles.size(); ++i) {
        const RM_GuiResource::tMenuBarElem& elem = m_menuMap[titles[i]];
        if (!elem.menu)
            continue;
        const QList<QAction*> entries = bar->actions();
        QAction* entry = elem.menu->menuAction();
        if (static_cast<qsizetype>(i) < entries.size())
            bar->insertAction(entries.at(static_cast<qsizetype>(i)), entry);
        else
            bar->addAction(entry);
        entry->setData(elem.id);
        last = elem.menu;
    }
    // 7. Without an application menu to hold them, Preferences joins the
    // Edit menu (where Linux users look for it; the menu holding Undo, so
    // whatever its title in the language shown) and About the last menu, at
    // every build. A bar without an Edit menu takes Preferences in the last
    // menu too. The roles are given once.
    if (last) {
        GUT_Action* prefs = m_accelerators.GetAction("showPreferences");
        GUT_Action* about = m_accelerators.GetAction("appAbout");
        if (m_firstMenuBuild) {
            m_firstMenuBuild = false;
            if (prefs)
                prefs->GetQAction()->setMenuRole(QAction::PreferencesRole);
            if (about)
                about->GetQAction()->setMenuRole(QAction::AboutRole);
        }
        if (prefs && UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool33_PreferencesCommand)) {
            QMenu* edit = nullptr;
            if (GUT_Action* undo = m_accelerators.GetAction("OnEditUndo"))
                for (QAction* entry : bar->actions())
                    if (QMenu* menu = entry->menu(); menu && menu->actions().contains(undo->GetQAction())) {
                        edit = menu;
                        break;
                    }
            if (edit) {
                edit->addSeparator();
                prefs->addTo(edit);
            } else {
                prefs->addTo(last);
            }
        }
        if (about)
            about->addTo(last);
    }
    // 8.
    delete m_tutorialsHandler;
    delete m_languageHandler;
    delete m_skinHandler;
    delete m_pageFormatHandler;
    delete m_recentFiles.data();
    m_tutorialsHandler = nullptr;
    m_languageHandler = nullptr;
    m_skinHandler = nullptr;
    m_pageFormatHandler = nullptr;
    m_recentFiles = nullptr;
    // 9. The six menus the program equips, by title, at any depth.
    enum { kTutorials, kLanguage, kSkin, kPageFormat, kRecent, kWindow, kCount };
    const std::array<QString, kCount> wanted = {tr("Goodies"), tr("Language"), tr("Skin"),
                                                tr("Page format"), tr("Open &Recent"), tr("&Window")};
    std::array<QMenu*, kCount> found{};
    auto allFound = [&found] {
        for (QMenu* m : found)
            if (!m)
                return false;
        return true;
    };
    for (const auto& [title, elem] : m_menuMap) {
        if (!elem.menu)
            continue;
        const QString name = title.ToQString();
        if (!found[kTutorials] && name == wanted[kTutorials]) {
            found[kTutorials] = elem.menu;
        } else {
            for (int k = kLanguage; k < kCount; ++k)
                if (!found[k] && name == wanted[k]) {
                    found[k] = elem.menu;
                    break;
                }
        }
        for (int k = 0; k < kCount; ++k)
            if (!found[k])
                found[k] = GUT_PopupMenu::FindItem(elem.menu, wanted[k]);
        if (allFound())
            break;
    }
    // 10.
    if (found[kTutorials]) {
        m_tutorialsHandler = new GUT_TutorialsMenuHandler(this);
        m_tutorialsHandler->ConnectToDropDownMenu(GUT_DropDownButtonHandler::GoodiesMenu, found[kTutorials]);
    }
    if (found[kLanguage]) {
        m_languageHandler = new GUT_LanguageMenuHandler(this);
        m_languageHandler->ConnectToDropDownMenu(GUT_DropDownButtonHandler::LanguageMenu, found[kLanguage]);
    }
    if (found[kSkin]) {
        m_skinHandler = new GUT_SkinMenuHandler(this);
        m_skinHandler->ConnectToDropDownMenu(GUT_DropDownButtonHandler::SkinMenu, found[kSkin]);
    }
    if (found[kPageFormat]) {
        m_pageFormatHandler = new GUT_PageFormatMenuHandler(this);
        m_pageFormatHandler->ConnectToDropDownMenu(GUT_DropDownButtonHandler::PageFormatMenu, found[kPageFormat]);
    }
    // 11. The recent list, read anew: another list may have changed the
    // stored entries since the last build.
    m_recentFiles = new VZS_RecentFileList(UT_String("Recent Files List"), UT_String("File%d"), 10, this);
    m_recentFiles->ReadList();
    VZS_RecentFileList::SetApplication(m_recentFiles);
    connect(m_recentFiles, &VZS_RecentFileList::FileSelected, this, &MainApplication::OpenRecent);
    if (found[kRecent])
        m_recentFiles->ConnectToMenu(found[kRecent]);
    // 12.
    if (found[kWindow] && m_layoutManager)
        m_layoutManager->ConnectToDropDownMenu(GUT_DropDownButtonHandler::WindowList, found[kWindow]);
    // What the libraries above add to the menus.
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (factory.documentSteps && factory.documentSteps->buildMenus)
        factory.documentSteps->buildMenus();
}
