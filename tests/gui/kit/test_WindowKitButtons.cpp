// The kit's image buttons and tool button under a real display: hover, press
// and release come from the X server (XTest), as a user's pointer would.
#include "gui/GuiTestSupport.h"
#include "gui/XTestDriver.h"
#include "gui/kit/KitTestSupport.h"

#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/kit/DUV_Button.h"
#include "gui/kit/DUV_ToolButton.h"

#include <QAction>
#include <QDomDocument>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads one pixel, (12, 12) for a 24 x 24 image, which is enough because the test images are plain
// fills. A null pixmap gives an invalid colour that equals none of the expected ones, so a polling
// caller just keeps waiting.
QColor Centre(const QPixmap& pm)
{
    if (pm.isNull())
        return QColor();
    const QImage image = pm.toImage();
    return QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// The tests build widgets from XML through the factory, as children of a window that stays hidden
// until Show. They then move the real pointer and recognise the image in use by the colour at its
// centre.
class WindowKitButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        ASSERT_TRUE(x.IsOpen());
        // Red, green and blue stand for the normal, active and over images throughout, so a wrong
        // image shows up as a wrong colour.
        res.PutImage("n.png", Qt::red, QSize(24, 24));
        res.PutImage("a.png", Qt::green, QSize(24, 24));
        res.PutImage("o.png", Qt::blue, QSize(24, 24));
        scope = std::make_unique<LocalizerScope>(new FolderLocalizer(res.Path("")));
        window = std::make_unique<QWidget>();
        window->setGeometry(200, 200, 300, 200);
        x.MoveTo(QPoint(5, 5));
    }
    void TearDown() override
    {
        window.reset();
        scope.reset();
        // The factory's action table outlives a test, but the actions put into it are locals of
        // the test body. Emptying it keeps the next test from finding them.
        DUV_BuilderFactory::setActions({});
    }
    // Returns null both when the factory builds nothing and when the widget is of another type,
    // since qobject_cast passes null through. Tests of refused elements rely on the first case.
    template <typename T>
    T* Build(const QString& xml)
    {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(xml));
        QWidget* w = DUV_BuilderFactory::getWidget(doc.documentElement(), window.get(), window.get());
        return qobject_cast<T*>(w);
    }
    // Moves only w, but showing the window also shows the other widgets built before the call. A
    // second widget therefore has to be placed by the test itself.
    void Show(QWidget* w)
    {
        w->move(40, 40);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(100);
    }
    QPoint Inside(QWidget* w) const { return w->mapToGlobal(w->rect().center()); }
    QPoint Outside() const { return window->mapToGlobal(QPoint(280, 180)); }
    // The pauses let each event be handled before the next one is sent. The pointer stays on the
    // widget afterwards, so a click also leaves it hovered, and the image checks after a click
    // count on that.
    void Click(QWidget* w)
    {
        x.MoveTo(Inside(w));
        QTest::qWait(50);
        x.Press(1);
        QTest::qWait(50);
        x.Release(1);
        QTest::qWait(50);
    }
    QString Abs(const char* name) const { return res.Path(name); }

    TempResources res;
    std::unique_ptr<LocalizerScope> scope;
    std::unique_ptr<QWidget> window;
    XTestDriver x;
};

} // namespace

TEST_F(WindowKitButtons, ImageButtonShowsOverOnlyWhileUncheckedAndActiveWhileChecked)
{
    auto* b = Build<DUV_Button>(QString("<button name='b' image='n.png' active='%1' over='%2' toggle='true'/>")
                                    .arg(Abs("a.png"), Abs("o.png")));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isCheckable());
    EXPECT_EQ(b->iconSize(), QSize(24, 24));
    EXPECT_TRUE(b->text().isEmpty());
    Show(b);
    // Fetches the icon anew at each poll, because the button changes its icon as the pointer comes
    // and goes.
    auto shows = [b](QColor c) { return WaitUntil([&] { return Centre(b->icon().pixmap(24, 24)) == c; }, 3000); };
    EXPECT_TRUE(shows(Qt::red));

    x.MoveTo(Inside(b));
    EXPECT_TRUE(shows(Qt::blue)) << "over image while hovered and unchecked";
    EXPECT_TRUE(b->isHovered());
    Click(b);
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(shows(Qt::green)) << "active image once checked, pointer still over";
    x.MoveTo(Outside());
    // A fixed wait is needed here: green is already showing, so polling for it would succeed
    // before the leave event had been handled.
    QTest::qWait(150);
    EXPECT_FALSE(b->isHovered());
    EXPECT_TRUE(shows(Qt::green)) << "leaving keeps the active image";
    x.MoveTo(Inside(b));
    // As above, the expected colour does not change, so the enter event is given time to do harm
    // before the check.
    QTest::qWait(150);
    EXPECT_TRUE(shows(Qt::green)) << "hovering a checked button keeps the active image";
    Click(b);
    EXPECT_FALSE(b->isChecked());
    EXPECT_TRUE(shows(Qt::blue)) << "unchecked under the pointer: the over image";
    x.MoveTo(Outside());
    EXPECT_TRUE(shows(Qt::red));
}

