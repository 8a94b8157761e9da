// A whole movie built in the exporter's order of calls and written with the
// movie writer, plain and compressed, then read by swf-parser and by our own
// reader: header, tags, placements, removals and backgrounds as written.
#include "SwfTestSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/flaBitmaps.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace swftest;

namespace {

// The width in pixels is also the unit of length: shapes and translations are given as fractions
// of it, on both axes.
constexpr int kWidth = 550, kHeight = 400;

flaRGBA Rgba(int r, int g, int b, int a = 255)
{
    flaRGBA c;
    c.red = static_cast<unsigned char>(r);
    c.green = static_cast<unsigned char>(g);
    c.blue = static_cast<unsigned char>(b);
    c.alpha = static_cast<unsigned char>(a);
    return c;
}

// The fourth point repeats the first, which closes the outline. The corners are the start, size to
// the right of it, and size below that second corner in y.
flaStroke* Triangle(float x, float y, float size)
{
    auto* s = new flaStroke;
    for (auto [dx, dy] : {std::pair{0.0f, 0.0f}, {size, 0.0f}, {size, size}, {0.0f, 0.0f}})
        s->AddPoint(x + dx, y + dy);
    return s;
}

// The factors keep the colours within a byte at the size used here: at 32 by 24, red ends at 31 *
// 8 = 248 and green at 23 * 10 = 230. A larger image would wrap. The encoding is checked with
// EXPECT because ASSERT cannot be used in a function that returns a value.
Bytes Jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 8, y * 10, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 90));
    return Bytes(bytes.begin(), bytes.end());
}

// One row is the full state of a depth in one frame, not a change from the frame before. A shape
// that stays put is therefore listed again in each frame that shows it.
struct Placement {
    int frame, depth, id;
    flaMatrix matrix;
    flaColorXForm xform;
};

// The exporter's order: settings and flags, bitmaps, then frame by frame:
// the frame, its background, its characters and placements, the palette.
struct Movie {
    flaMovie movie;
    int shapeIds[3] = {};
    int jpeg2 = 0, jpeg3 = 0;
    std::vector<Placement> placements;
    // One colour a frame. Frames 1 and 3 repeat the colour before them, so the file should carry a
    // background tag for frames 0 and 2 alone.
    unsigned char backgrounds[4][3] = {{255, 255, 255}, {255, 255, 255}, {200, 100, 50}, {200, 100, 50}};

