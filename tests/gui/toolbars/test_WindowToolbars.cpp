// The window toolbar in a real window under a window manager: items run
// their commands on a click through the deferred activation (after open
// popups close), follow their actions after validation, the visibility and
// the user's arrangement survive a new toolbar of the same name, and full
// screen detaches and reattaches the window handling.

#include "WindowToolsTest.h"
#include "support/WaitFor.h"

#include "gui/resource/RM_GuiResource.h"
#include "gui/toolbars/TToolbarItem.h"
#include "gui/toolbars/UI_ToolbarCustomizeDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>
#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const kFile =
    "<toolbar-def>"
    " <toolbar id='win'>"
    "  <element action='Push' text='Run'/>"
    "  <element action='Flag'/>"
    "  <group_tool id='tools' text='Tools'>"
    "   <element action='ToolA'/><element action='ToolB'/><element action='ToolC'/>"
    "  </group_tool>"
    "  <element action='ToolD'/>"
    " </toolbar>"
    " <toolbar id='default'>"
    "  <element name='Push'/><element name='Flag'/><element name='separator'/><element name='tools'/>"
    " </toolbar>"
    "</toolbar-def>";

// A popup that will not hide while stubborn.
class StubbornPopup : public QWidget {
public:
    StubbornPopup() : QWidget(nullptr, Qt::Popup) { resize(60, 40); }
    bool stubborn = true;
    void setVisible(bool visible) override
    {
        if (!visible && stubborn)
            return;
        QWidget::setVisible(visible);
    }
};

class WindowToolbars : public WindowToolsTest {
protected:
    void PutResources() override { PutText(res, "bars/win.xml", kFile); }
    void SetUp() override
    {
        WindowToolsTest::SetUp();
        if (HasFatalFailure())
            return;
        OpenWindow();
    }

    void TearDown() override
    {
        CloseWindow();
        WindowToolsTest::TearDown();
    }

    void OpenWindow()
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->resize(640, 240);
        bar = std::make_unique<UI_CarbonToolBar>(nullptr, "win");
        RM_GuiResource::RM_LoadToolBars(bar.get(), UT_String("bars/win.xml"), reg);
        bar->AddToWindow(window.get());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        SettleValidators();
    }

    void CloseWindow()
    {
        bar.reset();
        window.reset();
    }

    TToolbarItem* Item(const char* name) const
    {
        for (TToolbarItem* item : bar->GetItems())
            if (item->GetIdentifier() == QString("com.vorlzask.win.") + name)
                return item;
        return nullptr;
    }

    static qint64 Key(const char* icon, bool toggle)
    {
        return UI_CarbonToolBar::LoadIconRef(UT_String(icon), toggle).cacheKey();
    }

    QMenu* OpenPopup()
    {
        auto* menu = new QMenu(window.get());
        menu->addAction("Something");
        menu->popup(window->mapToGlobal(QPoint(300, 150)));
        [&] { VZ_WAIT_TRUE(QApplication::activePopupWidget() == menu); }();
        return menu;
    }

    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<UI_CarbonToolBar> bar;
};

} // namespace

TEST_F(WindowToolbars, ItemsSitAtTheTopOfTheWindow)
{
    ASSERT_EQ(bar->GetItems().size(), 3u);
    EXPECT_EQ(window->toolBarArea(bar->GetToolBar()), Qt::TopToolBarArea);
    EXPECT_TRUE(bar->GetToolBar()->isVisible());
    EXPECT_EQ(UI_CarbonToolBar::GetToolBarList().back(), bar.get());
    // The window answers what's-this queries itself.
    QEvent query(QEvent::QueryWhatsThis);
    EXPECT_TRUE(QCoreApplication::sendEvent(window.get(), &query));
    EXPECT_TRUE(window->testAttribute(Qt::WA_CustomWhatsThis));
}

