// The interactive animated element in a real window: the pointer (XTest)
// hovers, presses and releases; the element must follow with its movies,
// letting hover and press loops end before switching back.
#include "gui/GuiTestSupport.h"
#include "gui/XTestDriver.h"
#include "gui/kit/KitTestSupport.h"

#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/kit/DUV_InterativeAnimatedElement.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Element = DUV_InterativeAnimatedElement;

// Counts the hide and show events that come from the window system.
class SpontaneousCounter : public QObject {
public:
    // Both counts only grow, so the test waits for a value above zero and depends on no exact
    // number of events.
    int hides = 0, shows = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->spontaneous() && e->type() == QEvent::Hide)
            ++hides;
        if (e->spontaneous() && e->type() == QEvent::Show)
            ++shows;
        // Returning false passes the event on to the element, whose own reaction to being hidden
        // and shown is what the test examines.
        return false;
    }
};

// Each test opens one element with Open and reads its state back. Movies are told apart by
// pointer: Shows and IsShowing compare the current animation with the one the element holds for a
// state, so the frame colours are not looked at.
class WindowKitAnimatedElement : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no test waits for pointer
        // events on a platform that XTest cannot drive.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        ASSERT_TRUE(x.IsOpen());
        // Parks the pointer in the screen corner, away from the window that Open places at
        // 200,200, so that no element starts out hovered from where an earlier test left the
        // pointer.
        x.MoveTo(QPoint(5, 5));
        // Normal: 4 x 100 ms; over: 4 x 200 ms; press and release: 3 x 200 ms.
        MakeGif(res.Path("el.gif"), QSize(40, 30), {"#ff0000", "#e00000", "#c00000", "#a00000"}, 10);
        // The last argument counts hundredths of a second: 20 gives 200 ms a frame and a loop of 4
        // x 200 = 800 ms. There is no file for the disabled state, which is why that test expects
        // a generated movie.
        MakeGif(res.Path("el_over.gif"), QSize(40, 30), {"#00ff00", "#00e000", "#00c000", "#00a000"}, 20);
        MakeGif(res.Path("el_press.gif"), QSize(40, 30), {"#0000ff", "#0000e0", "#0000c0"}, 20);
        MakeGif(res.Path("el_release.gif"), QSize(40, 30), {"#ffff00", "#e0e000", "#c0c000"}, 20);
        // The scope has to be in place before Open, because the element is given the bare name
        // el.gif while the files lie in the temporary folder.
        scope = std::make_unique<LocalizerScope>(new FolderLocalizer(res.Path("")));
    }
    void TearDown() override
    {
        // The window goes first and takes its child element with it, so the element no longer
        // exists when the localizer scope ends.
        window.reset();
        scope.reset();
    }
    // A window with one element, polished from its properties as a form's.
    Element* Open(bool interactive, bool checkable = false)
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(200, 200, 260, 200);
        auto* layout = new QVBoxLayout(window.get());
        element = new Element(window.get(), "element");
        element->setCheckable(checkable);
        element->setProperty("image", "el.gif");
        element->setProperty("overrideText", "&Start (S)");
        element->setProperty("IsButton", interactive);
        element->setProperty("ShowLabel", true);
        layout->addWidget(element);
        // The stretch takes the remaining height and keeps the element at the top, so the point
        // used by Outside, near the bottom right corner, lies inside the window but off the
        // element.
        layout->addStretch();
        // Polishing has to follow the setProperty calls, since it builds the element from those
        // values.
        DUV_BuilderFactory::polishWidget(element, "animatedElement");
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(100);
        return element;
    }
    // Polls, because a change of state may first have to wait for a running loop to end. The null
    // test matters: without it, an element with no current animation would match a state that has
    // none either.
    bool Shows(int state, int timeoutMs = 4000)
    {
        return WaitUntil([&] { return element->currentAnimation() &&
                                      element->currentAnimation() == element->animationFor(state); },
                         timeoutMs);
    }
    // Checks once, without waiting. It suits the places where nothing may have changed, where
    // polling would hide a short wrong switch.
    bool IsShowing(int state) const
    {
        return element->currentAnimation() && element->currentAnimation() == element->animationFor(state);
    }
    QPoint Inside() const { return element->mapToGlobal(element->rect().center()); }
    QPoint Outside() const { return window->mapToGlobal(QPoint(250, 195)); }

    TempResources res;
    std::unique_ptr<LocalizerScope> scope;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, so it is valid from Open until TearDown resets the window.
    Element* element = nullptr;
    XTestDriver x;
};

} // namespace

