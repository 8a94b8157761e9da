// Shapes decoded on other threads ahead of the import's frames give the
// drawings one thread gives, byte for byte: a movie of many frames showing
// shapes again and again, one shown only inside a clip, and a damaged shape
// shown in several frames (never a drawing, however many threads), and the
// dense-art benchmark's strokes as our export writes them.
#include "SwfDenseArtScene.h"
#include "SwfDriverTestSupport.h"
#include "SwfImportTestSupport.h"
#include "SwfImportWalk.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "swf/import/FL_FlashImportCommand.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "swf/import/FL_ImportLevelDrawing.h"
#include "swf/import/FL_ImportPeg.h"
#include "swf/import/FL_ShapeDecodeAhead.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <string>

// Named: the test programs are built in unity batches.
namespace importthreads {

constexpr int kShapes = 8;
constexpr int kDamaged = 9;
constexpr int kSprite = 10;
constexpr unsigned kFrames = 40;

// Shape k: a square of its own size and colour with a curved side and a line.
std::string ShapeJson(int k)
{
    const std::string side = std::to_string(200 + 37 * k), back = std::to_string(-(200 + 37 * k));
    return "{\"id\": " + std::to_string(k) + ", \"version\": 3," +
           " \"fills\": [{\"type\": \"solid\", \"rgba\": [" + std::to_string(30 * k) + ", 100, " +
           std::to_string(250 - 20 * k) + ", 255]}]," + " \"lines\": [{\"width\": " + std::to_string(10 * k) +
           ", \"rgba\": [0, 0, 0, 255]}]," + " \"records\": [{\"move\": [" + std::to_string(13 * k) +
           ", 0], \"fill1\": 1, \"line\": 1}, {\"edge\": [" + side + ", 0]}, {\"curve\": [100, " +
           std::to_string(k * 20) + ", -100, " + side + "]}, {\"edge\": [" + back + ", 0]}, {\"edge\": [0, " +
           back + "]}]}";
}

// Frame f shows two shapes that change from frame to frame, the clip from
// frame 10 on and the damaged shape in frames 5 to 8 and 20.
QByteArray MovieJson()
{
    std::string json = "{\"width\": 500, \"height\": 400, \"version\": 8,";
    // A shape tag whose fill colour is cut off: the reader keeps it, its
    // decoding fails.
    json += " \"head_tags\": [[32, \"0900001000ff\"]], \"shapes\": [";
    for (int k = 1; k <= kShapes; ++k)
        json += (k > 1 ? ", " : "") + ShapeJson(k);
    json += "], \"sprites\": [{\"id\": " + std::to_string(kSprite) + ", \"timeline\": [[{\"place\": " +
            std::to_string(kShapes) + ", \"depth\": 1}]]}], \"timeline\": [";
    for (unsigned f = 0; f < kFrames; ++f) {
        const bool damaged = (f >= 5 && f <= 8) || f == 20;
        json += f ? ", [" : "[";
        if (f) {
            json += "{\"remove\": 1}, {\"remove\": 2}";
            if (f == 9 || f == 21)
                json += ", {\"remove\": 3}";
            json += ", ";
        }
        json += "{\"place\": " + std::to_string(int(f * 3 % 7) + 1) + ", \"depth\": 1, \"matrix\": [1, 0, 0, 1, " +
                std::to_string(f * 10) + ", 0]}";
        json += ", {\"place\": " + std::to_string(int(f % 5) + 2) + ", \"depth\": 2}";
        if (damaged && (f == 5 || f == 20))
            json += ", {\"place\": " + std::to_string(kDamaged) + ", \"depth\": 3}";
        if (f == 10)
            json += ", {\"place\": " + std::to_string(kSprite) + ", \"depth\": 4}";
        json += "]";
    }
    json += "]}";
    return QByteArray::fromStdString(json);
}

// Every drawing of the import, stored, with its frame, in level and frame
// order, then its strokes' boxes (kept with the paths, never stored);
// `threads` decoding threads.
QByteArray StoredImport(const QString& path, unsigned frames, unsigned threads, int& drawings)
{
    QByteArray stored;
    drawings = swfimport::ImportDrawings(
        path, frames, nullptr, nullptr,
        [&](unsigned f, GR_VectorDrawingObj& drawing) {
            DB_MemFile memory;
            CPersistentStore out(&memory, true);
            drawing.Store(out);
            stored += QByteArray::number(f) + ':';
            stored += QByteArray(reinterpret_cast<const char*>(memory.GetBuffer()), int(memory.GetLength()));
            for (int i = 0; i < drawing.GetLayerCount(); ++i)
                for (const GR_VectorStroke* stroke : drawing.GetLayerAt(unsigned(i))->GetStrokes()) {
                    const GR_Box2d box = stroke->GetBox();
                    const double corners[4] = {box.GetMin().x, box.GetMin().y, box.GetMax().x, box.GetMax().y};
                    stored += QByteArray(reinterpret_cast<const char*>(corners), int(sizeof(corners)));
                }
        },
        int(threads));
    return stored;
}

// Where two records first differ, for a failure's message.
std::string FirstDifference(const QByteArray& a, const QByteArray& b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

} // namespace importthreads

TEST(SwfImportThreads, DecodingAheadGivesTheDrawingsOfOneThread)
{
    QTemporaryDir folder;
    const QString shapes = swfimport::WriteFixture(folder, "threads", importthreads::MovieJson());
    ASSERT_FALSE(shapes.isEmpty());
    std::unique_ptr<swfdriver::Exported> exported;
    const QString dense = swfimport::DenseMovie(6)(folder, exported);
    ASSERT_FALSE(dense.isEmpty());
    struct Row {
        const char* name;
        QString path;
        unsigned frames;
        // Every cell of every element holds a drawing but those of the
        // damaged shape and the frames before the clip's first.
        int drawings;
    };
    // Shapes frame by frame: 2 a frame, the damaged one in 5 frames
    // (depth 3 in frames 5 to 8 and 20), the clip's from frame 10 on.
    const int shown = int(importthreads::kFrames) * 2 + int(importthreads::kFrames - 10);
    for (const Row& row : {Row{"shapes", shapes, importthreads::kFrames, shown}, Row{"dense art", dense, 6, 6}}) {
        SCOPED_TRACE(row.name);
        int serialDrawings = 0;
        const QByteArray serial = importthreads::StoredImport(row.path, row.frames, 0, serialDrawings);
        EXPECT_EQ(serialDrawings, row.drawings);
        for (unsigned threads : {1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(threads);
            int drawings = 0;
            const QByteArray stored = importthreads::StoredImport(row.path, row.frames, threads, drawings);
            EXPECT_TRUE(stored == serial) << importthreads::FirstDifference(stored, serial);
            EXPECT_EQ(drawings, serialDrawings);
        }
    }
}

TEST(SwfImportThreads, ThePlanIsTheShapesTheFramesDecodeInTheirOrder)
{
    QTemporaryDir folder;
    std::unique_ptr<flaMovie> movie =
        swfimport::ReadMovieUndecoded(swfimport::WriteFixture(folder, "plan", importthreads::MovieJson()));
    ASSERT_TRUE(movie);
    swfdriver::SceneBuilder s;
    FL_FlashImportPalette palette(*movie, *s.Palettes(), UT_String("plan"), s.Scene().GetDopeSheetId());
    const VS_Matrix matrix = swfimport::ImportMatrix();
    FL_ImportLevelDrawing importer(s.Scene(), UT_String("plan"), *movie, palette, matrix);
    FL_GeometryToDrawing drawings;
    importer.DecodeAhead(drawings, 2, 4);
    const FL_ShapeDecodeAhead* ahead = importer.GetDecodeAhead();
    ASSERT_TRUE(ahead);
    const unsigned count = unsigned(movie->GetFrameCount());
    for (unsigned i = 0; i < count; ++i) {
        FL_ValueCompactor compactor;
        importer.ImportFrame(*movie->GetFrame(int(i)), i, count, compactor, matrix, drawings);
    }
    // Every shape but the damaged one, and that once; it is decoded again
    // in each of the four frames after it first failed.
    EXPECT_EQ(ahead->Planned(), size_t(importthreads::kShapes + 1));
    EXPECT_EQ(ahead->OutOfOrder(), 0u);
    EXPECT_EQ(ahead->Unplanned(), 4u);
    EXPECT_EQ(drawings.Size(), size_t(importthreads::kShapes));
    importer.StopDecodeAhead();
    for (flaCharacter* c : movie->GetDictionary())
        if (auto* shape = dynamic_cast<flaGeometry*>(c)) {
            EXPECT_FALSE(shape->IsDecoded()) << c->GetId();
        }
}
