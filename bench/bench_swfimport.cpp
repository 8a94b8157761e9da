// The structure import of a 3,000-frame movie of 20 objects (each shape
// moving, turning and scaling every frame, half of them fading), written by
// our SWF writer: the movie read, its objects spread over drawing elements,
// pegs with a key a frame and colour-transform effects built, and the scene
// with its drawings stored. Peer timed in the same run: swf-parser (node)
// parsing the same file. Counters give milliseconds, the ratio of our read
// plus import to the peer's parse, and the stored project's size.
//
//   build/bench/bin/bench_swfimport

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "core/geometry/VS_Matrix.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/CDopeSheetObj.h"
#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/SE_SoundData.h"
#include "swf/FL_Adpcm.h"
#include "swf/flaDump.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportCommand.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "swf/import/FL_ImportLevelDrawing.h"
#include "swf/import/FL_ImportPeg.h"

#include "BenchQtMain.h"
#include "BenchTiming.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// These are the defaults of MakeMovie, and ImportOnce walks its drawings up to the same kFrames,
// so it fits only a movie made with the defaults.
constexpr int kFrames = 3000, kObjects = 20, kWidth = 640;

// The parameters hide the constants of the same name, hence the :: in the defaults. Builds the
// movie in memory and returns its file bytes; with stream set, each frame also gets a block of
// sound.
std::string MakeMovie(int kFrames = ::kFrames, int kObjects = ::kObjects, bool stream = false)
{
    flaMovie movie;
    movie.SetFrameSize(kWidth, 480);
    std::vector<flaCharacter*> shapes;
    for (int k = 0; k < kObjects; ++k) {
        auto* shape = new flaGeometry(movie.GetNewCharacterId());
        flaSubGeometry* part = shape->AddChildGeometry();
        flaRGBA colour;
        // Wraps past 255 when there are more than 21 objects: k = 22 gives 264, stored as 8. The
        // values first repeat after 64 objects, so the 50 shapes of the larger movie still differ
        // in colour.
        colour.red = static_cast<unsigned char>(12 * k);
        colour.green = 90;
        flaColor* fill = part->CreateSolidColour(colour, 0);
        auto* outline = new flaStroke;
        // Nine points in eight steps of an eighth of a turn: the last falls back on the first, up
        // to rounding, and closes the outline.
        for (int p = 0; p <= 8; ++p) {
            const float a = float(p) * 0.785398f;
            outline->AddPoint(0.02f * std::cos(a), 0.02f * std::sin(a));
        }
        part->AddStroke(outline, new flaStyle(1, nullptr, fill, nullptr));
        movie.AddNewCharacter(shape);
        shapes.push_back(shape);
    }
    movie.CreateFrames(kFrames);
    for (int f = 0; f < kFrames; ++f)
        for (int k = 0; k < kObjects; ++k) {
            // Each object runs one radian ahead of the one before, so no two share a placement,
            // and every frame changes the matrix of each object. That makes the importer handle a
            // new key per object and frame.
            const float t = float(f) * 0.01f + float(k);
            // Swings between 0.7 and 1.3 and multiplies just the first pair of the matrix, so the
            // scaling is uneven and cannot be folded into a single size.
            const float s = 1.0f + 0.3f * std::sin(t);
            flaCharacterInfo info(shapes[size_t(k)], k + 1,
                                  flaMatrix(s * std::cos(t), s * std::sin(t), -std::sin(t), std::cos(t),
                                            0.5f + 0.3f * std::cos(t * 0.7f), 0.37f + 0.2f * std::sin(t * 1.3f)),
                                  -1);
            // Odd objects fade; their last factor runs from 128 to 255 and starts over. For k = 1
            // it is 129 in frame 0, 255 in frame 126 and 128 in frame 127. Even objects get no
            // colour transform.
            if (k % 2)
                info.SetColorTransform(flaColorXForm(256, 256, 256, short(128 + (f + k) % 128), 0, 0, 0, 0));
            movie.GetFrame(f)->PlaceNewCharacterInFrame(info);
        }
    if (stream) {
        // 22050 Hz stereo ADPCM at 12 frames a second, one block a frame.
        const int perFrame = 22050 / 12;
        movie.SetFrameRate(12);
        movie.ActivateStreamedSoundExport(perFrame);
        for (int f = 0; f < kFrames; ++f) {
            // Two values per sample, left and right interleaved; both channels get the same tone.
            // The phase counts samples from the start of the movie, so the wave runs on smoothly
            // from block to block.
            std::vector<short> samples(size_t(perFrame) * 2);
            for (int i = 0; i < perFrame; ++i)
                samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] =
                    short(8000.0 * std::sin(0.05 * double(f * perFrame + i)));
            // A new encoder for each frame, so no block depends on the encoder state left by the
            // one before.
            FL_Adpcm encoder(true, 4);
            auto* block = new unsigned char[FL_Adpcm::CompressedSize(unsigned(perFrame), true, 4)];
            // The buffer is sized beforehand by CompressedSize; the count returned here is what
            // the frame's sound is given as its length.
            const unsigned n = encoder.Compress(samples.data(), block, unsigned(perFrame));
            auto* buffer = new flaBuffer;
            buffer->SetData(block, n);
            movie.GetFrame(f)->PlaceStreamedSoundInFrame(buffer);
        }
    }
    flaDump dump(kWidth, nullptr);
    // The header has to come before the movie's body in the same dump.
    movie.DumpHeaderToBuffer(dump);
    movie.DumpMovieToBuffer(dump);
    // The two iterators come from separate calls, so GetBuffer must return the same container both
    // times. Zero bytes in the movie are kept, as the string is built from a range.
    return std::string(dump.GetBuffer().begin(), dump.GetBuffer().end());
}

