// The interactive animated element off screen: loading the state movies from
// one base path (fallback extensions, text images, generated states), loop
// detection, text clean-up, the label's "NOT SET" cases, speed and URLs.
#include "gui/GuiTestSupport.h"
#include "gui/kit/KitTestSupport.h"

#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/kit/DUV_InterativeAnimatedElement.h"

#include <QAction>
#include <QDesktopServices>
#include <QAbstractButton>
#include <QDomDocument>
#include <QTabBar>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The columns of an image that are mostly opaque somewhere, as [first, last].
QPair<int, int> OpaqueColumns(const QImage& image)
{
    // Both stay -1 when no column qualifies, so a fully transparent image gives (-1, -1).
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 127) {
                // Only the first opaque column sets first, while last moves on with each one. Gaps
                // between them are not noticed: the pair gives the outer bounds, both inclusive.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

QImage Frame0(DUV_Animation* a)
{
    EXPECT_NE(a, nullptr);
    // EXPECT_NE does not return, so the null pointer needs its own way out; the caller then gets a
    // null image.
    if (!a)
        return {};
    EXPECT_TRUE(a->jumpToFrame(0));
    // Conversion to one pixel format lets images from different movies, and their alpha, be
    // compared directly.
    return a->currentImage().convertToFormat(QImage::Format_ARGB32);
}

// A read-only stream that cannot seek, as a network reply would be.
class SequentialBuffer : public QIODevice {
public:
    // The device opens itself, so a finished object can be handed straight to a reader.
    explicit SequentialBuffer(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // The base class adds what QIODevice has already read into its own buffer, which m_pos counts
    // as consumed.
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // Never copies past the end: with 10 bytes held and 8 read, a request for 5 gives 2, and
        // further requests give 0.
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// Receives the addresses that QDesktopServices would otherwise pass to the system; its slot is
// named as a string when the handler is set.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// An owner window with slots that XML and form properties name.
class SlotWindow : public QWidget {
    Q_OBJECT
public:
    int hits = 0;
    // Starts at -1, which is no valid tab index, so any delivered index can be told from no call
    // at all.
    int lastTab = -1;
public slots:
    void hit() { ++hits; }
    void tab(int index) { lastTab = index; }
};

class KitAnimatedElement : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return res.Path(name); }
    std::unique_ptr<DUV_InterativeAnimatedElement> Make() const
    {
        return std::make_unique<DUV_InterativeAnimatedElement>(nullptr, "element");
    }
    TempResources res;
};

} // namespace

TEST(KitAnimatedElementText, RemoveParenthesisTable)
{
    // The rows fit one rule: a bracket with exactly one character before its ")" goes whole, and
    // any other "(" goes alone. In "((x))" the first "(" is followed by "(x", so it is dropped
    // alone; "(x)" then goes whole and ")" is left. In "()" there is no letter between the
    // brackets, so the ")" stays.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"File (F)", "File "},            // a mnemonic bracket goes with its letter
        {"Open (long)", "Open long)"},    // a longer bracket only loses its "("
        {"a(b)c(d)", "ac"},
        {"()", ")"},
        {"((x))", ")"},
        {"x(", "x"},
        {"(a) and (bc)", " and bc)"},
        {"no brackets", "no brackets"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DUV_InterativeAnimatedElement::RemoveParenthesis(c.in), QString(c.out)) << c.in;
}

