// Foreign files: movies written by ffmpeg's SWF muxer, read by our reader
// and compared with what swf-parser finds in the same bytes.
#include "SwfShapeBytes.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace swftest;

TEST(SwfFfmpeg, FramesPlacementsAndBitmapFills)
{
    struct Fixture {
        const char* name;
        QStringList arguments;
        int frames;
    };
    const QStringList video = {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10"};
    const std::vector<Fixture> fixtures = {
        {"video", video + QStringList{"-frames:v", "3", "-c:v", "mjpeg"}, 3},
        {"video and sound", video + QStringList{"-f", "lavfi", "-i", "sine=r=22050", "-t", "0.4", "-c:v", "mjpeg",
                                                "-c:a", "libmp3lame", "-ar", "22050"},
         4},
    };
    QTemporaryDir dir;
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QString(f.name).replace(' ', '_') + ".swf");
        const ProcessResult ff = RunProgram(
            "ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + f.arguments + QStringList{"-f", "swf", path});
        ASSERT_EQ(ff.exitCode, 0) << ff.err;
        const ProcessResult node =
            RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", path});
        ASSERT_EQ(node.exitCode, 0) << node.err;
        const QJsonArray tags = QJsonDocument::fromJson(QByteArray::fromStdString(node.out)).object()["tags"].toArray();

        // What the muxer wrote, as swf-parser reads it.
        int showFrames = 0;
        std::vector<QJsonObject> shapes;
        for (const QJsonValue& t : tags) {
            const QString name = t.toObject()["tagName"].toString();
            showFrames += name == "ShowFrame";
            if (name == "DefineShape")
                shapes.push_back(t.toObject());
        }
        ASSERT_EQ(showFrames, f.frames);
        ASSERT_FALSE(shapes.empty());

        flaMovie movie;
        ASSERT_TRUE(movie.ReadMovieFromFile(PL_FileSpec(UT_String(path.toStdString())), nullptr));
        EXPECT_EQ(movie.GetFrameRate(), 10);
        int w, h;
        movie.GetFrameSize(w, h);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
        ASSERT_EQ(movie.GetFrameCount(), f.frames);
        for (int i = 0; i < f.frames; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(movie.GetFrame(i)->GetCharacterCount(), 1); // placed, shown, removed each frame
            EXPECT_EQ(movie.GetFrame(i)->GetCharacterByDepth(1)->GetCharacter(), movie.GetCharacter(1));
        }
        // FreeCharacter after every frame is recorded (once).
        EXPECT_EQ(std::count(movie.GetUnsupported().GetUnsupportedElementBegin(),
                             movie.GetUnsupported().GetUnsupportedElementEnd(), 8),
                  1);

        for (const QJsonObject& shape : shapes) {
            auto* g = dynamic_cast<flaGeometry*>(movie.GetCharacter(shape["id"].toInt()));
            ASSERT_NE(g, nullptr);
            ASSERT_TRUE(g->BuildBloated());
            const QJsonArray fills = shape["shape"].toObject()["initialStyles"].toObject()["fill"].toArray();
            const flaColorList& ours = g->GetSubGeometries()[0]->GetFills();
            ASSERT_EQ(size_t(fills.size()), ours.size());
            for (int i = 0; i < fills.size(); ++i) {
                const QJsonObject fill = fills[i].toObject();
                const QJsonObject m = fill["matrix"].toObject();
                ASSERT_EQ(ours[size_t(i)]->kind, flaColor::Bitmap);
                EXPECT_EQ(ours[size_t(i)]->bitmapId, fill["bitmapId"].toInt());
                EXPECT_EQ(ours[size_t(i)]->repeat, fill["repeating"].toBool());
                // The placement's static matrix (scale 20) moved into the shape
                // and into its fill; before that the fill's own matrix.
                const float scale = float(g->GetTransformation().a);
                EXPECT_FLOAT_EQ(ours[size_t(i)]->matrix.a, float(m["scaleX"].toObject()["epsilons"].toInt()) / 65536 * scale);
                EXPECT_FLOAT_EQ(ours[size_t(i)]->matrix.d, float(m["scaleY"].toObject()["epsilons"].toInt()) / 65536 * scale);
                EXPECT_FLOAT_EQ(ours[size_t(i)]->matrix.b, float(m["rotateSkew0"].toObject()["epsilons"].toInt()) / 65536);
            }
            EXPECT_FLOAT_EQ(g->GetTransformation().a, 20.0f);
        }
    }
}
