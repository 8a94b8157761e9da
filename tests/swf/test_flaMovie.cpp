// The movie model: settings, frames and placements, the value types'
// arithmetic, the normalisation of a read movie and the walk over a frame.
#include "SwfTestCharacters.h"
#include "SwfTestSupport.h"

#include "swf/flaActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace swftest;

namespace {

// One row: op runs on a fresh movie, and rate, width and height are what the getters must return
// afterwards.
struct SettingsCase {
    const char* name;
    std::function<void(flaMovie&)> op;
    int rate, width, height;
};

} // namespace

TEST(SwfMovie, RateAndSizeSetters)
{
    // The rows marked ignored expect 24 and 640 by 480, the values a new movie starts with, so
    // they pin those defaults as well. A size is taken or refused as a pair: (320, -2) leaves the
    // width at 640 although 320 alone would be valid. The rate rows pin both ends of the accepted
    // range, 1 and 100.
    const SettingsCase cases[] = {
        {"rate 0 ignored", [](flaMovie& m) { m.SetFrameRate(0); }, 24, 640, 480},
        {"rate 101 ignored", [](flaMovie& m) { m.SetFrameRate(101); }, 24, 640, 480},
        {"rate 100 taken", [](flaMovie& m) { m.SetFrameRate(100); }, 100, 640, 480},
        {"rate 1 taken", [](flaMovie& m) { m.SetFrameRate(1); }, 1, 640, 480},
        {"width 0 ignored", [](flaMovie& m) { m.SetFrameSize(0, 480); }, 24, 640, 480},
        {"negative height ignored", [](flaMovie& m) { m.SetFrameSize(320, -2); }, 24, 640, 480},
        {"size taken", [](flaMovie& m) { m.SetFrameSize(800, 200); }, 24, 800, 200},
    };
    for (const SettingsCase& c : cases) {
        flaMovie movie;
        c.op(movie);
        int width = 0, height = 0;
        movie.GetFrameSize(width, height);
        EXPECT_EQ(movie.GetFrameRate(), c.rate) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        // The cast forces floating-point division, so 640 by 480 gives 1.333... and not 1.
        EXPECT_DOUBLE_EQ(movie.GetAspect(), double(c.width) / c.height) << c.name;
    }
}