TEST_F(WindowToolbars, PushToggleAndMenuItemsRunTheirCommandsDeferred)
{
    TToolbarItem* push = Item("Push");
    TToolbarItem* flag = Item("Flag");
    TToolbarItem* tools = Item("tools");
    ASSERT_TRUE(push && flag && tools);

    // A real click: the command runs after the click, from the event loop.
    QTest::mouseClick(push, Qt::LeftButton, {}, push->rect().center());
    VZ_WAIT_EQ(box.runs.size(), 1u);
    EXPECT_EQ(box.runs.back(), "push");

    // With a popup open, a click first closes it; the command comes later.
    QMenu* popup = OpenPopup();
    flag->click();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(box.runs.size(), 1u); // not yet: deferred
    VZ_WAIT_EQ(box.runs.size(), 2u);
    EXPECT_EQ(box.runs.back(), "flag");
    EXPECT_TRUE(box.flag);

    // The menu button opens its menu; choosing the third tool runs it.
    QTimer::singleShot(300, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu)
            menu->actions().at(2)->trigger();
    });
    QTest::mouseClick(tools, Qt::LeftButton, {}, tools->rect().center());
    VZ_WAIT_EQ(box.runs.size(), 3u);
    EXPECT_EQ(box.runs.back(), "C");
    EXPECT_EQ(box.current, 2);

    // Menu commands 0 and past the end do nothing.
    tools->HandleCommand(0);
    tools->HandleCommand(4);
    QTest::qWait(50);
    EXPECT_EQ(box.runs.size(), 3u);
}

TEST_F(WindowToolbars, AClickedItemShowsWhatItsCommandChangedWithoutFurtherInput)
{
    TToolbarItem* push = Item("Push");
    ASSERT_TRUE(push);
    box.pushCounts = true;
    bar->validate();
    SettleValidators();
    ASSERT_EQ(push->GetLabel(), "Push");

    // The click arms a validation pass that runs before the deferred
    // command; the label still follows the command, as an Undo item's must.
    QTest::mouseClick(push, Qt::LeftButton, {}, push->rect().center());
    VZ_WAIT_EQ(box.runs.size(), 1u);
    VZ_WAIT_EQ(push->GetLabel().toStdString(), std::string("Pushed 1"));
    QTest::mouseClick(push, Qt::LeftButton, {}, push->rect().center());
    VZ_WAIT_EQ(push->GetLabel().toStdString(), std::string("Pushed 2"));
}

TEST_F(WindowToolbars, ItemsFollowTheirActionsAfterValidation)
{
    TToolbarItem* push = Item("Push");
    TToolbarItem* flag = Item("Flag");
    TToolbarItem* tools = Item("tools");
    ASSERT_TRUE(push && flag && tools);
    bar->validate();

    // The label follows the action's current text, though the file said "Run".
    EXPECT_EQ(push->GetLabel(), "Push");
    box.pushText = "Run Now";
    bar->validate();
    EXPECT_EQ(push->GetLabel(), "Run Now");
    EXPECT_EQ(push->text(), "Run Now");

    box.pushEnabled = false;
    bar->validate();
    EXPECT_FALSE(push->isEnabled());
    box.pushEnabled = true;
    bar->validate();
    EXPECT_TRUE(push->isEnabled());

    // A checked toggle without a toggle icon shows its icon in the toggle look.
    EXPECT_EQ(flag->GetImage().cacheKey(), Key("icons/flag.png", false));
    box.flag = true;
    bar->validate();
    EXPECT_TRUE(flag->GetOnState());
    EXPECT_EQ(flag->GetImage().cacheKey(), Key("icons/flag.png", true));

    // The menu button shows the last checked action's icon, and keeps it when none is.
    EXPECT_EQ(tools->GetImage().cacheKey(), Key("icons/a.png", false));
    box.current = 2;
    bar->validate();
    EXPECT_EQ(tools->GetCurrentIndex(), 2);
    EXPECT_EQ(tools->GetImage().cacheKey(), Key("icons/c.png", false));
    EXPECT_TRUE(tools->GetItemMenu()->actions().at(2)->isChecked());
    box.current = 3; // a tool of no action of the group
    bar->validate();
    EXPECT_EQ(tools->GetImage().cacheKey(), Key("icons/c.png", false));
    box.current = 1;
    bar->validate();
    EXPECT_EQ(tools->GetImage().cacheKey(), Key("icons/b.png", false));

    // Every action of the group disabled: the button is disabled, and its menu with it.
    box.enabled[0] = box.enabled[1] = box.enabled[2] = false;
    bar->validate();
    EXPECT_FALSE(tools->isEnabled());
    EXPECT_FALSE(tools->GetItemMenu()->isEnabled());
    box.enabled[2] = true;
    bar->validate();
    EXPECT_TRUE(tools->isEnabled());
}