TEST_F(KitAnimatedElement, FallbackExtensionsTextImagesAndGeneratedStates)
{
    MakeGif(Path("btn.gif"), QSize(30, 20), {"red", "#c00000"});
    res.PutImage("btn_over.png", Qt::green, QSize(30, 20));   // no "_over.gif": the PNG is taken
    QFile mng(Path("btn_press.mng"));                          // not a movie format here: invalid
    ASSERT_TRUE(mng.open(QIODevice::WriteOnly));
    mng.write("\x8aMNG\r\n\x1a\n");
    mng.close();
    res.PutImage("btn_text.png", Qt::black, QSize(12, 6));
    res.PutImage("btn_disabled_text.png", Qt::gray, QSize(12, 6));

    auto e = Make();
    e->setBaseImagePath(Path("btn.gif"), true, 100, true);
    // The numbers are state values: 0 is normal, 4 hovered, 8 pressed down, and 1 and 2 are the on
    // and disabled states. They combine as bits, so 5 is 4 with 1 and 9 is 8 with 1.
    ASSERT_TRUE(e->haveValidAnimationFor(0));
    EXPECT_EQ(e->currentAnimation(), e->animationFor(0));
    EXPECT_TRUE(e->animationFor(4)->fileName().endsWith("btn_over.png"));
    EXPECT_FALSE(e->haveValidAnimationFor(16)) << "an MNG state file counts as invalid; press has no generator";
    EXPECT_FALSE(e->haveValidAnimationFor(32));
    EXPECT_FALSE(e->haveValidAnimationFor(64)) << "no such state";
    for (int state : {1, 2, 5, 8, 9})
        EXPECT_TRUE(e->haveValidAnimationFor(state)) << "generated state " << state;

    // Generated movies come from the source state's first frame.
    const QImage normal = Frame0(e->animationFor(0));
    const QImage over = Frame0(e->animationFor(4));
    // The down state is made from the hover movie and not from the normal one. The hover image
    // here is a green file of its own, so a wrong source would show in the comparison.
    EXPECT_EQ(ImageDifference(Frame0(e->animationFor(8)),
                              e->generateMouseDownImage(QPixmap::fromImage(over)).toImage()), "");
    EXPECT_EQ(ImageDifference(Frame0(e->animationFor(2)),
                              e->generateDisabledImage(QPixmap::fromImage(normal)).toImage()), "");
    EXPECT_EQ(ImageDifference(Frame0(e->animationFor(1)),
                              e->generateNormalOnImage(QPixmap::fromImage(normal)).toImage()), "");

    // Text images: own files, else made from the source state's.
    EXPECT_EQ(e->textImageFor(0).size(), QSize(12, 6));
    // Gray comes from the disabled state's own text file; the normal text is black, so a generated
    // copy would not be mistaken for it.
    EXPECT_EQ(QColor(e->textImageFor(2).toImage().pixel(3, 3)), QColor(Qt::gray));
    EXPECT_EQ(ImageDifference(e->textImageFor(1).toImage(),
                              e->generateNormalOnImage(e->textImageFor(0)).toImage()), "");
    // No text file exists for state 8, yet it has an animation, and that is enough for it to be
    // given a text image.
    EXPECT_TRUE(e->haveValidTextImageFor(8));
    EXPECT_FALSE(e->haveValidTextImageFor(16)) << "a state without animation keeps no text image";

    // Without generation the text images are copies.
    e->setBaseImagePath(Path("btn.gif"), false, 100, false);
    EXPECT_EQ(ImageDifference(e->textImageFor(4).toImage(), e->textImageFor(0).toImage()), "");
}

TEST_F(KitAnimatedElement, GeneratedStatesAreThreePixelsNarrowerEachStep)
{
    // A solid, fully opaque picture makes the columns that stay opaque a direct measure of the
    // width.
    MakeGif(Path("solid.gif"), QSize(30, 20), {"red", "red"});
    auto e = Make();
    e->setBaseImagePath(Path("solid.gif"), true, 100, false);
    const auto normal = OpaqueColumns(Frame0(e->animationFor(0)));
    const auto over = OpaqueColumns(Frame0(e->animationFor(4)));
    const auto down = OpaqueColumns(Frame0(e->animationFor(8)));
    EXPECT_EQ(normal, qMakePair(0, 29));
    // The bounds are inclusive: 1 to 27 is 27 columns, leaving one free on the left and two on the
    // right. The down image starts from this one and loses as much again, so 2 to 25 is 24 columns
    // with two free on the left and four on the right.
    EXPECT_EQ(over, qMakePair(1, 27)) << "27 wide, centred";
    EXPECT_EQ(down, qMakePair(2, 25)) << "24 wide, centred";
    EXPECT_EQ(Frame0(e->animationFor(8)).size(), QSize(30, 20)) << "same size as the source";
    const auto overOn = OpaqueColumns(Frame0(e->animationFor(5)));
    EXPECT_EQ(overOn, qMakePair(1, 27)) << "hovered-on from the on state";
}

