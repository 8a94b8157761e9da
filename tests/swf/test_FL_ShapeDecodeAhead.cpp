// Shapes decoded ahead on other threads: each shape asked for comes back as
// its own decoding on the calling thread gives it, whatever order it is
// asked in against the order planned, however many threads and however wide
// the window; a damaged shape fails just the same; a shape asked for again
// is decoded again, and one planned but never asked for is left undecoded;
// paths made ready for a drawing on the threads are those the calling
// thread makes, whichever thread frees them.
// Also built on its own under ThreadSanitizer (make tsan).
#include "swf/flaGeometry.h"
#include "swf/flaRead.h"
#include "swf/import/FL_ShapeDecodeAhead.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Named: the test programs are built in unity batches.
namespace decodeahead {

// Bits most significant first, as the format packs them.
class BitWriter {
public:
    void u(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            m_acc = uint8_t(m_acc << 1 | (v >> i & 1u));
            if (++m_n == 8)
                flush();
        }
    }
    void s(int32_t v, int n) { u(uint32_t(v) & (n == 32 ? ~0u : (1u << n) - 1u), n); }
    void align()
    {
        while (m_n)
            u(0, 1);
    }
    void byte(uint8_t b)
    {
        align();
        m_out.push_back(b);
    }
    void u16(unsigned v)
    {
        byte(uint8_t(v));
        byte(uint8_t(v >> 8));
    }
    std::vector<uint8_t> done()
    {
        align();
        return m_out;
    }

private:
    void flush()
    {
        m_out.push_back(m_acc);
        m_acc = 0;
        m_n = 0;
    }
    std::vector<uint8_t> m_out;
    uint8_t m_acc = 0;
    int m_n = 0;
};

// A DefineShape3 body after the id: one fill, one line, `edges` random
// straight and curved edges in runs, a style change every so often.
std::vector<uint8_t> ShapeBody(std::mt19937& random, int edges)
{
    BitWriter b;
    b.u(0, 5); // empty bounds
    b.byte(1);
    b.byte(0x00); // solid
    for (int k = 0; k < 4; ++k)
        b.byte(uint8_t(random()));
    b.byte(1);
    b.u16(20);
    for (int k = 0; k < 4; ++k)
        b.byte(uint8_t(random()));
    b.align();
    b.u(1, 4);
    b.u(1, 4);
    std::uniform_int_distribution<int> delta(-900, 900);
    for (int e = 0; e < edges; ++e) {
        if (e % 17 == 0) {
            b.u(0, 1);
            b.u(0x0F, 5); // line, both fills, move
            b.u(12, 5);
            b.s(delta(random), 12);
            b.s(delta(random), 12);
            b.u(e % 2, 1);
            b.u(1, 1);
            b.u(1, 1);
        }
        b.u(1, 1);
        const bool straight = random() % 3 != 0;
        b.u(straight, 1);
        b.u(12 - 2, 4);
        if (straight) {
            b.u(1, 1);
            b.s(delta(random), 12);
            b.s(delta(random), 12);
        } else {
            for (int k = 0; k < 4; ++k)
                b.s(delta(random), 12);
        }
    }
    b.u(0, 6);
    return b.done();
}

// What a decoded shape holds, its points and styles as numbers.
std::string Decoded(const flaGeometry& shape)
{
    std::string out = std::to_string(shape.IsDecoded()) + ";";
    const flaBoundingBox& box = shape.GetBounds();
    char bounds[sizeof box];
    std::memcpy(bounds, &box, sizeof box);
    out.append(bounds, sizeof box);
    for (const flaSubGeometry* sub : shape.GetSubGeometries()) {
        out += "|" + std::to_string(sub->GetFills().size()) + "," + std::to_string(sub->GetLines().size());
        for (const flaSubGeometry::StrokeStyle& edge : sub->GetStrokes()) {
            out += ":" + std::to_string(edge.style.straight) + "," + std::to_string(edge.fill0Index) + "," +
                   std::to_string(edge.fill1Index) + "," + std::to_string(edge.lineIndex) + ",";
            for (const flaPoint& p : edge.stroke) {
                char bytes[sizeof p];
                std::memcpy(bytes, &p, sizeof p);
                out.append(bytes, sizeof bytes);
            }
        }
    }
    return out;
}

struct Movie {
    std::vector<std::unique_ptr<flaGeometry>> shapes;
    std::vector<flaGeometry*> Pointers() const
    {
        std::vector<flaGeometry*> out;
        for (const auto& s : shapes)
            out.push_back(s.get());
        return out;
    }
};

