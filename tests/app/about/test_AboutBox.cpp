// The about box and its credits: the picture's frame rule, names cut and
// shown literally, the build line, and the credits strip scrolling, wrapping
// and following drags, compared with a composition of the same pictures.
#include "app/about/SU_AboutDlg.h"
#include "app/shell/AppTestSupport.h"

#include "core/settings/PR_Preferences.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

// Parsing the label's text as HTML and reading it back gives what a user sees: escaped characters
// return as themselves, while real tags vanish. Comparing text() directly would compare markup
// instead.
QString PlainTextOf(const QLabel* label)
{
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// The widths 499 and 500 pin the threshold from both sides; 120 and 640 show that the rule holds
// away from it.
TEST(AboutBox, APictureOf500PixelsIsFramedInGreyAnd499IsNot)
{
    const struct {
        int width;
        bool framed;
    } cases[] = {{499, false}, {500, true}, {120, false}, {640, true}};
    for (const auto& c : cases) {
        QImage picture(c.width, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QLabel label;
        SU_AboutDlg::SetUpPictureLabel(&label, picture);
        if (c.framed) {
            EXPECT_EQ(label.frameStyle(), QFrame::Box | QFrame::Plain) << c.width;
            EXPECT_EQ(label.lineWidth(), 1);
            // At its size hint the label fits the picture and its frame, so the corner and the
            // right edge must be frame pixels and the middle one must come from the white picture.
            label.resize(label.sizeHint());
            const QImage shot = label.grab().toImage();
            EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(129, 129, 129)) << c.width;
            EXPECT_EQ(QColor(shot.pixel(shot.width() - 1, shot.height() / 2)), QColor(129, 129, 129));
            EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(Qt::white));
        } else {
            EXPECT_EQ(label.frameStyle(), QFrame::NoFrame) << c.width;
            EXPECT_EQ(label.alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
        }
    }
}

// A name of 100 characters passes whole, while one of 101 is shown as its first 99, so the result
// of a cut is shorter than the limit. Markup and entities typed into a name must reach the reader
// unchanged: the five characters of an ampersand entity stay five.
TEST(AboutBox, NamesAreCutAt100CharactersAndShownLiterally)
{
    const QString hundred(100, QChar('n'));
    const QString hundredOne(101, QChar('m'));
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {hundred, hundred},
        {hundredOne, hundredOne.left(99)},
        {"<b>Ann</b> & Co", "<b>Ann</b> & Co"},
        {"a<b", "a<b"},
        {"&amp;", "&amp;"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QLabel label;
        label.setTextFormat(Qt::RichText);
        label.setText(SU_AboutDlg::NameText(c.name));
        EXPECT_EQ(PlainTextOf(&label), c.shown) << c.name.toStdString();
        // The bold tag is added by NameText itself, so it is present even for the empty name,
        // whose visible text is empty.
        EXPECT_TRUE(label.text().startsWith("<b>"));
    }
}

// Both names hold characters that are special in HTML, so this also checks that the dialog's own
// labels go through the escaping.
TEST(AboutBox, TheDialogShowsTheAuthorTheProductAndTheBuild)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const UT_String oldName = prefs->m_userName, oldCompany = prefs->m_copyright;
    prefs->m_userName = UT_String("<b>Ann</b>");
    prefs->m_copyright = UT_String("Ann & Co");
    SU_AboutDlg about(nullptr, "SU_AboutDlg", true);
    // The preferences are a shared singleton, so they are put back as soon as the constructor has
    // read them. A failing assertion further down then can't leave the changed names behind for
    // other tests.
    prefs->m_userName = oldName;
    prefs->m_copyright = oldCompany;

    EXPECT_EQ(about.windowTitle(), "About Vorl Zask Studio 5.0");
    EXPECT_TRUE(about.isModal());
    EXPECT_EQ(PlainTextOf(about.findChild<QLabel*>("_userNameLabel")), "<b>Ann</b>");
    EXPECT_EQ(PlainTextOf(about.findChild<QLabel*>("_companyLabel")), "Ann & Co");
    EXPECT_EQ(PlainTextOf(about.findChild<QLabel*>("_productLabel")), "Vorl Zask Studio 5.0");
    EXPECT_EQ(about.findChild<QLabel*>("_buildLabel")->text(), "Build 5.0.13834");
    EXPECT_EQ(about.findChild<QPushButton*>("_closeButton")->text(), "Close");
    EXPECT_EQ(about.findChild<QPushButton*>("_creditsButton")->text(), "Credits");
    // The product's own picture is 500 pixels wide: framed.
    const QLabel* picture = about.findChild<QLabel*>("_pictureLabel");
    ASSERT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(picture->pixmap().width(), 500);
    EXPECT_EQ(picture->frameStyle(), QFrame::Box | QFrame::Plain);
    EXPECT_EQ(about.layout()->sizeConstraint(), QLayout::SetFixedSize);
}

