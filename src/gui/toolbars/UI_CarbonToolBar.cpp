/*
 * Builds a customizable window tool bar from registered actions and keeps its arrangement, display
 * mode, icon size and visibility in the user preferences. Actions and the default set are
 * registered first; Create then picks the stored or default list of identifiers, and rebuild turns
 * each identifier into a separator, a space, a button or a TToolbarItem. AddToWindow places the
 * bar and installs an event filter on the window, which full screen mode takes off and puts back.
 * User changes to arrangement, mode or size are stored at once, visibility only by SaveState.
 * Icons come from a cache shared by all tool bars, in a plain and a toggle look at 32 and 16
 * pixels.
 */
#include "gui/toolbars/UI_CarbonToolBar.h"

#include "core/geometry/VS_RGBA.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/toolbars/TToolbarItem.h"
#include "gui/toolbars/UI_ToolbarCustomizeDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>
#include <QWidgetAction>

#include <algorithm>
#include <map>

// Identifiers of the four built-in items. They are written into the stored arrangement as they
// stand, so changing one makes rebuild skip that item in arrangements users have already saved.
const char* const UI_CarbonToolBar::kSeparatorId = "com.vorlzask.toolbar.separator";
const char* const UI_CarbonToolBar::kSpaceId = "com.vorlzask.toolbar.space";
const char* const UI_CarbonToolBar::kFlexibleSpaceId = "com.vorlzask.toolbar.flexiblespace";
const char* const UI_CarbonToolBar::kCustomizeId = "com.vorlzask.toolbar.customize";

namespace {

// Every living tool bar, in order of construction. The pointers are not owned: the constructor
// adds one and the destructor takes it out. As a local static, the list exists from its first use
// on, whatever the order of static initialization.
std::vector<UI_CarbonToolBar*>& ToolBarList()
{
    static std::vector<UI_CarbonToolBar*> list;
    return list;
}

struct IconCache {
    std::map<UT_String, QIcon> plain;
    std::map<UT_String, QIcon> toggle;
    QImage background;
    // Kept apart from the image because a failed load leaves a null image too; the flag stops a
    // missing background from being looked for again at each toggle icon.
    bool backgroundLoaded = false;
};

void ForgetIconsAtExit() { UI_CarbonToolBar::ForgetIcons(); }

IconCache& Icons()
{
    static IconCache cache;
    // Pixmaps go before the application does.
    static const bool cleanup = [] {
        // The initializer runs once, on the first call, and registers the routine only if the
        // application object exists by then.
        if (QCoreApplication::instance())
            qAddPostRoutine(ForgetIconsAtExit);
        return true;
    }();
    (void)cleanup;
    return cache;
}

QString Tr(const char* text) { return QCoreApplication::translate("UI_CarbonToolBar", text); }

// Preference keys beside the visibility (a plain value under the identifier).
const char* const kConfigSuffix = ".configuration";
const char* const kCustomizedKey = "customized";
const char* const kItemsKey = "items";
const char* const kModeKey = "displayMode";
const char* const kSizeKey = "displaySize";

} // namespace

UI_CarbonToolBar::UI_CarbonToolBar(QObject* parent, const char* name) : QObject(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    ToolBarList().push_back(this);
}