TEST_F(WindowKitButtons, ActionWithoutIconGivesItsTextWithoutAmpersands)
{
    QAction save("&Save && File");
    // The action has to be in the table before Build, which looks it up by the name in the action
    // attribute.
    DUV_BuilderFactory::setActions({{"save", &save}});
    auto* b = Build<DUV_Button>("<button action='save'/>");
    ASSERT_NE(b, nullptr);
    // Both characters of "&&" are removed as well, not reduced to one, which leaves two spaces
    // between the words.
    EXPECT_EQ(b->text(), "Save  File");
    EXPECT_TRUE(b->icon().isNull());
    QSignalSpy triggered(&save, &QAction::triggered);
    Show(b);
    Click(b);
    EXPECT_TRUE(WaitUntil([&] { return triggered.count() == 1; }, 3000)) << "a click triggers the action";

    // An action with an icon: its normal and active pixmaps, no text.
    QAction play("Play");
    QIcon icon;
    // Two slots of the icon are filled, Normal/Off in red and Active/On in green; the button must
    // pick them out as its normal and active images.
    icon.addPixmap(QPixmap(res.Path("n.png")), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap(res.Path("a.png")), QIcon::Active, QIcon::On);
    play.setIcon(icon);
    DUV_BuilderFactory::setActions({{"play", &play}});
    auto* p = Build<DUV_Button>("<button action='play'/>");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->text().isEmpty());
    EXPECT_EQ(Centre(p->normalImage()), QColor(Qt::red));
    EXPECT_EQ(Centre(p->activeImage()), QColor(Qt::green));
}

TEST_F(WindowKitButtons, MissingImageWithTextGivesATextButton)
{
    auto* b = Build<DUV_Button>("<button image='missing.png' text='&amp;Go' bold='true'/>");
    ASSERT_NE(b, nullptr);
    // The XML entity decodes to "&Go", and the button then drops the ampersand.
    EXPECT_EQ(b->text(), "Go");
    EXPECT_TRUE(b->icon().isNull());
    EXPECT_TRUE(b->normalImage().isNull());
    EXPECT_TRUE(b->font().bold());
    EXPECT_EQ(Build<DUV_Button>("<button/>"), nullptr) << "neither text, image nor action";
    // An unknown action name counts as no action, so the element has nothing to show and is
    // refused.
    EXPECT_EQ(Build<DUV_Button>("<button action='unknown'/>"), nullptr);
    // The vector button's drawing: the authored file, found in the resource
    // folder whatever the working folder is.
    const QString authored = QString(VZ_SOURCE_ROOT) + "/resources/images/bubbles.svg";
    EXPECT_TRUE(QSvgRenderer(authored).isValid());
    // The copy is placed under the temporary folder, so finding exactly this path proves that the
    // lookup goes through the localizer.
    QDir().mkpath(res.Path("images"));
    ASSERT_TRUE(QFile::copy(authored, res.Path("images/bubbles.svg")));
    EXPECT_EQ(DUV_SVGButton::DrawingPath(), res.Path("images/bubbles.svg"));
    auto* svg = Build<DUV_SVGButton>("<button svg='1' text='bubbles'/>");
    ASSERT_NE(svg, nullptr);
    EXPECT_TRUE(svg->renderer()->isValid());
    svg->setFixedSize(64, 64);
    Show(svg);
    const QImage face = svg->grab().toImage();
    // The pixel lies halfway across and two rows below the top of the 64 x 64 face, so its colour
    // shows that the drawing reaches almost to the edge.
    EXPECT_EQ(QColor(face.pixel(32, 2)), QColor("#2b5d8a")) << "the drawing fills the face";
}