    Movie()
    {
        movie.SetFrameSize(kWidth, kHeight);
        movie.SetFrameRate(12);
        movie.m_paletteFlag = true;

        const Bytes jpeg = Jpeg(32, 24);
        // The id to use from here on is the one AddJPEG returns; the bitmap fills and the checks
        // on the file both refer to it.
        jpeg2 = movie.AddJPEG(flaBitsJpeg2::FromJpeg(0, jpeg.data(), uint32_t(jpeg.size())));
        Bytes alpha(32 * 24);
        // One alpha byte a pixel, 768 in all. The values run from 0 to 250 and start over, and
        // since 251 is no multiple of the 32-pixel row, neighbouring rows differ.
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = static_cast<unsigned char>(i % 251);
        jpeg3 = movie.AddJPEG(flaBitsJpeg3::FromJpeg(0, jpeg.data(), uint32_t(jpeg.size()), alpha.data(), uint32_t(alpha.size())));

        // One pixel in units of the stage width, so 40 * u is a side of 40 pixels.
        const float u = 1.0f / kWidth;
        // Solid with a line, a gradient, and a bitmap fill over each bitmap.
        for (int i = 0; i < 3; ++i) {
            auto* shape = new flaGeometry(movie.GetNewCharacterId());
            flaSubGeometry* sub = shape->AddChildGeometry();
            flaColor* fill = nullptr;
            flaColor* line = nullptr;
            if (i == 0) {
                fill = sub->CreateSolidColour(Rgba(200, 10, 10), 1001);
                line = sub->CreateLineColour(2 * u, Rgba(0, 0, 0), 1002);
                sub->AddStroke(Triangle(0, 0, 40 * u), new flaStyle(1, fill, nullptr, line));
                flaGradientSteps steps;
                steps.Add(0, Rgba(255, 0, 0));
                steps.Add(255, Rgba(0, 0, 255, 128));
                flaColor* gradient = sub->CreateGradientColour(flaColor::LinearGradient, flaMatrix(0.05f, 0, 0, 0.05f, 0, 0), steps, 1003);
                sub->AddStroke(Triangle(50 * u, 0, 40 * u), new flaStyle(1, gradient, nullptr, nullptr));
            } else {
                fill = sub->CreateBitmapColour(i == 2, i == 1 ? jpeg2 : jpeg3, flaMatrix(20, 0, 0, 20, 0, 0), 0);
                sub->AddStroke(Triangle(0, 0, 32 * u), new flaStyle(1, fill, nullptr, nullptr));
            }
            shape->SetCostCode(unsigned(10 + i));
            shapeIds[i] = movie.AddNewCharacter(shape);
        }

        const flaColorXForm none;
        // A multiplier of 256 stands for 1. This one halves the three colours and leaves alpha
        // whole; the next keeps the colours, scales alpha by 200/256 and adds 50 to red and -20 to
        // green, so a negative offset is covered.
        const flaColorXForm half(128, 128, 128, 256, 0, 0, 0, 0);
        const flaColorXForm tint(256, 256, 256, 200, 50, -20, 0, 0);
        const flaMatrix a0 = flaMatrix::Translation(0.1f, 0.1f), a1 = flaMatrix::Translation(0.2f, 0.15f);
        const flaMatrix b = flaMatrix(1.5f, 0, 0, 1.5f, 0.5f, 0.1f);
        // A turn by 45 degrees. Its two skew terms have opposite signs, so a writer or reader that
        // swapped them would fail the matrix checks.
        const flaMatrix c = flaMatrix(0.70710677f, 0.70710677f, -0.70710677f, 0.70710677f, 0.4f, 0.4f);
        // The test picks rows of this table by index, from 0 to 8. A row added or moved here
        // shifts those indices and also changes the expected tag list.
        placements = {
            {0, 1, shapeIds[0], a0, none}, {0, 2, shapeIds[1], b, none}, {0, 3, shapeIds[2], c, none},
            {1, 1, shapeIds[0], a1, none}, {1, 2, shapeIds[1], b, none}, {1, 3, shapeIds[2], c, half}, // move, -, xform
            {2, 1, shapeIds[0], a1, none}, {2, 3, shapeIds[2], c, half},                              // depth 2 gone
            {3, 1, shapeIds[0], a1, tint},                                                          // xform; depth 3 gone
        };
        for (int f = 0; f < 4; ++f) {
            movie.CreateFrames(1);
            flaFrame* frame = movie.GetFrame(f);
            frame->SetCostCode(unsigned(20 + f));
            frame->SetBackGroundColor(backgrounds[f][0], backgrounds[f][1], backgrounds[f][2], 255);
            // Each frame is given everything it shows, repeated or not. Working out what changed
            // since the previous frame is left to the writer, and the expected tags test that.
            for (const Placement& p : placements)
                if (p.frame == f) {
                    flaCharacterInfo info(movie.GetCharacter(p.id), p.depth, p.matrix, -1);
                    info.SetColorTransform(p.xform);
                    frame->PlaceNewCharacterInFrame(info);
                }
        }
        // The colours of the first shape's styles.
        flaPalette* palette = movie.GetPaletteInformation();
        // Must come after the shapes are built, since the keys are read from their styles. The
        // cast holds because this id was given to a flaGeometry above. The other two shapes have
        // bitmap fills and add nothing to the palette.
        const auto* shape = static_cast<const flaGeometry*>(movie.GetCharacter(shapeIds[0]));
        for (const flaSubGeometry* sub : shape->GetSubGeometries()) {
            for (const flaColor* colour : sub->GetFills())
                palette->AddColourIndex(colour->flashKey, colour->colourId, UT_String("Colour ") + UT_S2W(std::to_string(colour->colourId)), UT_String("Main"));
            for (const flaColor* colour : sub->GetLines())
                palette->AddColourIndex(colour->flashKey, colour->colourId, UT_String("Ink"), UT_String("Lines"));
        }
    }
};

