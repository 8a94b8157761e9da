// The kit's builder registry and its builders, as a table of XML elements
// with what each must build.
#include "gui/GuiTestSupport.h"
#include "gui/kit/KitTestSupport.h"

#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/kit/DUV_Style.h"
#include "gui/kit/DUV_StyleFactory.h"

#include <QAction>
#include <QComboBox>
#include <QCommonStyle>
#include <QDomDocument>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

#include <memory>

namespace {

class CountingBuilder : public DUV_WidgetBuilder {
public:
    explicit CountingBuilder(int* polished) : m_polished(polished) {}
    void polish(QWidget*) override { ++*m_polished; }

protected:
    QWidget* _build(const QDomNode&, const QDomElement&, QWidget*, QWidget* parent, const QString& name,
                    Qt::WindowFlags, DUV_Style*) override
    {
        auto* w = new QWidget(parent);
        w->setObjectName(name);
        return w;
    }

private:
    int* m_polished;
};

QDomElement Parse(QDomDocument& doc, const QString& xml)
{
    QString error;
    EXPECT_TRUE(doc.setContent(xml, &error)) << error.toStdString();
    return doc.documentElement();
}

QWidget* Build(const QString& xml, QWidget* owner, QWidget* parent)
{
    QDomDocument doc;
    return DUV_BuilderFactory::getWidget(Parse(doc, xml), owner, parent);
}

QColor Background(const QWidget* w)
{
    return w->palette().color(w->backgroundRole());
}

} // namespace

TEST(KitBuilders, RegistryKeepsTheFirstBuilderAndPolishesByTag)
{
    // Polishing registers the kit's builders first when none are registered.
    QWidget plain;
    DUV_BuilderFactory::polishWidget(&plain, "animatedElement"); // not an element: left alone
    EXPECT_TRUE(DUV_BuilderFactory::hasBuilders());
    for (const char* tag : {"frame", "button", "buttongroup", "image", "text", "listview", "listbox", "stack",
                            "tabbar", "slider", "toolbutton", "animatedElement", "combobox", "lineedit",
                            "tabwidget", "toolbar"})
        EXPECT_NE(DUV_BuilderFactory::builder(tag), nullptr) << tag;

    int firstPolished = 0, secondPolished = 0;
    auto* first = new CountingBuilder(&firstPolished);
    DUV_BuilderFactory::registerBuilder("favoriteColorTest", first);
    DUV_BuilderFactory::registerBuilder("favoriteColorTest", new CountingBuilder(&secondPolished));
    EXPECT_EQ(DUV_BuilderFactory::builder("favoriteColorTest"), first);
    DUV_BuilderFactory::polishWidget(&plain, "favoriteColorTest");
    EXPECT_EQ(firstPolished, 1);
    EXPECT_EQ(secondPolished, 0);
    DUV_BuilderFactory::polishWidget(&plain, "noSuchTag"); // nothing happens

    QWidget owner;
    // A comment before the element is skipped; an unknown tag builds nothing.
    QDomDocument doc;
    const QDomElement root = Parse(doc, "<r><!-- c --><favoriteColorTest name='fc'/><nothing/></r>");
    std::unique_ptr<QWidget> built(DUV_BuilderFactory::getWidget(root.firstChild(), &owner, nullptr));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->objectName(), "fc");
    EXPECT_EQ(DUV_BuilderFactory::getWidget(root.lastChild(), &owner, nullptr), nullptr);
    EXPECT_EQ(DUV_BuilderFactory::getWidget(QDomNode(), &owner, nullptr), nullptr);
}