TEST_F(WindowKitButtons, ToolButtonFixedSizeAndHoverImages)
{
    auto* fixed = Build<DUV_ToolButton>("<toolbutton image='n.png' fixedWidth='48' fixedHeight='48'/>");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->size(), QSize(48, 48));
    // The image is only 24 x 24: the icon size follows the fixed size of the button, not the
    // image.
    EXPECT_EQ(fixed->iconSize(), QSize(48, 48));
    EXPECT_EQ(Build<DUV_ToolButton>("<toolbutton slot='close()'/>"), nullptr) << "a slot alone builds nothing";

    QAction tool("Tool");
    tool.setCheckable(true);
    DUV_BuilderFactory::setActions({{"tool", &tool}});
    // Clears what earlier builds recorded, so that the entry read back below must come from this
    // build.
    DUV_BuilderFactory::clearActionUsed();
    auto* t = Build<DUV_ToolButton>(
        QString("<toolbutton action='tool' image='n.png' active='%1' over='%2' fixedWidth='30' fixedHeight='30'/>")
            .arg(Abs("a.png"), Abs("o.png")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->defaultAction(), &tool);
    DUV_BuilderFactory::UsedActionMap used;
    DUV_BuilderFactory::getActionUsed(used);
    EXPECT_EQ(used.value("tool").second, t);
    // Show puts the other button at 40,40 with a width of 48, so this one starts clear of it at x
    // = 120 and the pointer can be over one without touching the other.
    t->move(120, 40);
    Show(fixed);
    // Asks the icon for a given mode and state. Hovering must change what Normal mode returns,
    // which happens only if the button replaces its icon.
    auto face = [t](QIcon::Mode mode, QIcon::State state) { return Centre(t->icon().pixmap(QSize(30, 30), mode, state)); };
    EXPECT_EQ(face(QIcon::Normal, QIcon::Off), QColor(Qt::red));

    x.MoveTo(Inside(t));
    EXPECT_TRUE(WaitUntil([&] { return face(QIcon::Normal, QIcon::Off) == QColor(Qt::blue); }, 3000))
        << "the active-mode (over) image while the pointer is over it";
    x.MoveTo(Outside());
    EXPECT_TRUE(WaitUntil([&] { return face(QIcon::Normal, QIcon::Off) == QColor(Qt::red); }, 3000));

    // The state is set on the action, and the button follows because the action is its default
    // action.
    tool.setChecked(true);
    EXPECT_TRUE(t->isChecked());
    x.MoveTo(Inside(t));
    QTest::qWait(200);
    EXPECT_EQ(face(QIcon::Normal, QIcon::On), QColor(Qt::green)) << "checked: the checked image stays";
    x.MoveTo(Outside());
    QTest::qWait(200);
    EXPECT_EQ(face(QIcon::Normal, QIcon::On), QColor(Qt::green));
    // The button is still checked, but asking for the Off state tells the saved icon from the
    // hover one: the hover icon would give blue here.
    EXPECT_EQ(face(QIcon::Normal, QIcon::Off), QColor(Qt::red)) << "the saved icon again";
}

TEST_F(WindowKitButtons, ToolButtonFromAnActionIconReturnsToIt)
{
    QAction act("Act");
    QIcon icon;
    icon.addPixmap(QPixmap(res.Path("n.png")), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap(res.Path("o.png")), QIcon::Active, QIcon::Off);
    act.setIcon(icon);
    DUV_BuilderFactory::setActions({{"act", &act}});
    auto* t = Build<DUV_ToolButton>("<toolbutton action='act' fixedWidth='30' fixedHeight='30'/>");
    ASSERT_NE(t, nullptr);
    Show(t);
    // Without arguments the icon answers for Normal and Off, so blue can appear only once the
    // button has swapped in the action's Active pixmap.
    auto face = [t] { return Centre(t->icon().pixmap(QSize(30, 30))); };
    EXPECT_EQ(face(), QColor(Qt::red));
    x.MoveTo(Inside(t));
    EXPECT_TRUE(WaitUntil([&] { return face() == QColor(Qt::blue); }, 3000));
    x.MoveTo(Outside());
    EXPECT_TRUE(WaitUntil([&] { return face() == QColor(Qt::red); }, 3000));
    // Equal cache keys mean the same icon data, so the button kept the action's icon itself and
    // not one rebuilt from its pixmaps.
    EXPECT_EQ(t->savedIcon().cacheKey(), act.icon().cacheKey());
}
