// Menu files: menu bars and context menus as data. Items name actions of the
// registry by id, or declare a one-off routed item inline.

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_PopupMenu.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/GUT_ResourceXml.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QDomElement>
#include <QMenuBar>

#include <stdexcept>

namespace {

const char* const kInvalidElement = "error while parsing menu definition file, invalid element";

// An element counts only if both the platform and the product test accept it.
bool Passes(const QDomElement& e)
{
    return RM_GuiResource::RM_IsOnValidPlatform(e) && RM_GuiResource::RM_IsValidProduct(e);
}

// Absent or empty: -1 (the menu numbers the item). Otherwise an optional
// sign and the leading digits; no digits read as 0.
int ItemId(const QString& text)
{
    if (text.isEmpty())
        return -1;
    int i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        ++i;
    }
    long long value = 0;
    // Reading stops at the first character that is not a digit, so "12ab" gives 12. The cap inside
    // the loop keeps a long run of digits from overflowing, and is one above the largest int so
    // that "-2147483648" still comes out exactly.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    // Only a positive value can still be too large here: "2147483648" becomes 2147483647.
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<int>(value);
}

// A free negative id among the bar's entries.
int NextBarId(const QMenuBar* bar)
{
    // Counting starts at -2 because -1 stands for a menu without an entry. After each clash the
    // scan starts again, since the lowered id may belong to an entry already passed: with -2 and
    // -3 taken, the result is -4. Entries without data are ignored.
    int id = -2;
    for (bool taken = true; taken; ) {
        taken = false;
        for (const QAction* a : bar->actions())
            if (a->data().isValid() && GUT_MenuItemId(a) == id) {
                taken = true;
                --id;
                break;
            }
    }
    return id;
}

// Builds one menu and, by calling itself, its submenus. Any invalid element ends the whole load
// with an exception.
GUT_PopupMenu* BuildMenu(const UI_Accelerators& registry, const QDomElement& menuElement, QWidget* parent,
                         const QString& text)
{
    const QByteArray name = text.toUtf8();
    auto* menu = new GUT_PopupMenu(parent, name.constData());
    menu->setTitle(text);
    for (QDomElement e = menuElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Filtered elements are skipped before their tag or attributes are checked, so an entry
        // for another platform cannot cause an error here.
        if (!Passes(e))
            continue;
        const QString tag = e.tagName();
        if (tag == "element") {
            const QString actionId = GUT_Attr(e, "action");
            // An action id takes precedence: the text, slot, accel and id attributes of such an
            // element are not read.
            if (!actionId.isEmpty()) {
                GUT_Action* action = registry.GetAction(actionId);
                if (action == nullptr)
                    throw std::runtime_error(("menu element with undefined action \"" + actionId + "\"").toStdString());
                action->addTo(menu);
                continue;
            }
            const QString itemText = GUT_Translate("Menu", GUT_Attr(e, "text"));
            const QString slot = GUT_Attr(e, "slot");
            if (slot.isEmpty())
                throw std::runtime_error("action with no slot");
            if (itemText.isEmpty())
                throw std::runtime_error("action with no text");
            // Both byte arrays are named locals because the call below receives raw pointers into
            // them, which must stay valid until it returns.
            const QByteArray target = GUT_Attr(e, "target").toUtf8();
            // The 1 is the prefix that Qt's SLOT() macro adds, so the file holds the plain
            // signature, such as "open()".
            const QByteArray signature = ("1" + slot).toUtf8();
            menu->InsertItem(UT_String(itemText), GUT_ActionTarget(target.constData()), signature.constData(),
                             UI_Accelerators::FromStoredText(GUT_Attr(e, "accel")), -1, ItemId(GUT_Attr(e, "id")));
        } else if (tag == "menu") {
            const QString subText = GUT_Translate("Menu", GUT_Attr(e, "text"));
            const int id = ItemId(GUT_Attr(e, "id"));
            if (subText.isEmpty())
                throw std::runtime_error("menu with no text");
            // The submenu is complete before its entry is inserted, so an error inside it leaves
            // no entry for it in this menu.
            GUT_PopupMenu* sub = BuildMenu(registry, e, menu, subText);
            const int given = menu->insertItem(subText, id);
            // The lookup uses the id that insertItem returned, because the requested one may be -1
            // and then names no entry.
            menu->findItem(given)->setMenu(sub);
        } else if (tag == "separator") {
            menu->insertSeparator();
        } else {
            throw std::runtime_error(kInvalidElement);
        }
    }
    return menu;
}

} // namespace

void RM_GuiResource::RM_LoadMenus(const UT_String& fileName, const UI_Accelerators& registry, QWidget* parent,
                                  std::map<UT_String, tMenuBarElem>* menus)
{
    // The map is cleared before the file is read, so after an exception it holds no old menus,
    // just those finished before the error.
    if (menus != nullptr)
        menus->clear();
    const QDomDocument doc = GUT_ReadResourceXml(fileName, "cannot open menu definition file",
                                                 "error while parsing menu definition file");
    const QDomElement root = doc.documentElement();
    if (root.tagName() != "menu-def")
        throw std::runtime_error("error while parsing menu definition file, invalid root element");
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!Passes(e))
            continue;
        if (e.tagName() != "menu")
            throw std::runtime_error(kInvalidElement);
        // With neither a parent nor a map nobody would receive the menus, so none are built. The
        // file, its root and its top-level tags are still checked.
        if (parent == nullptr && menus == nullptr)
            continue;
        const QString text = GUT_Translate("Menu", GUT_Attr(e, "text"));
        if (text.isEmpty())
            throw std::runtime_error("menu with no text");
        GUT_PopupMenu* menu = BuildMenu(registry, e, parent, text);

        // Only a menu bar or an id menu gives the menu an entry; any other
        // parent leaves it without one, and its id is -1.
        int id = -1;
        if (parent != nullptr && parent->inherits("QMenuBar")) {
            auto* bar = static_cast<QMenuBar*>(parent);
            // The id is chosen before the menu is added and then stored in the entry's data, where
            // the next search finds it taken. On a bar without ids the first menu gets -2 and the
            // second -3.
            id = NextBarId(bar);
            QAction* entry = bar->addMenu(menu);
            entry->setData(id);
        } else if (parent != nullptr && parent->inherits("GUT_IdMenu")) {
            auto* up = static_cast<GUT_IdMenu*>(parent);
            id = up->insertItem(text);
            up->findItem(id)->setMenu(menu);
        }
        // The key is the translated text, so of two top-level menus with the same text the later
        // one replaces the earlier in the map.
        if (menus != nullptr)
            (*menus)[UT_String(text)] = tMenuBarElem{id, menu};
    }
}