TEST_F(KitAnimatedElement, EmptyOrInvalidBasePathLeavesNoAnimation)
{
    MakeGif(Path("ok.gif"), QSize(10, 10), {"blue"});
    auto e = Make();
    // A valid movie is loaded first, so that the null checks below prove it was cleared and not
    // merely never set.
    e->setBaseImagePath(Path("ok.gif"), true, 100, false);
    ASSERT_NE(e->currentAnimation(), nullptr);
    e->setBaseImagePath(QString(), true, 100, false);
    EXPECT_EQ(e->currentAnimation(), nullptr);
    for (int state : {0, 1, 2, 4, 5, 8, 9, 16, 32})
        EXPECT_FALSE(e->haveValidAnimationFor(state));

    e->setBaseImagePath(Path("missing.gif"), true, 100, false);
    EXPECT_EQ(e->currentAnimation(), nullptr);
    EXPECT_FALSE(e->haveValidAnimationFor(0));
    // Unlike the missing file, this one exists and has the right extension, so it is the content
    // that must be found invalid.
    QFile junk(Path("junk.gif"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image at all");
    junk.close();
    e->setBaseImagePath(Path("junk.gif"), true, 100, false);
    EXPECT_FALSE(e->haveValidAnimationFor(0));
    e->ReselectCurrentMovie(); // nothing valid: a warning, no change
    EXPECT_EQ(e->currentAnimation(), nullptr);
}

TEST_F(KitAnimatedElement, LoopEndsOfManyFrameOneFrameAndUncountedMovies)
{
    MakeGif(Path("three.gif"), QSize(8, 8), {"red", "green", "blue"});
    DUV_Animation three(nullptr, Path("three.gif"), true, false, 100);
    ASSERT_EQ(three.frameCount(), 3);
    QSignalSpy loops(&three, &DUV_Animation::LoopFinished), replace(&three, &DUV_Animation::NeedsReplacement);
    // The frames are fed in by hand. A loop ends when the number wraps from 2 to 0, which happens
    // once here; the second pass stops at 2 and does not count.
    for (int f : {1, 2, 0, 1, 2})
        three.OnFrameChanged(f);
    EXPECT_EQ(loops.count(), 1);
    EXPECT_EQ(replace.count(), 0) << "no replace-after-loop, no stop asked";

    DUV_Animation asked(nullptr, Path("three.gif"), true, false, 100);
    QSignalSpy askedSpy(&asked, &DUV_Animation::NeedsReplacement);
    asked.start();
    ASSERT_TRUE(asked.isRunning());
    asked.stopOnNextLoop(); // running: waits for the loop's end
    // Pausing comes after the stop request, because the request must meet a running movie, and
    // before the frames below, so that the movie's own timer adds no wraps.
    asked.setPaused(true);  // the frames below come from the test alone
    EXPECT_EQ(askedSpy.count(), 0);
    for (int f : {1, 2, 0})
        asked.OnFrameChanged(f);
    EXPECT_EQ(askedSpy.count(), 1);
    // Nobody acts on the first signal here, so the request is still pending and the next wrap
    // reports again.
    for (int f : {1, 2, 0})
        asked.OnFrameChanged(f);
    EXPECT_EQ(askedSpy.count(), 2) << "a stop request stays";
    asked.stop();
    // A stopped movie will reach no further loop end, so waiting for one would leave the request
    // unanswered for good.
    asked.stopOnNextLoop(); // not running: at once
    EXPECT_EQ(askedSpy.count(), 3);

    DUV_Animation replacing(nullptr, Path("three.gif"), true, true, 100);
    QSignalSpy replacingSpy(&replacing, &DUV_Animation::NeedsReplacement);
    // Two wraps from 2 to 0 give two signals without any stop request, because this movie was
    // built to be replaced after its loop.
    for (int f : {1, 2, 0, 1, 2, 0})
        replacing.OnFrameChanged(f);
    EXPECT_EQ(replacingSpy.count(), 2) << "replace after every loop";

    // One frame: the first wrap ends a loop and pauses the movie for good.
    MakeLoopingOneFrameGif(Path("one.gif"), QSize(8, 8), "red");
    DUV_Animation one(nullptr, Path("one.gif"), true, false, 100);
    ASSERT_EQ(one.frameCount(), 1);
    one.Disconnect(); // as when made current: no frame seen yet (and no receivers)
    // The spy is attached after Disconnect, since connections made before it would be lost.
    QSignalSpy oneLoops(&one, &DUV_Animation::LoopFinished);
    one.start(); // shows frame 0, then shows it again at each wrap
    EXPECT_EQ(oneLoops.count(), 0);
    // With a single frame the number never changes from 2 to 0 or the like, so the loop end has to
    // be seen from frame 0 being shown again, which the movie's own timer does.
    EXPECT_TRUE(WaitUntil([&] { return oneLoops.count() == 1; }));
    EXPECT_EQ(one.state(), QMovie::Paused);
    // The frame lasts 10 hundredths of a second, so 200 ms is time for about two more wraps, and a
    // movie that was still running would raise the count.
    QTest::qWait(200);
    EXPECT_EQ(oneLoops.count(), 1) << "paused for good";
    // A movie that gives no frame count (a GIF read from a stream) never
    // reports a loop end.
    QFile gif(Path("three.gif"));
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    // The same three-frame GIF is read through a device that cannot seek, which leaves the movie
    // without a frame count.
    SequentialBuffer stream(gif.readAll());
    DUV_Animation uncounted(&stream, "gif", nullptr, true, true, 100);
    ASSERT_TRUE(uncounted.isValid());
    ASSERT_EQ(uncounted.frameCount(), 0);
    QSignalSpy none(&uncounted, &DUV_Animation::LoopFinished), noneReplace(&uncounted, &DUV_Animation::NeedsReplacement);
    // Contains two wraps from 2 to 0 and the movie is set to replace after its loop, so the
    // silence below is due to the unknown frame count alone.
    for (int f : {0, 1, 2, 0, 1, 2, 0})
        uncounted.OnFrameChanged(f);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(noneReplace.count(), 0);
}

TEST_F(KitAnimatedElement, NotSetCasesOfTheTextLabel)
{
    auto fresh = Make();
    EXPECT_EQ(fresh->textLabel()->text(), "NOT SET");
    fresh->overWriteActionText(QString());
    EXPECT_EQ(fresh->textLabel()->text(), "NOT SET") << "an empty override text leaves the label";
    EXPECT_EQ(fresh->overrideText(), "");

    auto named = Make();
    named->overWriteActionText("Start (S)");
    EXPECT_EQ(named->textLabel()->text(), "Start ");
    EXPECT_EQ(named->overrideText(), "Start ");
    QAction other("Other (O)");
    // The override text was set before the action was added, so adding an action must not
    // overwrite it.
    named->addAction(&other);
    EXPECT_EQ(named->textLabel()->text(), "Start ") << "an override text wins over the action's";

    auto fromAction = Make();
    // Qt's icon text drops the "&", giving "Play (P)", and the bracket with its letter is then
    // removed. The space before it stays, hence "Play ".
    QAction action("&Play (P)");
    fromAction->addAction(&action);
    EXPECT_EQ(fromAction->textLabel()->text(), "Play ") << "the action's icon text, brackets removed";

    auto imageText = Make();
    imageText->setUseTextImage(true);
    EXPECT_EQ(imageText->textLabel()->text(), "") << "text images replace the text";
    // The override text is still cleaned and remembered while text images are in use; it is just
    // not shown on the label.
    imageText->overWriteActionText("Later (L)");
    EXPECT_EQ(imageText->textLabel()->text(), "");
    EXPECT_EQ(imageText->overrideText(), "Later ");
}

TEST_F(KitAnimatedElement, PolishReadsPropertiesAndSpeed)
{
    MakeGif(Path("p.gif"), QSize(10, 10), {"red", "blue"});
    // The properties name images without a folder, and this localizer turns "p.gif" into the full
    // path inside the temporary folder.
    LocalizerScope scope(new FolderLocalizer(res.Path("")));
    QAction go("&Go (G)");
    go.setCheckable(true);
    DUV_BuilderFactory::setActions({{"go", &go}});
    // The record of used actions is shared, so entries left by earlier tests are cleared before
    // this test reads it.
    DUV_BuilderFactory::clearActionUsed();

    const struct {
        const char* name;
        QVariant speed; // invalid: absent
        // A speed of 0 is treated like a missing one and gives 100, not a movie that stands still;
        // 50 is taken as it is.
        int expected;
    } cases[] = {{"absent", QVariant(), 100}, {"zero", QVariant(0), 100}, {"fifty", QVariant(50), 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Make();
        e->setProperty("image", "p.gif");
        if (c.speed.isValid())
            e->setProperty("SpeedPercentage", c.speed);
        // The properties are read at this moment, so they all have to be set on the element
        // beforehand.
        DUV_BuilderFactory::polishWidget(e.get(), "animatedElement");
        ASSERT_NE(e->currentAnimation(), nullptr);
        EXPECT_EQ(e->currentAnimation()->speed(), c.expected);
        EXPECT_FALSE(e->isInteractive());
        EXPECT_EQ(e->currentAnimation()->cacheMode(), QMovie::CacheAll);
    }

    auto e = Make();
    e->setProperty("image", "p.gif");
    e->setProperty("overrideText", "&Begin (B)");
    e->setProperty("IsButton", true);
    e->setProperty("DisabledCacheMovie", true);
    e->setProperty("ScaledContent", true);
    e->setProperty("action", "go");
    e->setProperty("url", "https://example.org/");
    DUV_BuilderFactory::polishWidget(e.get(), "animatedElement");
    EXPECT_TRUE(e->isInteractive());
    EXPECT_EQ(e->currentAnimation()->cacheMode(), QMovie::CacheNone);
    EXPECT_TRUE(e->imageLabel()->hasScaledContents());
    EXPECT_EQ(e->textLabel()->text(), "Begin ") << "through the localizer, then brackets removed";
    EXPECT_EQ(e->defaultAction(), &go);
    // The element was never made checkable itself; it takes this over from its checkable action.
    EXPECT_TRUE(e->isCheckable());
    EXPECT_EQ(e->url(), "https://example.org/");
    DUV_BuilderFactory::UsedActionMap used;
    DUV_BuilderFactory::getActionUsed(used);
    ASSERT_TRUE(used.contains("go"));
    // The record ties the action's name to the element that uses it, which is how the owner of the
    // actions can find the widget again.
    EXPECT_EQ(used.value("go").second, e.get());

    // Neither text nor image: nothing is loaded.
    auto bare = Make();
    DUV_BuilderFactory::polishWidget(bare.get(), "animatedElement");
    EXPECT_EQ(bare->currentAnimation(), nullptr);
    EXPECT_EQ(bare->textLabel()->text(), "NOT SET");
    // The map still points to the local action, so it is emptied before that action is destroyed.
    DUV_BuilderFactory::setActions({});
}

TEST_F(KitAnimatedElement, BuiltFromXmlAsFromProperties)
{
    MakeGif(Path("x.gif"), QSize(10, 10), {"red", "blue"});
    LocalizerScope scope(new FolderLocalizer(res.Path("")));
    QWidget owner;
    const struct {
        const char* name;
        const char* xml;
        bool built;
    } cases[] = {
        {"image and text", "<animatedElement name='e' image='x.gif' text='&amp;Hi (H)' IsButton='true' toggle='true'"
                           " fixedWidth='80' SpeedPercentage='50' ShowLabel='true' url='http://example.org/'/>", true},
        {"text only", "<animatedElement text='Only'/>", true},
        {"neither", "<animatedElement IsButton='true'/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString(c.xml)));
        QWidget* w = DUV_BuilderFactory::getWidget(doc.documentElement(), &owner, &owner);
        // An element with neither image nor text gives no widget at all, whereas the property
        // route above leaves an existing element unloaded.
        EXPECT_EQ(w != nullptr, c.built);
        if (!w)
            continue;
        auto* e = qobject_cast<DUV_InterativeAnimatedElement*>(w);
        ASSERT_NE(e, nullptr);
        if (QString(c.name) == "image and text") {
            EXPECT_EQ(e->objectName(), "e");
            EXPECT_TRUE(e->isInteractive());
            EXPECT_TRUE(e->isCheckable());
            // The one fixedWidth attribute sets the width of the element and of its icon, so both
            // are checked.
            EXPECT_EQ(e->width(), 80);
            EXPECT_EQ(e->iconSize().width(), 80);
            ASSERT_NE(e->currentAnimation(), nullptr);
            EXPECT_EQ(e->currentAnimation()->speed(), 50);
            // The XML parser turns the entity into "&Hi (H)", the localizer removes the "&", and
            // the bracket goes last, leaving "Hi " with its space.
            EXPECT_EQ(e->textLabel()->text(), "Hi ");
            EXPECT_EQ(e->url(), "http://example.org/");
        } else {
            EXPECT_EQ(e->currentAnimation(), nullptr);
            EXPECT_EQ(e->textLabel()->text(), "Only");
        }
    }
}

TEST_F(KitAnimatedElement, SlotsNamedByXmlAndPropertiesAreConnected)
{
    MakeGif(Path("s.gif"), QSize(10, 10), {"red"});
    LocalizerScope scope(new FolderLocalizer(res.Path("")));
    SlotWindow window;
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QString("<frame><layout><row>"
                                       "<col><button name='b' text='B' slot='hit()'/></col>"
                                       "<col><toolbutton name='t' text='T' slot='hit()'/></col>"
                                       "<col><tabbar slot='tab(int)'><tab text='one'/><tab text='two'/></tabbar></col>"
                                       "</row></layout></frame>")));
    // The window is passed as well because the slot names in the XML are resolved on it.
    QWidget* frame = DUV_BuilderFactory::getWidget(doc.documentElement(), &window, &window);
    ASSERT_NE(frame, nullptr);
    window.findChild<QAbstractButton*>("b")->click();
    window.findChild<QAbstractButton*>("t")->click();
    EXPECT_EQ(window.hits, 2);
    // The first tab is current from the start, so choosing index 1 is a real change and makes the
    // tab bar emit its signal.
    frame->findChild<QTabBar*>()->setCurrentIndex(1);
    EXPECT_EQ(window.lastTab, 1);

    // A form's element calls a slot of its top-level window.
    auto* e = new DUV_InterativeAnimatedElement(frame, "e");
    e->setProperty("image", "s.gif");
    e->setProperty("slot", "hit()");
    DUV_BuilderFactory::polishWidget(e, "animatedElement");
    e->click();
    EXPECT_EQ(window.hits, 3);
}

TEST_F(KitAnimatedElement, FollowsTheCommandStateOfItsAction)
{
    MakeGif(Path("c.gif"), QSize(12, 12), {"red", "#c00000"});
    LocalizerScope scope(new FolderLocalizer(res.Path("")));
    QAction command("&Record (R)");
    command.setCheckable(true);
    DUV_BuilderFactory::setActions({{"record", &command}});
    auto e = Make();
    e->setProperty("image", "c.gif");
    e->setProperty("action", "record");
    DUV_BuilderFactory::polishWidget(e.get(), "animatedElement");
    EXPECT_EQ(e->textLabel()->text(), "Record ") << "the action's text, no override";
    // Waits for the movie of the given state to become the current one, since the change need not
    // happen within the call that alters the action.
    auto showing = [&](int state) {
        return WaitUntil([&] { return e->currentAnimation() == e->animationFor(state); }, 3000);
    };
    ASSERT_TRUE(showing(0));
    command.setChecked(true); // validation checks the command
    EXPECT_TRUE(showing(DUV_InterativeAnimatedElement::On));
    // The command is still checked here, so this also shows that disabled wins over on.
    command.setEnabled(false); // and disables it
    EXPECT_TRUE(showing(DUV_InterativeAnimatedElement::Disabled));
    command.setChecked(false);
    // A wrong change of movie might come late, so the event loop runs briefly before the state is
    // checked to be unchanged.
    QTest::qWait(50);
    EXPECT_EQ(e->currentAnimation(), e->animationFor(DUV_InterativeAnimatedElement::Disabled));
    command.setEnabled(true);
    EXPECT_TRUE(showing(0)) << "back to normal: no state is left behind";
    EXPECT_EQ(e->persistentState(), DUV_InterativeAnimatedElement::ElementState());
    DUV_BuilderFactory::setActions({});
}

TEST_F(KitAnimatedElement, OnlyHttpAndHttpsAddressesAreOpened)
{
    const struct {
        const char* url;
        bool open;
    } cases[] = {
        {"http://example.org/page", true},
        {"https://example.org/a?b=c", true},
        {"HTTPS://example.org/", true},
        {"file:///usr/bin/xterm", false},
        {"ftp://example.org/", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"http://", false},
        {"https://exa mple.org/", false},
        {"", false},
    };
    UrlCatcher catcher;
    // The refused schemes get the catcher too, so an address that was opened wrongly would be
    // counted here and would not start a program.
    for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DUV_InterativeAnimatedElement::IsOpenableUrl(c.url), c.open);
        auto e = Make();
        e->setUrl(c.url);
        // The catcher is shared by all the cases, so the list is emptied to make each count belong
        // to one address.
        catcher.opened.clear();
        e->OnClicked(false);
        EXPECT_EQ(catcher.opened.size(), c.open ? 1 : 0);
    }
    // The handlers point to the local catcher, so they are removed before it goes out of scope.
    for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
        QDesktopServices::unsetUrlHandler(scheme);
}

#include "test_KitAnimatedElement.moc"
