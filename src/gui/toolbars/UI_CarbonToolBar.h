#pragma once
// A window's toolbar whose items carry the program's actions. The toolbar
// file reader fills it with the items the user may place and the default
// set, then creates it; the host attaches it to its window. Items copy the
// enabled, checked and text state of their actions after every idle pass;
// activating an item queues the action so the click has finished first.
//
// The toolbar sits at the top of its window (a QToolBar). The user's
// arrangement, display mode and size are kept in the preference store beside
// the visibility, all under the toolbar's identifier "com.vorlzask.<name>".

#include "core/strings/UT_String.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/toolbars/UI_ToolbarCustomizeDialog.h"

#include <QByteArray>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <string>
#include <vector>

class GUT_Action;
class QImage;
class QSize;
class QWidget;
class TToolbarItem;

class UI_CarbonToolBar : public QObject {
    Q_OBJECT
public:
    // One item the user may place: an action (name = its object name) or a
    // group of actions shown as a menu button (name = the group's id).
    struct CarbonToolBarElement {
        std::string name;
        UT_String label;
        std::vector<GUT_Action*> actions;
        std::vector<UT_String> iconNames;
    };

    // How items show: icon and label, icon only, label only.
    enum DisplayMode { kIconAndLabel = 1, kIconOnly = 2, kLabelOnly = 3 };
    // Regular (32-pixel) or small (16-pixel) icons.
    enum DisplaySize { kRegularSize = 1, kSmallSize = 2 };

    // The identifiers of the built-in items.
    static const char* const kSeparatorId;
    static const char* const kSpaceId;
    static const char* const kFlexibleSpaceId;
    static const char* const kCustomizeId;

    UI_CarbonToolBar(QObject* parent, const char* name);
    ~UI_CarbonToolBar() override;

    // Filling, before Create.
    void AddAllowedAction(GUT_Action* action, const UT_String& label);
    void AddAllowedActionPopup(const std::string& id, const UT_String& label, const std::vector<GUT_Action*>& actions);
    void SetDefaultAction(const std::vector<std::string>& names);

    // Makes the toolbar "com.vorlzask.<name>" with the stored arrangement (the
    // default set when none is stored) and ties it to idle validation.
    void Create(const UT_String& name);
    // Puts the toolbar at the top of the window and shows or hides it as
    // stored (shown the first time).
    void AddToWindow(QWidget* window);

    QToolBar* GetToolBar() const { return m_bar; }
    QWidget* GetWindow() const { return m_window; }
    const QString& GetIdentifier() const { return m_identifier; }
    const std::vector<CarbonToolBarElement>& GetElements() const { return m_elements; }
    const std::vector<std::string>& GetDefaultSet() const { return m_defaultSet; }
    bool IsToolbarVisible() const;

    // Identifiers of the default set and of every item the user may place.
    QStringList DefaultIdentifiers() const;
    QStringList AllowedIdentifiers() const;
    // The identifiers now on the toolbar, in order.
    QStringList CurrentIdentifiers() const { return m_arrangement; }
    // Lays the toolbar out anew and stores the arrangement (the customisation
    // sheet's result).
    void SetArrangement(const QStringList& identifiers);
    int GetDisplayMode() const { return m_displayMode; }
    int GetDisplaySize() const { return m_displaySize; }
    void SetDisplayMode(int mode);
    void SetDisplaySize(int size);
    bool IsResizePending() const { return m_resizePending; }

    // The element of that name, or null.
    const CarbonToolBarElement* FindItemByIdetifier(const std::string& name) const;
    // The element named by the text after the identifier's last "."; null
    // without a dot, with nothing after it or past 255 UTF-8 bytes.
    const CarbonToolBarElement* FindItemByIdetifier(const QString& identifier) const;
    // The item of an identifier, or null (no such element, or an element no
    // item kind fits).
    TToolbarItem* CreateItem(const QString& identifier);
    std::vector<TToolbarItem*> GetItems() const;

    UI_ToolbarCustomizeDialog* GetCustomizeDialog() const { return m_customize; }

    static const std::vector<UI_CarbonToolBar*>& GetToolBarList();

    // Hides the active popups one after another. A popup that stays open when
    // hidden ends the loop, so it cannot hang the interface.
    static void HidePopupWidgets();
    // A click on a tool button: in what's-this mode the action's help shows
    // next to from and false is returned; otherwise the popups close and the
    // action may run.
    static bool ReadyToRun(GUT_Action* action, QWidget* from);
    static constexpr int kMaxPopupHides = 32;

    // The cached icon of the image, in the plain or the toggle look (drawn
    // over "tools/toggleBG.png", halved when that image is missing), at 32
    // and 16 pixels.
    static QIcon LoadIconRef(const UT_String& iconName, bool toggleLook);
    // The 32 x 32 and 16 x 16 images of an icon, as LoadIconRef makes them.
    static QImage LargeIconImage(const QImage& image);
    static QImage SmallIconImage(const QImage& image);
    // The cache lives as long as the program; tests that swap the resource
    // folder start it afresh.
    static void ForgetIcons();

    // Icon data: the pixels as alpha, red, green, blue; the alpha bytes; the
    // one-bit image followed by the same bits as mask (leftmost pixel in the
    // high bit, set where alpha is not zero). The size is not used.
    static QByteArray Get32BitDataFromImage(const QImage& image, const QSize& size);
    static QByteArray Get8BitMaskFromImage(const QImage& image, const QSize& size);
    static QByteArray Get1BitMaskFromImage(const QImage& image, const QSize& size);

    // Lays the window out again after the toolbar changed its content area.
    static void ResetQWindow(QWidget* window);

public slots:
    void validate();
    void OnShowHideToolbar();
    void OnUpdateShowHideToolbar(GUT_CmdUI* record);
    void OnCustomizeToolbar();
    void OnUpdateCustomizeToolbar(GUT_CmdUI* record);
    void SaveState();
    void EnterFullScreen();
    void ExitFullScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void installWindowHandler();
    void removeWindowHandler();
    void applyStoredVisibility();
    void rebuild();
    void applyDisplay();
    void storeConfiguration() const;
    QString itemIdentifier(const std::string& name) const;
    QString configGroup() const;

    QPointer<QToolBar> m_bar;
    QPointer<QWidget> m_window;
    QPointer<UI_ToolbarCustomizeDialog> m_customize;
    QString m_identifier;
    bool m_handlerInstalled = false;
    bool m_resizePending = false;
    int m_displayMode = kIconAndLabel;
    int m_displaySize = kRegularSize;
    std::vector<CarbonToolBarElement> m_elements;
    std::vector<std::string> m_defaultSet;
    QStringList m_arrangement;
};