TEST_F(WindowToolbars, ItemsAreDisabledWhileAModalDialogOrAPopupIsOpen)
{
    bar->validate();
    for (TToolbarItem* item : bar->GetItems())
        ASSERT_TRUE(item->isEnabled());

    QMenu* popup = OpenPopup();
    bar->validate();
    for (TToolbarItem* item : bar->GetItems())
        EXPECT_FALSE(item->isEnabled()) << item->GetIdentifier().toStdString();
    popup->hide();
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == nullptr);
    bar->validate();
    for (TToolbarItem* item : bar->GetItems())
        EXPECT_TRUE(item->isEnabled());

    QDialog dialog(window.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    VZ_WAIT_TRUE(QApplication::activeModalWidget() == &dialog);
    bar->validate();
    for (TToolbarItem* item : bar->GetItems())
        EXPECT_FALSE(item->isEnabled());
    dialog.hide();
    VZ_WAIT_TRUE(QApplication::activeModalWidget() == nullptr);
    bar->validate();
    for (TToolbarItem* item : bar->GetItems())
        EXPECT_TRUE(item->isEnabled());
}

TEST_F(WindowToolbars, IdlePassesReachTheItems)
{
    box.pushText = "From idle";
    // A user event arms the idle validator, whose pass validates the items.
    QTest::mouseClick(window->centralWidget(), Qt::LeftButton);
    VZ_WAIT_EQ(Item("Push")->GetLabel(), QString("From idle"));
}

TEST_F(WindowToolbars, PopupsThatRefuseToHideCannotHang)
{
    StubbornPopup popup;
    popup.move(window->mapToGlobal(QPoint(20, 100)));
    popup.show();
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == &popup);
    UI_CarbonToolBar::HidePopupWidgets(); // returns although the popup stays
    EXPECT_EQ(QApplication::activePopupWidget(), &popup);
    popup.stubborn = false;
    UI_CarbonToolBar::HidePopupWidgets();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Nested popups all go.
    QMenu outer(window.get());
    QMenu* inner = outer.addMenu("Inner");
    inner->addAction("x");
    outer.popup(window->mapToGlobal(QPoint(300, 120)));
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == &outer);
    inner->popup(window->mapToGlobal(QPoint(400, 120)));
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == inner);
    UI_CarbonToolBar::HidePopupWidgets();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(WindowToolbars, VisibilityIsShownFirstAndStoredBySaveState)
{
    GUT_CmdUI record;
    bar->OnUpdateShowHideToolbar(&record);
    EXPECT_TRUE(record.IsEnabled());
    EXPECT_TRUE(record.IsChecked());
    EXPECT_FALSE(record.IsCheckedInMenu());
    EXPECT_EQ(record.GetText(), "Hide Toolbar");

    bar->OnShowHideToolbar();
    EXPECT_FALSE(bar->IsToolbarVisible());
    GUT_CmdUI hidden;
    bar->OnUpdateShowHideToolbar(&hidden);
    EXPECT_FALSE(hidden.IsChecked());
    EXPECT_EQ(hidden.GetText(), "Show Toolbar");
    bar->SaveState();

    // The next toolbar of that name starts hidden.
    CloseWindow();
    OpenWindow();
    EXPECT_FALSE(bar->IsToolbarVisible());
    EXPECT_FALSE(bar->GetToolBar()->isVisible());
    bar->OnShowHideToolbar();
    EXPECT_TRUE(bar->GetToolBar()->isVisible());

    // A toolbar never created offers nothing.
    UI_CarbonToolBar bare(nullptr, "bare");
    GUT_CmdUI none;
    none.SetEnabled(true);
    bare.OnUpdateShowHideToolbar(&none);
    EXPECT_FALSE(none.IsEnabled());
    GUT_CmdUI customize;
    bare.OnUpdateCustomizeToolbar(&customize);
    EXPECT_FALSE(customize.IsEnabled());
    bar->OnUpdateCustomizeToolbar(&customize);
    EXPECT_TRUE(customize.IsEnabled());
}

