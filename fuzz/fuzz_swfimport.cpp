// SWF files as the shape import takes them: the movie read from a buffer,
// every shape decoded, the characters some frame shows turned into vector
// drawings through the import palette (colours, gradients, JPEG textures
// with their alpha planes), every stroke's colour reference checked against
// the palette list, the palettes finalised, and every JPEG bitmap decoded.
#include "FuzzSupport.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_Pixel.h"
#include "core/geometry/VS_Matrix.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "swf/flaBitmaps.h"
#include "swf/flaDump.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportBitmap.h"
#include "swf/import/FL_FlashImportCharacter.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/GR_Color.h"

#include <QBuffer>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Ends the process on a false condition, so the fuzzer reports a broken rule as a crash. Unlike
// assert, it still works when NDEBUG is defined.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A null colour passes, since a stroke may lack one on either side. Otherwise the id must resolve
// in the list to a colour with a real id, and a matrix, if set, must have a nonzero determinant so
// that it can be inverted.
void CheckReference(const CM_PaletteList& list, const UT_SharedPtr<GR_Color>& colour)
{
    if (!colour)
        return;
    // Every reference names a colour the palettes hold.
    const CM_StylizedColor found = list.GetColor(0, colour->GetColorID());
    Check(found.m_color != nullptr && found.m_color->GetColorId() != kCM_NoColorId);
    if (colour->IsMatrixInitialized())
        Check(colour->GetMatrix().Determinant() != 0.0);
}

void Use(flaMovie& movie)
{
    // Runs for every shape in the dictionary, including those CanImport turns away further down.
    for (flaCharacter* c : movie.GetDictionary())
        if (auto* shape = dynamic_cast<flaGeometry*>(c))
            shape->BuildBloated();

    CM_PaletteList list;
    list.CreateNewPalette(UT_String("Movie"), UT_String("Normal"));
    // Taken after "Movie" is created, so the count includes that palette and the check after
    // FinalizeImport measures only what the import added.
    const unsigned before = list.GetNumberOfPalettes();
    VS_Matrix matrix;
    matrix.IdentityMatrix();
    // Shifts by half the width, taken as 1, and half the height, taken as 1/aspect: an aspect of
    // 4/3 gives -0.5 and -0.375. The negative y factor in the scale then flips the vertical axis.
    matrix.Translate(-0.5f, -0.5f / float(movie.GetAspect()), 0.0f);
    matrix.Scale(5000.0f, -5000.0f, 1.0f);
    {
        // The palette is declared before the objects built from it, so it is destroyed after them.
        // The block ends its life before the bitmaps are decoded.
        FL_FlashImportPalette palette(movie, list, UT_String("Movie"), 0);
        const FL_DrawingCharacterType types(movie, palette, matrix);
        FL_GeometryToDrawing made;
        int id = 0;
        for (flaCharacter* c : movie.GetDictionary()) {
            auto* shape = dynamic_cast<flaGeometry*>(c);
            // Passes over characters that are not shapes, shapes the importer refuses and shapes
            // already recorded in made, so no shape is converted twice.
            if (!shape || !types.CanImport(c) || made.Find(shape).IsValid())
                continue;
            // The drawing is owned here and freed at the end of each pass; made keeps only the
            // number given to the shape.
            std::unique_ptr<GR_DrawingObj> drawing(types.CreateDrawing(*shape));
            auto* vector = dynamic_cast<GR_VectorDrawingObj*>(drawing.get());
            Check(vector != nullptr);
            // One layer per sub-geometry; the edit facade's self-merge (run on
            // a drawing whose fills disagree) may fold layers together.
            const int layers = int(shape->GetSubGeometries().size());
            // The seed shape has two sub-geometries, so ImportMerge must give exactly two layers,
            // while another mode may give two or fewer.
            if (vector->GetSelfMergeMode() == GR_VectorDrawingObj::ImportMerge)
                Check(vector->GetLayerCount() == layers);
            else
                Check(vector->GetLayerCount() <= layers);
            std::vector<GR_StrokeData*> strokes;
            // The strokes handed back belong to the caller, hence the delete at the end of each
            // pass below.
            vector->GetAllDataStrokes(strokes);
            for (GR_StrokeData* s : strokes) {
                CheckReference(list, s->GetColor(0));
                CheckReference(list, s->GetColor(1));
                // Rejects NaN and infinity only; a zero thickness, as asked for by the hair line
                // in the seeds, is legal.
                Check(std::isfinite(s->GetLineStyle().GetRawThickness()));
                delete s;
            }
            // The result is dropped: the call is there to run the bounding box computation on
            // imported geometry.
            vector->GetBox();
            // The increment comes first, so numbering starts at 1 and 0 is never handed out.
            made.Add(shape, ++id);
        }
        std::vector<CM_ColorId_t> palettes, colours;
        // Must follow the conversion loop, because creating the drawings is what feeds colours to
        // the palette.
        palette.FinalizeImport(palettes, colours);
        for (const CM_ColorId_t& p : palettes) {
            const CM_Palette* held = list.GetPalette(p);
            Check(held != nullptr && held->Size() > 0);
        }
        // With no colours reported there is nothing to compare. Otherwise the list must have grown
        // by at least the reported palettes: one before and two reported needs three or more.
        Check(colours.empty() || palettes.size() + before <= list.GetNumberOfPalettes());
    }

    // Goes through the movie's own JPEG list, so images that no shape uses are decoded too. A null
    // result is accepted as a failed decode, but a bitmap that is returned must not be empty.
    for (const flaBitsJpegBase* bits : movie.GetJPEGs()) {
        std::unique_ptr<BM_Bitmap> bitmap(ImportJpeg(movie, unsigned(bits->GetId())));
        if (bitmap)
            Check(bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0);
    }
}

