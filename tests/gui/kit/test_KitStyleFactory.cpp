// The kit's style file: prototypes by case-insensitive name, fresh copies per
// request, rereading after Reset, image values becoming pieces and image
// attributes, relative images resolved against the style file's folder.
#include "gui/GuiTestSupport.h"
#include "gui/kit/KitTestSupport.h"

#include "gui/kit/DUV_Style.h"
#include "gui/kit/DUV_StyleFactory.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

class KitStyleFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        DUV_StyleFactory::Reset();
        // The style file sits in a folder of its own, away from the working
        // folder; its images are named relative to it.
        res.PutImage("kit/pieces/tl.png", Qt::red, QSize(4, 3));
        res.PutImage("kit/pieces/left.png", Qt::green, QSize(6, 2));
        res.PutImage("kit/pieces/knob.png", Qt::blue, QSize(9, 5));
        stylePath = res.Path("kit/styles.xml");
        scope = std::make_unique<LocalizerScope>(
            new FolderLocalizer(QString(), {{"styles.xml", stylePath}}));
    }
    void TearDown() override
    {
        scope.reset();
        DUV_StyleFactory::Reset();
    }
    void Write(const QString& xml)
    {
        QFile f(stylePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
    }

    TempResources res;
    QString stylePath;
    std::unique_ptr<LocalizerScope> scope;
};

using StylePtr = std::unique_ptr<DUV_Style>;

} // namespace

TEST_F(KitStyleFactory, FirstOfTwoNamesDifferingInCaseWinsAndLookupsIgnoreCase)
{
    Write(R"(<styles>
  <!-- a comment is skipped -->
  <style name="Panel" fill_color="#112233" text_color="red"/>
  <style name="PANEL" fill_color="#445566"/>
  <other name="x"/>
  <style fill_color="#000000"/>
  <style name="" text_color="blue"/>
</styles>)");
    const QString before = QDir::currentPath();
    for (const char* name : {"panel", "PANEL", "Panel", "pAnEl"}) {
        SCOPED_TRACE(name);
        StylePtr s(DUV_StyleFactory::getStyle(name));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->fillColor(false), QColor("#112233"));
        EXPECT_EQ(s->textColor(false), QColor(255, 0, 0));
    }
    EXPECT_EQ(QDir::currentPath(), before) << "loading never changes the process's folder";
    StylePtr empty(DUV_StyleFactory::getStyle(""));
    ASSERT_NE(empty, nullptr) << "an empty name is a name";
    EXPECT_EQ(empty->textColor(false), QColor(0, 0, 255));
    EXPECT_EQ(DUV_StyleFactory::getStyle("x"), nullptr) << "not a style element";
    EXPECT_EQ(DUV_StyleFactory::getStyle("missing"), nullptr);
    EXPECT_EQ(DUV_StyleFactory::getStyle(QString()), nullptr);
}

TEST_F(KitStyleFactory, EachCallIsADistinctCopyAndResetRereads)
{
    Write(R"(<styles><style name="knobbed" handle="pieces/knob.png" offset="4" nofocus="true"/></styles>)");
    StylePtr a(DUV_StyleFactory::getStyle("knobbed"));
    StylePtr b(DUV_StyleFactory::getStyle("knobbed"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    ASSERT_NE(a->imageAttribute("handle"), nullptr);
    EXPECT_NE(a->imageAttribute("handle"), b->imageAttribute("handle"));
    a.reset(); // deleting one copy leaves the others and the prototype whole
    StylePtr c(DUV_StyleFactory::getStyle("knobbed"));
    ASSERT_NE(c->imageAttribute("handle"), nullptr);
    EXPECT_EQ(c->imageAttribute("handle")->size(), QSize(9, 5));
    EXPECT_EQ(c->offset(), 4) << "\"offset\" is a string attribute read as a number";
    EXPECT_EQ(c->attribute("offset"), "4");
    EXPECT_TRUE(c->noFocus());

    // The file changes: without Reset the prototypes stay, after it they are reread.
    Write(R"(<styles><style name="knobbed" fill_color="#00ff00" focus="false"/></styles>)");
    StylePtr same(DUV_StyleFactory::getStyle("knobbed"));
    EXPECT_EQ(same->offset(), 4);
    DUV_StyleFactory::Reset();
    StylePtr fresh(DUV_StyleFactory::getStyle("knobbed"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->offset(), 0);
    EXPECT_EQ(fresh->fillColor(false), QColor(0, 255, 0));
    EXPECT_TRUE(fresh->noFocus()) << "focus=\"false\" also sets the no-focus flag";
    EXPECT_NE(b->imageAttribute("handle"), nullptr) << "copies handed out survive Reset";
}

TEST_F(KitStyleFactory, AnImageValueBecomesPieceAndImageAttribute)
{
    Write(R"(<styles><style name="framed" top_left="pieces/tl.png" left="pieces/left.png"
                          top="pieces/missing.png" caption="pieces"/></styles>)");
    StylePtr s(DUV_StyleFactory::getStyle("framed"));
    ASSERT_NE(s, nullptr);
    // Pieces: resolved against the style file's folder.
    EXPECT_EQ(s->leftMargin(), 5);
    EXPECT_EQ(s->minHeight(false), 3 + 2);
    ASSERT_NE(s->imageAttribute("top_left"), nullptr);
    EXPECT_EQ(s->imageAttribute("top_left")->size(), QSize(4, 3));
    ASSERT_NE(s->imageAttribute("left"), nullptr);
    // A value that names no image file (missing, or a folder) is a string.
    EXPECT_EQ(s->imageAttribute("top"), nullptr);
    EXPECT_EQ(s->attribute("top"), "pieces/missing.png");
    EXPECT_EQ(s->topMargin(), 0) << "an unreadable piece is a null piece";
    EXPECT_EQ(s->attribute("caption"), "pieces");
    EXPECT_EQ(s->attribute("name"), "framed");
}

TEST_F(KitStyleFactory, MissingOrBrokenFileGivesNoStylesUntilReset)
{
    const struct {
        const char* name;
        const char* content; // null: no file at all
    } cases[] = {{"no file", nullptr}, {"not XML", "<styles><style name='a'"}, {"empty", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DUV_StyleFactory::Reset();
        QFile::remove(stylePath);
        if (c.content)
            Write(c.content);
        EXPECT_EQ(DUV_StyleFactory::getStyle("a"), nullptr);
        // A failed load is not retried until Reset, even once the file is good.
        Write("<styles><style name='a'/></styles>");
        EXPECT_EQ(DUV_StyleFactory::getStyle("a"), nullptr);
        DUV_StyleFactory::Reset();
        StylePtr s(DUV_StyleFactory::getStyle("a"));
        EXPECT_NE(s, nullptr);
    }
    EXPECT_FALSE(DUV_StyleFactory::loadStyles(QString()));
}