// `count` shapes of the same seed; every fifth damaged (cut short).
Movie MakeShapes(int count)
{
    std::mt19937 random(20261230);
    Movie movie;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> body = ShapeBody(random, 20 + 40 * (i % 7));
        if (i % 5 == 3)
            body.resize(body.size() / 2);
        flaRead reader(flaRead::RawTag{}, body.data(), uint32_t(body.size()), 1.0f / 20.0f, 8);
        movie.shapes.push_back(std::make_unique<flaGeometry>(i + 1, reader, true));
    }
    return movie;
}

// What a decoding thread made of a shape: its record, as Decoded gives it.
class Record : public FL_ShapeWork {
public:
    explicit Record(const flaGeometry& shape) : text(Decoded(shape)) {}
    std::string text;
};

// An edge's points as a path, curves for a curved edge.
GR_BezierPath2d EdgePath(const flaSubGeometry::StrokeStyle& edge)
{
    const auto at = [&](size_t i) { return GR_Point2d{edge.stroke[i].x, edge.stroke[i].y}; };
    GR_BezierPath2d path;
    if (edge.style.straight) {
        path.AssignPolyline(edge.stroke.size(), at);
        return path;
    }
    for (size_t i = 0; i + 2 < edge.stroke.size(); i += 3) {
        GR_Bezier2d curve(2, GR_Constants::Closed, GR_Constants::Closed);
        curve.SetPoint(0, at(i));
        curve.SetPoint(1, at(i + 1));
        curve.SetPoint(2, at(i + 2));
        path.Append(curve);
    }
    return path;
}

// What a decoding thread made of a shape: its edges' paths made ready for
// a drawing, in the edges' order.
class ReadyPaths : public FL_ShapeWork {
public:
    explicit ReadyPaths(const flaGeometry& shape)
    {
        for (const flaSubGeometry* sub : shape.GetSubGeometries())
            for (const flaSubGeometry::StrokeStyle& edge : sub->GetStrokes())
                paths.push_back(GR_PreparedPath::Make(EdgePath(edge), true));
    }
    std::vector<GR_PreparedPath> paths;
};

} // namespace decodeahead