TEST_F(WindowKitAnimatedElement, HoverPlaysOverAndLeavingLetsItsLoopEnd)
{
    Open(true);
    ASSERT_TRUE(IsShowing(Element::Normal));
    // The label drops the ampersand and the bracketed key of "&Start (S)" but keeps the space in
    // front of the bracket.
    EXPECT_EQ(element->textLabel()->text(), "Start ");
    EXPECT_TRUE(element->currentAnimation()->isRunning());

    x.MoveTo(Inside());
    ASSERT_TRUE(Shows(Element::MouseOver));
    EXPECT_TRUE(element->persistentState().testFlag(Element::MouseOver));
    // Kept so that this same movie can still be examined after the element has moved on to another
    // one.
    DUV_Animation* over = element->currentAnimation();
    ASSERT_TRUE(over->isRunning());

    x.MoveTo(Outside());
    // The flag follows the pointer at once while the movie lags behind: leaving only requests a
    // stop, and the end of the loop brings the normal movie back.
    ASSERT_TRUE(WaitUntil([&] { return !element->persistentState().testFlag(Element::MouseOver); }, 3000));
    QElapsedTimer sinceLeave;
    sinceLeave.start();
    EXPECT_TRUE(over->stopRequested());
    // The over loop is 800 ms long and had just begun: it keeps playing.
    QTest::qWait(150);
    if (sinceLeave.elapsed() < 300) { // else the machine is too loaded to tell
        EXPECT_TRUE(IsShowing(Element::MouseOver)) << "the hover loop ends before the normal movie returns";
    }
    EXPECT_TRUE(Shows(Element::Normal, 5000));
    EXPECT_TRUE(element->currentAnimation()->isRunning());
    EXPECT_FALSE(over->isRunning()) << "a replaced movie stops";
}

TEST_F(WindowKitAnimatedElement, PressAndReleasePickTheirStatesAndLetThemFinish)
{
    Open(true);
    x.MoveTo(Inside());
    ASSERT_TRUE(Shows(Element::MouseOver));
    x.Press(1);
    ASSERT_TRUE(Shows(Element::MousePress, 3000)) << "press beats down and over";
    EXPECT_TRUE(element->persistentState().testFlag(Element::MouseDown));
    EXPECT_FALSE(element->transientState().testFlag(Element::MousePress)) << "transient flags last one selection";
    // Held for the check after the release: the element must ask this movie to stop, not cut it
    // off.
    DUV_Animation* press = element->currentAnimation();
    x.Release(1);
    // The cleared flag shows that the release has been handled. Reading the stop request earlier
    // would race with the X event.
    ASSERT_TRUE(WaitUntil([&] { return !element->persistentState().testFlag(Element::MouseDown); }, 3000));
    EXPECT_TRUE(press->stopRequested());
    EXPECT_TRUE(Shows(Element::MouseRelease, 5000)) << "after the press loop: the release state";
    // No input arrives between these two waits. The release loop of 3 x 200 = 600 ms ends by
    // itself, and as the pointer is still inside, the hover state comes next.
    EXPECT_TRUE(Shows(Element::MouseOver, 5000)) << "after the release loop: what the pointer calls for";
    x.MoveTo(Outside());
    EXPECT_TRUE(Shows(Element::Normal, 5000));
}

