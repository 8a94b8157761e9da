// File > Start Page chosen with a project open, in the docking workspace:
// the page comes over the main window as a window of its own, the project's
// drawing view keeps the centre, and the main window still paints (the page
// used to take the drawing view's layout and the next repaint crashed).

#include "app/document/VZSDocument.h"
#include "app/program/ProgramStart.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZSApplication.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "document/project/CAnimationSetObj.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

VZSApplication* App() { return ProgramApp(); }

// The visible window of its own holding a "Create" button: the start page.
QWidget* ShownStartPage()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == static_cast<QWidget*>(App()->MainWindow()))
            continue;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String("Create"))
                return w;
    }
    return nullptr;
}

TEST(WindowStartPageOverProject, TheStartPageComesOverTheProjectAndTheMainWindowStillPaints)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest app_program)";
    StartProgramOnce();
    if (!VZSWorkingDocument::Get())
        QMetaObject::invokeMethod(App(), "OnFileNew");
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr && CAnimationSetObj::s_pAS != nullptr);
    MainMainWindow* window = App()->MainWindow();
    ASSERT_NE(window, nullptr);
    window->show();
    VZ_WAIT_TRUE(window->isVisible());
    auto* main = qobject_cast<QMainWindow*>(static_cast<QWidget*>(window));
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(App()->LayoutManager() && App()->LayoutManager()->IsDockingMode());
    QPointer<QWidget> central = main->centralWidget();
    ASSERT_FALSE(central.isNull());
    const QLayout* centralLayout = central->layout();

    QMetaObject::invokeMethod(App(), "OnOpenProjectWizard");
    QWidget* page = nullptr;
    VZ_WAIT_TRUE((page = ShownStartPage()) != nullptr);

    // A window of its own over the main window, not inside its centre.
    EXPECT_TRUE(page->isWindow());
    EXPECT_TRUE(main->geometry().intersects(page->frameGeometry()));
    EXPECT_EQ(main->centralWidget(), central.data()) << "the drawing view left the centre";
    EXPECT_EQ(central->layout(), centralLayout) << "the drawing view's layout was replaced";
    EXPECT_FALSE(central->isAncestorOf(page));

    // Painting the main window and its centre goes through.
    main->update();
    QTest::qWait(100);
    const QImage picture = main->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), main->size() * picture.devicePixelRatio());

    // The page goes as it came; the project stays open.
    page->close();
    VZ_WAIT_TRUE(ShownStartPage() == nullptr);
    EXPECT_NE(VZSWorkingDocument::Get(), nullptr);
}

} // namespace
