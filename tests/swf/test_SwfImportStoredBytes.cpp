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
#include "SwfImportWalk.h"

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

// Named: the test programs are built in unity batches.
namespace importbytes {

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
    QByteArray stored;
    drawings = swfimport::ImportDrawings(path, frames, nullptr, nullptr, [&](unsigned f, GR_VectorDrawingObj& drawing) {
        DB_MemFile memory;
        CPersistentStore out(&memory, true);
        drawing.Store(out);
        stored += QByteArray::number(f) + ':';
        stored += QByteArray(reinterpret_cast<const char*>(memory.GetBuffer()), int(memory.GetLength()));
    });
    return stored;
}

} // namespace importbytes

TEST(SwfImportStoredBytes, TheImportedDrawingsAreTheRecordedBytes)
{
    // The fixed ids make the stored bytes one run's as well as the next's.
    swfimport::CheckPins(
        {
            {"dense art", swfimport::DenseMovie(3), 3, 3, "e5891476de6a86d0e21d6bd0f34b26d63d0d718f37bbb82d8a647cd37ce1871e"},
            {"shapes", importbytes::ShapesMovie, 4, 11, "9e30182f43330d8977fc6f12a9312d2452c90844458eb7d92b42e2df1b17f797"},
        },
        importbytes::StoredImport, true);
}