// The dialog was given this object and the bar's items were created with it, so both are deleted
// while it is still whole. Deleting the bar takes its remaining items along.
UI_CarbonToolBar::~UI_CarbonToolBar()
{
    removeWindowHandler();
    delete m_customize.data();
    delete m_bar.data();
    auto& list = ToolBarList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<UI_CarbonToolBar*>& UI_CarbonToolBar::GetToolBarList() { return ToolBarList(); }

// The action's object name becomes the item's name. It must hold no dot, since the lookup by
// identifier keeps only what follows the last one, and it should be unique, since the lookup
// returns the first match. A toggle action adds a second icon name even when that name is empty;
// CreateItem tests for this.
void UI_CarbonToolBar::AddAllowedAction(GUT_Action* action, const UT_String& label)
{
    if (!action)
        return;
    CarbonToolBarElement element;
    element.name = action->objectName().toStdString();
    element.label = label;
    element.actions.push_back(action);
    element.iconNames.push_back(action->GetIconName());
    if (action->isToggleAction())
        element.iconNames.push_back(action->GetIconNameToggle());
    m_elements.push_back(std::move(element));
}

void UI_CarbonToolBar::AddAllowedActionPopup(const std::string& id, const UT_String& label,
                                             const std::vector<GUT_Action*>& actions)
{
    CarbonToolBarElement element;
    element.name = id;
    element.label = label;
    element.actions = actions;
    // A null action still gets an (empty) icon name, because CreateItem builds a popup only when
    // there are as many icon names as actions.
    for (GUT_Action* a : actions)
        element.iconNames.push_back(a ? a->GetIconName() : UT_String());
    m_elements.push_back(std::move(element));
}

// Takes effect in Create, and only for a user without a stored arrangement; setting it later does
// not change an existing bar.
void UI_CarbonToolBar::SetDefaultAction(const std::vector<std::string>& names) { m_defaultSet = names; }

QString UI_CarbonToolBar::configGroup() const { return m_identifier + kConfigSuffix; }

QString UI_CarbonToolBar::itemIdentifier(const std::string& name) const
{
    return m_identifier + "." + QString::fromUtf8(name.c_str());
}

// Works once; later calls return at once. Allowed actions must be registered before, because
// rebuild looks each identifier up in m_elements and leaves out those it does not find.
void UI_CarbonToolBar::Create(const UT_String& name)
{
    if (m_bar)
        return;
    m_identifier = QString("com.vorlzask.%1").arg(name.ToQString());
    m_bar = new QToolBar(name.ToQString());
    m_bar->setObjectName(m_identifier);
    m_bar->setMovable(false);
    m_bar->setFloatable(false);

    // The arrangement the user made, else the default set.
    const UT_String group(configGroup());
    // The flag, not the item list, tells whether the user arranged the bar. With the flag at 1 and
    // an empty list the bar stays empty instead of falling back to the default set.
    if (PR_Preferences::LoadUserPref(group, UT_String(kCustomizedKey), 0) == 1) {
        const QString items = PR_Preferences::LoadUserPref(group, UT_String(kItemsKey), UT_String()).ToQString();
        m_arrangement = items.split('\n', Qt::SkipEmptyParts);
    } else {
        m_arrangement = DefaultIdentifiers();
    }
    const int mode = PR_Preferences::LoadUserPref(group, UT_String(kModeKey), kIconAndLabel);
    // A stored mode outside the range falls back to icon and label. The test relies on
    // kIconAndLabel being the lowest mode and kLabelOnly the highest.
    m_displayMode = mode >= kIconAndLabel && mode <= kLabelOnly ? mode : kIconAndLabel;
    m_displaySize = PR_Preferences::LoadUserPref(group, UT_String(kSizeKey), kRegularSize) == kSmallSize
                        ? kSmallSize
                        : kRegularSize;
    rebuild();
    GUT_IdleTimeValidator::GetInstance()->ConnectItem(this, SLOT(validate()));
}

// Turns the registered names into full identifiers. The four words tested here are reserved: an
// action registered under one of them cannot be placed through the default set.
QStringList UI_CarbonToolBar::DefaultIdentifiers() const
{
    QStringList ids;
    for (const std::string& name : m_defaultSet) {
        if (name == "separator")
            ids << kSeparatorId;
        else if (name == "space")
            ids << kSpaceId;
        else if (name == "flexible_space")
            ids << kFlexibleSpaceId;
        else if (name == "customize")
            ids << kCustomizeId;
        else
            ids << itemIdentifier(name);
    }
    return ids;
}

// The built-in items first, then the registered elements in order of registration. An element is
// listed even if CreateItem can make nothing of it, for example one without actions.
QStringList UI_CarbonToolBar::AllowedIdentifiers() const
{
    QStringList ids{kCustomizeId, kSeparatorId, kSpaceId, kFlexibleSpaceId};
    for (const CarbonToolBarElement& e : m_elements)
        ids << itemIdentifier(e.name);
    return ids;
}

const UI_CarbonToolBar::CarbonToolBarElement* UI_CarbonToolBar::FindItemByIdetifier(const std::string& name) const
{
    for (const CarbonToolBarElement& e : m_elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Takes the part after the last dot, so "a.b.open" looks for "open"; the prefix is not compared
// with this bar's own. The limit of 255 counts UTF-8 bytes, not characters. An identifier without
// a dot, or ending in one, finds nothing.
const UI_CarbonToolBar::CarbonToolBarElement* UI_CarbonToolBar::FindItemByIdetifier(const QString& identifier) const
{
    const QByteArray utf8 = identifier.toUtf8();
    if (utf8.size() > 255)
        return nullptr;
    const int dot = utf8.lastIndexOf('.');
    if (dot < 0)
        return nullptr;
    const QByteArray name = utf8.mid(dot + 1);
    if (name.isEmpty())
        return nullptr;
    return FindItemByIdetifier(name.toStdString());
}

// One action gives a push or toggle item, two or more give a popup. Returns null for an unknown
// identifier, for an element whose first action is missing, and for a popup whose icon and action
// counts differ.
TToolbarItem* UI_CarbonToolBar::CreateItem(const QString& identifier)
{
    const CarbonToolBarElement* element = FindItemByIdetifier(identifier);
    if (!element || element->actions.empty() || !element->actions.front())
        return nullptr;
    GUT_Action* first = element->actions.front();
    TToolbarItem* item = nullptr;
    if (element->actions.size() == 1 && !element->iconNames.empty()) {
        if (!first->isToggleAction()) {
            item = TToolbarItem::CreatePush(this, identifier, first, LoadIconRef(element->iconNames[0], false));
        } else {
            const QIcon off = LoadIconRef(element->iconNames[0], false);
            // The on state uses the action's own toggle icon if it names one; otherwise the off
            // icon is drawn again in the toggle look.
            const QIcon on = !first->GetIconNameToggle().empty() && element->iconNames.size() > 1
                                 ? LoadIconRef(element->iconNames[1], false)
                                 : LoadIconRef(element->iconNames[0], true);
            item = TToolbarItem::CreateToggle(this, identifier, first, off, on);
        }
    } else if (element->actions.size() >= 2 && element->iconNames.size() == element->actions.size()) {
        std::vector<QIcon> icons;
        for (const UT_String& name : element->iconNames)
            icons.push_back(LoadIconRef(name, false));
        item = TToolbarItem::CreatePopup(this, identifier, element->actions, icons);
    }
    if (!item)
        return nullptr;
    // Without a label of its own the item takes the first action's text. The tips come from the
    // first action too, even for a popup.
    item->SetLabel(!element->label.empty() ? element->label.ToQString() : first->text());
    item->setToolTip(first->toolTip());
    item->setStatusTip(first->toolTip());
    return item;
}

// Lists the items in bar order. Separators, spaces and the Customize button are no TToolbarItem,
// fail the cast and are left out.
std::vector<TToolbarItem*> UI_CarbonToolBar::GetItems() const
{
    std::vector<TToolbarItem*> items;
    if (!m_bar)
        return items;
    for (QAction* a : m_bar->actions())
        if (auto* item = qobject_cast<TToolbarItem*>(m_bar->widgetForAction(a)))
            items.push_back(item);
    return items;
}

// Throws away the whole content and makes it anew from m_arrangement. Pointers obtained from
// GetItems before this call are invalid afterwards.
void UI_CarbonToolBar::rebuild()
{
    if (!m_bar)
        return;
    // A copy of the list, since removeAction changes the bar's own list during the loop.
    const QList<QAction*> old = m_bar->actions();
    for (QAction* a : old) {
        m_bar->removeAction(a);
        delete a; // a widget action takes its widget with it
    }
    for (const QString& id : m_arrangement) {
        if (id == kSeparatorId) {
            m_bar->addSeparator();
        } else if (id == kSpaceId || id == kFlexibleSpaceId) {
            auto* space = new QWidget;
            space->setObjectName(id);
            if (id == kSpaceId)
                space->setFixedWidth(24);
            else
                space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            m_bar->addWidget(space);
        } else if (id == kCustomizeId) {
            auto* button = new QToolButton;
            button->setObjectName(id);
            button->setText(Tr("Customize"));
            button->setAutoRaise(true);
            connect(button, &QToolButton::clicked, this, &UI_CarbonToolBar::OnCustomizeToolbar);
            m_bar->addWidget(button);
        } else if (TToolbarItem* item = CreateItem(id)) {
            // An identifier that gives no item is passed over but stays in m_arrangement, so it is
            // stored again with the rest and can show up once its action is registered.
            m_bar->addWidget(item);
        }
    }
    // The new items have not yet been given the current mode and size.
    applyDisplay();
}

void UI_CarbonToolBar::applyDisplay()
{
    if (!m_bar)
        return;
    const bool small = m_displaySize == kSmallSize;
    m_bar->setIconSize(small ? QSize(16, 16) : QSize(32, 32));
    const Qt::ToolButtonStyle style = m_displayMode == kIconOnly    ? Qt::ToolButtonIconOnly
                                      : m_displayMode == kLabelOnly ? Qt::ToolButtonTextOnly
                                                                    : Qt::ToolButtonTextUnderIcon;
    m_bar->setToolButtonStyle(style);
    // A tool button added as a widget does not follow the bar's button style by itself, so each
    // item is told directly.
    for (TToolbarItem* item : GetItems()) {
        item->setToolButtonStyle(style);
        item->SetSmall(small);
    }
}

// Needs Create to have run: before it there is no identifier to store under and no bar to rebuild,
// and Create then replaces m_arrangement.
void UI_CarbonToolBar::SetArrangement(const QStringList& identifiers)
{
    m_arrangement = identifiers;
    storeConfiguration();
    rebuild();
    ResetQWindow(m_window);
}

void UI_CarbonToolBar::SetDisplayMode(int mode)
{
    if (mode < kIconAndLabel || mode > kLabelOnly || mode == m_displayMode)
        return;
    m_displayMode = mode;
    // The window is not resized here; eventFilter does it at the next change of the window's
    // state.
    m_resizePending = true;
    storeConfiguration();
    applyDisplay();
}

void UI_CarbonToolBar::SetDisplaySize(int size)
{
    if ((size != kRegularSize && size != kSmallSize) || size == m_displaySize)
        return;
    m_displaySize = size;
    m_resizePending = true;
    storeConfiguration();
    applyDisplay();
}

// Writes all settings together and sets the customized flag. Changing only the display mode
// therefore also fixes the current arrangement, and a later change of the default set no longer
// reaches this user. Does nothing before Create has set the identifier.
void UI_CarbonToolBar::storeConfiguration() const
{
    if (m_identifier.isEmpty())
        return;
    const UT_String group(configGroup());
    PR_Preferences::StoreUserPref(group, UT_String(kItemsKey), UT_String(m_arrangement.join('\n')));
    PR_Preferences::StoreUserPref(group, UT_String(kModeKey), m_displayMode);
    PR_Preferences::StoreUserPref(group, UT_String(kSizeKey), m_displaySize);
    PR_Preferences::StoreUserPref(group, UT_String(kCustomizedKey), 1);
}

// Puts the bar where the window has room for it: in the top area of a main window, at the head of
// a box layout, or as a plain child at the top left. It may run again for the same window, as
// ExitFullScreen does; the layout and child cases therefore check whether the bar is already in
// place.
void UI_CarbonToolBar::attach()
{
    if (!m_bar || !m_window)
        return;
    if (auto* main = qobject_cast<QMainWindow*>(m_window.data())) {
        main->addToolBar(Qt::TopToolBarArea, m_bar);
    } else if (auto* box = qobject_cast<QBoxLayout*>(m_window->layout())) {
        if (box->indexOf(m_bar) < 0)
            box->insertWidget(0, m_bar);
    } else if (m_bar->parentWidget() != m_window) {
        // setParent hides the widget, so the callers apply the visibility after attach.
        m_bar->setParent(m_window);
        m_bar->move(0, 0);
        m_bar->resize(m_window->width(), m_bar->sizeHint().height());
    }
}

void UI_CarbonToolBar::installWindowHandler()
{
    if (!m_window || m_handlerInstalled)
        return;
    // The flag keeps installing and removing in step, so repeated calls to either are harmless.
    m_window->installEventFilter(this);
    m_handlerInstalled = true;
}

void UI_CarbonToolBar::removeWindowHandler()
{
    if (m_window && m_handlerInstalled)
        m_window->removeEventFilter(this);
    m_handlerInstalled = false;
}

// Only a stored 0 hides the bar; 1, or the -1 returned when nothing is stored, shows it.
void UI_CarbonToolBar::applyStoredVisibility()
{
    if (!m_bar)
        return;
    // Absent: shown.
    const int stored = PR_Preferences::LoadUserPref(UT_String(m_identifier), UT_String(), -1);
    m_bar->setVisible(stored != 0);
}

void UI_CarbonToolBar::AddToWindow(QWidget* window)
{
    if (!m_bar || !window)
        return;
    // Must come before m_window changes, or the filter would stay on the previous window.
    removeWindowHandler();
    m_window = window;
    attach();
    installWindowHandler();
    window->setAttribute(Qt::WA_CustomWhatsThis);
    applyStoredVisibility();
}

// isHidden reports only whether the bar itself is hidden. In a minimized or not yet shown window
// isVisible would be false, and SaveState would then record a shown bar as hidden.
bool UI_CarbonToolBar::IsToolbarVisible() const { return m_bar && !m_bar->isHidden(); }

// Answers the What's This query for the window itself and ends that event there. Every other event
// is passed on, even the state change that triggers the delayed resize.
bool UI_CarbonToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::QueryWhatsThis) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::WindowStateChange && m_resizePending) {
            m_resizePending = false;
            ResetQWindow(m_window);
        }
    }
    return false;
}