// Encodes a small colour ramp. At 6 by 5 the channels peak at 150 and 160; from a width of 10 on,
// x * 30 would pass 255 and wrap.
std::vector<unsigned char> Jpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 40, 90));
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The casts keep the low eight bits, so arguments should stay within 0 to 255.
flaRGBA rgba(int r, int g, int b, int a)
{
    flaRGBA c;
    c.red = static_cast<unsigned char>(r);
    c.green = static_cast<unsigned char>(g);
    c.blue = static_cast<unsigned char>(b);
    c.alpha = static_cast<unsigned char>(a);
    return c;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    // Gives two seeds with the same shape, one with the palette flag and colour indices and one
    // without.
    for (const bool tag : {true, false}) {
        flaMovie movie;
        movie.SetFrameSize(320, 240);
        movie.m_paletteFlag = tag;
        const std::vector<unsigned char> jpeg = Jpeg(6, 5);
        const int plain = movie.AddJPEG(flaBitsJpeg2::FromJpeg(0, jpeg.data(), uint32_t(jpeg.size())));
        // One alpha byte for each pixel of the 6 by 5 JPEG, 30 in all; changing the image size
        // means changing this array and the count passed below.
        const unsigned char alpha[30] = {0, 1, 128, 254, 255, 7, 70};
        const int masked = movie.AddJPEG(flaBitsJpeg3::FromJpeg(0, jpeg.data(), uint32_t(jpeg.size()), alpha, 30));

        auto* shape = new flaGeometry(movie.GetNewCharacterId());
        flaSubGeometry* part = shape->AddChildGeometry();
        flaGradientSteps steps;
        steps.Add(0, rgba(255, 0, 0, 255));
        steps.Add(255, rgba(0, 0, 255, 128));
        flaColor* styles[] = {
            part->CreateSolidColour(rgba(200, 10, 20, 255), 0),
            part->CreateGradientColour(flaColor::LinearGradient, flaMatrix(0.1f, 0, 0, 0.1f, 0.3f, 0.2f), steps, 0),
            part->CreateGradientColour(flaColor::RadialGradient, flaMatrix(0, 0, 0, 0, 0.1f, 0.1f), steps, 0),
            part->CreateBitmapColour(true, plain, flaMatrix(20, 0, 0, 20, 0, 0), 0),
            part->CreateBitmapColour(false, masked, flaMatrix(10, 2, -2, 10, 0.1f, 0), 0),
        };
        flaColor* line = part->CreateLineColour(0.004f, rgba(0, 0, 0, 255), 0);
        flaColor* hair = part->CreateLineColour(0.0f, rgba(0, 0, 255, 255), 0);
        // Stroke k pairs style k with the next one, and stroke 4 wraps round to style 0, so each
        // style is used once in each fill position. Odd strokes take the thick line, even ones the
        // zero-width line.
        for (int k = 0; k < 5; ++k) {
            auto* stroke = new flaStroke;
            const float x = 0.1f + 0.15f * float(k);
            for (float p : {0.0f, 0.05f, 0.1f})
                stroke->AddPoint(x + p, 0.2f + p * p);
            part->AddStroke(stroke, new flaStyle(k % 2, styles[k], styles[(k + 1) % 5], k % 2 ? line : hair));
        }
        flaSubGeometry* second = shape->AddChildGeometry();
        flaColor* green = second->CreateSolidColour(rgba(0, 200, 0, 255), 0);
        auto* square = new flaStroke;
        for (float p : {0.0f, 0.1f})
            square->AddPoint(0.5f + p, 0.5f);
        square->AddPoint(0.6f, 0.6f);
        square->AddPoint(0.5f, 0.5f);
        // One fill and the line are left null, which covers strokes with a missing colour.
        second->AddStroke(square, new flaStyle(1, nullptr, green, nullptr));
        movie.AddNewCharacter(shape);
        movie.CreateFrames(2);
        movie.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(shape, 1));
        // Registers indices 301 to 305 for styles 1 to 5, the first two under "A" and the other
        // three under "B", so the import meets more than one palette name.
        if (tag)
            for (int k = 1; k <= 5; ++k)
                movie.GetPaletteInformation()->AddColourIndex(flaPalette::CreateFlashKey(shape->GetId(), k, false),
                                                              300 + k, UT_String("c"), UT_String(k < 3 ? "A" : "B"));
        flaDump dump(320, nullptr);
        movie.DumpHeaderToBuffer(dump);
        movie.DumpMovieToBuffer(dump);
        // Built from a range rather than a C string, so zero bytes inside the movie are kept.
        seeds.emplace_back(dump.GetBuffer().begin(), dump.GetBuffer().end());
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs up to exactly 1048576 bytes are accepted, which also keeps the cast of size to int in
    // range.
    if (size > (1u << 20))
        return 0;
    flaMovie movie;
    if (movie.ReadMovieFromBuffer(data, int(size), nullptr))
        Use(movie);
    return 0;
}