// Read and import together are set against the peer; storing is reported by itself.
struct Result {
    double readMs = 0, importMs = 0, storeMs = 0;
    size_t levels = 0, projectBytes = 0;
};

// Starts from a new movie, palette list and scene on each call, so nothing carries over between
// runs.
Result ImportOnce(const std::string& bytes)
{
    Result r;
    flaMovie movie;
    r.readMs = Millis(
        [&] {
            movie.ReadMovieFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                      nullptr);
        },
        1);
    CM_PaletteList palettes;
    palettes.CreateNewPalette(UT_String("Movie"), UT_String("Normal"));
    CDopeSheetObj scene;
    scene.Initialize(1, UT_String("S"), &palettes);
    VS_Matrix matrix;
    matrix.IdentityMatrix();
    matrix.Scale(5000.0f, -5000.0f, 1.0f);
    // Declared outside the timed import because the storing step below walks it.
    std::vector<DopeSheetLevelId> created;
    r.importMs = Millis(
        [&] {
            FL_FlashImportPalette palette(movie, palettes, UT_String("bench"), scene.GetDopeSheetId());
            FL_ImportLevelDrawing importer(scene, UT_String("bench"), movie, palette, matrix);
            FL_GeometryToDrawing drawings;
            const unsigned n = unsigned(movie.GetFrameCount());
            for (unsigned i = 0; i < n; ++i) {
                // One compactor per frame, compacted before the next frame is imported.
                FL_ValueCompactor compactor;
                importer.ImportFrame(*movie.GetFrame(int(i)), i, n, compactor, matrix, drawings);
                compactor.Compact();
            }
            // Pegs and colour transforms are updated once, after the last frame has been imported,
            // and the list of created levels is fetched after that.
            importer.UpdatePegs();
            importer.UpdateColourTransforms();
            importer.GetCreatedLevels(created);
        },
        1);
    r.levels = created.size();
    r.storeMs = Millis(
        [&] {
            DB_MemFile file;
            CPersistentStore out(&file, true);
            scene.Store(out);
            // Several frame indexes may lead to the same drawing object. The set lets the first
            // one through, so an object found at all 3,000 indexes is stored once and projectBytes
            // is not inflated.
            std::set<const CPersistentObjBase*> stored;
            for (const DopeSheetLevelId& id : created)
                if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(scene.GetLevelPtr(id)))
                    for (unsigned f = 0; f < unsigned(kFrames); ++f)
                        if (AS_DopeSheetDrawingObj* d = level->GetDrawing(f))
                            if (const CPersistentObjBase* object = d->GetDrawingObj();
                                object && stored.insert(object).second)
                                object->Store(out);
            // Read here because the file ends with this block.
            r.projectBytes = file.Size();
        },
        1);
    return r;
}

// Times the whole process: node starting, the script loading and the parse. The ratios therefore
// contain node's start-up as well.
double NodeParseMs(const QString& path)
{
    const QString script = QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs";
    return Millis(
        [&] {
            QProcess node;
            // The script's output is thrown away, so passing it through a pipe adds nothing to the
            // time.
            node.setStandardOutputFile(QProcess::nullDevice());
            node.start("node", {script, path});
            // -1 waits without a time limit; the default of 30 seconds could cut a slow parse
            // short.
            node.waitForFinished(-1);
        },
        2);
}