TEST(SwfMovie, RemoveFramesToEnd)
{
    // Frames from index onwards go, but only if index lies before the last frame. With 5 frames,
    // index 2 removes frames 2, 3 and 4 and leaves 2, while index 4 is already the last and
    // removes nothing. For the same reason a single frame survives index 0. Indices outside the
    // movie, 7 and -1, change nothing.
    const struct {
        int frames, index, left;
    } cases[] = {{5, 4, 5}, {5, 2, 2}, {5, 0, 0}, {5, 7, 5}, {5, -1, 5}, {1, 0, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        flaMovie movie;
        movie.CreateFrames(c.frames);
        // Kept to show that the surviving frames are the same objects and not rebuilt ones. For
        // the movie without frames it is null and is not compared.
        const flaFrame* first = movie.GetFrame(0);
        movie.RemoveFramesToEnd(c.index);
        EXPECT_EQ(movie.GetFrameCount(), c.left) << c.frames << " frames, index " << c.index;
        if (c.left > 0) {
            EXPECT_EQ(movie.GetFrame(0), first);
        }
        // The count is one past the last valid index, so this checks that the frames cut off can
        // no longer be reached. Out-of-range lookups give null on both sides.
        EXPECT_EQ(movie.GetFrame(c.left), nullptr);
        EXPECT_EQ(movie.GetFrame(-1), nullptr);
    }
    flaMovie movie;
    // CreateFrameUpTo only grows the movie: asking for 2 after 3 keeps all three frames.
    movie.CreateFrameUpTo(3);
    movie.CreateFrameUpTo(2);
    EXPECT_EQ(movie.GetFrameCount(), 3);
}

TEST(SwfMovie, DictionaryAndIds)
{
    flaMovie movie;
    const int first = movie.GetNewCharacterId();
    const int second = movie.GetNewCharacterId();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    auto* shape = new TestShape(second);
    // Adding returns the character's own id. Handing out an id registers nothing, which is why
    // looking up id 1 below still gives null.
    EXPECT_EQ(movie.AddNewCharacter(shape), 2);
    EXPECT_EQ(movie.GetCharacter(2), shape);
    EXPECT_EQ(movie.GetCharacter(1), nullptr);
    EXPECT_EQ(movie.GetCharacter(-2), nullptr);

    // The definition is written once, charged to its cost code.
    RecordingCallback callback;
    flaDump dump(640, &callback);
    shape->SetCostCode(5);
    shape->DumpInFile(dump);
    shape->DumpInFile(dump);
    // The two bytes match id 2 with the low byte first. A second write would have doubled them to
    // four bytes and the charge to 32 bits.
    EXPECT_EQ(Hex(dump.GetBuffer()), "02 00");
    EXPECT_EQ(callback.bitsPerCode[5], 16u);
    // The dump's own cost code is back at 0, so what is written next is not charged to the shape's
    // code 5.
    EXPECT_EQ(dump.GetCostCode(), 0u);
}

// Constructing a movie makes it the current one. Destroying it clears the pointer only if it still
// points at that movie, and an earlier movie is not restored.
TEST(SwfMovie, CurrentMovieIsTheLastConstructed)
{
    auto* outer = new flaMovie;
    EXPECT_EQ(flaMovie::pCurrentMovie, outer);
    {
        flaMovie inner;
        EXPECT_EQ(flaMovie::pCurrentMovie, &inner);
    }
    // outer is still alive here, yet the pointer is null: the end of inner does not bring outer
    // back.
    EXPECT_EQ(flaMovie::pCurrentMovie, nullptr);
    auto* last = new flaMovie;
    // outer is no longer current when it is deleted, so the pointer must keep naming last.
    delete outer;
    EXPECT_EQ(flaMovie::pCurrentMovie, last);
    delete last;
}

TEST(SwfMovie, JpegTablesAreCopiedWithoutTheirEndMarker)
{
    flaMovie movie;
    EXPECT_EQ(movie.JPEGCopyTableSize(), 0);
    // The array comes from new[] and the test does not free it after the call. Of its six bytes
    // the closing FF D9, JPEG's end-of-image marker, is dropped, while the opening FF D8 stays,
    // which leaves a size of 4.
    movie.SetJPEGTables(new unsigned char[6]{0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9}, 6);
    ASSERT_EQ(movie.JPEGCopyTableSize(), 4);
    unsigned char copy[4] = {};
    movie.JPEGCopyTable(copy);
    EXPECT_EQ(Hex(Bytes(copy, copy + 4)), "FF D8 01 02");
}

// A frame holds at most one placement per depth, and lookups go by depth, whatever the order of
// placing.
TEST(SwfFrame, PlacementsByDepth)
{
    TestShape a(1), b(2);
    flaFrame frame(640, 4.0 / 3.0);
    // An empty frame reports 0 as its lowest depth, so 0 alone does not prove that something is
    // placed there.
    EXPECT_EQ(frame.GetMinDepth(), 0);
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(&a, 5, flaMatrix::Translation(0.1f, 0), -1));
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(&b, 5, flaMatrix::Translation(0.2f, 0), -1));
    // Placed last but at the lowest depth, so the minimum becomes 3. This constructor gets no
    // matrix, and the check after the transform shows that the placement started from the
    // identity.
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(&b, 3));
    EXPECT_EQ(frame.GetCharacterCount(), 2);
    EXPECT_EQ(frame.GetMinDepth(), 3);
    ASSERT_NE(frame.GetCharacterByDepth(5), nullptr);
    EXPECT_EQ(frame.GetCharacterByDepth(5)->GetCharacter(), &a); // the first placement stays
    EXPECT_EQ(*frame.GetMatrixByDepth(5), flaMatrix::Translation(0.1f, 0));
    EXPECT_EQ(frame.GetMatrixByDepth(4), nullptr);
    EXPECT_EQ(frame.GetColorXFormByDepth(4), nullptr);

    // The given matrix is applied after each placement's own. At depth 5 the move 0.1 is doubled
    // and then shifted by 1, giving 1.2; at depth 3 the identity simply becomes the given matrix.
    frame.TransformAllPlaceObjects(flaMatrix(2, 0, 0, 2, 1, 1));
    EXPECT_EQ(*frame.GetMatrixByDepth(5), flaMatrix(2, 0, 0, 2, 1.2f, 1));
    EXPECT_EQ(*frame.GetMatrixByDepth(3), flaMatrix(2, 0, 0, 2, 1, 1));
}

