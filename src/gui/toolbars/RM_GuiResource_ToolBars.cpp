// Toolbar files: one grammar read three ways, into a window toolbar (the
// items the user may place and the default set), a docked toolbar, or a
// floating palette. Items name actions of the registry by id.

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_ToolBar.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/GUT_ResourceXml.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/toolbars/UI_CarbonFloatingToolBar.h"
#include "gui/toolbars/UI_CarbonToolBar.h"
#include "gui/toolbars/UI_DrawingToolButton.h"

#include <QDomElement>
#include <QLayout>
#include <QMainWindow>
#include <QToolButton>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const kInvalidElement = "error while parsing toolbar definition file, invalid element";

// Where a loader asks this before looking at the tag, an element meant for another platform or
// product is skipped quietly, even if its tag would otherwise be an error.
bool Passes(const QDomElement& e)
{
    return RM_GuiResource::RM_IsOnValidPlatform(e) && RM_GuiResource::RM_IsValidProduct(e);
}

QDomElement ReadRoot(const UT_String& fileName)
{
    const QDomDocument doc = GUT_ReadResourceXml(fileName, "cannot open toolbar definition file",
                                                 "error while parsing toolbar definition file");
    QDomElement root = doc.documentElement();
    // Well-formed XML with another root is refused here, so the loaders can go straight to the
    // root's children.
    if (root.tagName() != "toolbar-def")
        throw std::runtime_error("error while parsing toolbar definition file, invalid root element");
    return root;
}

// The id is required because each of the three loaders names its toolbar after it.
QString ToolbarId(const QDomElement& toolbar)
{
    const QString id = GUT_Attr(toolbar, "id");
    if (id.isEmpty())
        throw std::runtime_error("toolbar with no id");
    return id;
}

// Returns a usable action or throws, which is why callers don't test for null. The registry must
// therefore hold the actions before a toolbar file naming them is read.
GUT_Action* ElementAction(const UI_Accelerators& registry, const QDomElement& element)
{
    const QString id = GUT_Attr(element, "action");
    if (id.isEmpty())
        throw std::runtime_error("toolbar element with no action");
    GUT_Action* action = registry.GetAction(id);
    if (!action)
        throw std::runtime_error("toolbar element with undefined action");
    return action;
}

// The actions of a group's "element" children, in order; filtered or not.
std::vector<GUT_Action*> GroupActions(const UI_Accelerators& registry, const QDomElement& group, bool filtered)
{
    // Children with other tags are passed over without an error. Unfiltered, an element for
    // another platform is looked up as well, so its action must be registered too.
    std::vector<GUT_Action*> actions;
    for (QDomElement e = group.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (filtered && !Passes(e))
            continue;
        if (e.tagName() == "element")
            actions.push_back(ElementAction(registry, e));
    }
    return actions;
}

GUT_ToolBar* BuildToolbar(const UI_Accelerators& registry, const QDomElement& toolbarElement, QMainWindow* window,
                          const UT_String& name, bool groupsAsMenuButtons)
{
    // The named string keeps the characters alive while the constructor reads them through the
    // pointer.
    const std::string objectName = name.utf8();
    auto* toolbar = new GUT_ToolBar(window, objectName.c_str());
    for (QDomElement e = toolbarElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!Passes(e))
            continue;
        const QString tag = e.tagName();
        if (tag == "element") {
            ElementAction(registry, e)->addTo(toolbar);
        } else if (tag == "group_tool") {
            // Just the exact text "true" makes the group exclusive; a missing attribute or another
            // spelling does not.
            auto* button = new UI_DrawingToolButton(toolbar, GUT_Attr(e, "exclusive") == "true");
            toolbar->addWidget(button);
            // MenuButtonPopup gives the button a separate arrow for its menu, so a click on the
            // rest still triggers the button; InstantPopup opens the menu on any press.
            button->setPopupMode(groupsAsMenuButtons ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
            for (GUT_Action* action : GroupActions(registry, e, true))
                button->addTool(action);
        } else if (tag == "popup") {
            continue;
        } else if (tag == "dropdown") {
            // The button gets no menu here; its object name, taken from the id, is what other code
            // can find it by.
            auto* button = new QToolButton(toolbar);
            button->setObjectName(GUT_Attr(e, "id"));
            button->setText(GUT_Translate("Menu", GUT_Attr(e, "text")));
            toolbar->addWidget(button);
        } else {
            throw std::runtime_error(kInvalidElement);
        }
    }
    // Done last, because the layout has an item for each action and button only after they have
    // been added.
    if (QLayout* layout = toolbar->layout())
        for (int i = 0; i < layout->count(); ++i)
            if (QLayoutItem* item = layout->itemAt(i))
                item->setAlignment(Qt::AlignLeft);
    return toolbar;
}

} // namespace

