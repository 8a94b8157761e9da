// The kit's XML grid: spans push later cells, fixed rows and columns do not
// stretch, nested layouts become frames, a failing cell fails the layout.
#include "gui/kit/KitTestSupport.h"

#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/kit/DUV_Layout.h"

#include <QDomDocument>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

struct Cell {
    int row, col, rowSpan, colSpan;
    bool operator==(const Cell& o) const
    {
        return row == o.row && col == o.col && rowSpan == o.rowSpan && colSpan == o.colSpan;
    }
};

std::ostream& operator<<(std::ostream& os, const Cell& c)
{
    return os << "(" << c.row << "," << c.col << " span " << c.rowSpan << "x" << c.colSpan << ")";
}

class KitLayout : public ::testing::Test {
protected:
    bool Parse(const QString& xml)
    {
        QString error;
        EXPECT_TRUE(doc.setContent(xml, &error)) << error.toStdString();
        layout = std::make_unique<DUV_Layout>(&owner, &container);
        return layout->parse(doc.documentElement());
    }
    // Where the named label sits in the grid.
    Cell Where(const QString& name)
    {
        QWidget* w = container.findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        Cell c{-1, -1, 0, 0};
        const int index = layout->grid()->indexOf(w);
        if (index >= 0)
            layout->grid()->getItemPosition(index, &c.row, &c.col, &c.rowSpan, &c.colSpan);
        return c;
    }

    QWidget owner;
    QWidget container{&owner};
    QDomDocument doc;
    std::unique_ptr<DUV_Layout> layout;
};

} // namespace