void BM_SwfStructureImport(benchmark::State& state)
{
    const std::string bytes = MakeMovie();
    // Deletes the folder when it goes out of scope, so it has to outlive the node run further
    // down.
    QTemporaryDir folder;
    const QString path = folder.filePath("movie.swf");
    {
        // The inner block closes the file, which flushes it, before node opens it by path.
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes.data(), qint64(bytes.size()));
    }
    Result r;
    for (auto _ : state)
        r = ImportOnce(bytes);
    const double peer = NodeParseMs(path);
    state.counters["read_ms"] = r.readMs;
    state.counters["import_ms"] = r.importMs;
    state.counters["store_ms"] = r.storeMs;
    state.counters["swfparser_ms"] = peer;
    state.counters["ratio_read_import_to_swfparser"] = (r.readMs + r.importMs) / peer;
    state.counters["levels"] = double(r.levels);
    state.counters["movie_kB"] = double(bytes.size()) / 1024.0;
    state.counters["project_kB"] = double(r.projectBytes) / 1024.0;
}
BENCHMARK(BM_SwfStructureImport)->Iterations(1)->Unit(benchmark::kMillisecond);

// Sound bytes kept in memory: the import only stores them.
class MemorySoundData : public SE_SoundDataImplIntrf {
public:
    bool ReadFile(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const char* bytes, unsigned long size) override
    {
        // Replaces what was held, whereas AddData appends to it. The bytes are copied with their
        // length, so zeros inside them survive.
        m_block.assign(bytes, size);
        return true;
    }
    bool OpenFile_priv(const UT_String&, const PL_FileSpec&) override { return true; }
    unsigned long GetDataSize() override { return m_block.size(); }
    void AddData(const char* bytes, unsigned long size) override { m_block.append(bytes, size); }
    void LockData(char**) override {}
    void UnlockData(char**) override {}
    void LockData() override {}
    void UnlockData() override {}
    char** GetHandle() override
    {
        // Refreshed on each call, since assigning or appending may move the string's storage. The
        // handle is good until the next such change.
        m_pointer = m_block.data();
        return &m_pointer;
    }
    bool IsReadFailed() const override { return false; }

private:
    std::string m_block;
    char* m_pointer = nullptr;
};

class MemorySoundFactory : public SE_SoundDataAbstrFactory {
public:
    SE_SoundDataImplIntrf* CreateSoundData() override { return new MemorySoundData; }
};

// The whole undoable import (read, shapes, structure, the streamed sound as
// one AIFC image, palettes, the inverse) of 1,000 frames of 50 shapes into a
// new scene, beside swf-parser parsing the same file.
void BM_SwfImportCommand(benchmark::State& state)
{
    // 1,000 blocks of 1837 samples make about 83 seconds of sound at 22050 Hz.
    const std::string bytes = MakeMovie(1000, 50, true);
    QTemporaryDir folder;
    const QString path = folder.filePath("movie.swf");
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes.data(), qint64(bytes.size()));
    }
    MemorySoundFactory factory;
    // A static pointer to a local object: installed before any import runs and cleared at the end
    // of this function, as is the sound manager's instance.
    SE_SoundDataAbstrFactory::m_impl = &factory;
    AS_SoundFileManager sounds;
    AS_SoundFileManager::SetInstance(&sounds);
    double ms = 0;
    size_t soundBytes = 0;
    for (auto _ : state) {
        CAnimationSetObj project;
        // The new project is made the open one before it is initialised and before the command
        // runs, and is withdrawn at the end of the iteration, before it is destroyed.
        CAnimationSetObj::SetOpenProject(&project);
        project.InitializeEmptyAnim(UT_String("Scene"));
        UT_SilentProgress progress;
        std::unique_ptr<UT_Command> undo;
        ms = Millis(
            [&] {
                FL_FlashImportCommand command(PL_FileSpec(UT_String(path)), UT_String("bench"),
                                              *project.GetCurrentDopeSheet(), project, progress, true);
                // Execute returns the inverse command, so building it is part of the measured
                // time. It is kept until the clock has stopped.
                undo.reset(command.Execute());
            },
            1);
        // Keeps the size of the last sound in the list; the call fills size through its reference.
        for (const auto& s : sounds.GetSounds()) {
            unsigned long size = 0;
            s->GetSoundDataHandle(size);
            soundBytes = size;
        }
        // The inverse goes first, while the project it was made for still exists.
        undo.reset();
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    // Both static pointers are cleared while their objects are still alive, so neither is left
    // pointing at a destroyed local.
    AS_SoundFileManager::SetInstance(nullptr);
    SE_SoundDataAbstrFactory::m_impl = nullptr;
    const double peer = NodeParseMs(path);
    state.counters["import_ms"] = ms;
    state.counters["swfparser_ms"] = peer;
    state.counters["ratio_import_to_swfparser"] = ms / peer;
    state.counters["movie_kB"] = double(bytes.size()) / 1024.0;
    state.counters["sound_kB"] = double(soundBytes) / 1024.0;
}
BENCHMARK(BM_SwfImportCommand)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
