// SWF files as the importer reads them: the movie read from a buffer, every
// shape decoded, every frame walked with the placement iterator, and what
// was read written back with the library's writer and read again.
#include "FuzzSupport.h"

#include "swf/flaActions.h"
#include "swf/flaDump.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

void tag(flaDump& dump, int code, const std::vector<unsigned char>& body)
{
    dump.DataU16(static_cast<unsigned short>(code << 6 | 0x3F));
    dump.DataU32(static_cast<uint32_t>(body.size()));
    if (!body.empty())
        dump.ChunkDump(body.data(), unsigned(body.size()));
}

// A movie of the read shapes, each placed once, in one frame.
std::string Rewrite(const std::vector<flaGeometry*>& shapes, int width)
{
    flaDump dump(width, nullptr);
    for (unsigned char c : {'F', 'W', 'S'})
        dump.DataU8(c);
    dump.DataU8(6);
    dump.DataU32(0u);
    flaDumpRect(dump, 0, width * 20, 0, width * 15);
    dump.DataU16(24 << 8);
    dump.DataU16(1);
    int depth = 1;
    for (const flaGeometry* g : shapes) {
        g->DumpInFile(dump);
        tag(dump, 26, {0x06, static_cast<unsigned char>(depth), static_cast<unsigned char>(depth >> 8),
                       static_cast<unsigned char>(g->GetId()), static_cast<unsigned char>(g->GetId() >> 8), 0});
        ++depth;
    }
    tag(dump, 1, {});
    tag(dump, 0, {});
    std::vector<unsigned char> bytes = dump.GetBuffer();
    const uint32_t n = uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[size_t(4 + i)] = static_cast<unsigned char>(n >> (8 * i));
    return std::string(bytes.begin(), bytes.end());
}

flaRGBA rgba(int r, int g, int b, int a)
{
    flaRGBA c;
    c.red = static_cast<unsigned char>(r);
    c.green = static_cast<unsigned char>(g);
    c.blue = static_cast<unsigned char>(b);
    c.alpha = static_cast<unsigned char>(a);
    return c;
}

// A shape of every style kind and both edge kinds, over two segments.
flaGeometry* SampleShape(int id)
{
    auto* g = new flaGeometry(id);
    flaSubGeometry* a = g->AddChildGeometry();
    flaGradientSteps steps;
    steps.Add(0, rgba(255, 0, 0, 255));
    steps.Add(255, rgba(0, 0, 255, 128));
    flaColor* fill = a->CreateSolidColour(rgba(10, 200, 30, 255), 0);
    flaColor* grad = a->CreateGradientColour(flaColor::RadialGradient, flaMatrix(0.1f, 0, 0, 0.1f, 0.2f, 0.2f), steps, 0);
    flaColor* line = a->CreateLineColour(0.004f, rgba(0, 0, 0, 255), 0);
    auto* s = new flaStroke;
    for (auto [x, y] : {std::pair{0.1f, 0.1f}, {0.6f, 0.1f}, {0.6f, 0.5f}, {0.1f, 0.1f}})
        s->AddPoint(x, y);
    a->AddStroke(s, new flaStyle(1, fill, nullptr, line));
    s = new flaStroke;
    for (auto [x, y] : {std::pair{0.2f, 0.6f}, {0.4f, 0.4f}, {0.6f, 0.6f}, {0.6f, 0.6f}, {0.5f, 0.7f}, {0.2f, 0.6f}})
        s->AddPoint(x, y);
    a->AddStroke(s, new flaStyle(0, grad, nullptr, nullptr));
    flaSubGeometry* b = g->AddChildGeometry();
    flaColor* bitmap = b->CreateBitmapColour(true, 9, flaMatrix(20, 0, 0, 20, 0, 0), 0);
    s = new flaStroke;
    for (auto [x, y] : {std::pair{0.7f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.3f}, {0.7f, 0.1f}})
        s->AddPoint(x, y);
    b->AddStroke(s, new flaStyle(1, nullptr, bitmap, nullptr));
    return g;
}

void Use(flaMovie& movie, bool again)
{
    int width = 0, height = 0;
    movie.GetFrameSize(width, height);
    std::vector<flaGeometry*> shapes;
    double sum = 0;
    for (flaCharacter* c : movie.GetDictionary())
        if (auto* g = dynamic_cast<flaGeometry*>(c)) {
            if (!g->BuildBloated())
                continue;
            for (const flaSubGeometry* sub : g->GetSubGeometries())
                for (const auto& s : sub->GetStrokes())
                    for (const flaPoint& p : *s.stroke)
                        sum += double(p.x) + double(p.y);
            shapes.push_back(g);
        }
    for (int f = 0; f < movie.GetFrameCount(); ++f)
        for (flaCharacterInfoIterator it(movie.GetFrame(f)->CharacterBeginIter()); !it.End(); it.Next()) {
            flaCharacterInfoIterator::Holder<flaMatrix> m;
            flaCharacterInfoIterator::Holder<flaColorXForm> x;
            it.GetMatrix(m);
            it.GetColorTransform(x);
            sum += double(m.Get().tx) + double(x.Get().add[0]) + double(it.GetIndex());
            if (it.GetCharacter() == nullptr)
                std::abort();
        }
    (void)std::isfinite(sum);
    for (int f = 1; f < movie.GetFrameCount() && f < 64; ++f)
        movie.ForceBackgroundColour(f);
    if (!again || shapes.size() > 64)
        return;
    // Edges longer than a record holds are written in pieces: keep the
    // rewrite to a size a movie of this input could have.
    const double twipsPerUnit = double(std::clamp(width, 1, 4000)) * 20.0;
    double pieces = 0;
    for (const flaGeometry* g : shapes) {
        const flaBoundingBox& b = g->GetBounds();
        const double extent = std::max(b.MaxX() - b.MinX(), b.MaxY() - b.MinY()) * twipsPerUnit;
        size_t points = 0;
        for (const flaSubGeometry* sub : g->GetSubGeometries())
            for (const auto& s : sub->GetStrokes())
                points += s.stroke->size();
        pieces += double(points) * (2.0 + (std::isfinite(extent) ? extent : 1e30) / 65535.0);
    }
    if (!(pieces < 2e6))
        return;
    // Written back and read again: what we write we must read.
    const std::string bytes = Rewrite(shapes, std::clamp(width, 1, 4000));
    flaMovie reread;
    if (!reread.ReadMovieFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), nullptr))
        std::abort();
    Use(reread, false);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    std::vector<flaGeometry*> shapes = {SampleShape(1), SampleShape(2)};
    seeds.push_back(Rewrite(shapes, 550));
    for (flaGeometry* g : shapes)
        delete g;
    flaGeometryBackground background(3, 0.5);
    seeds.push_back(Rewrite({&background}, 300));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    flaMovie movie;
    if (movie.ReadMovieFromBuffer(data, int(size), nullptr))
        Use(movie, true);
    return 0;
}