TEST_F(KitLayout, SpansPushLaterCells)
{
    ASSERT_TRUE(Parse(R"(<layout margin="4" spacing="3">
  <row>
    <col rowspan="2"><text name="a" value="a"/></col>
    <!-- a comment is no cell -->
    <col colspan="2"><text name="b" value="b"/></col>
    <col><text name="c" value="c"/></col>
  </row>
  <row>
    <col><text name="d" value="d"/></col>
    <col rowspan="0"><text name="e" value="e"/></col>
    <col rowspan="-4" colspan="-1"><text name="f" value="f"/></col>
  </row>
  <row><col><text name="g" value="g"/></col></row>
</layout>)"));
    EXPECT_EQ(Where("a"), (Cell{0, 0, 2, 1}));
    EXPECT_EQ(Where("b"), (Cell{0, 1, 1, 2}));
    EXPECT_EQ(Where("c"), (Cell{0, 3, 1, 1})) << "after a colspan of 2";
    EXPECT_EQ(Where("d"), (Cell{1, 1, 1, 1})) << "column 0 is taken by the rowspan above";
    EXPECT_EQ(Where("e"), (Cell{1, 2, 1, 1})) << "rowspan 0 counts 1";
    EXPECT_EQ(Where("f"), (Cell{1, 3, 1, 1})) << "negative spans count 1";
    EXPECT_EQ(Where("g"), (Cell{2, 0, 1, 1}));
    EXPECT_EQ(layout->grid()->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(layout->grid()->horizontalSpacing(), 3);
    EXPECT_EQ(container.layout(), layout->grid()) << "installed on the container";
}

TEST_F(KitLayout, FixedRowsAndColumnsStretchZero)
{
    ASSERT_TRUE(Parse(R"(<layout margin="-5" spacing="-2">
  <row stretchable="false">
    <col><text name="a" value="a"/></col>
    <col stretchable="false"><text name="b" value="b"/></col>
    <col><spacer width="10" height="4" hpolicy="maximum" vpolicy="minimum"/></col>
  </row>
  <row>
    <col><text name="c" value="c"/></col>
    <col><text name="d" value="d"/></col>
    <col align="right" valign="bottom"><text name="e" value="e"/></col>
  </row>
  <row stretchable="true"><col stretchable="no"><text name="f" value="f"/></col></row>
</layout>)"));
    QGridLayout* g = layout->grid();
    EXPECT_EQ(g->contentsMargins(), QMargins(0, 0, 0, 0)) << "margin -5 gives 0";
    EXPECT_EQ(g->horizontalSpacing(), 0);
    const int rowStretch[] = {0, 1, 1}, colStretch[] = {1, 0, 1};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(g->rowStretch(r), rowStretch[r]) << "row " << r;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g->columnStretch(c), colStretch[c]) << "column " << c;
    // The spacer cell and the alignment of a cell.
    QLayoutItem* spacer = g->itemAtPosition(0, 2);
    ASSERT_NE(spacer, nullptr);
    ASSERT_NE(spacer->spacerItem(), nullptr);
    EXPECT_EQ(spacer->sizeHint(), QSize(10, 4));
    EXPECT_EQ(spacer->expandingDirections(), Qt::Orientations());
    EXPECT_EQ(spacer->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(spacer->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(g->itemAtPosition(1, 2)->alignment(), Qt::AlignRight | Qt::AlignBottom);
    EXPECT_EQ(g->itemAtPosition(1, 0)->alignment(), Qt::Alignment());
}

TEST_F(KitLayout, ANestedLayoutBecomesAFrame)
{
    QPalette palette = container.palette();
    palette.setColor(container.backgroundRole(), QColor("#224466"));
    container.setPalette(palette);
    ASSERT_TRUE(Parse(R"(<layout>
  <row><col colspan="2"><layout margin="2"><row><col><text name="inner" value="x"/></col>
                                              <col><text name="inner2" value="y"/></col></row></layout></col></row>
  <row><col><text name="below" value="z"/></col></row>
</layout>)"));
    auto* inner = container.findChild<QLabel*>("inner");
    ASSERT_NE(inner, nullptr);
    auto* frame = qobject_cast<QFrame*>(inner->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), &container);
    EXPECT_EQ(frame->palette().color(frame->backgroundRole()), QColor("#224466"));
    auto* innerGrid = qobject_cast<QGridLayout*>(frame->layout());
    ASSERT_NE(innerGrid, nullptr);
    EXPECT_EQ(innerGrid->contentsMargins(), QMargins(2, 2, 2, 2));
    int row, col, rs, cs;
    innerGrid->getItemPosition(innerGrid->indexOf(container.findChild<QWidget*>("inner2")), &row, &col, &rs, &cs);
    EXPECT_EQ(col, 1);
    const int index = layout->grid()->indexOf(frame);
    ASSERT_GE(index, 0);
    layout->grid()->getItemPosition(index, &row, &col, &rs, &cs);
    EXPECT_EQ((Cell{row, col, rs, cs}), (Cell{0, 0, 1, 2}));
    EXPECT_EQ(Where("below"), (Cell{1, 0, 1, 1}));
}

TEST_F(KitLayout, ACellWithNoBuilderFailsAfterTheCellsBeforeIt)
{
    EXPECT_FALSE(Parse(R"(<layout>
  <row><col><text name="first" value="1"/></col><col><text name="second" value="2"/></col></row>
  <row><col><nosuchwidget/></col><col><text name="never" value="3"/></col></row>
</layout>)"));
    EXPECT_NE(container.findChild<QLabel*>("first"), nullptr);
    EXPECT_NE(container.findChild<QLabel*>("second"), nullptr);
    EXPECT_EQ(container.findChild<QLabel*>("never"), nullptr) << "parsing stops at the failing cell";
}

TEST_F(KitLayout, MalformedLayoutsFail)
{
    const struct {
        const char* name;
        const char* xml;
    } cases[] = {
        {"not a layout", "<grid/>"},
        {"a row holding something else", "<layout><row><cell/></row></layout>"},
        {"a layout holding something else", "<layout><col/></layout>"},
        {"an empty cell", "<layout><row><col/></row></layout>"},
        {"a nested layout that fails", "<layout><row><col><layout><bad/></layout></col></row></layout>"},
        {"a span too large to be a grid", "<layout><row><col colspan='2000000000'><spacer/></col></row></layout>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget box;
        QDomDocument d;
        ASSERT_TRUE(d.setContent(QString(c.xml)));
        DUV_Layout l(&owner, &box);
        EXPECT_FALSE(l.parse(d.documentElement()));
    }
    DUV_Layout noOwner(nullptr, &container);
    QDomDocument d;
    ASSERT_TRUE(d.setContent(QString("<layout/>")));
    EXPECT_FALSE(noOwner.parse(d.documentElement()));
    EXPECT_FALSE(noOwner.parse(QDomNode()));
}

TEST_F(KitLayout, AContainerWithALayoutGetsANestedGrid)
{
    auto* existing = new QGridLayout(&container);
    DUV_Layout l(&owner, &container);
    EXPECT_EQ(container.layout(), existing);
    EXPECT_NE(l.grid(), existing);
    EXPECT_EQ(l.grid()->parent(), existing);
}