TEST(SwfFrame, SetInfoCopiesWhatTheFlagsCarry)
{
    TestShape a(1);
    const flaMatrix m(1, 0, 0, 1, 3, 4);
    const flaColorXForm x(128, 256, 256, 256, 0, 0, 0, 0);
    // Bit 0x04 carries the matrix, 0x08 the colour transform and 0x40 the clip depth; 0x4C is all
    // three together. Each false also checks that a value whose bit is missing is left alone, even
    // though SetInfo is always handed all three.
    const struct {
        unsigned char flags;
        bool matrix, xform, clip;
    } cases[] = {{0x00, false, false, false}, {0x04, true, false, false}, {0x08, false, true, false},
                 {0x40, false, false, true}, {0x4C, true, true, true}};
    for (const auto& c : cases) {
        flaCharacterInfo info(&a, 1);
        SetInfo(&info, c.flags, m, x, 9);
        EXPECT_EQ(*info.GetMatrix() == m, c.matrix) << int(c.flags);
        EXPECT_EQ(info.GetColorTransform()->Equal(x), c.xform) << int(c.flags);
        EXPECT_EQ(info.GetClipDepth() == 9, c.clip) << int(c.flags);
    }
}

// Unlike a frame, the list accepts several entries at one depth. Get and Remove both act on the
// one added first, so removing a uncovers b.
TEST(SwfDisplayList, FindsAndRemovesTheFirstAtADepth)
{
    TestShape a(1), b(2);
    flaDisplayList list;
    list.Add(flaCharacterInfo(&a, 2));
    list.Add(flaCharacterInfo(&b, 2));
    ASSERT_NE(list.Get(2), nullptr);
    EXPECT_EQ(list.Get(2)->GetCharacter(), &a);
    list.Remove(2);
    EXPECT_EQ(list.Get(2)->GetCharacter(), &b);
    list.Remove(2);
    // By now depth 2 is empty; removing there again must do nothing.
    list.Remove(2);
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.Size(), 0u);
}

// ---------------------------------------------------------------- value types

TEST(SwfColorXForm, ComposeAgainstHandComputedValues)
{
    using X = flaColorXForm;
    // The arguments are four multiply terms, where 256 stands for 1.0, then four add terms. The
    // object composed on is the outer transform. Each multiply becomes outer * inner / 256, and
    // each add becomes outer add + outer multiply * inner add / 256. In "both groups" the first
    // channel gives 512 * 128 / 256 = 256 and 10 + 512 * 20 / 256 = 50.
    const struct {
        const char* name;
        X outer, inner, expected;
    } cases[] = {
        {"two halves", X(128, 128, 128, 128, 0, 0, 0, 0), X(128, 128, 128, 128, 0, 0, 0, 0),
         X(64, 64, 64, 64, 0, 0, 0, 0)},
        {"inner add scaled by outer multiply", X(128, 512, 256, 64, 0, 0, 0, 0), X(256, 256, 256, 256, 100, 10, -20, 256),
         X(128, 512, 256, 64, 50, 20, -20, 64)},
        {"adds sum without outer multiply", X(256, 256, 256, 256, 5, 6, 7, 8), X(256, 256, 256, 256, 1, 2, 3, 4),
         X(256, 256, 256, 256, 6, 8, 10, 12)},
        {"both groups", X(512, 256, 256, 256, 10, 0, 0, 0), X(128, 256, 256, 256, 20, 0, 0, 0),
         X(256, 256, 256, 256, 50, 0, 0, 0)},
        {"identity outer copies inner", X(), X(100, 200, 300, 400, 1, 2, 3, 4), X(100, 200, 300, 400, 1, 2, 3, 4)},
    };
    for (const auto& c : cases) {
        X result = c.outer;
        result.Compose(c.inner);
        for (int i = 0; i < 4; ++i) {
            // Terms count only while their group is present, so they are compared if either side
            // has the group and skipped if neither does.
            if (c.expected.hasMult || result.hasMult) {
                EXPECT_EQ(result.mult[i], c.expected.mult[i]) << c.name << " multiply " << i;
            }
            if (c.expected.hasAdd || result.hasAdd) {
                EXPECT_EQ(result.add[i], c.expected.add[i]) << c.name << " add " << i;
            }
        }
    }
    // A multiply group that composes to 1.0 stays present; a fresh identity has none.
    X both(512, 256, 256, 256, 10, 0, 0, 0);
    both.Compose(X(128, 256, 256, 256, 20, 0, 0, 0));
    // 512 * 128 / 256 is 256 in the first channel and the others are 256 too, yet the flag stays
    // set: it follows the operands, not the resulting values.
    EXPECT_TRUE(both.hasMult);
    X identity;
    identity.Compose(X());
    EXPECT_FALSE(identity.hasMult);
    EXPECT_FALSE(identity.hasAdd);
    EXPECT_TRUE(identity.Equal(X()));
    EXPECT_FALSE(X(256, 256, 256, 256, 0, 0, 0, 1).Equal(X()));
    // Terms of an absent group do not count.
    X a, b;
    a.mult[0] = 7;
    EXPECT_TRUE(a.Equal(b));
}

