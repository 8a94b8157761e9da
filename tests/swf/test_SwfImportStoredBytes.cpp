// The drawings an SWF import makes, as stored, byte for byte. The colour and
// palette ids the import makes come from the id clock and counter, which the
// test fixes, so the stored drawings are the same on every run and a faster
// import must give exactly the recorded bytes. One row a movie: the
// dense-art benchmark's strokes as our export writes them, and a movie
// written straight from the format with fills, curves, styles changed
// within a shape, crossing edges, an edge drawn twice, a lone point, shapes
// shown again after others and a shape shown only inside a clip.
#include "SwfDenseArtScene.h"
#include "SwfDriverTestSupport.h"
#include "SwfImportTestSupport.h"

#include "core/base/UT_Id.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportCommand.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <QCryptographicHash>
#include <QFile>

#include <functional>
#include <random>

using namespace swfdriver;
using swfdense::DenseScene;

// Named: the test programs are built in unity batches.
namespace importbytes {

QString DenseMovie(const QTemporaryDir&, std::unique_ptr<Exported>& keep)
{
    SceneBuilder s;
    DenseScene(s, 3);
    keep = Export(s);
    return keep->written ? keep->path : QString();
}

const char* kShapes = R"({"width": 500, "height": 400, "version": 8,
 "shapes": [
  {"id": 1, "version": 3,
   "fills": [{"type": "solid", "rgba": [200, 0, 0, 255]}, {"type": "solid", "rgba": [0, 0, 200, 128]}],
   "lines": [{"width": 40, "rgba": [0, 0, 0, 255]}],
   "records": [{"move": [0, 0], "fill1": 1, "line": 1}, {"edge": [400, 0]}, {"curve": [200, 200, 0, 200]},
               {"edge": [-600, 0]}, {"edge": [0, -400]},
               {"move": [100, 100], "fill0": 2, "fill1": 0}, {"edge": [500, 400]}, {"edge": [-500, 0]},
               {"edge": [0, -400]},
               {"move": [50, 50], "newFills": [{"type": "linear", "matrix": [1, 0, 0, 1, 0, 0],
                                                "stops": [[0, 255, 0, 0, 255], [255, 0, 0, 255, 255]]}],
                "newLines": [{"width": 0, "rgba": [0, 120, 0, 255]}], "fill1": 1, "line": 1},
               {"edge": [300, 0]}, {"edge": [0, 300]}, {"edge": [-300, 0]}, {"edge": [0, -300]}]},
  {"id": 2, "version": 1, "lines": [{"width": 20, "rgba": [10, 20, 30]}],
   "records": [{"move": [0, 0], "line": 1}, {"edge": [600, 600]}, {"move": [600, 0]}, {"edge": [-600, 600]},
               {"move": [0, 300]}, {"edge": [600, 0]}, {"move": [0, 300]}, {"edge": [600, 0]},
               {"move": [300, 0]}, {"edge": [0, 0]}, {"curve": [100, 0, 100, 100]}, {"curve": [0, 100, -100, 100]}]},
  {"id": 3, "version": 2, "fills": [{"type": "solid", "rgba": [0, 200, 0]}],
   "records": [{"move": [0, 0], "fill0": 1}, {"edge": [200, 0]}, {"edge": [0, 200]}, {"edge": [-200, 0]},
               {"edge": [0, -200]}]},
  {"id": 4, "version": 3, "fills": [{"type": "radial", "matrix": [0.5, 0, 0, 0.5, 100, 100],
                                      "stops": [[0, 255, 255, 0, 255], [128, 0, 255, 255, 200], [255, 0, 0, 0, 0]]}],
   "records": [{"move": [0, 0], "fill1": 1}, {"curve": [100, -100, 100, 100]}, {"curve": [-100, 100, -100, -100]}]}],
 "sprites": [{"id": 5, "timeline": [[{"place": 4, "depth": 1}], [{"move": 1, "matrix": [1, 0, 0, 1, 100, 0]}]]}],
 "timeline": [
  [{"place": 1, "depth": 1}, {"place": 2, "depth": 2, "matrix": [1, 0, 0, 1, 500, 0]}],
  [{"remove": 2}, {"place": 3, "depth": 2}, {"place": 5, "depth": 3}],
  [{"remove": 1}, {"place": 2, "depth": 1}],
  [{"remove": 1}, {"place": 1, "depth": 1, "matrix": [2, 0, 0, 2, 0, 0]}, {"remove": 2},
   {"place": 3, "depth": 2, "matrix": [1, 0, 0, 1, 300, 300]}]]})";

