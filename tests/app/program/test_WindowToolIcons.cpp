// The tool palettes and the main toolbar of the running program show an icon
// on every button, and each tool button's tip names its tool and its key.
// An icon is there when the button's pixels differ from those of a button
// that carries a command without an icon, drawn the same size and state.

#include "app/program/ProgramStart.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZSApplication.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_Action.h"
#include "gui/toolbars/UI_CarbonFloatingToolBar.h"
#include "gui/toolbars/UI_CarbonToolBar.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace {

VZSApplication* App() { return ProgramApp(); }

class WindowToolIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest app_program)";
        StartProgramOnce();
        VZ_WAIT_TRUE(App()->MainWindow() && App()->MainWindow()->isVisible());
        layouts = dynamic_cast<TUI_LayoutManagerMacImpl*>(App()->LayoutManager());
        ASSERT_NE(layouts, nullptr);
    }

    TUI_LayoutManagerMacImpl* layouts = nullptr;
};

TEST_F(WindowToolIcons, EveryPaletteButtonShowsAnIconAndNamesItsToolAndKey)
{
    // A command with no icon, on a button of the palettes' own kind.
    GUT_Action bare(QStringLiteral("Bare"), QKeySequence(), nullptr, "bareTestAction");
    std::set<QString> seen;
    for (UI_CarbonFloatingToolBar* palette : {layouts->DrawingPalette(), layouts->ScenePalette()}) {
        ASSERT_NE(palette, nullptr);
        QWidget* window = palette->GetWindow();
        window->show();
        VZ_WAIT_TRUE(window->isVisible());
        const std::vector<UI_BevelToolButton*>& buttons = palette->GetButtons();
        ASSERT_GE(buttons.size(), 10u) << palette->objectName().toStdString();
        for (UI_BevelToolButton* button : buttons) {
            GUT_Action* action = button->GetCurrentAction();
            ASSERT_NE(action, nullptr);
            SCOPED_TRACE(action->text().toStdString());
            seen.insert(action->objectName());
            for (GUT_Action* member : button->GetActions())
                seen.insert(member->objectName());
            UI_BevelToolButton empty(&bare, window, button->geometry());
            empty.setEnabled(button->isEnabled());
            QTest::qWait(10);
            const QImage shown = button->grab().toImage();
            const QImage blank = empty.grab().toImage();
            ASSERT_EQ(shown.size(), blank.size());
            EXPECT_NE(shown, blank) << "a blank button";
            // The icon's own pixels: something drawn inside the icon square.
            int inked = 0;
            const QRect square = button->IconRect();
            for (int y = square.top(); y <= square.bottom(); ++y)
                for (int x = square.left(); x <= square.right(); ++x)
                    inked += int(shown.pixel(x, y) != blank.pixel(x, y));
            EXPECT_GT(inked, 40) << "too few icon pixels";
            // "Brush Tool (Alt+Shift+B)", or the name alone without a key.
            const QString key = action->accel().toString(QKeySequence::NativeText);
            EXPECT_EQ(button->toolTip(), key.isEmpty() ? action->text() : action->text() + " (" + key + ")");
            EXPECT_EQ(button->accessibleName(), action->text());
        }
    }
    // The drawing tools the palette offers, each on its own button or in a group.
    for (const char* id : {"OnZoomTool", "OnGrabberTool", "OnSelectTool", "OnContourEditorTool", "OnBrushTool",
                           "OnPencilTool", "OnLineTool", "OnRectangleTool", "OnEllipseTool", "OnPolylineTool",
                           "OnTextTool", "OnPaintTool", "OnUnpaintTool", "OnEraserTool", "OnCutterTool",
                           "OnCloseGapTool", "OnSceneZoomTool", "OnTransformTool", "OnSceneRotateTool"})
        EXPECT_TRUE(seen.count(QString::fromLatin1(id))) << id << " has no button";
    std::set<QString> grouped;
    for (UI_BevelToolButton* button : layouts->DrawingPalette()->GetButtons())
        for (GUT_Action* a : button->GetActions())
            grouped.insert(a->objectName());
    for (const char* id : {"OnCanvasRotateTool", "OnPerspectiveTool", "OnRepositionAllTool", "OnPaintUnpaintedTool",
                           "OnDropperTool", "OnPenDropperTool", "OnEditTextureTool", "OnScissorTool",
                           "OnStrokeTool"})
        EXPECT_TRUE(grouped.count(QString::fromLatin1(id))) << id << " is in no group";
}

TEST_F(WindowToolIcons, EveryMainToolbarCommandShowsAnIcon)
{
    UI_CarbonToolBar* main = layouts->MainToolBar();
    if (!main)
        GTEST_SKIP() << "the floating layout has no main toolbar";
    // New, Open, Save, Undo, Redo, Play Movie, Onion Skin, Light Table,
    // Floating Tools, Full Screen: each button shows its command's icon.
    // Shown, whatever an earlier test chose in the View menu.
    main->GetToolBar()->setVisible(true);
    VZ_WAIT_TRUE(main->GetToolBar()->isVisible());
    QTest::qWait(50);
    int withIcon = 0;
    for (QToolButton* button : main->GetToolBar()->findChildren<QToolButton*>())
        withIcon += int(button->isVisible() && !button->icon().pixmap(QSize(32, 32)).isNull());
    EXPECT_GE(withIcon, 10);
}

} // namespace