// Passing its own timer to the popup lets a test decide exactly when the strip moves, so offsets
// can be compared to the pixel without waiting. As a fixture member, the timer outlives the
// popups, which are local to the test bodies.
class WindowCredits : public ::testing::Test {
protected:
    // One tick of the injected timer.
    void Tick(int n = 1)
    {
        // The signal is invoked by name because QTimer's timeout is private to emit. The direct
        // connection runs the slots before the call returns, so the offset can be read right after
        // Tick().
        for (int i = 0; i < n; ++i)
            QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
    }
    QTimer timer; // never started: the test ticks it
};

TEST_F(WindowCredits, TheStripScrollsFromTheBottomAndWrapsAtBothEnds)
{
    // The parent is declared before the popup so that the popup is destroyed first and detaches
    // itself. In the opposite order the parent would delete a child that lives on the stack.
    QWidget parent;
    SU_CreditsPopup popup(&parent, &timer);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.interval(), 25);
    const int h = popup.height();
    const int strip = popup.Strip().height();
    ASSERT_GT(strip, 0);
    EXPECT_EQ(popup.size(), popup.Background().size());
    EXPECT_EQ(popup.StripX(), popup.Background().width() / 2 - popup.Strip().width() / 2);
    // QRect built from two points includes both corners, hence the extra minus one: rows 18 to h -
    // 19 are visible, leaving 18 rows of background above and below.
    EXPECT_EQ(popup.ClipRect(), QRect(QPoint(popup.StripX(), 18),
                                      QPoint(popup.StripX() + popup.Strip().width() - 1, h - 18 - 1)));

    popup.Popup();
    // An offset equal to the height puts the strip's top edge just below the popup, so scrolling
    // starts with nothing of it in view.
    EXPECT_EQ(popup.Offset(), h);
    Tick();
    EXPECT_EQ(popup.Offset(), h - 1);
    // Up to one pixel beyond the strip's height, then back at the bottom.
    Tick(h + strip);
    EXPECT_EQ(popup.Offset(), -strip - 1);
    // A tick leaves the strip at -strip - 1 for one step and wraps on the next. From h - 1, moving
    // h + strip pixels up ends at exactly that last position.
    Tick();
    EXPECT_EQ(popup.Offset(), h);
    popup.hide();
}