TEST_F(WindowToolbars, ACustomisedArrangementSurvivesARestart)
{
    bar->OnCustomizeToolbar();
    UI_ToolbarCustomizeDialog* sheet = bar->GetCustomizeDialog();
    ASSERT_NE(sheet, nullptr);
    VZ_WAIT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->Identifiers(), bar->DefaultIdentifiers());

    // While the sheet is open on the window, showing or hiding is refused.
    GUT_CmdUI record;
    bar->OnUpdateShowHideToolbar(&record);
    EXPECT_FALSE(record.IsEnabled());

    // Remove "Push" (the first), add ToolD at the end, move it up once.
    sheet->GetCurrentList()->setCurrentRow(0);
    QTest::mouseClick(sheet->GetRemoveButton(), Qt::LeftButton);
    const int rowD = static_cast<int>(bar->AllowedIdentifiers().indexOf("com.vorlzask.win.ToolD"));
    sheet->GetAllowedList()->setCurrentRow(rowD);
    sheet->GetCurrentList()->setCurrentRow(sheet->GetCurrentList()->count() - 1);
    QTest::mouseClick(sheet->GetAddButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->GetUpButton(), Qt::LeftButton);
    // Items appear once: adding ToolD again changes nothing.
    QTest::mouseClick(sheet->GetAddButton(), Qt::LeftButton);
    sheet->GetModeBox()->setCurrentIndex(1); // icon only
    sheet->GetSmallBox()->setChecked(true);
    const QStringList wanted{"com.vorlzask.win.Flag", UI_CarbonToolBar::kSeparatorId, "com.vorlzask.win.ToolD",
                             "com.vorlzask.win.tools"};
    EXPECT_EQ(sheet->Identifiers(), wanted);
    QTest::keyClick(sheet, Qt::Key_Return);
    VZ_WAIT_TRUE(bar->GetCustomizeDialog() == nullptr);

    auto check = [&] {
        EXPECT_EQ(bar->CurrentIdentifiers(), wanted);
        ASSERT_EQ(bar->GetItems().size(), 3u);
        EXPECT_EQ(bar->GetItems()[1]->GetIdentifier(), "com.vorlzask.win.ToolD");
        EXPECT_EQ(bar->GetDisplayMode(), UI_CarbonToolBar::kIconOnly);
        EXPECT_EQ(bar->GetDisplaySize(), UI_CarbonToolBar::kSmallSize);
        EXPECT_EQ(bar->GetToolBar()->iconSize(), QSize(16, 16));
        EXPECT_EQ(bar->GetItems()[0]->toolButtonStyle(), Qt::ToolButtonIconOnly);
    };
    check();
    CloseWindow();
    OpenWindow();
    check();

    // The default set comes back through the sheet.
    bar->OnCustomizeToolbar();
    sheet = bar->GetCustomizeDialog();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->GetDefaultButton(), Qt::LeftButton);
    sheet->OnApply();
    EXPECT_EQ(bar->CurrentIdentifiers(), bar->DefaultIdentifiers());
}

TEST_F(WindowToolbars, FullScreenEnteredAndLeft)
{
    QEvent query(QEvent::QueryWhatsThis);
    ASSERT_TRUE(QCoreApplication::sendEvent(window.get(), &query));

    window->showFullScreen();
    bar->EnterFullScreen();
    VZ_WAIT_TRUE(window->isFullScreen());
    // The window handling is off: the query takes the toolkit's path.
    QEvent again(QEvent::QueryWhatsThis);
    QCoreApplication::sendEvent(window.get(), &again);
    EXPECT_FALSE(again.isAccepted());
    // Hidden in full screen without saving...
    bar->OnShowHideToolbar();
    EXPECT_FALSE(bar->IsToolbarVisible());

    window->showNormal();
    bar->ExitFullScreen();
    VZ_WAIT_TRUE(!window->isFullScreen());
    // ... the stored visibility (none: shown) comes back, and the handling with it.
    EXPECT_TRUE(bar->IsToolbarVisible());
    EXPECT_EQ(window->toolBarArea(bar->GetToolBar()), Qt::TopToolBarArea);
    QEvent last(QEvent::QueryWhatsThis);
    EXPECT_TRUE(QCoreApplication::sendEvent(window.get(), &last));
    EXPECT_TRUE(last.isAccepted());
}