TEST(KitBuilders, ActionUseIsRecordedAndHandedOverOnce)
{
    QAction save("&Save"), open("&Open");
    DUV_BuilderFactory::setActions({{"save", &save}, {"open", &open}});
    DUV_BuilderFactory::clearActionUsed();
    QWidget a, b;
    EXPECT_EQ(DUV_BuilderFactory::getAction("save"), &save);
    EXPECT_EQ(DUV_BuilderFactory::getAction("nope"), nullptr);
    EXPECT_EQ(DUV_BuilderFactory::getAction(QString()), nullptr);

    DUV_BuilderFactory::setActionUsed("save", &a);
    DUV_BuilderFactory::setActionUsed("save", &b); // replaces
    DUV_BuilderFactory::setActionUsed("open", &a);
    DUV_BuilderFactory::setActionUsed("open", nullptr); // removes
    DUV_BuilderFactory::setActionUsed("missing", &a);   // not in the map: nothing
    DUV_BuilderFactory::setActionUsed(QString(), &a);
    DUV_BuilderFactory::UsedActionMap used;
    DUV_BuilderFactory::getActionUsed(used);
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(used.value("save").first, &save);
    EXPECT_EQ(used.value("save").second, &b);
    DUV_BuilderFactory::getActionUsed(used);
    EXPECT_TRUE(used.isEmpty()) << "a second call returns nothing";

    DUV_BuilderFactory::setActionUsed("open", &a);
    DUV_BuilderFactory::clearActionUsed();
    DUV_BuilderFactory::getActionUsed(used);
    EXPECT_TRUE(used.isEmpty());
    DUV_BuilderFactory::setActions({});
}