TEST(SwfMatrix, MultiplyAgainstHandComputedValues)
{
    const flaMatrix m(2, 0, 0, 3, 10, 20);     // scale, then move
    const flaMatrix n(0, 1, -1, 0, 5, 6);      // a quarter turn, then move
    flaMatrix r;
    r.Multiply(m, n);
    // Multiply(m, n) applies m first. A point maps to (a*x + c*y + tx, b*x + d*y + ty), so m's
    // move (10, 20) is turned by n into (-20, 10), and adding n's (5, 6) gives (-15, 16).
    EXPECT_EQ(r, flaMatrix(0, 2, -3, 0, -15, 16));
    // m first, then n, on a point.
    const float x = 1.5f, y = -2;
    // The same point taken through the two matrices one after the other: (1.5, -2) goes to (13,
    // 14) under m and then to (-9, 19) under n, which r must reach in one step.
    const float mx = m.a * x + m.c * y + m.tx, my = m.b * x + m.d * y + m.ty;
    EXPECT_FLOAT_EQ(r.a * x + r.c * y + r.tx, n.a * mx + n.c * my + n.tx);
    EXPECT_FLOAT_EQ(r.b * x + r.d * y + r.ty, n.b * mx + n.d * my + n.ty);
    // The result may be an operand.
    flaMatrix s = m;
    // Multiply has to finish reading both operands before it overwrites the result. Each operand
    // position is tried, since writing early could spoil either one.
    s.Multiply(s, n);
    EXPECT_EQ(s, r);
    s = n;
    s.Multiply(m, s);
    EXPECT_EQ(s, r);
}

// Matrix equality is stricter than comparing floats, where 0 equals -0, and it has no tolerance.
// Expected matrices in these tests must therefore be exact, down to the sign of a zero.
TEST(SwfMatrix, EqualityTellsZeroFromMinusZero)
{
    EXPECT_EQ(flaMatrix(), flaMatrix(1, 0, 0, 1, 0, 0));
    EXPECT_NE(flaMatrix(), flaMatrix(1, 0, 0, 1, -0.0f, 0));
    EXPECT_NE(flaMatrix(), flaMatrix(1, -0.0f, 0, 1, 0, 0));
    EXPECT_NE(flaMatrix(), flaMatrix(1, 0, 0, 1, 0, 1e-7f));
}

// ---------------------------------------------------------------- normalising

namespace {

flaCharacterInfo Place(flaCharacter* c, int depth, const flaMatrix& m)
{
    return flaCharacterInfo(c, depth, m, -1);
}

} // namespace