TEST_F(WindowToolbars, DisplayChangesLayTheWindowOutOnTheNextStateChange)
{
    bar->SetDisplaySize(UI_CarbonToolBar::kSmallSize);
    EXPECT_TRUE(bar->IsResizePending());
    window->showMaximized();
    VZ_WAIT_TRUE(!bar->IsResizePending());
    window->showNormal();
}

TEST_F(WindowToolbars, BuiltInItemsSpaceTheBarAndOpenTheSheet)
{
    bar->SetArrangement({UI_CarbonToolBar::kCustomizeId, UI_CarbonToolBar::kSpaceId, "com.vorlzask.win.Push",
                         UI_CarbonToolBar::kFlexibleSpaceId, "com.vorlzask.win.Flag", UI_CarbonToolBar::kSeparatorId});
    QToolBar* toolbar = bar->GetToolBar();
    ASSERT_EQ(toolbar->actions().size(), 6);
    EXPECT_TRUE(toolbar->actions().at(5)->isSeparator());
    QWidget* space = toolbar->widgetForAction(toolbar->actions().at(1));
    QWidget* flexible = toolbar->widgetForAction(toolbar->actions().at(3));
    ASSERT_TRUE(space && flexible);
    EXPECT_EQ(space->width(), 24);
    // The flexible space pushes Flag to the far end.
    VZ_WAIT_TRUE(Item("Flag")->geometry().right() > toolbar->width() - 80);
    EXPECT_LT(Item("Push")->geometry().left(), 200);

    auto* customize = qobject_cast<QToolButton*>(toolbar->widgetForAction(toolbar->actions().at(0)));
    ASSERT_NE(customize, nullptr);
    QTest::mouseClick(customize, Qt::LeftButton, {}, customize->rect().center());
    ASSERT_NE(bar->GetCustomizeDialog(), nullptr);
    VZ_WAIT_TRUE(bar->GetCustomizeDialog()->isVisible());
    // A second request brings the same sheet forward.
    UI_ToolbarCustomizeDialog* sheet = bar->GetCustomizeDialog();
    bar->OnCustomizeToolbar();
    EXPECT_EQ(bar->GetCustomizeDialog(), sheet);
    sheet->reject();
    VZ_WAIT_TRUE(bar->GetCustomizeDialog() == nullptr);
    // Cancelled: nothing changed.
    EXPECT_EQ(bar->CurrentIdentifiers().size(), 6);
}

TEST_F(WindowToolbars, ItemIconsAreCroppedOrScaledTo32)
{
    QImage wide(40, 20, QImage::Format_ARGB32);
    QImage big(64, 64, QImage::Format_ARGB32);
    for (QImage* image : {&wide, &big})
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                image->setPixel(x, y, qRgba(x * 4, y * 4, 128, 255));
    res.PutImage("icons/wide.png", wide);
    res.PutImage("icons/big.png", big);
    ToolActions::Make(&owner, reg, "Wide", "Wide", "1OnPush()", "icons/wide.png", false);
    ToolActions::Make(&owner, reg, "Big", "Big", "1OnPush()", "icons/big.png", false);
    PutText(res, "bars/icons.xml",
            "<toolbar-def><toolbar id='icons'><element action='Wide'/><element action='Big'/></toolbar>"
            "<toolbar id='default'><element name='Wide'/><element name='Big'/></toolbar></toolbar-def>");
    UI_CarbonToolBar icons(nullptr, "icons");
    RM_GuiResource::RM_LoadToolBars(&icons, UT_String("bars/icons.xml"), reg);
    icons.AddToWindow(window.get());
    ASSERT_EQ(icons.GetItems().size(), 2u);
    VZ_WAIT_TRUE(icons.GetItems()[0]->isVisible());
    const auto shown = [](TToolbarItem* item) {
        return item->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(ImageDifference(shown(icons.GetItems()[0]), wide.copy(0, 0, 32, 32)), "");
    EXPECT_EQ(ImageDifference(shown(icons.GetItems()[1]),
                              big.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)),
              "");
    EXPECT_EQ(icons.GetItems()[0]->iconSize(), QSize(32, 32));
}
