// Images dropped from a template library become real bitmap drawings of the
// receiving element once the bitmap library is loaded.
#include "support/TemplateFileNode.h"
#include "CacheTestEnv.h"
#include "bitmap/BM_VZTBitmap.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/templates/TB_TemplateNode.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Encodes in memory through a QBuffer, so no file is needed; the format name picks Qt's writer.
// The conversion to std::string goes by length, which keeps the zero bytes that image data
// contains.
std::string EncodedImage(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 10, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

using FileNode = TestTemplateFileNode;

// Gives null both for a frame without a drawing and for a drawing that is not a bitmap, since the
// cast of any other object fails. The payload stays the property of the drawing, so callers must
// not delete it.
BM_VZTBitmap* PayloadAt(AS_BitmapLevelObj& level, unsigned frame)
{
    AS_DopeSheetDrawingObj* drawing = level.GetDrawing(frame);
    if (!drawing)
        return nullptr;
    auto* bitmap = dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj());
    return bitmap ? bitmap->GetBitmap() : nullptr;
}

} // namespace

TEST(InstalledTemplateBitmapDrop, ImagesBecomeBitmapDrawings)
{
    const AS_DopeSheetLevelObjFactory& factory = AS_DopeSheetLevelObjFactory::_instance;
    std::unique_ptr<AS_BitmapLevelObj> level(AS_BitmapLevelObj::BuildLevel(UT_String("Bg"), DopeSheetLevelId(3)));
    // One bank list serves all drops of the test, so its cells add up: two after the first loop
    // and three at the end.
    DD_SharedCellsBankList banks;
    DD_DragImageFileDescriptor descriptor;

    struct Row { const char* format; int width, height; unsigned frame; };
    // Neither image is square, so swapped sides would show. Two formats at two frames also let the
    // later checks tell the drawings apart.
    for (Row r : {Row{"png", 5, 3, 2}, Row{"bmp", 2, 7, 4}}) {
        SCOPED_TRACE(r.format);
        FileNode image("sky", EncodedImage(r.width, r.height, r.format), r.format);
        // Starts at a value no drop here returns, which proves that the call sets the count
        // itself.
        unsigned count = 99;
        ASSERT_TRUE(factory.DropTemplateToLevel(&image, descriptor, level.get(), static_cast<int>(r.frame),
                                                DD_DropMode(DD_DropMode::kOverwrite), count, banks));
        EXPECT_EQ(count, 1u);
        BM_VZTBitmap* payload = PayloadAt(*level, r.frame);
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->GetWidth(), r.width);
        EXPECT_EQ(payload->GetHeight(), r.height);
    }
    // The second drop must make a drawing of its own and not reuse the one at frame 2.
    EXPECT_NE(level->GetDrawing(2u), level->GetDrawing(4u));

    // The element's bank of the drop knows every drawing the drop made.
    DD_SharedCellsBank* bank = banks.FindBank(UT_String("Bg"));
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetCells().size(), 2u);
    // Cells are keyed by the name suffix of the drawing, and each must carry the id the level
    // itself reports for that frame.
    for (unsigned frame : {2u, 4u}) {
        const UT_String suffix = level->GetDrawing(frame)->GetNameSuffix();
        ASSERT_EQ(bank->GetCells().count(suffix), 1u);
        EXPECT_EQ(bank->GetCells().at(suffix).m_drawingId, level->GetCellDrawingId(frame));
    }

    // Bytes that are no image drop nothing.
    FileNode junk("junk", "not an image at all", "png");
    unsigned count = 99;
    // The node claims to be a png, but the content decides: the drop returns false, resets the
    // count to 0 and leaves frame 6 empty.
    EXPECT_FALSE(factory.DropTemplateToLevel(&junk, descriptor, level.get(), 6, DD_DropMode(DD_DropMode::kOverwrite),
                                             count, banks));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(level->GetDrawing(6u), nullptr);

    // Keeping the exposure adds a real bitmap drawing but no cell.
    const size_t drawings = level->GetCommon()->GetDrawingCount();
    FileNode image("sky", EncodedImage(4, 4, "png"), "png");
    ASSERT_TRUE(factory.DropTemplateToLevel(&image, descriptor, level.get(), 8,
                                            DD_DropMode(DD_DropMode::kKeepExposure), count, banks));
    // The drop succeeds with a count of 0 because no frame was exposed. The new drawing shows up
    // only in the level's drawing count and as the bank's third cell, while frame 8 stays empty.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(level->GetCommon()->GetDrawingCount(), drawings + 1);
    EXPECT_EQ(level->GetDrawing(8u), nullptr);
    EXPECT_EQ(bank->GetCells().size(), 3u);
}