TEST(SwfMovie, PreProsessStaticCharacters)
{
    flaMovie movie;
    // Positions are measured in frame widths, so half the height is 100 / 200 / 2 = 0.25.
    movie.SetFrameSize(200, 100); // the centre is (0.5, 0.25)
    auto* still = new TestShape(movie.GetNewCharacterId());
    auto* moving = new TestShape(movie.GetNewCharacterId());
    auto* sprite = new TestSprite(movie.GetNewCharacterId());
    auto* inner = new TestShape(movie.GetNewCharacterId());
    auto* unplaced = new TestShape(movie.GetNewCharacterId());
    for (flaCharacter* c : std::initializer_list<flaCharacter*>{still, moving, sprite, inner, unplaced})
        movie.AddNewCharacter(c);
    // Both sprite frames hold inner with the same matrix, which makes it static on the sprite's
    // own timeline.
    sprite->timeline.CreateFrames(2);
    for (int i = 0; i < 2; ++i)
        sprite->timeline.GetFrame(i)->PlaceNewCharacterInFrame(Place(inner, 1, flaMatrix(2, 0, 0, 2, 0.1f, 0.1f)));

    const flaMatrix still0(1, 0, 0, 1, 0.3f, 0.2f);
    movie.CreateFrames(2);
    for (int i = 0; i < 2; ++i) {
        flaFrame* frame = movie.GetFrame(i);
        frame->PlaceNewCharacterInFrame(Place(still, 1, still0));
        // The x offset is 0.1 in the first frame and 0.2 in the second. That difference is what
        // keeps this shape from counting as static.
        frame->PlaceNewCharacterInFrame(Place(moving, 2, flaMatrix::Translation(0.1f * float(i + 1), 0.5f)));
        frame->PlaceNewCharacterInFrame(Place(sprite, 3, flaMatrix::Translation(0.75f, 0.25f)));
    }

    movie.PreProsessStaticCharacters();

    // A statically placed shape takes its matrix, moved by -c; its placements become the identity.
    EXPECT_EQ(still->transformations, 1);
    // The differences are left as float expressions because matrix equality is exact; a rounded
    // literal such as -0.2f could differ in the last bit. The count of 1 above shows that two
    // equal placements transform the shape once, not once per frame.
    EXPECT_EQ(still->transformation, flaMatrix(1, 0, 0, 1, 0.3f - 0.5f, 0.2f - 0.25f));
    // A moving one keeps its placements, shifted by -c.
    EXPECT_EQ(moving->transformations, 0);
    // A sprite's placements shift too; what it holds is static at its level.
    EXPECT_EQ(sprite->transformations, 0);
    EXPECT_EQ(inner->transformations, 1);
    EXPECT_EQ(inner->transformation, flaMatrix(2, 0, 0, 2, 0.1f - 0.5f, 0.1f - 0.25f));
    // Without placements there is nothing to normalise, so the shape is left untouched.
    EXPECT_EQ(unplaced->transformations, 0);
    for (int i = 0; i < 2; ++i) {
        const flaFrame* frame = movie.GetFrame(i);
        EXPECT_EQ(*frame->GetMatrixByDepth(1), flaMatrix()) << i;
        EXPECT_EQ(*frame->GetMatrixByDepth(2), flaMatrix(1, 0, 0, 1, 0.1f * float(i + 1) - 0.5f, 0.5f - 0.25f)) << i;
        EXPECT_EQ(*frame->GetMatrixByDepth(3), flaMatrix(1, 0, 0, 1, 0.75f - 0.5f, 0)) << i;
        // Inside a sprite the placement becomes a move by +c, not the identity. The held shape was
        // moved by -c and the sprite's own placement by -c as well; +c cancels one of them, so the
        // content ends up shifted by -c once in total.
        EXPECT_EQ(*sprite->timeline.GetFrame(i)->GetMatrixByDepth(1), flaMatrix::Translation(0.5f, 0.25f)) << i;
    }
}

TEST(SwfMatrices, StaticMeansEveryMatrixEqualsTheFirst)
{
    flaMatrix a, b, minusZero(1, 0, 0, 1, -0.0f, 0);
    flaMatrices none;
    // An empty set counts as static and yields the identity, so being static does not show that a
    // character was placed.
    EXPECT_TRUE(none.Static());
    EXPECT_EQ(none.GetStaticMatrix(), flaMatrix());
    flaMatrices same;
    // Each pair holds a matrix address and a number. The addresses and numbers differ here, so
    // only the matrix values decide.
    same.pairs = {{&a, 0}, {&b, 1}};
    EXPECT_TRUE(same.Static());
    flaMatrices differ;
    // The numbers are equal this time and the only difference is the sign of a zero, which is
    // enough to make the set not static.
    differ.pairs = {{&a, 0}, {&minusZero, 0}};
    EXPECT_FALSE(differ.Static());
}

// ---------------------------------------------------------------- iterator