// The steps share one popup, and each expected offset builds on the one before, so a step can't be
// moved or removed without recalculating those after it.
TEST_F(WindowCredits, DragsMoveTheStripAndSetItsSpeed)
{
    QWidget parent;
    SU_CreditsPopup popup(&parent, &timer);
    popup.Popup();
    ASSERT_TRUE(popup.isVisible());
    const int h = popup.height();
    const int strip = popup.Strip().height();
    const int x = popup.width() / 2;

    // A fast upward drag: the strip follows; released, it keeps the speed.
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(x, 200));
    EXPECT_TRUE(popup.Held());
    // While the button is held, ticks must not move the strip; otherwise it would drift away from
    // the pointer.
    Tick(3);
    EXPECT_EQ(popup.Offset(), h) << "held still";
    QTest::mouseMove(&popup, QPoint(x, 190));
    EXPECT_EQ(popup.Offset(), h - 10);
    // The speed is the distance of the last move, not of the whole drag: 190 to 160 gives 30,
    // although the strip has moved 40 in total. The tick after release then goes from h - 40 to h
    // - 70.
    QTest::mouseMove(&popup, QPoint(x, 160));
    EXPECT_EQ(popup.Offset(), h - 40);
    EXPECT_EQ(popup.Step(), 30);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(x, 160));
    EXPECT_FALSE(popup.Held());
    Tick();
    EXPECT_EQ(popup.Offset(), h - 70);
    // A press resets the speed to one pixel, same direction.
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(x, 100));
    EXPECT_EQ(popup.Step(), 1);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(x, 100));
    Tick();
    EXPECT_EQ(popup.Offset(), h - 71);

    // Downwards: the speed turns negative and the strip, pushed below the
    // bottom, reappears at the top.
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(x, 50));
    // Moving 75 pixels down from h - 71 would give h + 4, which is past the bottom, so the offset
    // becomes -strip. The remaining 4 pixels are dropped, and the speed still records the full 75.
    QTest::mouseMove(&popup, QPoint(x, 125));
    EXPECT_EQ(popup.Offset(), -strip) << "dragged below the bottom";
    EXPECT_EQ(popup.Step(), -75);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(x, 125));
    Tick();
    EXPECT_EQ(popup.Offset(), -strip + 75);
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(x, 125));
    // The press reduces the speed to one pixel but keeps its sign, so the strip goes on moving
    // down.
    EXPECT_EQ(popup.Step(), -1);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(x, 125));
    Tick();
    EXPECT_EQ(popup.Offset(), -strip + 76);

    // Above the top by a drag: back at the bottom.
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(x, 250));
    // From -strip + 76, a drag of 77 reaches -strip - 1. Unlike a tick, which rests at that offset
    // once, a drag wraps to the bottom immediately.
    QTest::mouseMove(&popup, QPoint(x, 250 - 77));
    EXPECT_EQ(popup.Offset(), h);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(x, 250 - 77));
    popup.hide();
}

TEST_F(WindowCredits, TheGrabIsTheBackgroundWithTheClippedStripAtItsOffset)
{
    QWidget parent;
    SU_CreditsPopup popup(&parent, &timer);
    popup.Popup();
    ASSERT_TRUE(popup.isVisible());
    // The ticks add up over the loop, so the pictures are taken after 0, 100 and 400 ticks. At
    // first the strip lies wholly below the clip and the background alone is expected.
    for (int ticks : {0, 100, 300}) {
        Tick(ticks);
        const QImage shot = popup.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(popup.Background().size(), QImage::Format_RGB32);
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter p(&expected);
            p.drawPixmap(0, 0, popup.Background());
            p.setClipRect(popup.ClipRect());
            p.drawPixmap(popup.StripX(), popup.Offset(), popup.Strip());
        }
        ASSERT_EQ(shot.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                differing += shot.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << "after " << ticks << " ticks, offset " << popup.Offset();
    }
    // Part of the strip is inside the clip and part of the background shows.
    EXPECT_LT(popup.Offset(), popup.height() - 18);
    popup.hide();
}

// This popup runs on its own timer, not the fixture's, so the test can check that opening it
// really starts the scrolling.
TEST_F(WindowCredits, TheCreditsButtonOpensOnePopupOverTheAboutBox)
{
    SU_AboutDlg about(nullptr, "SU_AboutDlg", true);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.CreditsPopup(), nullptr);
    QTest::mouseClick(about.findChild<QPushButton*>("_creditsButton"), Qt::LeftButton);
    SU_CreditsPopup* popup = about.CreditsPopup();
    ASSERT_NE(popup, nullptr);
    VZ_WAIT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), &about);
    // Over the about box, not at the screen's corner.
    EXPECT_TRUE(about.geometry().contains(popup->geometry().center()))
        << "popup at " << popup->geometry().x() << "," << popup->geometry().y();
    EXPECT_TRUE(popup->Timer()->isActive());
    popup->hide();
    // Opening the credits again must reuse the same popup and rewind it. No event loop runs
    // between this call and the offset check, so a timer tick can't move the strip in between.
    about.credits();
    EXPECT_EQ(about.CreditsPopup(), popup);
    EXPECT_EQ(popup->Offset(), popup->height());
    popup->hide();
    about.close();
}

} // namespace