QString ShapesMovie(const QTemporaryDir& folder, std::unique_ptr<Exported>&)
{
    return swfimport::WriteFixture(folder, "shapes", QByteArray(kShapes));
}

// Imports the movie with the id clock and counter fixed; every drawing the
// import built, stored, in level and frame order.
QByteArray StoredImport(const QString& path, unsigned frames, int& drawings)
{
    UT_SetIdClock([] { return UT_IdTime{6, 15, 12, 30, 0.0}; });
    UT_SetIdCounter(1000);
    SceneBuilder back(2);
    back.Scene().SetCurrentCamera(back.Camera("camera"));
    FL_FlashImport import(UT_String("imported.swf"), back.Scene(), nullptr);
    std::unique_ptr<flaMovie> movie(import.ReadMovie(PL_FileSpec(UT_String(path)), nullptr, 0));
    QByteArray stored;
    drawings = 0;
    if (movie) {
        std::vector<DopeSheetLevelId> levels;
        std::vector<CM_ColorId_t> newPalettes, addedColours;
        UT_String message;
        EXPECT_TRUE(import.BuildLevels(*movie, levels, newPalettes, addedColours, message));
        for (const DopeSheetLevelId& id : levels)
            if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(back.Scene().GetLevelPtr(id)))
                for (unsigned f = 0; f < frames; ++f)
                    if (AS_DopeSheetDrawingObj* cell = level->GetDrawing(f))
                        if (auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj())) {
                            DB_MemFile memory;
                            CPersistentStore out(&memory, true);
                            drawing->Store(out);
                            stored += QByteArray::number(f) + ':';
                            stored += QByteArray(reinterpret_cast<const char*>(memory.GetBuffer()),
                                                 int(memory.GetLength()));
                            ++drawings;
                        }
    }
    UT_SetIdClock(nullptr);
    return stored;
}

struct Row {
    const char* name;
    std::function<QString(const QTemporaryDir&, std::unique_ptr<Exported>&)> movie;
    unsigned frames;
    int drawings;
    const char* sha256;
};

} // namespace importbytes

TEST(SwfImportStoredBytes, TheImportedDrawingsAreTheRecordedBytes)
{
    using importbytes::Row;
    const Row rows[] = {
        {"dense art", importbytes::DenseMovie, 3, 3, "e5891476de6a86d0e21d6bd0f34b26d63d0d718f37bbb82d8a647cd37ce1871e"},
        {"shapes", importbytes::ShapesMovie, 4, 11, "9e30182f43330d8977fc6f12a9312d2452c90844458eb7d92b42e2df1b17f797"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        std::unique_ptr<Exported> exported;
        const QString path = row.movie(folder, exported);
        ASSERT_FALSE(path.isEmpty());
        int drawings = 0;
        const QByteArray first = importbytes::StoredImport(path, row.frames, drawings);
        // The fixed ids make the stored bytes one run's as well as the next's.
        int again = 0;
        EXPECT_EQ(importbytes::StoredImport(path, row.frames, again), first);
        EXPECT_EQ(drawings, row.drawings);
        EXPECT_EQ(QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex().toStdString(),
                  std::string(row.sha256))
            << first.size() << " bytes";
    }
}