namespace {

// One step of a walk: the character's id and the iterator's running index, which can skip numbers
// around sprites.
struct Visit {
    int id;
    int index;
};

// Steps through the frame until the iterator ends, noting each character met. The matrix and
// colour transform are fetched at every step, even if the caller wants neither, and the optional
// vectors receive copies that outlast the holders.
std::vector<Visit> Walk(const flaFrame& frame, std::vector<flaMatrix>* matrices = nullptr,
                        std::vector<flaColorXForm>* xforms = nullptr)
{
    std::vector<Visit> visits;
    for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next()) {
        visits.push_back({it.GetCharacter()->GetId(), it.GetIndex()});
        flaCharacterInfoIterator::Holder<flaMatrix> m;
        it.GetMatrix(m);
        flaCharacterInfoIterator::Holder<flaColorXForm> x;
        it.GetColorTransform(x);
        if (matrices)
            matrices->push_back(m.Get());
        if (xforms)
            xforms->push_back(x.Get());
    }
    return visits;
}

// Writes each visit as id@index followed by a space, so the expected strings end in a space too.
std::string Text(const std::vector<Visit>& visits)
{
    std::string out;
    for (const Visit& v : visits)
        out += std::to_string(v.id) + "@" + std::to_string(v.index) + " ";
    return out;
}

} // namespace

TEST(SwfIterator, DepthOrderAndRunningIndexWithoutSprites)
{
    TestShape a(10), b(20), c(30);
    flaFrame frame(640, 1);
    // Placed in the order 7, 1, 4 so that the walk has to sort by depth; the index counts visits
    // and is not the depth.
    frame.PlaceNewCharacterInFrame(Place(&c, 7, flaMatrix::Translation(0.7f, 0)));
    frame.PlaceNewCharacterInFrame(Place(&a, 1, flaMatrix::Translation(0.1f, 0)));
    frame.PlaceNewCharacterInFrame(Place(&b, 4, flaMatrix::Translation(0.4f, 0)));
    std::vector<flaMatrix> matrices;
    EXPECT_EQ(Text(Walk(frame, &matrices)), "10@0 20@1 30@2 ");
    EXPECT_EQ(matrices[1], flaMatrix::Translation(0.4f, 0));

    // Outside sprites the holder points at the placement's own members.
    flaCharacterInfoIterator it(frame.CharacterBeginIter());
    flaCharacterInfoIterator::Holder<flaMatrix> m;
    it.GetMatrix(m);
    // Compares addresses, not values: the holder must refer to the stored matrix and not to a
    // copy.
    EXPECT_EQ(m.pointer, frame.GetCharacterByDepth(1)->GetMatrix());

    flaFrame empty(640, 1);
    flaCharacterInfoIterator none(empty.CharacterBeginIter());
    EXPECT_TRUE(none.End());
    EXPECT_EQ(none.GetCharacter(), nullptr);
}

TEST(SwfIterator, LooksThroughSprites)
{
    TestShape a(1), x(2), y(3), b(4), z(5);
    TestSprite sprite(9);
    sprite.timeline.CreateFrames(3);
    sprite.timeline.GetFrame(2)->PlaceNewCharacterInFrame(Place(&x, 1, flaMatrix(2, 0, 0, 2, 0, 0)));
    sprite.timeline.GetFrame(2)->PlaceNewCharacterInFrame(Place(&y, 2, flaMatrix()));
    sprite.timeline.GetFrame(0)->PlaceNewCharacterInFrame(Place(&z, 1, flaMatrix()));

    flaFrame frame(640, 1);
    frame.PlaceNewCharacterInFrame(Place(&a, 1, flaMatrix()));
    flaCharacterInfo placed = Place(&sprite, 2, flaMatrix::Translation(0.1f, 0.2f));
    placed.SetAge(5); // frame 5 mod 3 = 2
    placed.SetColorTransform(flaColorXForm(128, 256, 256, 256, 0, 0, 0, 0));
    frame.PlaceNewCharacterInFrame(placed);
    flaCharacterInfo last = Place(&b, 3, flaMatrix());
    last.SetColorTransform(flaColorXForm(256, 256, 256, 256, 9, 0, 0, 0));
    frame.PlaceNewCharacterInFrame(last);

    std::vector<flaMatrix> matrices;
    std::vector<flaColorXForm> xforms;
    // The sprite itself is never visited; x and y from its frame 2 appear in its place, and z in
    // frame 0 does not. A sprite uses one index more than its contents: x and y take 1 and 2,
    // leaving the sprite takes 3, and b gets 4.
    EXPECT_EQ(Text(Walk(frame, &matrices, &xforms)), "1@0 2@1 3@2 4@4 ");
    // Inside the sprite: the placement's own matrix first, then the sprite's.
    EXPECT_EQ(matrices[1], flaMatrix(2, 0, 0, 2, 0.1f, 0.2f));
    EXPECT_EQ(matrices[2], flaMatrix(1, 0, 0, 1, 0.1f, 0.2f));
    EXPECT_TRUE(xforms[1].hasMult);
    // x has no colour transform of its own, so the 128 comes from the sprite's placement.
    EXPECT_EQ(xforms[1].mult[0], 128);
    EXPECT_TRUE(xforms[3].hasAdd);
    // After the sprite the walk is back on the frame's own placements, and b reports its own add
    // term.
    EXPECT_EQ(xforms[3].add[0], 9);

    // 3 mod 3 is 0, so the sprite now shows its first frame, which holds only z.
    placed.SetAge(3); // frame 0
    flaFrame again(640, 1);
    again.PlaceNewCharacterInFrame(placed);
    EXPECT_EQ(Text(Walk(again)), "5@0 ");
}