void UI_CarbonToolBar::validate()
{
    if (!m_bar)
        return;
    for (TToolbarItem* item : GetItems())
        item->validate();
}

// Flips the bar on the screen only; the preference changes with the next SaveState.
void UI_CarbonToolBar::OnShowHideToolbar()
{
    if (!m_bar)
        return;
    m_bar->setVisible(m_bar->isHidden());
    ResetQWindow(m_window);
}

void UI_CarbonToolBar::OnUpdateShowHideToolbar(GUT_CmdUI* record)
{
    if (!record)
        return;
    if (!m_bar) {
        record->SetEnabled(false);
        return;
    }
    const bool visible = IsToolbarVisible();
    record->SetEnabled(true);
    record->SetCheck(visible, false);
    const QString format = visible ? Tr("Hide %S") : Tr("Show %S");
    // The word is put in after translation, so a translated format can have it at any place: "Hide
    // %S" becomes "Hide Toolbar".
    record->SetText(UT_String(QString(format).replace("%S", Tr("Toolbar"))));
    // A sheet open on this window takes the window's commands.
    QWidget* modal = QApplication::activeModalWidget();
    // The sheet counts only if it is modal to a window and its parent lies in the same top-level
    // window as the bar. This comes after SetEnabled(true) above so that it has the last word.
    if (modal && m_window && modal->isVisible() && modal->windowModality() == Qt::WindowModal &&
        modal->parentWidget() && modal->parentWidget()->window() == m_window->window())
        record->SetEnabled(false);
}

