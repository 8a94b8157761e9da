// Drawings prepared for their shapes (passes, shrink, merge, write orders)
// on several threads at once against the same one after another with one
// optimiser. Dense strokes, painted squares whose fill object several drawings
// share, a matte merged into one layer and a drawing past the shape range.
// Also built on its own under ThreadSanitizer (make tsan).
#include "SwfPaintedArt.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "swf/FL_DrawingOptimizer.h"
#include "swf/export/FL_DrawingPreparer.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using swfart::Points;
using swfart::Strokes;

// A new layer holding a square ring of the given half side about (x, y),
// drawn through the edit facade, its inside painted in the colour.
void Square(GR_VectorDrawingObj& d, double x, double y, double half, const UT_SharedPtr<GR_Color>& fill,
            const GR_LineStyle& style)
{
    ASSERT_TRUE(swfart::Square(d, x, y, half, fill, style)) << "no face at the square's centre";
}

std::vector<Points> Dense(unsigned seed)
{
    std::mt19937 rng(seed);
    const auto unit = [&] { return double(rng() >> 8) / double(1u << 24); };
    std::vector<Points> out;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 12; ++c) {
            double x = -2500.0 + (c + 0.2 + 0.2 * unit()) * 400.0, y = -1875.0 + (r + 0.2 + 0.2 * unit()) * 370.0;
            Points p{{x, y}};
            for (int k = 0; k < 3; ++k) {
                x += 30.0 + 20.0 * unit();
                y += 50.0 * (unit() - 0.5);
                p.push_back({x, y});
            }
            out.push_back(p);
        }
    return out;
}

// What a preparation gives, without addresses.
std::string Digest(const FL_DrawingPreparer::Result& r)
{
    std::ostringstream out;
    out.precision(17);
    out << r.ready << " " << r.shapeScale << "\n";
    if (!r.drawing)
        return out.str();
    for (const auto& order : r.orders) {
        out << "layer " << order.size() << ":";
        for (const GR_StrokeAccess& a : order) {
            const GR_VectorStroke* s = a.GetStroke();
            const GR_BezierPath2d& path = s->GetPath();
            out << " " << int(a.GetExtremity()) << "/" << path.GetNumPoints() << "@" << path.GetFromPoint().x << ","
                << path.GetFromPoint().y << "->" << path.GetToPoint().x << "," << path.GetToPoint().y << "/"
                << (a.GetInsideColor().get() ? a.GetInsideColor()->GetColorID().Value() : 0) << "/"
                << (a.GetOutsideColor().get() ? a.GetOutsideColor()->GetColorID().Value() : 0);
        }
        out << "\n";
    }
    return out.str();
}

struct Fixture {
    CM_PaletteList palettes{false};
    std::vector<std::unique_ptr<GR_VectorDrawingObj>> drawings;
    std::vector<FL_DrawingPreparer::Job> jobs;
    CM_ColorId_t inkId;

    CM_Color* Colour(CM_Palette* p, const CM_Rgba& value)
    {
        const CM_StyleId s = p->GetCurrentStyleId();
        auto* c = new CM_Color(s, UT_String("c"), CM_Color::Solid, 0, false);
        c->AddColorMarker(s, CM_GradientData(0.0, value));
        p->AddColor(c);
        return c;
    }

    Fixture()
    {
        CM_Palette* p = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
        inkId = Colour(p, CM_Rgba(30, 30, 160, 255))->GetColorId();
        const GR_LineStyle ink(GR_LineStyle::ThickLine, inkId, 4.0f, true);
        const UT_SharedPtr<GR_Color> shared = GR_Color::CreateWith(Colour(p, CM_Rgba(0, 150, 60, 255))->GetColorId());
        const UT_SharedPtr<GR_Color> red = GR_Color::CreateWith(Colour(p, CM_Rgba(200, 0, 0, 255))->GetColorId());
        for (unsigned k = 0; k < 24; ++k) {
            auto d = std::make_unique<GR_VectorDrawingObj>();
            FL_DrawingPreparer::Job job;
            switch (k % 4) {
            case 0: Strokes(*d, Dense(100 + k), ink); break;
            case 1:
                Square(*d, -500, 0, 400 + 10 * k, shared, ink);
                Square(*d, 300, 200, 300, red, ink);
                Square(*d, 800, -300, 200, shared, ink);
                break;
            case 2:
                // A matte: every layer into one.
                Square(*d, -200, 0, 400, shared, ink);
                Square(*d, 200, 100, 300, shared, ink);
                job.singleLayer = true;
                break;
            default:
                // Past the range a shape addresses: shrunk.
                Square(*d, 0, 0, 20000, shared, ink);
                Strokes(*d, Dense(200 + k), ink);
                job.scale = 1.5f;
                break;
            }
            EXPECT_TRUE(FL_DrawingOptimizer::CanReadInPlace(*d)) << k;
            job.source = d.get();
            job.palettes = &palettes;
            job.scene = 1;
            job.frameWidth = 640;
            job.frameHeight = 480;
            jobs.push_back(job);
            drawings.push_back(std::move(d));
        }
    }
};

} // namespace

TEST(SwfPrepareThreads, DrawingsPreparedOnThreadsAreThoseOfOneOptimiserInTurn)
{
    Fixture f;
    std::vector<std::string> reference;
    {
        FL_DrawingOptimizer one(f.palettes, 1);
        for (const FL_DrawingPreparer::Job& job : f.jobs) {
            FL_DrawingPreparer::Result r;
            FL_DrawingPreparer::Prepare(one, job, r);
            EXPECT_TRUE(r.ready);
            reference.push_back(Digest(r));
        }
    }
    EXPECT_NE(reference[3].substr(0, 4), "1 1\n") << "the far drawing is shrunk";
    EXPECT_EQ(reference[0].substr(0, 4), "1 1\n");
    FL_DrawingPreparer preparer;
    // Each run's drawings are freed on the threads of the next, while they
    // prepare drawings sharing their fill objects.
    std::vector<std::unique_ptr<GR_VectorDrawingObj>> spent;
    for (const int threads : {1, 2, 4, 7}) {
        SCOPED_TRACE(threads);
        std::vector<FL_DrawingPreparer::Result> results;
        preparer.Run(f.jobs, results, threads, &spent);
        EXPECT_TRUE(spent.empty());
        ASSERT_EQ(results.size(), f.jobs.size());
        for (size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(Digest(results[i]), reference[i]) << "drawing " << i;
            spent.push_back(std::move(results[i].drawing));
        }
    }
    EXPECT_EQ(preparer.GetOptimizerCount(), 7u);
}

// A job the optimiser cannot read in place is refused, not prepared, and the
// others are prepared still.
TEST(SwfPrepareThreads, ARefusedDrawingIsLeftForTheOneThreadWay)
{
    Fixture f;
    GR_VectorDrawingObj thin;
    Strokes(thin, {{{-500, -500}, {500, 500}}}, GR_LineStyle(GR_LineStyle::ThinLine, f.inkId, 1.0f, true));
    ASSERT_FALSE(FL_DrawingOptimizer::CanReadInPlace(thin));
    f.jobs[5].source = &thin;
    FL_DrawingPreparer preparer;
    std::vector<FL_DrawingPreparer::Result> results;
    preparer.Run(f.jobs, results, 3);
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].ready, i != 5) << i;
        EXPECT_EQ(bool(results[i].drawing), i != 5) << i;
    }
}