TEST(FL_ShapeDecodeAhead, EveryShapeAskedForIsItsOwnDecoding)
{
    constexpr int kCount = 30;
    decodeahead::Movie expected = decodeahead::MakeShapes(kCount);
    std::vector<std::string> serial;
    std::vector<bool> serialOk;
    for (const auto& s : expected.shapes) {
        serialOk.push_back(s->BuildBloated());
        serial.push_back(decodeahead::Decoded(*s));
        s->DestroyBloated();
    }
    ASSERT_FALSE(serialOk[3]);
    ASSERT_TRUE(serialOk[0]);

    struct Row {
        const char* name;
        unsigned threads;
        size_t window;
        // Indexes planned, then indexes asked for (in that order).
        std::vector<int> plan, asked;
        size_t unplanned, outOfOrder;
    };
    std::vector<int> all, reversed, half, twice;
    for (int i = 0; i < kCount; ++i) {
        all.push_back(i);
        reversed.insert(reversed.begin(), i);
        if (i % 2 == 0)
            half.push_back(i);
        twice.push_back(i);
        twice.push_back(i);
    }
    const Row rows[] = {
        {"in order, one thread", 1, 2, all, all, 0, 0},
        {"in order, many threads, narrow", 4, 1, all, all, 0, 0},
        {"in order, many threads, wide", 3, 64, all, all, 0, 0},
        {"asked in reverse", 2, 4, all, reversed, 0, kCount - 1},
        {"half planned, all asked", 2, 4, half, all, kCount / 2, 0},
        {"each asked twice", 3, 6, all, twice, kCount, 0},
        {"no threads", 0, 4, all, all, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        decodeahead::Movie movie = decodeahead::MakeShapes(kCount);
        std::vector<flaGeometry*> plan;
        for (int i : row.plan)
            plan.push_back(movie.shapes[size_t(i)].get());
        FL_ShapeDecodeAhead ahead(plan, row.threads, row.window);
        EXPECT_EQ(ahead.Threads(), row.threads);
        for (int i : row.asked) {
            flaGeometry& shape = *movie.shapes[size_t(i)];
            EXPECT_EQ(ahead.Decode(shape), serialOk[size_t(i)]) << i;
            EXPECT_EQ(decodeahead::Decoded(shape), serial[size_t(i)]) << i;
            shape.DestroyBloated();
        }
        EXPECT_EQ(ahead.Planned(), row.plan.size());
        EXPECT_EQ(ahead.Unplanned(), row.unplanned);
        EXPECT_EQ(ahead.OutOfOrder(), row.outOfOrder);
    }
}

TEST(FL_ShapeDecodeAhead, ShapesPlannedButNeverAskedForAreLeftUndecoded)
{
    decodeahead::Movie movie = decodeahead::MakeShapes(12);
    {
        FL_ShapeDecodeAhead ahead(movie.Pointers(), 3, 8);
        // Asking for the last makes the threads go through the window.
        ahead.Decode(*movie.shapes.back());
        movie.shapes.back()->DestroyBloated();
    }
    for (const auto& s : movie.shapes)
        EXPECT_FALSE(s->IsDecoded()) << s->GetId();
    // A shape decoded before it was planned stays decoded.
    decodeahead::Movie kept = decodeahead::MakeShapes(3);
    ASSERT_TRUE(kept.shapes[0]->BuildBloated());
    {
        FL_ShapeDecodeAhead ahead(kept.Pointers(), 2, 4);
        ahead.Decode(*kept.shapes[2]);
    }
    EXPECT_TRUE(kept.shapes[0]->IsDecoded());
    EXPECT_FALSE(kept.shapes[1]->IsDecoded());
    EXPECT_TRUE(kept.shapes[2]->IsDecoded());
}

TEST(FL_ShapeDecodeAhead, WhatTheThreadsMakeOfAShapeComesWithIt)
{
    constexpr int kCount = 20;
    decodeahead::Movie expected = decodeahead::MakeShapes(kCount);
    decodeahead::Movie movie = decodeahead::MakeShapes(kCount);
    FL_ShapeDecodeAhead ahead(movie.Pointers(), 3, 4, [](const flaGeometry& shape) {
        return std::make_unique<decodeahead::Record>(shape);
    });
    for (int i = 0; i < kCount; ++i) {
        flaGeometry& shape = *movie.shapes[size_t(i)];
        std::unique_ptr<FL_ShapeWork> work;
        const bool decoded = ahead.Decode(shape, &work);
        const bool serial = expected.shapes[size_t(i)]->BuildBloated();
        ASSERT_EQ(decoded, serial) << i;
        // Made only of a shape decoded.
        ASSERT_EQ(work != nullptr, decoded) << i;
        if (work) {
            EXPECT_EQ(static_cast<decodeahead::Record&>(*work).text, decodeahead::Decoded(*expected.shapes[size_t(i)]))
                << i;
        }
        expected.shapes[size_t(i)]->DestroyBloated();
        shape.DestroyBloated();
        // Freed by a decoding thread.
        ahead.Recycle(std::move(work));
    }
    // Asked for again: decoded here, nothing made.
    std::unique_ptr<FL_ShapeWork> work;
    EXPECT_TRUE(ahead.Decode(*movie.shapes[0], &work));
    EXPECT_EQ(work, nullptr);
}

TEST(FL_ShapeDecodeAhead, PathsMadeReadyOnTheThreadsAreTheCallersOwn)
{
    constexpr int kCount = 20;
    decodeahead::Movie movie = decodeahead::MakeShapes(kCount);
    FL_ShapeDecodeAhead ahead(movie.Pointers(), 3, 4, [](const flaGeometry& shape) {
        return std::make_unique<decodeahead::ReadyPaths>(shape);
    });
    size_t compared = 0, curved = 0;
    for (int i = 0; i < kCount; ++i) {
        flaGeometry& shape = *movie.shapes[size_t(i)];
        std::unique_ptr<FL_ShapeWork> work;
        if (!ahead.Decode(shape, &work)) {
            shape.DestroyBloated();
            continue;
        }
        ASSERT_NE(work, nullptr) << i;
        std::vector<GR_PreparedPath>& ready = static_cast<decodeahead::ReadyPaths&>(*work).paths;
        size_t k = 0;
        for (const flaSubGeometry* sub : shape.GetSubGeometries())
            for (const flaSubGeometry::StrokeStyle& edge : sub->GetStrokes()) {
                ASSERT_LT(k, ready.size()) << i;
                const GR_PreparedPath mine = GR_PreparedPath::Make(decodeahead::EdgePath(edge), true);
                const GR_SharedPath& theirs = *ready[k].entry;
                EXPECT_TRUE(theirs.path == mine.entry->path) << i << " edge " << k;
                EXPECT_EQ(theirs.hash, mine.entry->hash) << i << " edge " << k;
                EXPECT_EQ(ready[k].boxed, mine.boxed) << i << " edge " << k;
                EXPECT_EQ(theirs.box.GetMin(), mine.entry->box.GetMin()) << i << " edge " << k;
                EXPECT_EQ(theirs.box.GetMax(), mine.entry->box.GetMax()) << i << " edge " << k;
                ++compared;
                curved += !edge.style.straight;
                // Every other one is taken, and freed on this thread; the
                // rest go back with the work, to a decoding thread.
                if (k % 2 == 0) {
                    GR_PreparedPath taken = std::move(ready[k]);
                }
                ++k;
            }
        EXPECT_EQ(k, ready.size()) << i;
        shape.DestroyBloated();
        ahead.Recycle(std::move(work));
    }
    // Straight edges and curved ones.
    EXPECT_GT(curved, 0u);
    EXPECT_GT(compared, curved);
}
