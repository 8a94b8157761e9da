// Vector and page elements give the project's font services their text
// drawings; the fonts of text layers are scanned and renumbered.
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_ProjectServices.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// A drawing with one text layer whose text is in the font.
GR_VectorDrawingObj* TextDrawing(unsigned font)
{
    auto* drawing = new GR_VectorDrawingObj();
    auto* text = new GR_TextLayer();
    text->insertString(UT_String("Hi"));
    text->selectAll();
    text->setFont(font);
    drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *new GR_TextNode(text));
    drawing->ClearDrawingModifiedFlag();
    return drawing;
}

std::set<unsigned> Used(AS_ProjectServices& services, CPersistentObjBase* drawing)
{
    std::set<unsigned> fonts;
    services.GetUsedFonts(drawing, fonts);
    return fonts;
}

} // namespace

TEST(DocumentFonts, DrawingsOfVectorAndPageElementsAreScannedAndRenumbered)
{
    AS_ProjectServices& services = AS_ProjectServices::Get();
    std::unique_ptr<AS_VectorGraphicLevelObj> ink(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 1));
    GR_VectorDrawingObj* first = TextDrawing(2);
    GR_VectorDrawingObj* second = TextDrawing(5);
    ink->GetDrawing(ink->CreateDrawing())->SetDrawingObj(first);
    ink->GetDrawing(ink->CreateDrawing())->SetDrawingObj(second);
    EXPECT_EQ(services.GetFontDrawings(ink.get()), (std::vector<CPersistentObjBase*>{first, second}));
    EXPECT_EQ(Used(services, first), std::set<unsigned>{2});

    services.SwapFonts(first, {{0, 0}, {2, 7}});
    EXPECT_EQ(Used(services, first), std::set<unsigned>{7});
    EXPECT_TRUE(first->IsDrawingModified());
    // A drawing without text is left alone.
    GR_VectorDrawingObj plain;
    services.SwapFonts(&plain, {{2, 7}});
    EXPECT_FALSE(plain.IsDrawingModified());
    EXPECT_TRUE(Used(services, &plain).empty());

    // Pages through their page elements.
    std::unique_ptr<AS_PageLevelObj> pages(AS_PageLevelObj::BuildLevel(UT_String("Pages"), 2));
    auto* page = new GR_PageObj();
    GR_VectorDrawingObj* onPage = TextDrawing(4);
    page->CreatePageElement(onPage);
    pages->GetDrawing(pages->CreateDrawing())->SetDrawingObj(page);
    const std::vector<CPersistentObjBase*> inPages = services.GetFontDrawings(pages.get());
    ASSERT_EQ(inPages.size(), 1u);
    EXPECT_EQ(inPages[0], onPage);
    EXPECT_EQ(Used(services, inPages[0]), std::set<unsigned>{4});

    // Elements of other kinds have no font drawings.
    std::unique_ptr<AS_BitmapLevelObj> bitmaps(AS_BitmapLevelObj::BuildLevel(UT_String("Bg"), 3));
    EXPECT_TRUE(services.GetFontDrawings(bitmaps.get()).empty());
    EXPECT_TRUE(services.GetFontDrawings(nullptr).empty());
}