void UI_CarbonToolBar::OnCustomizeToolbar()
{
    if (!m_bar)
        return;
    // A dialog that is still there is brought to the front instead of opening a second one.
    if (m_customize) {
        m_customize->raise();
        m_customize->activateWindow();
        return;
    }
    m_customize = new UI_ToolbarCustomizeDialog(this, m_window);
    // deleteLater waits for the event loop, so the dialog is still alive while its own finished
    // signal is being handled.
    connect(m_customize, &QDialog::finished, m_customize, &QObject::deleteLater);
    m_customize->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    m_customize->open();
}

void UI_CarbonToolBar::OnUpdateCustomizeToolbar(GUT_CmdUI* record)
{
    if (record)
        record->SetEnabled(m_bar != nullptr);
}

void UI_CarbonToolBar::SaveState()
{
    if (!m_bar)
        return;
    PR_Preferences::StoreUserPref(UT_String(m_identifier), UT_String(), IsToolbarVisible() ? 1 : 0);
}

// Until ExitFullScreen the window's events are not watched, so state changes in between do not use
// up a pending resize.
void UI_CarbonToolBar::EnterFullScreen() { removeWindowHandler(); }

// attach runs first because it can hide the bar. The visibility then comes from the preferences,
// that is, from the last SaveState, not from what was on screen before.
void UI_CarbonToolBar::ExitFullScreen()
{
    if (!m_bar || !m_window)
        return;
    attach();
    installWindowHandler();
    applyStoredVisibility();
}

