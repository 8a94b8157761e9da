// What an SWF import leaves in its drawings beyond their stored bytes: the
// serial numbers each layer and stroke drew from the process-wide counter
// (as offsets from the count before the import) and the count after it, the
// strokes' order in their layers, the joints with their circles of stroke
// ends, and which strokes share a path entry. Serials break the ties of
// equal angles and order the topology, so a faster import must draw them in
// the same order and just as many. One row a movie: the dense-art
// benchmark's strokes as our export writes them, and a movie written
// straight from the format whose fills disagree across crossing edges, so
// the import's self-merge runs.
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

#include <functional>
#include <map>

using namespace swfdriver;

// Named: the test programs are built in unity batches.
namespace importrecord {

// Two filled squares crossing, their fills on opposite sides, and a line
// through both: the drawing is not colour-coherent as imported.
const char* kCrossing = R"({"width": 400, "height": 300, "version": 8,
 "shapes": [
  {"id": 1, "version": 3,
   "fills": [{"type": "solid", "rgba": [200, 0, 0, 255]}, {"type": "solid", "rgba": [0, 0, 200, 255]}],
   "lines": [{"width": 20, "rgba": [0, 0, 0, 255]}],
   "records": [{"move": [0, 0], "fill1": 1, "line": 1}, {"edge": [300, 0]}, {"edge": [0, 300]},
               {"edge": [-300, 0]}, {"edge": [0, -300]},
               {"move": [150, 150], "fill0": 2, "fill1": 0}, {"edge": [300, 0]}, {"edge": [0, 300]},
               {"edge": [-300, 0]}, {"edge": [0, -300]},
               {"move": [-50, 200], "fill0": 0, "line": 1}, {"edge": [600, 50]}]}],
 "timeline": [[{"place": 1, "depth": 1}]]})";

QString CrossingMovie(const QTemporaryDir& folder, std::unique_ptr<Exported>&)
{
    return swfimport::WriteFixture(folder, "crossing", QByteArray(kCrossing));
}

void Add(QByteArray& out, uint64_t v) { out += QByteArray::number(qulonglong(v)) + ','; }

// The record of one drawing: stored bytes, then per layer its serial and
// type, its strokes' serials in list order, its joints in point order with
// each circle as (serial, end), and the registry's sharing.
void Record(const GR_VectorDrawingObj& drawing, uint64_t base, QByteArray& out)
{
    DB_MemFile memory;
    CPersistentStore store(&memory, true);
    drawing.Store(store);
    out += QByteArray(reinterpret_cast<const char*>(memory.GetBuffer()), int(memory.GetLength()));
    for (int i = 0; i < drawing.GetLayerCount(); ++i) {
        const GR_Layer* layer = drawing.GetLayerAt(unsigned(i));
        out += "L";
        Add(out, layer->GetSerial() - base);
        Add(out, uint64_t(layer->GetType()));
        for (const GR_VectorStroke* s : layer->GetStrokes())
            Add(out, s->GetSerial() - base);
        out += "J";
        for (const auto& [point, joint] : layer->GetJoints()) {
            out += QByteArray::number(point.x, 'g', 17) + ' ' + QByteArray::number(point.y, 'g', 17) + ':';
            const GR_StrokeAccess first = joint.GetFirst();
            GR_StrokeAccess a = first;
            std::size_t guard = 0;
            do {
                Add(out, a.GetStroke()->GetSerial() - base);
                Add(out, uint64_t(a.GetExtremity()));
                a = a.GetRightTurn();
            } while (!a.IsNull() && a != first && ++guard < 64);
            out += ';';
        }
    }
    out += "P";
    // Entries by the smallest serial among their strokes, so the record does
    // not hang on the registry's order.
    std::map<uint64_t, std::size_t> sharing;
    for (const GR_SharedPath* entry : drawing.GetSharedPaths()) {
        uint64_t least = ~uint64_t(0);
        for (const GR_VectorStroke* s : entry->strokes)
            least = std::min(least, s->GetSerial() - base);
        sharing[least] = entry->strokes.size();
    }
    for (const auto& [least, count] : sharing) {
        Add(out, least);
        Add(out, count);
    }
}

// Imports the movie with the id clock and counter fixed; the record of
// every drawing the import built, in level and frame order, and the serials
// the import drew in all.
QByteArray ImportRecord(const QString& path, unsigned frames, int& drawings)
{
    QByteArray record;
    uint64_t base = 0;
    drawings = swfimport::ImportDrawings(
        path, frames, [&] { base = GR_NextSerial(); },
        [&] {
            record += "drawn ";
            Add(record, GR_NextSerial() - base);
        },
        [&](unsigned f, GR_VectorDrawingObj& drawing) {
            record += "D" + QByteArray::number(f) + ':';
            Record(drawing, base, record);
        });
    return record;
}

} // namespace importrecord

TEST(SwfImportRecord, SerialsOrderJointsAndSharingAreTheRecordedOnes)
{
    swfimport::CheckPins(
        {
            {"dense art", swfimport::DenseMovie(5), 5, 5, "b4eed9b3182f819ea68301d2ec78aafe717cecf699c95e7521ebe6fb787c3a9e"},
            {"crossing fills", importrecord::CrossingMovie, 1, 1,
             "d17dcafa4f0ce65c84396deabe8ecd5266267d548087a9852c1a52b4a42ef911"},
        },
        importrecord::ImportRecord, false);
}
