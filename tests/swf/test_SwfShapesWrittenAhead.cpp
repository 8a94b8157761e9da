// A movie of many shapes writes its shape tags ahead on several threads:
// the file and every size report, in order, are those of the write that
// takes each shape in its turn.
#include "swf/flaDump.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Reports = std::vector<std::pair<unsigned, unsigned>>;

class Recorder : public flaDump::SizeCallback {
public:
    void ReportBits(unsigned int costCode, unsigned int bitCount) override { reports.emplace_back(costCode, bitCount); }
    Reports reports;
};

// Shape k: lines, fills or both, straight or curved, in one or two segments,
// of its own cost code; every third shape is placed again a frame later and
// the last one is never placed.
void BuildMovie(flaMovie& movie, int shapes)
{
    movie.SetFrameSize(640, 480);
    movie.SetFrameRate(24);
    std::vector<flaGeometry*> made;
    for (int k = 0; k < shapes; ++k) {
        auto* shape = new flaGeometry(movie.GetNewCharacterId());
        shape->SetCostCode(unsigned(1 + k % 7));
        for (int segment = 0; segment < 1 + k % 2; ++segment) {
            flaSubGeometry* child = shape->AddChildGeometry();
            flaColor* line = k % 3 != 1 ? child->CreateLineColour(0.001f * float(k % 5), {10, 20, 200, 255}, k) : nullptr;
            flaColor* fill = k % 3 != 0 ? child->CreateSolidColour({200, uint8_t(k), 30, 255}, 100 + k) : nullptr;
            for (int s = 0; s < 3 + k % 4; ++s) {
                auto* stroke = new flaStroke;
                const float x = 0.01f * float(s + segment), y = 0.002f * float(k);
                const bool straight = (k + s) % 2 == 0;
                if (straight) {
                    stroke->AddPoint(x, y);
                    stroke->AddPoint(x + 0.05f, y + 0.01f * float(s));
                    stroke->AddPoint(x + 0.02f, y - 0.03f);
                } else {
                    stroke->AddPoint(x, y);
                    stroke->AddPoint(x + 0.03f, y + 0.04f);
                    stroke->AddPoint(x + 0.06f, y);
                }
                child->AddStroke(stroke, new flaStyle(straight ? 1 : 0, fill, nullptr, line));
            }
        }
        movie.AddNewCharacter(shape);
        made.push_back(shape);
    }
    for (int k = 0; k + 1 < shapes; ++k) {
        movie.CreateFrames(1);
        flaFrame* frame = movie.GetFrame(movie.GetFrameCount() - 1);
        frame->SetCostCode(unsigned(20 + k % 3));
        frame->PlaceNewCharacterInFrame(flaCharacterInfo(made[size_t(k)], 1, flaMatrix(), -1));
        if (k > 0 && k % 3 == 0)
            frame->PlaceNewCharacterInFrame(flaCharacterInfo(made[size_t(k - 1)], 2, flaMatrix(), -1));
    }
}

struct Written {
    std::vector<unsigned char> bytes;
    Reports reports;
};

Written Write(int shapes, bool ahead, bool reporting)
{
    flaMovie::SetShapesWrittenAhead(ahead);
    flaMovie movie;
    BuildMovie(movie, shapes);
    Recorder recorder;
    flaDump dump(640, reporting ? &recorder : nullptr);
    EXPECT_TRUE(movie.DumpHeaderToBuffer(dump));
    EXPECT_TRUE(movie.DumpMovieToBuffer(dump));
    flaMovie::SetShapesWrittenAhead(true);
    return {dump.GetBuffer(), recorder.reports};
}

} // namespace

TEST(SwfShapesWrittenAhead, GiveTheBytesAndReportsOfTheWriteInTurn)
{
    // Too few shapes for a second thread, then enough for several.
    for (const int shapes : {5, 40, 300})
        for (const bool reporting : {true, false}) {
            SCOPED_TRACE(testing::Message() << shapes << " shapes" << (reporting ? ", reported" : ""));
            const Written inTurn = Write(shapes, false, reporting);
            const Written ahead = Write(shapes, true, reporting);
            ASSERT_GT(inTurn.bytes.size(), size_t(40 * shapes));
            EXPECT_EQ(ahead.bytes, inTurn.bytes);
            EXPECT_EQ(ahead.reports, inTurn.reports);
            EXPECT_EQ(inTurn.reports.empty(), !reporting);
        }
}

TEST(SwfShapesWrittenAhead, AMovieWrittenTwiceDefinesItsShapesTwice)
{
    flaMovie movie;
    BuildMovie(movie, 60);
    flaDump first(640, nullptr), second(640, nullptr);
    ASSERT_TRUE(movie.DumpMovieToBuffer(first));
    ASSERT_TRUE(movie.DumpMovieToBuffer(second));
    EXPECT_EQ(first.GetBuffer(), second.GetBuffer());
}
