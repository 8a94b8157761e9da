// The activation wait the window tests share (support/WindowWait.h), in a
// plain application without the program's own mend: a window the toolkit
// believes inactive while the X server keeps its focus on it comes back,
// where asking the window manager again changes nothing.
#include "support/FocusDuringAMenu.h"

TEST(WindowActivation, AWindowTheToolkitLostWhileTheServerKeptItsFocusIsActiveAgain)
{
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
    QWidget window;
    window.setWindowTitle("activation");
    ASSERT_NO_FATAL_FAILURE(VzFocusReturnsDuringAMenu(window));
    ASSERT_FALSE(window.isActiveWindow());
    window.activateWindow();
    EXPECT_FALSE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 1000))
        << "asking again brought it back: the wait below proves nothing";

    EXPECT_TRUE(VzWaitActive(&window)) << VzWindowReport();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore + 1) << "the window that took the focus is gone";
}