TEST(KitBuilders, BuildersFromTheTable)
{
    TempResources res;
    res.PutImage("bg.png", Qt::blue, QSize(4, 4));
    res.PutImage("pic.png", Qt::red, QSize(7, 5));
    LocalizerScope scope(new FolderLocalizer(res.Path("")));
    DUV_StyleFactory::Reset();

    QWidget defaultParent;
    auto* defaultGrid = new QGridLayout(new QFrame(&defaultParent));
    const QMargins defaultMargins = defaultGrid->contentsMargins();

    const struct {
        const char* name;
        const char* xml;
        std::function<void(QWidget* built, QWidget* owner, QWidget* parent)> check;
    } cases[] = {
        {"slider with only min 5", "<slider name='s' min='5'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             auto* s = qobject_cast<QSlider*>(w);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->minimum(), 5);
             EXPECT_EQ(s->maximum(), 5);
             EXPECT_EQ(s->value(), 5);
             EXPECT_EQ(s->orientation(), Qt::Vertical);
             EXPECT_EQ(s->tickInterval(), s->singleStep());
             EXPECT_EQ(s->pageStep(), s->singleStep());
         }},
        {"slider with all attributes",
         "<slider orientation='hor' min='-2' max='20' pos='7' step='3' tickInterval='5' pageStep=''/>",
         [](QWidget* w, QWidget*, QWidget*) {
             auto* s = qobject_cast<QSlider*>(w);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->orientation(), Qt::Horizontal);
             EXPECT_EQ(s->minimum(), -2);
             EXPECT_EQ(s->maximum(), 20);
             EXPECT_EQ(s->value(), 7);
             EXPECT_EQ(s->singleStep(), 3);
             EXPECT_EQ(s->tickInterval(), 5);
             EXPECT_EQ(s->pageStep(), 3) << "an empty page step is not given";
         }},
        {"tab widget with two labels and three pages",
         "<tabwidget name='t' tabs='&amp;One,Two'><text value='a'/><!-- c --><nothing/><text value='b'/>"
         "<text value='c'/></tabwidget>",
         [](QWidget* w, QWidget*, QWidget*) {
             auto* t = qobject_cast<QTabWidget*>(w);
             ASSERT_NE(t, nullptr);
             ASSERT_EQ(t->count(), 3);
             EXPECT_EQ(t->tabText(0), "One") << "labels pass through the localizer";
             EXPECT_EQ(t->tabText(1), "Two") << "a child that builds nothing uses no label";
             EXPECT_EQ(t->tabText(2), "");
             EXPECT_EQ(qobject_cast<QLabel*>(t->widget(2))->text(), "c");
         }},
        {"a frame without children", "<frame name='f'/>",
         [&](QWidget* w, QWidget*, QWidget*) {
             auto* f = qobject_cast<DUV_QFrame*>(w);
             ASSERT_NE(f, nullptr);
             auto* grid = qobject_cast<QGridLayout*>(f->layout());
             ASSERT_NE(grid, nullptr);
             EXPECT_EQ(grid->count(), 0);
             EXPECT_EQ(grid->contentsMargins(), defaultMargins) << "margin -1 without a style: untouched";
         }},
        {"a frame with margin 3", "<frame margin='3'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             EXPECT_EQ(w->layout()->contentsMargins(), QMargins(3, 3, 3, 3));
         }},
        {"background image first", "<frame backgroundimage='bg.png' r='1' g='2' b='3' alpha='4' backgroundcolor='red'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             EXPECT_TRUE(w->autoFillBackground());
             EXPECT_FALSE(w->palette().brush(w->backgroundRole()).texture().isNull());
         }},
        {"then r, g, b and alpha", "<frame r='10' g='20' b='30' alpha='40' backgroundcolor='red'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             EXPECT_TRUE(w->autoFillBackground());
             EXPECT_EQ(Background(w), QColor(10, 20, 30, 40));
         }},
        {"r, g, b without alpha falls through to backgroundcolor", "<frame r='10' g='20' b='30' backgroundcolor='#00ff00'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             EXPECT_TRUE(w->autoFillBackground());
             EXPECT_EQ(Background(w), QColor(0, 255, 0));
         }},
        {"else the parent's colour", "<frame/>",
         [](QWidget* w, QWidget*, QWidget* parent) {
             EXPECT_FALSE(w->autoFillBackground());
             EXPECT_EQ(Background(w), Background(parent));
         }},
        {"size limits and tool tip", "<text value='x' minwidth='30' maxwidth='0' fixedheight='17' tooltip='TIP'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             EXPECT_EQ(w->minimumWidth(), 30);
             EXPECT_EQ(w->maximumWidth(), QWIDGETSIZE_MAX);
             EXPECT_EQ(w->minimumHeight(), 17);
             EXPECT_EQ(w->maximumHeight(), 17);
             EXPECT_EQ(w->toolTip(), "help:TIP");
         }},
        {"text with a font", "<text name='l' value='&amp;Hello' font='Sans' size='15' bold='true'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             auto* l = qobject_cast<QLabel*>(w);
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->text(), "Hello");
             EXPECT_EQ(l->font().pointSize(), 15);
             EXPECT_TRUE(l->font().bold());
             EXPECT_FALSE(l->font().italic());
         }},
        {"image", "<image name='i' src='pic.png'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             auto* l = qobject_cast<QLabel*>(w);
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->pixmap().size(), QSize(7, 5));
         }},
        {"a tool bar for an owner that is not a main window", "<toolbar name='tb'><text value='a'/><combobox/></toolbar>",
         [](QWidget* w, QWidget* owner, QWidget*) {
             auto* bar = qobject_cast<QToolBar*>(w);
             ASSERT_NE(bar, nullptr);
             EXPECT_EQ(bar->actions().size(), 2) << "the children are added all the same";
             EXPECT_EQ(qobject_cast<QMainWindow*>(owner), nullptr);
         }},
        {"stack", "<stack><text value='a'/><text value='b'/></stack>",
         [](QWidget* w, QWidget*, QWidget*) { EXPECT_EQ(qobject_cast<QStackedWidget*>(w)->count(), 2); }},
        {"tab bar", "<tabbar name='ignored'><tab text='&amp;A'/><x/><tab text='B'/></tabbar>",
         [](QWidget* w, QWidget*, QWidget*) {
             auto* bar = qobject_cast<QTabBar*>(w);
             ASSERT_NE(bar, nullptr);
             ASSERT_EQ(bar->count(), 2);
             EXPECT_EQ(bar->tabText(0), "A");
             EXPECT_TRUE(bar->objectName().isEmpty()) << "the tab bar takes no name";
         }},
        {"line edit", "<lineedit align='center' maxlength='12'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             auto* e = qobject_cast<QLineEdit*>(w);
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->alignment(), Qt::AlignCenter);
             EXPECT_EQ(e->maxLength(), 12);
         }},
        {"line edit aligned otherwise", "<lineedit align='middle'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             EXPECT_EQ(qobject_cast<QLineEdit*>(w)->alignment(), Qt::AlignRight);
         }},
        {"list view without its scroll bars", "<listview hscrollbar='false' vscrollbar='nostyle'/>",
         [](QWidget* w, QWidget*, QWidget*) {
             auto* v = qobject_cast<QTreeWidget*>(w);
             ASSERT_NE(v, nullptr);
             EXPECT_EQ(v->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
             EXPECT_EQ(v->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
         }},
        {"list box", "<listbox name='lb'/>",
         [](QWidget* w, QWidget*, QWidget*) { EXPECT_NE(qobject_cast<DUV_QListBox*>(w), nullptr); }},
        {"button group, not exclusive", "<buttongroup exclusive='false'><layout><row><col><button text='a'/></col>"
                                        "<col><button text='b'/></col></row></layout></buttongroup>",
         [](QWidget* w, QWidget*, QWidget*) {
             auto* g = qobject_cast<DUV_QButtonGroup*>(w);
             ASSERT_NE(g, nullptr);
             EXPECT_FALSE(g->group()->exclusive());
             EXPECT_EQ(g->group()->buttons().size(), 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        QWidget* parent = new QWidget(&owner);
        QPalette palette = parent->palette();
        palette.setColor(parent->backgroundRole(), QColor("#123456"));
        parent->setPalette(palette);
        QWidget* built = Build(c.xml, &owner, parent);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->parentWidget(), parent);
        c.check(built, &owner, parent);
    }

    // Elements that build nothing.
    QWidget owner;
    EXPECT_EQ(Build("<image name='no src'/>", &owner, &owner), nullptr);
    EXPECT_EQ(Build("<unknown/>", &owner, &owner), nullptr);
}

TEST(KitBuilders, AToolBarJoinsAMainWindowOwner)
{
    QMainWindow main;
    QWidget* built = Build("<toolbar name='tb'><text value='a'/></toolbar>", &main, &main);
    auto* bar = qobject_cast<QToolBar*>(built);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(main.toolBarArea(bar), Qt::NoToolBarArea);
    EXPECT_EQ(bar->actions().size(), 1);
}

TEST(KitBuilders, StyledWidgetsTakeTheStyleAndItsMargin)
{
    TempResources res;
    res.PutImage("kit/l.png", Qt::red, QSize(7, 2));
    res.PutImage("kit/t.png", Qt::red, QSize(2, 4));
    QFile f(res.Path("kit/styles.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<s><style name='boxed' left='l.png' top='t.png'/></s>");
    f.close();
    LocalizerScope scope(new FolderLocalizer(QString(), {{"styles.xml", res.Path("kit/styles.xml")}}));
    DUV_StyleFactory::Reset();

    QWidget owner;
    QWidget* frame = Build("<frame style='Boxed'/>", &owner, &owner);
    ASSERT_NE(qobject_cast<DUV_Style*>(frame->style()), nullptr);
    EXPECT_EQ(qobject_cast<QFrame*>(frame)->frameStyle(), 38);
    // margin -1 with a style: the larger of the style's margin (6) and the layout's.
    const int m = frame->layout()->contentsMargins().left();
    EXPECT_EQ(m, std::max(6, QCommonStyle().pixelMetric(QStyle::PM_LayoutLeftMargin)));

    QWidget* list = Build("<listbox style='boxed' vscrollbar='boxed'/>", &owner, &owner);
    auto* box = qobject_cast<DUV_QListBox*>(list);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(qobject_cast<DUV_Style*>(box->verticalScrollBar()->style()), nullptr);
    EXPECT_EQ(box->viewport()->geometry().left() - box->contentsRect().left(), 6) << "viewport margins";
    // An unknown style name builds the widget with the toolkit's style.
    QWidget* plain = Build("<combobox style='nosuch'/>", &owner, &owner);
    EXPECT_EQ(qobject_cast<DUV_Style*>(plain->style()), nullptr);
    DUV_StyleFactory::Reset();
}
