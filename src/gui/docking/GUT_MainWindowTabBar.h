#pragma once
// The tab bar of the main window's docks: the one-tab title of a lone dock and
// the shared bar of a tab group. Every tab carries its dock's tab id as tab
// data and small buttons (close, float) inside its right end; tabs keep room
// for the buttons, texts are elided before they reach them, tooltips show
// only when texts are cut, and presses, drags out of a tab and double clicks
// are reported with the tab id so that each dock picks its own.

#include "gui/docking/VZS_DockingInterfaces.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QTabBar>

#include <map>

class GUT_DropDownButtonHandler;

class GUT_MainWindowTabBarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum eBtnType { Close = 0, Float = 1 };
    Q_ENUM(eBtnType)

    GUT_MainWindowTabBarButton(QWidget* parent, unsigned int tabId, eBtnType kind);

    unsigned int tabId() const { return m_tabId; }
    eBtnType type() const { return m_type; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void tabButtonClicked(quintptr tabId, GUT_MainWindowTabBarButton::eBtnType buttonId);

public slots:
    void OnClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    unsigned int m_tabId;
    eBtnType m_type;
};

class GUT_MainWindowTabBar : public QTabBar, public VZS_MainWindowTabBarEx {
    Q_OBJECT
public:
    struct s_ButtonDef {
        GUT_MainWindowTabBarButton::eBtnType type;
        QIcon icon;
        QRect rect;
    };

    explicit GUT_MainWindowTabBar(QWidget* parent = nullptr);

    // A kind of button that every tab gets; a kind defined before is ignored.
    void addButton(GUT_MainWindowTabBarButton::eBtnType kind, const QIcon& icon, const QRect& rect);
    bool hasButton(GUT_MainWindowTabBarButton::eBtnType kind) const;
    int totalButtonWidth() const { return m_totalButtonWidth; }
    // The button of a tab id, or null.
    GUT_MainWindowTabBarButton* button(unsigned int tabId, GUT_MainWindowTabBarButton::eBtnType kind) const;
    // The tab ids that have buttons.
    QList<unsigned int> buttonTabIds() const;
    // The first tab carrying the id, or -1.
    int tabIndexOf(unsigned int tabId) const;
    // The text a tab shows: elided to leave room for its buttons.
    QString shownText(int index) const;

    // The handler that fills the window list of a right click (the
    // workspace's); null: the menu opens empty.
    static void SetWindowListHandler(GUT_DropDownButtonHandler* handler);
    static GUT_DropDownButtonHandler* WindowListHandler();

signals:
    void mousePressed(quintptr tabId, QPoint pos);
    void mouseMove(quintptr tabId, QPoint pos);
    void mouseDoubleClick(quintptr tabId, QPoint pos);
    void buttonActivated(quintptr tabId, GUT_MainWindowTabBarButton::eBtnType btnId);

public slots:
    void UpdateTabTitle(quintptr tabId, QString newTitle);
    void UpdateButton();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    QSize tabSizeHint(int index) const override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void tabLayoutChange() override;

private:
    void ScheduleUpdateButton();
    unsigned int TabIdAt(int index) const;
    bool IsVertical() const;

    int m_totalButtonWidth = 0;
    QList<s_ButtonDef> m_buttonDefs;
    std::map<unsigned int, std::map<GUT_MainWindowTabBarButton::eBtnType, QPointer<GUT_MainWindowTabBarButton>>>
        m_buttons;
};
