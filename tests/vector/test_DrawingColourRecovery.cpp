// A drawing file that names a colour its project no longer has: opening it
// brings the colour back into its palette.
#include "DrawingHelpers.h"
#include "document/colour/CM_PaletteList.h"
#include "document/storage/DB_FileIO.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace vt;

// The file must carry the colour's own name and value, because by loading time the palette can no
// longer supply them.
TEST(DrawingColourRecovery, OpeningADrawingFileBringsADeletedColourBack)
{
    TestTempDir tmp;
    ASSERT_TRUE(tmp.isValid());
    CM_PaletteList list;
    CM_Palette* p = list.CreateNewPalette(UT_String("Pal"), UT_String("Day"));
    const CM_StyleId style = p->GetCurrentStyleId();
    auto* keep = new CM_Color(style, UT_String("keep"), CM_Color::Solid, 76, true);
    keep->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(9, 9, 9, 255)));
    p->AddColor(keep);
    auto* fill = new CM_Color(style, UT_String("fill"), CM_Color::Solid, 77, true);
    fill->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(1, 2, 3, 255)));
    p->AddColor(fill);

    GR_VectorDrawingObj drawing;
    AddStroke(AddLayer(drawing), Square(0, 0, 10, false), {}, GR_Color::CreateWith(CM_ColorId_t(77)));
    const PL_FileSpec file(UT_String(tmp.file("drawing.vzd")));
    // The list is passed while it still holds 77, so that the colour's definition can go into the
    // file along with the drawing.
    DB_FileIO::StoreTaggedFile(file, &drawing, DB_FileIO::kVectorDrawingFile, 0, &list, 0);

    p->RemoveColor(CM_ColorId_t(77));
    // With 77 gone from the list, whatever turns up after loading can only have come from the
    // file.
    ASSERT_EQ(list.GetPaletteForColor(CM_ColorId_t(77)), nullptr);
    GR_VectorDrawingObj opened;
    DB_FileIO::LoadTaggedFile(file, &opened, DB_FileIO::kVectorDrawingFile, &list);

    ASSERT_EQ(p->Size(), 2u);
    // The recovered colour is appended, so it follows "keep", which was never removed.
    const CM_BaseColorObj* back = p->GetColors().back();
    EXPECT_EQ(back->GetColorId(), CM_ColorId_t(77));
    EXPECT_EQ(back->GetName(), UT_String("fill"));
    EXPECT_EQ(static_cast<const CM_Color*>(back)->GetColor(style), CM_Rgba(1, 2, 3, 255));
    // The colour returns to the palette it was deleted from; no second palette is made to hold it.
    EXPECT_EQ(list.GetNumberOfPalettes(), 1u);
}
