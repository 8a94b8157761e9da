// The actions file: every command of the program, declared once, becomes a
// GUT_Action registered in the shortcut registry under its id.

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "gui/commands/GUT_Action.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/GUT_ResourceXml.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QDomElement>

#include <stdexcept>

namespace {

// Shared by the levels below the root: an unexpected tag where a mode, a category or an action
// belongs.
const char* const kInvalidElement = "error while parsing action definition file, invalid element";

// The element children that pass the filter, in document order.
template <class F>
void ForEachPassingChild(const QDomElement& parent, F f)
{
    // The filter runs before the callback looks at the tag name. An element for another platform
    // or product is therefore dropped with its whole subtree, and raises no error even if its tag
    // is unknown.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (RM_GuiResource::RM_IsOnValidPlatform(e) && RM_GuiResource::RM_IsValidProduct(e))
            f(e);
}

// Builds one command from its element, connects it to its slot and registers it. The checks for
// tag, id, slot and text come before the action is created, so an element they refuse leaves no
// action behind.
void LoadOneAction(UI_Accelerators& registry, QObject* owner, UI_Accelerators::Mode mode, const QString& category,
                   const QDomElement& e)
{
    if (e.tagName() != "action")
        throw std::runtime_error(kInvalidElement);
    const QString id = GUT_Attr(e, "id");
    const QString text = GUT_Attr(e, "text");
    const QString slot = GUT_Attr(e, "slot");
    const QString target = GUT_Attr(e, "target");
    const QString accel = GUT_Attr(e, "accel");
    const QString icon = GUT_Attr(e, "icon");
    const QString iconToggle = GUT_Attr(e, "iconToggle");
    const QString toggle = GUT_Attr(e, "toggle");
    const QString whatsThis = GUT_Attr(e, "whatsthis");
    const QString shortDesc = GUT_Attr(e, "short-desc");
    const QString longDesc = GUT_Attr(e, "long-desc");
    if (id.isEmpty())
        throw std::runtime_error("action with no id");
    if (slot.isEmpty())
        throw std::runtime_error("action with no slot");
    if (text.isEmpty())
        throw std::runtime_error("action with no text");

    const QKeySequence keys = UI_Accelerators::FromStoredText(accel);
    // The leading "1" is the mark Qt's SLOT() macro puts before a signature: the slot "copy()"
    // becomes "1copy()".
    const QByteArray signature = ("1" + slot).toUtf8();
    QString shown = GUT_Translate("Action", text);
    // Done after translation, because the translated text can carry its own mnemonic mark: "&Copy"
    // is shown as "Copy".
    shown.remove('&');

    const QByteArray name = id.toUtf8();
    auto* action = new GUT_Action(shown, keys, owner, name.constData());
    // Before the icons: a checkable action takes the toggle icon set.
    if (toggle == "true")
        action->setToggleAction(true);
    action->SetIconName(UT_String(icon), UT_String(iconToggle));

    const bool helpTexts = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::ActionHelpTexts);
    if (!whatsThis.isEmpty() && helpTexts)
        action->setWhatsThis(GUT_HelpString(whatsThis));
    if (!shortDesc.isEmpty() && helpTexts)
        action->setToolTip(GUT_HelpString(shortDesc));
    QString longText;
    // Looked up even when help texts are switched off, because the description for the registry
    // below is made from it too.
    if (!longDesc.isEmpty()) {
        longText = GUT_HelpString(longDesc);
        action->setStatusTip(longText);
    }
    const QByteArray targetName = target.toUtf8();
    action->Connect(GUT_ActionTarget(targetName.constData()), signature.constData());

    // A key without an entry in the help table describes nothing: the text does.
    QString description;
    // GUT_HelpString gives the key back when the table has no entry. With text "Copy" and
    // long-desc "copy-long" but no entry, both strings are "copy-long" and the description becomes
    // "Copy". Without a long-desc it stays empty.
    if (!longDesc.isEmpty())
        description = longText == longDesc ? shown : longText;
    // The registry takes the shortcut the action holds at this moment as its default. Loading the
    // actions must therefore come before LoadSettings puts the user's shortcuts on them. An id
    // declared twice keeps the later record.
    registry.Add(id, mode, category, description, action);
}

// Innermost container level: the category arrives already translated, and its passing children
// must be actions.
void LoadActions(UI_Accelerators& registry, QObject* owner, UI_Accelerators::Mode mode, const QString& category,
                 const QDomElement& categoryElement)
{
    ForEachPassingChild(categoryElement,
                        [&](const QDomElement& e) { LoadOneAction(registry, owner, mode, category, e); });
}

void LoadActions(UI_Accelerators& registry, QObject* owner, UI_Accelerators::Mode mode, const QDomElement& modeElement)
{
    ForEachPassingChild(modeElement, [&](const QDomElement& e) {
        if (e.tagName() != "category")
            throw std::runtime_error(kInvalidElement);
        // The translated text, not the attribute, is what the registry stores and compares in
        // GetActionIds. Two categories of one mode whose translations are equal therefore appear
        // as one.
        const QString category = GUT_Translate("ActionCategory", GUT_Attr(e, "text"));
        if (category.isEmpty())
            throw std::runtime_error("error while parsing action definition file, category with no text");
        LoadActions(registry, owner, mode, category, e);
    });
}

} // namespace

// An element without the attribute passes. Otherwise the match is exact and case-sensitive:
// "macos" passes, "MacOS" or a list of names does not.
bool RM_GuiResource::RM_IsOnValidPlatform(const QDomElement& element)
{
    const QString p = GUT_Attr(element, "platform");
    return p.isEmpty() || p == "macos";
}

// Works like the platform test: no attribute passes, and any other value than exactly "full" drops
// the element.
bool RM_GuiResource::RM_IsValidProduct(const QDomElement& element)
{
    const QString p = GUT_Attr(element, "product");
    return p.isEmpty() || p == "full";
}

// Walks the file from root to modes, categories and actions. Actions are registered as they are
// read, so an exception partway leaves the earlier ones in the registry.
void RM_GuiResource::RM_LoadActions(const UT_String& fileName, UI_Accelerators& registry, QObject* owner)
{
    const QDomDocument doc = GUT_ReadResourceXml(fileName, "cannot open action definition file",
                                                 "error while parsing action definition file");
    const QDomElement root = doc.documentElement();
    if (root.tagName() != "action-def")
        throw std::runtime_error("error while parsing action definition file, invalid root element");
    ForEachPassingChild(root, [&](const QDomElement& e) {
        if (e.tagName() != "mode")
            throw std::runtime_error(kInvalidElement);
        const QString id = GUT_Attr(e, "id");
        if (id.isEmpty())
            throw std::runtime_error("error while parsing action definition file, mode with no id");
        // Needs no initial value: the branches below either set it or throw.
        UI_Accelerators::Mode mode;
        if (id == "global")
            mode = UI_Accelerators::Global;
        else if (id == "drawing-mode")
            mode = UI_Accelerators::DrawingMode;
        else if (id == "sceneplanning-mode")
            mode = UI_Accelerators::ScenePlanningMode;
        else if (id == "other")
            mode = UI_Accelerators::Other;
        else
            throw std::runtime_error("error while parsing action definition file, mode with invalid id");
        LoadActions(registry, owner, mode, e);
    });
}