TEST_F(WindowKitAnimatedElement, DisabledAlwaysShowsDisabled)
{
    Open(true, true);
    ASSERT_TRUE(element->haveValidAnimationFor(Element::Disabled)) << "generated from the normal image";
    element->setChecked(true);
    EXPECT_TRUE(Shows(Element::On));
    element->setEnabled(false);
    EXPECT_TRUE(Shows(Element::Disabled));
    x.MoveTo(Inside());
    QTest::qWait(100);
    x.Press(1);
    QTest::qWait(150);
    x.Release(1);
    QTest::qWait(150);
    // Forces a fresh choice of movie after the hover and the click, so the next check does not
    // merely find the old movie still in place.
    element->ReselectCurrentMovie();
    EXPECT_TRUE(IsShowing(Element::Disabled));
    // The click on the disabled element must not have toggled it.
    EXPECT_TRUE(element->isChecked());
    element->setEnabled(true);
    // States are flags, and a combination has an animation of its own. The pointer came in while
    // the element was disabled and has not moved since, so enabling alone has to bring up the
    // combined state.
    EXPECT_TRUE(Shows(Element::MouseOver | Element::On)) << "checked and hovered once enabled again";
}

TEST_F(WindowKitAnimatedElement, NonInteractivePressesChangeNothing)
{
    Open(false);
    x.MoveTo(Inside());
    QTest::qWait(200);
    x.Press(1);
    QTest::qWait(100);
    EXPECT_TRUE(IsShowing(Element::Normal));
    // The set must be empty: a non-interactive element does not even record the hover.
    EXPECT_EQ(element->persistentState(), Element::ElementState());
    EXPECT_FALSE(element->isDown()) << "the press never reaches the tool button";
    x.Release(1);
    QTest::qWait(100);
    EXPECT_TRUE(IsShowing(Element::Normal));
    EXPECT_EQ(element->persistentState(), Element::ElementState());
}

TEST_F(WindowKitAnimatedElement, RightButtonPressesChangeNothing)
{
    Open(true);
    x.MoveTo(Inside());
    ASSERT_TRUE(Shows(Element::MouseOver));
    // The hover flag is already set here, so the later checks compare with this copy and not with
    // an empty set.
    const Element::ElementState before = element->persistentState();
    // Button 3 is the right button in X numbering; the other tests press button 1, the left one.
    x.Press(3);
    QTest::qWait(150);
    EXPECT_EQ(element->persistentState(), before);
    EXPECT_FALSE(element->isDown());
    EXPECT_TRUE(IsShowing(Element::MouseOver));
    x.Release(3);
    QTest::qWait(150);
    EXPECT_EQ(element->persistentState(), before);
    EXPECT_TRUE(IsShowing(Element::MouseOver));
}

TEST_F(WindowKitAnimatedElement, SpontaneousHideAndShowLeaveTheMovieAlone)
{
    Open(false);
    SpontaneousCounter counter;
    element->installEventFilter(&counter);
    DUV_Animation* movie = element->currentAnimation();
    ASSERT_TRUE(movie->isRunning());

    window->showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return counter.hides > 0; }, 5000)) << "the window system hid the window";
    QTest::qWait(100);
    EXPECT_TRUE(movie->isRunning()) << "a window-system hide leaves the movie running";
    window->showNormal();
    ASSERT_TRUE(WaitUntil([&] { return counter.shows > 0; }, 5000));
    EXPECT_TRUE(movie->isRunning());

    // The element's own hide and show stop and start it.
    element->hide();
    // No wait is needed, because hide() and show() on the element deliver their events before they
    // return.
    EXPECT_FALSE(movie->isRunning());
    element->show();
    EXPECT_TRUE(movie->isRunning());
    // Showing the element restarts the movie it had and does not pick a new one.
    EXPECT_EQ(element->currentAnimation(), movie);
}