// Closes nested popups one after the other, such as a submenu and then its menu. kMaxPopupHides
// bounds the loop even if new popups keep appearing.
void UI_CarbonToolBar::HidePopupWidgets()
{
    QWidget* last = nullptr;
    for (int i = 0; i < kMaxPopupHides; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        // A popup still active after it was hidden refuses to go: stop.
        if (!popup || popup == last)
            return;
        last = popup;
        popup->hide();
    }
}

// Returns false when the click was spent on showing the action's help in What's This mode.
// Otherwise it closes open popups first and returns true. The action must not be null.
bool UI_CarbonToolBar::ReadyToRun(GUT_Action* action, QWidget* from)
{
    if (QWhatsThis::inWhatsThisMode()) {
        QWhatsThis::showText(QCursor::pos(), action->whatsThis(), from);
        return false;
    }
    HidePopupWidgets();
    return true;
}

void UI_CarbonToolBar::ResetQWindow(QWidget* window)
{
    if (!window)
        return;
    // Qt ignores a resize to the current size, so the window goes one pixel lower and back to
    // force a new layout: 800 x 600 becomes 800 x 599, then 800 x 600 again.
    const QSize size = window->size();
    window->resize(size.width(), std::max(0, size.height() - 1));
    window->resize(size);
    if (window->layout())
        window->layout()->activate();
}

