// The last menu closing: a focus-in the toolkit heard while the menu was open
// left it with a focus window and no active window; the program makes the
// window with the focus active.
#include "app/shell/AppTestSupport.h"
#include "support/FocusDuringAMenu.h"

TEST(WindowActivation, TheWindowWithTheFocusIsActiveWhenTheLastMenuCloses)
{
    QWidget window;
    window.setWindowTitle("focused during a menu");
    ASSERT_NO_FATAL_FAILURE(VzFocusReturnsDuringAMenu(window));
    VZ_WAIT_TRUE(window.isActiveWindow()) << VzWindowReport();
    EXPECT_EQ(QApplication::activeWindow(), &window);
}