// Needs node on the path. If the script fails, its error text is reported and the output parses to
// an empty object, so the caller's checks fail on missing values instead of crashing.
QJsonObject NodeRead(const QString& path)
{
    const ProcessResult node = RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", path});
    EXPECT_EQ(node.exitCode, 0) << node.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(node.out)).object();
}

// A length in stage widths becomes pixels and then twips, 20 to a pixel: 0.1 gives 0.1 * 20 * 550
// = 1100. Vertical lengths use the width as well, as it is the unit of both axes.
int Twips(float v)
{
    return int(std::trunc(double(v) * 20.0 * kWidth));
}

// The 16.16 fixed-point value, cut towards zero: 1.5 gives 98304, and -0.70710677 gives -46340
// where rounding down would give -46341.
int Fixed(float v)
{
    return int(std::trunc(double(v) * 65536.0));
}

} // namespace

TEST(SwfMovieReadBack, SwfParserAndOurReaderReadTheMovieAsWritten)
{
    QTemporaryDir dir;
    // Built once and written twice, so the second pass also relies on the first write having left
    // the movie as it was.
    Movie m;
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const QString path = dir.filePath(compressed ? "compressed.swf" : "plain.swf");
        flaDump dump(kWidth, nullptr);
        // The writer gets a variable of its own, so the check after the call can tell whether the
        // flag was changed.
        bool compress = compressed;
        ASSERT_TRUE(m.movie.DumpMovieToFile(PL_FileSpec(UT_String(path)), dump, compress));
        EXPECT_EQ(compress, compressed);

        const QJsonObject json = NodeRead(path);
        const QJsonObject header = json["header"].toObject();
        EXPECT_EQ(header["swfVersion"].toInt(), 6);
        EXPECT_EQ(header["frameCount"].toInt(), 4);
        // The rate is stored in 8.8 fixed point, so 12 frames a second reads as 3072.
        EXPECT_EQ(header["frameRate"].toObject()["epsilons"].toInt(), 12 << 8);
        EXPECT_EQ(header["frameSize"].toObject()["xMax"].toInt(), kWidth * 20);
        EXPECT_EQ(header["frameSize"].toObject()["yMax"].toInt(), kHeight * 20);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.left(3), compressed ? "CWS" : "FWS");
        // The length is little-endian in bytes 4 to 7: the bytes 45 23 01 00 mean 0x00012345. The
        // uint8_t casts stop a byte above 127 from being sign-extended, and the last byte is
        // widened to unsigned before its shift could reach the sign bit.
        const uint32_t stored = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 | uint32_t(uint8_t(bytes[7])) << 24;
        EXPECT_EQ(stored, dump.GetBuffer().size()) << "the length of the uncompressed file";
        if (!compressed)
            EXPECT_EQ(stored, uint32_t(bytes.size()));

        const QJsonArray tags = json["tags"].toArray();
        std::vector<std::string> names;
        for (const QJsonValue& t : tags)
            names.push_back(t.toObject()["tagName"].toString().toStdString());
        // Each shape is defined just before its first placement. In frame 1 the moved shape at
        // depth 1 gets an update, depth 2 is unchanged and gets no tag, and the new colour
        // transform at depth 3 is written as a removal and a fresh placement. Frame 3 treats depth
        // 1 the same way.
        const std::vector<std::string> expected = {
            "DefineBitmap", "DefineBitmap",
            "DefineShape", "PlaceObject", "DefineShape", "PlaceObject", "DefineShape", "PlaceObject",
            "SetBackgroundColor", "ShowFrame",
            "PlaceObject", "RemoveObject", "PlaceObject", "ShowFrame",
            "RemoveObject", "SetBackgroundColor", "ShowFrame",
            "RemoveObject", "PlaceObject", "RemoveObject", "ShowFrame",
            "RawBody"};
        // Asserted, because every check below finds its tag by position in this list.
        ASSERT_EQ(names, expected);

        EXPECT_EQ(tags[0].toObject()["id"].toInt(), m.jpeg2);
        EXPECT_EQ(tags[0].toObject()["mediaType"].toString(), "image/jpeg");
        EXPECT_EQ(tags[1].toObject()["id"].toInt(), m.jpeg3);
        EXPECT_EQ(tags[1].toObject()["mediaType"].toString(), "image/x-swf-jpeg3");
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(tags[i].toObject()["width"].toInt(), 32);
            EXPECT_EQ(tags[i].toObject()["height"].toInt(), 24);
        }
        // The fills as built: solid and gradient, then a bitmap fill over each bitmap.
        const QJsonArray solid = tags[2].toObject()["shape"].toObject()["initialStyles"].toObject()["fill"].toArray();
        ASSERT_EQ(solid.size(), 2);
        EXPECT_EQ(solid[0].toObject()["color"].toObject()["r"].toInt(), 200);
        EXPECT_TRUE(solid[1].toObject().contains("gradient"));
        EXPECT_EQ(tags[4].toObject()["shape"].toObject()["initialStyles"].toObject()["fill"].toArray()[0].toObject()["bitmapId"].toInt(), m.jpeg2);
        EXPECT_EQ(tags[6].toObject()["shape"].toObject()["initialStyles"].toObject()["fill"].toArray()[0].toObject()["bitmapId"].toInt(), m.jpeg3);

        // Every PlaceObject2: its flags and matrix as written.
        struct Expected {
            // The tag's position in the file, whether it updates what is already at that depth,
            // and the table row whose values it must carry.
            int tag;
            bool move;
            const Placement* p;
        };
        const std::vector<Expected> places = {
            {3, false, &m.placements[0]}, {5, false, &m.placements[1]}, {7, false, &m.placements[2]},
            {10, true, &m.placements[3]}, {12, false, &m.placements[5]}, {18, false, &m.placements[8]}};
        for (const Expected& e : places) {
            SCOPED_TRACE(e.tag);
            const QJsonObject place = tags[e.tag].toObject();
            EXPECT_EQ(place["depth"].toInt(), e.p->depth);
            EXPECT_EQ(place["isUpdate"].toBool(), e.move);
            // An update names its target by depth alone, so the character id must be absent there
            // and present in a new placement.
            EXPECT_EQ(place.contains("characterId"), !e.move);
            if (!e.move)
                EXPECT_EQ(place["characterId"].toInt(), e.p->id);
            const QJsonObject matrix = place["matrix"].toObject();
            EXPECT_EQ(matrix["scaleX"].toObject()["epsilons"].toInt(), Fixed(e.p->matrix.a));
            EXPECT_EQ(matrix["scaleY"].toObject()["epsilons"].toInt(), Fixed(e.p->matrix.d));
            EXPECT_EQ(matrix["rotateSkew0"].toObject()["epsilons"].toInt(), Fixed(e.p->matrix.b));
            EXPECT_EQ(matrix["rotateSkew1"].toObject()["epsilons"].toInt(), Fixed(e.p->matrix.c));
            EXPECT_EQ(matrix["translateX"].toInt(), Twips(e.p->matrix.tx));
            EXPECT_EQ(matrix["translateY"].toInt(), Twips(e.p->matrix.ty));
            // An identity transform is expected to be left out of the tag altogether, not written
            // as ones and zeros.
            const bool hasXForm = e.p->xform.hasMult || e.p->xform.hasAdd;
            EXPECT_EQ(place.contains("colorTransform"), hasXForm);
            if (hasXForm) {
                const QJsonObject x = place["colorTransform"].toObject();
                const char* mult[4] = {"redMult", "greenMult", "blueMult", "alphaMult"};
                const char* add[4] = {"redAdd", "greenAdd", "blueAdd", "alphaAdd"};
                for (int i = 0; i < 4; ++i) {
                    // When one half of the transform is unset, the parser should report its
                    // neutral value: 256 for a multiplier, 0 for an offset.
                    EXPECT_EQ(x[mult[i]].toObject()["epsilons"].toInt(), e.p->xform.hasMult ? e.p->xform.mult[i] : 256) << mult[i];
                    EXPECT_EQ(x[add[i]].toInt(), e.p->xform.hasAdd ? e.p->xform.add[i] : 0) << add[i];
                }
            }
        }
        // Pairs of tag position and depth. Tags 11 and 17 clear a depth that the next tag fills
        // again; 14 and 19 take a shape away for good.
        const std::vector<std::pair<int, int>> removals = {{11, 3}, {14, 2}, {17, 1}, {19, 3}};
        for (auto [tag, depth] : removals) {
            EXPECT_EQ(tags[tag].toObject()["depth"].toInt(), depth) << tag;
            EXPECT_FALSE(tags[tag].toObject().contains("characterId")) << "RemoveObject2";
        }
        for (auto [tag, frame] : {std::pair{8, 0}, {15, 2}}) {
            const QJsonObject colour = tags[tag].toObject()["color"].toObject();
            EXPECT_EQ(colour["r"].toInt(), m.backgrounds[frame][0]);
            EXPECT_EQ(colour["g"].toInt(), m.backgrounds[frame][1]);
            EXPECT_EQ(colour["b"].toInt(), m.backgrounds[frame][2]);
        }
        EXPECT_EQ(tags[21].toObject()["code"].toInt(), 731);

        // Our reader: the same frames, placements, bitmaps and palette.
        flaMovie read;
        ASSERT_TRUE(read.ReadMovieFromFile(PL_FileSpec(UT_String(path)), nullptr));
        ASSERT_EQ(read.GetFrameCount(), 4);
        for (int f = 0; f < 4; ++f) {
            SCOPED_TRACE(f);
            const flaFrame* frame = read.GetFrame(f);
            // The file holds changes, yet the reader must give each frame its full contents: depth
            // 2 has no tag in frame 1 and still has to be found there. The counts should be 3, 3,
            // 2 and 1, so a shape that outstays its removal is caught by the count.
            int expectedCount = 0;
            for (const Placement& p : m.placements) {
                if (p.frame != f)
                    continue;
                ++expectedCount;
                const flaCharacterInfo* info = frame->GetCharacterByDepth(p.depth);
                ASSERT_NE(info, nullptr) << p.depth;
                EXPECT_EQ(info->GetCharacter()->GetId(), p.id);
                EXPECT_TRUE(info->GetColorTransform()->Equal(p.xform));
            }
            EXPECT_EQ(frame->GetCharacterCount(), expectedCount);
            unsigned char r, g, b, a;
            frame->GetBackGroundColor(r, g, b, a);
            if (f == 0 || f == 2)
                EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({m.backgrounds[f][0], m.backgrounds[f][1], m.backgrounds[f][2]}));
        }
        // The moving shape keeps its matrices, the origin moved to the centre.
        const float twip = 1.001f / (kWidth * 20);
        EXPECT_NEAR(read.GetFrame(1)->GetMatrixByDepth(1)->tx, 0.2f - 0.5f, twip);
        // Half the height in stage widths is 0.5 * 400 / 550, about 0.364, so ty should read back
        // near -0.214.
        EXPECT_NEAR(read.GetFrame(1)->GetMatrixByDepth(1)->ty, 0.15f - 0.5f * kHeight / kWidth, twip);

        ASSERT_EQ(read.GetJPEGs().size(), 2u);
        for (const flaBitsJpegBase* ours : m.movie.GetJPEGs()) {
            const flaBitsJpegBase* back = read.GetJPEGs().Find(unsigned(ours->GetId()));
            ASSERT_NE(back, nullptr);
            // The bytes must match exactly, which shows that the JPEG data goes through the file
            // without being encoded again.
            EXPECT_EQ(Bytes(back->GetData(), back->GetData() + back->GetDataLength()),
                      Bytes(ours->GetData(), ours->GetData() + ours->GetDataLength()));
        }
        const flaPalette* palette = read.GetExistingPaletteInformation();
        ASSERT_NE(palette, nullptr);
        const flaPalette& written = *m.movie.GetExistingPaletteInformation();
        ASSERT_EQ(palette->GetKeyCount(), written.GetKeyCount());
        // With the key counts equal, finding each written key in the palette read back means that
        // neither side has a key the other lacks.
        for (const auto& [key, colour] : written.GetKeys()) {
            const flaPalette::ColourInfo* back = palette->GetColourInformation(key);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->GetColourId(), colour->GetColourId());
            EXPECT_EQ(back->GetName(), colour->GetName());
            EXPECT_EQ(back->GetPaletteName(), colour->GetPaletteName());
        }
    }
}