// Always gives 32 x 32. An image is scaled only when both sides exceed 32, without keeping its
// proportions: 64 x 48 is squeezed to 32 x 32, while 48 x 20 loses 16 columns at the right and
// gains 12 transparent rows below.
QImage UI_CarbonToolBar::LargeIconImage(const QImage& image)
{
    if (image.isNull()) {
        QImage empty(32, 32, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.width() > 32 && argb.height() > 32)
        return argb.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Cropped or padded with transparent pixels.
    return argb.copy(0, 0, 32, 32);
}

// Always scales to 16 x 16, upwards too, where LargeIconImage crops or pads. A null image gives a
// transparent one.
QImage UI_CarbonToolBar::SmallIconImage(const QImage& image)
{
    if (image.isNull()) {
        QImage empty(16, 16, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    return image.convertToFormat(QImage::Format_ARGB32)
        .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Each look has its own map, keyed by the icon name alone. The palette colour used while loading
// is not part of the key, so a cached icon keeps the old colour until ForgetIcons is called.
QIcon UI_CarbonToolBar::LoadIconRef(const UT_String& iconName, bool toggleLook)
{
    IconCache& cache = Icons();
    std::map<UT_String, QIcon>& map = toggleLook ? cache.toggle : cache.plain;
    if (auto hit = map.find(iconName); hit != map.end())
        return hit->second;

    // The mask drops the alpha byte and leaves the colour as 0xRRGGBB.
    const unsigned int button = QApplication::palette().color(QPalette::Button).rgb() & 0xFFFFFFu;
    const auto fade = static_cast<RM_RenderResource::RM_Fade>(1);
    // The toggle look lays the icon on the toggle background (or darkens it
    // when there is none).
    auto toggled = [&cache](QImage image) {
        if (!cache.backgroundLoaded) {
            cache.background = RM_RenderResource::RM_LoadImage(UT_String("tools/toggleBG.png"));
            cache.backgroundLoaded = true;
        }
        if (cache.background.isNull()) {
            GUT_DarkenImage(image);
            return image;
        }
        // The result has the size of the background, and the icon is drawn from its top left
        // corner, so whatever reaches beyond the background is cut off. With a null icon the
        // background alone is the result.
        QImage over = cache.background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull()) {
            QPainter painter(&over);
            painter.drawImage(0, 0, image);
        }
        return over;
    };

    QIcon icon;
    if (!iconName.empty() && RM_RenderResource::RM_IsScalable(iconName)) {
        // A drawn icon is rendered at both sizes rather than scaled.
        QImage large = RM_RenderResource::RM_LoadImage(iconName, QSize(32, 32));
        QImage small = RM_RenderResource::RM_LoadImage(iconName, QSize(16, 16));
        if (toggleLook) {
            // Has to come before the small look, because toggled is what loads the background
            // tested below.
            large = toggled(large);
            // The small look: the background at 16 pixels under the icon
            // drawn at 16 pixels.
            if (!cache.background.isNull() && !small.isNull()) {
                QImage back = SmallIconImage(cache.background).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&back);
                painter.drawImage(0, 0, small);
                // Ends painting before the image is shared with small; the painter would otherwise
                // stay active on it until the end of the block.
                painter.end();
                small = back;
            } else if (!small.isNull()) {
                GUT_DarkenImage(small);
            }
        }
        icon.addPixmap(QPixmap::fromImage(LargeIconImage(large)));
        // If nothing was rendered at 16 pixels, the small icon is scaled from the large one, which
        // already carries the toggle look.
        icon.addPixmap(QPixmap::fromImage(small.isNull() ? SmallIconImage(large)
                                                         : small.convertToFormat(QImage::Format_ARGB32)));
        map.emplace(iconName, icon);
        return icon;
    }
    QImage image;
    if (!iconName.empty())
        image = toggleLook ? RM_RenderResource::RM_LoadFadeToggleWhiteImage(iconName, fade, button)
                           : RM_RenderResource::RM_LoadFadeWhiteImage(iconName, fade, button);
    if (toggleLook)
        image = toggled(image);
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32);

    icon.addPixmap(QPixmap::fromImage(LargeIconImage(image)));
    icon.addPixmap(QPixmap::fromImage(SmallIconImage(image)));
    // A failed load is cached as well: a plain icon that cannot be loaded becomes a transparent
    // one and is not tried again until ForgetIcons.
    map.emplace(iconName, icon);
    return icon;
}

// Empties the cache so that the next request loads afresh, background included. Icons already
// handed out stay valid, because QIcon shares its data by reference count; the items show new ones
// only after a rebuild.
void UI_CarbonToolBar::ForgetIcons()
{
    IconCache& cache = Icons();
    cache.plain.clear();
    cache.toggle.clear();
    cache.background = QImage();
    cache.backgroundLoaded = false;
}

// Four bytes per pixel in the order alpha, red, green, blue, on any byte order of the machine, row
// by row without padding. An opaque red pixel gives 255, 255, 0, 0. The image's own size counts,
// the size argument is not used, and a null image gives an empty array.
QByteArray UI_CarbonToolBar::Get32BitDataFromImage(const QImage& image, const QSize&)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray data;
    data.reserve(argb.width() * argb.height() * 4);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            data.append(static_cast<char>(qAlpha(line[x])));
            data.append(static_cast<char>(qRed(line[x])));
            data.append(static_cast<char>(qGreen(line[x])));
            data.append(static_cast<char>(qBlue(line[x])));
        }
    }
    return data;
}

// One alpha byte per pixel without row padding, so 16 x 16 gives 256 bytes. The size argument is
// not used here either.
QByteArray UI_CarbonToolBar::Get8BitMaskFromImage(const QImage& image, const QSize&)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray data;
    data.reserve(argb.width() * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            data.append(static_cast<char>(qAlpha(line[x])));
    }
    return data;
}

// One bit per pixel, set for any alpha above 0, so faint edges count as fully covered. The
// leftmost pixel is the highest bit: x = 10 lies in byte 1 under the mask 0x80 >> 2 = 0x20.
QByteArray UI_CarbonToolBar::Get1BitMaskFromImage(const QImage& image, const QSize&)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Rows are rounded up to whole bytes, so 20 pixels take 3. For 32 x 32 this makes 4 * 32 = 128
    // bytes, and 256 once the bits are doubled at the end.
    const int rowBytes = (argb.width() + 7) / 8;
    QByteArray bits(rowBytes * argb.height(), '\0');
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0)
                bits[y * rowBytes + x / 8] = static_cast<char>(bits[y * rowBytes + x / 8] | (0x80 >> (x % 8)));
    }
    // The image half, then the mask half with the same bits.
    return bits + bits;
}
