// SWF files as the structure import takes them: the movie read from a
// buffer, its placed shapes and texts spread over drawing elements frame by
// frame, pegs made from the placement matrices and colour-transform effects
// from the colour transforms, in a fresh scene.
#include "FuzzSupport.h"

#include "core/geometry/VS_Matrix.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "swf/flaDump.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "swf/import/FL_ImportColourTrans.h"
#include "swf/import/FL_ImportLevelDrawing.h"
#include "swf/import/FL_ImportPeg.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// Aborts on a false condition, which the fuzzer records as a crash with the input that caused it.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void Use(flaMovie& movie)
{
    // Long movies only repeat the work of short ones.
    if (movie.GetFrameCount() > 400)
        return;
    // The scene is given the address of this list, so the list is declared first and outlives it.
    CM_PaletteList list;
    list.CreateNewPalette(UT_String("Movie"), UT_String("Normal"));
    CDopeSheetObj scene;
    scene.Initialize(1, UT_String("S"), &list);
    VS_Matrix matrix;
    matrix.IdentityMatrix();
    // Only scales, with no centring: the point (0.2, 0.1) becomes (1000, -500).
    matrix.Scale(5000.0f, -5000.0f, 1.0f);
    // Needs the scene's id, so it has to come after Initialize.
    FL_FlashImportPalette palette(movie, list, UT_String("Movie"), scene.GetDopeSheetId());
    FL_ImportLevelDrawing importer(scene, UT_String("Movie"), movie, palette, matrix);
    const unsigned frames = unsigned(movie.GetFrameCount());
    const std::vector<DopeSheetLevelId>& levels = importer.GetLevels();
    Check(levels.size() <= importer.GetMaxDrawings(movie));
    // Shared by all frames, so a shape met again later can be matched to the drawing already made
    // for it. The compactor, by contrast, is new for each frame.
    FL_GeometryToDrawing drawings;
    for (unsigned i = 0; i < frames; ++i) {
        const flaFrame* frame = movie.GetFrame(int(i));
        if (!frame)
            continue;
        FL_ValueCompactor compactor;
        importer.ImportFrame(*frame, i, frames, compactor, matrix, drawings);
        compactor.Compact();
        // Every mapped object has an element of the list, and no two share one.
        std::set<int> used;
        for (flaCharacterInfoIterator it(frame->CharacterBeginIter()); !it.End(); it.Next()) {
            const int index = importer.GetDepth().FindLevelIndex(unsigned(it.GetIndex()));
            // A negative index means the object has no element, which is allowed.
            if (index < 0)
                continue;
            Check(size_t(index) < levels.size());
            // insert reports false when the index is already in the set, so a second object on the
            // same element aborts.
            Check(used.insert(index).second);
        }
    }
    // Pegs and colour transforms are updated once, after the last frame has been imported, because
    // they depend on the placements of the whole movie.
    importer.UpdatePegs();
    importer.UpdateColourTransforms();
    std::vector<DopeSheetLevelId> created;
    importer.GetCreatedLevels(created);
    for (const DopeSheetLevelId& id : created) {
        // Each id the importer reports must still resolve to a level of the scene.
        AS_DopeSheetLevelObj* level = scene.GetLevelPtr(id);
        Check(level != nullptr);
        if (auto* peg = dynamic_cast<AS_PegLevelObj*>(level)) {
            // Samples at most the first eight frames; the seed, with three, is read at 0, 1 and 2.
            // Only the z of the path is checked, while scale and rotation are evaluated just to
            // run their code.
            for (unsigned f = 0; f < frames && f < 8; ++f) {
                const C3DPoint p = peg->GetPegMotionPath()->ValueAt(f);
                Check(std::isfinite(p.z));
                peg->GetPegScaleEW()->ValueAt(f);
                peg->GetPegRotationAngle()->ValueAt(f);
            }
        } else if (auto* effect = dynamic_cast<AS_EffectLevel*>(level)) {
            auto* transform = dynamic_cast<FX_ColorTransform*>(effect->GetEffect());
            // An effect level made by this import must hold a colour transform and no other
            // effect.
            Check(transform != nullptr);
            float mult[4], add[4];
            for (unsigned f = 0; f < frames && f < 8; ++f)
                transform->GetColorTransform(mult, add, int(f));
        } else if (auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level)) {
            // Drawings are looked up on every frame, without the limit of eight used above.
            for (unsigned f = 0; f < frames; ++f)
                drawing->GetDrawing(f);
        }
    }
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    // Two squares, one moving and tinted, one still; three frames.
    flaMovie movie;
    movie.SetFrameSize(320, 240);
    flaCharacter* shapes[2];
    // The loop variable is a reference to the pointer, so the assignment at the end of the body
    // fills the array. Both shapes have equal outlines but separate character ids.
    for (flaCharacter*& shape : shapes) {
        auto* made = new flaGeometry(movie.GetNewCharacterId());
        flaSubGeometry* part = made->AddChildGeometry();
        flaRGBA red;
        red.red = 200;
        flaColor* fill = part->CreateSolidColour(red, 0);
        auto* square = new flaStroke;
        for (const auto& [x, y] : {std::pair{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}, {0.1f, 0.1f}})
            square->AddPoint(x, y);
        part->AddStroke(square, new flaStyle(1, nullptr, fill, nullptr));
        movie.AddNewCharacter(made);
        shape = made;
    }
    movie.CreateFrames(3);
    for (int f = 0; f < 3; ++f) {
        // The second and fifth matrix entries go 0, 0.1, 0.2 over the frames, and the tint values
        // 0, 80, 160 and 0, 10, 20, so both pegs and colour transforms have changing values to
        // import.
        flaCharacterInfo moving(shapes[0], 1, flaMatrix(1, 0.1f * float(f), 0, 1, 0.1f * float(f), 0.05f), -1);
        moving.SetColorTransform(flaColorXForm(256, 256, 256, short(80 * f), short(10 * f), 0, 0, 0));
        movie.GetFrame(f)->PlaceNewCharacterInFrame(moving);
        // Placed at index 2 with the same data in each frame, next to the moving shape at index 1,
        // so the check for shared elements has two objects to compare.
        movie.GetFrame(f)->PlaceNewCharacterInFrame(flaCharacterInfo(shapes[1], 2));
    }
    flaDump dump(320, nullptr);
    movie.DumpHeaderToBuffer(dump);
    movie.DumpMovieToBuffer(dump);
    return {std::string(dump.GetBuffer().begin(), dump.GetBuffer().end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    flaMovie movie;
    // Input that does not parse is simply passed over. Shapes are built before Use, so this also
    // happens for movies that Use turns away for their length.
    if (movie.ReadMovieFromBuffer(data, int(size), nullptr)) {
        for (flaCharacter* c : movie.GetDictionary())
            if (auto* shape = dynamic_cast<flaGeometry*>(c))
                shape->BuildBloated();
        Use(movie);
    }
    return 0;
}