// The first accepted toolbar supplies the items the user may place, and a "default" one after it
// supplies the default set. For the ids "main" and "default", the items of "main" are added, then
// SetDefaultAction gets the names, and Create("main") ends the load. With "main" and "extra" the
// second one throws. A "default" that comes first is read as the toolbar itself, since toolbarId
// is still empty.
void RM_GuiResource::RM_LoadToolBars(UI_CarbonToolBar* bar, const UT_String& fileName,
                                     const UI_Accelerators& registry)
{
    if (!bar)
        return;
    const QDomElement root = ReadRoot(fileName);
    QString toolbarId;
    for (QDomElement t = root.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
        if (!Passes(t) || t.tagName() != "toolbar")
            continue;
        const QString id = ToolbarId(t);
        if (id == "default" && !toolbarId.isEmpty()) {
            std::vector<std::string> names;
            for (QDomElement e = t.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                if (!Passes(e) || e.tagName() != "element")
                    continue;
                // Entries of the default set are given by "name", not by "action", and are not
                // looked up in the registry here.
                const QString name = GUT_Attr(e, "name");
                if (name.isEmpty())
                    throw std::runtime_error("default toolbar element with no name");
                names.push_back(name.toUtf8().toStdString());
            }
            bar->SetDefaultAction(names);
            continue;
        }
        if (!toolbarId.isEmpty())
            throw std::runtime_error(kInvalidElement);
        toolbarId = id;
        for (QDomElement e = t.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (!Passes(e))
                continue;
            const QString tag = e.tagName();
            if (tag == "element") {
                GUT_Action* action = ElementAction(registry, e);
                bar->AddAllowedAction(action, UT_String(GUT_Translate("Menu", GUT_Attr(e, "text"))));
            } else if (tag == "group_tool") {
                const QString groupId = GUT_Attr(e, "id");
                if (groupId.isEmpty())
                    throw std::runtime_error("group_tool with no id");
                const QString text = GUT_Translate("Menu", GUT_Attr(e, "text"));
                // The group is taken unfiltered, as for a floating palette, whereas BuildToolbar
                // filters the children of its groups.
                const std::vector<GUT_Action*> actions = GroupActions(registry, e, false);
                bar->AddAllowedActionPopup(groupId.toUtf8().toStdString(), UT_String(text), actions);
            } else if (tag == "popup") {
                continue;
            } else {
                throw std::runtime_error(kInvalidElement);
            }
        }
    }
    // Create comes after the allowed items and the default set have been handed over. If no
    // toolbar in the file applies, it is not called.
    if (!toolbarId.isEmpty())
        bar->Create(UT_String(toolbarId));
}

// Builds the first accepted toolbar and leaves the later ones unread; null means that none applied
// or that there was no window.
GUT_ToolBar* RM_GuiResource::RM_LoadNotFloatingToolBar(QMainWindow* window, const UI_Accelerators& registry,
                                                       const UT_String& fileName)
{
    const QDomElement root = ReadRoot(fileName);
    for (QDomElement t = root.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
        if (!Passes(t))
            continue;
        // Stricter than the other two loaders, which skip an accepted element with another tag.
        if (t.tagName() != "toolbar")
            throw std::runtime_error(kInvalidElement);
        // Without a window nothing is built, yet the loop goes on, so a wrong tag further down is
        // still reported.
        if (!window)
            continue;
        const QString id = ToolbarId(t);
        GUT_ToolBar* toolbar = BuildToolbar(registry, t, window, UT_String(id), true);
        toolbar->KeepVertical();
        return toolbar;
    }
    return nullptr;
}

// The window argument is unused: the palette is created without a parent. Like the docked loader,
// this one stops at the first accepted toolbar.
UI_CarbonFloatingToolBar* RM_GuiResource::RM_LoadFloatingToolBar(QMainWindow*, const UI_Accelerators& registry,
                                                                 const UT_String& fileName)
{
    const QDomElement root = ReadRoot(fileName);
    for (QDomElement t = root.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
        if (!Passes(t) || t.tagName() != "toolbar")
            continue;
        // The byte array must outlive the constructor call, which reads its characters through a
        // bare pointer.
        const QByteArray id = ToolbarId(t).toUtf8();
        // A palette has no owner until it is returned: a failure takes it along.
        auto palette = std::make_unique<UI_CarbonFloatingToolBar>(id.constData());
        // These children are not filtered by platform or product, and tags other than the two
        // named here are ignored.
        for (QDomElement e = t.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() == "element")
                palette->AddAction(ElementAction(registry, e));
            else if (e.tagName() == "group_tool")
                palette->AddActions(GroupActions(registry, e, false));
        }
        // Ownership passes to the caller.
        return palette.release();
    }
    return nullptr;
}