TEST(SwfIterator, EmptyAndSelfContainingSpritesEnd)
{
    TestShape a(1), b(2);
    TestSprite noFrames(8), selfish(9);
    selfish.timeline.CreateFrames(1);
    selfish.timeline.GetFrame(0)->PlaceNewCharacterInFrame(Place(&a, 1, flaMatrix()));
    selfish.timeline.GetFrame(0)->PlaceNewCharacterInFrame(Place(&selfish, 2, flaMatrix()));
    flaFrame frame(640, 1);
    frame.PlaceNewCharacterInFrame(Place(&noFrames, 1, flaMatrix()));
    frame.PlaceNewCharacterInFrame(Place(&selfish, 2, flaMatrix()));
    frame.PlaceNewCharacterInFrame(Place(&b, 3, flaMatrix()));
    // Skipped sprites still use up indices. The one without frames takes 0; a gets 1, the nested
    // selfish takes 2 without being entered again, leaving the outer one takes 3, and b gets 4.
    EXPECT_EQ(Text(Walk(frame)), "1@1 2@4 ");

    // Collecting matrices enters a self-containing sprite once.
    flaCharacterMatrices matrices;
    frame.AssociateCharacterMatrices(matrices, 0);
    ASSERT_NE(matrices.Find(&selfish), nullptr);
    // One pair comes from the frame and one from the sprite's own timeline. The inner one is
    // recorded but not followed, so a is found just once.
    EXPECT_EQ(matrices.Find(&selfish)->pairs.size(), 2u);
    EXPECT_EQ(matrices.Find(&a)->pairs.size(), 1u);
    // The number in a pair is the nesting level: the call starts at 0 and the sprite's contents
    // are recorded at 1.
    EXPECT_EQ(matrices.Find(&a)->pairs[0].second, 1);
}

TEST(SwfFrame, OwnsItsStreamedBlockAndActions)
{
    flaFrame frame(640, 1);
    auto* block = new flaBuffer;
    block->SetData(new unsigned char[3]{1, 2, 3}, 3);
    frame.PlaceStreamedSoundInFrame(block);
    // Setting the block the frame already holds must not release it, or the frame would keep a
    // dangling pointer.
    frame.PlaceStreamedSoundInFrame(block); // the same block again stays
    auto* replacement = new flaBuffer;
    frame.PlaceStreamedSoundInFrame(replacement);
    EXPECT_EQ(frame.GetStreamedSound(), replacement);
    frame.PlaceNewActionInFrame(new flaActionRecord(0x06));
    // A null action is not stored, so the count stays at 1.
    frame.PlaceNewActionInFrame(nullptr);
    EXPECT_EQ(frame.GetActions().size(), 1u);
    unsigned char r = 0, g = 0, b = 0, a = 0;
    frame.SetBackGroundColor(1, 2, 3, 4);
    frame.GetBackGroundColor(r, g, b, a);
    EXPECT_EQ(r + g + b + a, 10);
}
