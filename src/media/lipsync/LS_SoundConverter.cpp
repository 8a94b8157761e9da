/*
 * Turns the sound of each cell into one mouth code per frame. A run shows the progress window,
 * clears a cell, pulls its audio chunk by chunk through the recogniser, merges the codes into one
 * list by frame position and then writes that list to the cell. Because writing starts after the
 * last chunk, a cell that is cancelled or fails while being read gets no codes. Recogniser
 * failures and exhausted memory end the run, and other exceptions cost only the cell that raised
 * them.
 */
#include "media/lipsync/LS_SoundConverter.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "media/lipsync/LS_LipSincer.h"
#include "media/lipsync/LS_Memory.h"

#include <QString>

#include <cmath>
#include <memory>
#include <new>

namespace {

// A plain bool that catches re-entry through events pumped during a run; it does not synchronise
// threads, so computations belong on one thread.
bool g_running = false;

// A fatal failure of the recogniser: it ends the whole run, not only the cell.
class RunFailure {
public:
    explicit RunFailure(QString text) : m_text(std::move(text)) {}
    const QString& Text() const { return m_text; }

private:
    QString m_text;
};

// Shown once, then hidden, however the run ends; the recogniser goes with it.
class RunScope {
public:
    explicit RunScope(SE_SoundConverterProgressIntrf* progress) : m_progress(progress) { g_running = true; }
    ~RunScope()
    {
        // The flag falls last, so a call arriving while the window hides or the recogniser is
        // disposed is still refused.
        m_progress->Hide();
        LipSincer::Dispose();
        g_running = false;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    SE_SoundConverterProgressIntrf* m_progress;
};

// The frame of an audio position at the frame rate, to the nearest frame.
long frameAt(unsigned long long samples, float frameRate)
{
    // Positions count from the start of the sound, so rounding errors do not add up. At 23.976
    // frames per second the first chunk ends at 383.616, frame 384, and the second at 767.232,
    // frame 767, which gives the second chunk 383 frames.
    const double seconds = static_cast<double>(samples) / static_cast<double>(LipSyncAlgorithm::kSampleRate);
    return static_cast<long>(std::lround(seconds * static_cast<double>(frameRate)));
}

// Places a chunk's codes from the frame its audio starts at to the frame
// after its end: the previous code (X when there is none) fills a gap
// before, the chunk's last code the fraction of a frame its analysis
// frames leave uncovered at its end.
void placeChunk(std::vector<int>& codes, const std::vector<int>& chunk, long first, long end)
{
    // The list stays short here; the next chunk that has codes fills the gap, and if none follows
    // those frames are not written.
    if (chunk.empty())
        return;
    // With 384 codes held and a chunk starting at frame 768, frames 384 to 767 repeat the last
    // code.
    if (static_cast<long>(codes.size()) < first)
        codes.resize(static_cast<size_t>(first), codes.empty() ? 8 : codes.back());
    // Makes the chunk land exactly at index first. Chunks placed in order end where the next one
    // starts, so this normally cuts nothing.
    codes.resize(static_cast<size_t>(first));
    codes.insert(codes.end(), chunk.begin(), chunk.end());
    // A chunk of 382 codes for frames 384 to 768 reaches only 766, so its last code is repeated
    // for 766 and 767; a chunk that is too long is cut at end.
    if (static_cast<long>(codes.size()) < end)
        codes.resize(static_cast<size_t>(end), chunk.back());
    else if (static_cast<long>(codes.size()) > end)
        codes.resize(static_cast<size_t>(end));
}

enum class CellEnd { Done, Cancelled };

// One cell's codes (steps after the cell was cleared). Iterator failures
// pass as ordinary exceptions; recogniser failures as RunFailure.
CellEnd computeCell(AS_DopeSheetSoundCell& cell, float frameRate, std::vector<short>& samples,
                    SE_SoundConverterProgressIntrf* progress)
{
    // A missing factory or iterator is thrown as an ordinary exception, so the caller skips this
    // cell and goes on with the next.
    SE_SoundBufferFactoryAbstract* buffers = SE_SoundBufferFactoryAbstract::m_impl;
    if (!buffers)
        throw std::runtime_error("nil pointer");
    std::unique_ptr<SE_SoundDataIteratorInterface> it(buffers->GetIterator(cell.GetSoundBuffer()));
    if (!it)
        throw std::runtime_error("nil pointer");
    it->Begin(LipSyncAlgorithm::kSampleRate, 16, 1);
    std::vector<int> codes;
    std::vector<int> chunk;
    std::vector<LipSincer::OneMouth_t> mouths;
    unsigned long long position = 0;
    for (;;) {
        // Goes in as the buffer's capacity and comes back as the samples delivered, so it must be
        // set again on each pass.
        unsigned long count = LipSyncAlgorithm::kChunkSamples;
        if (!it->FillNextBuffer(samples.data(), count) || count == 0)
            break;
        // The buffer holds kChunkSamples values; a larger count would send the recogniser past its
        // end.
        if (count > LipSyncAlgorithm::kChunkSamples)
            throw std::runtime_error("sound iterator overran its buffer");
        int result = 0;
        try {
            // The size is the byte length of 16-bit samples: 256000 for a full chunk of 128000.
            result = LipSincer::DecodeSound(samples.data(), 2 * count, mouths, progress);
        } catch (const lipsync::LipsyncException& e) {
            throw RunFailure(QString::fromStdString(e.what()));
        } catch (const std::bad_alloc&) {
            throw RunFailure(QStringLiteral("out of memory"));
        }
        if (result != 0)
            return CellEnd::Cancelled;
        chunk.clear();
        LipSincer::TimeList2FrameList(mouths, frameRate, chunk);
        placeChunk(codes, chunk, frameAt(position, frameRate), frameAt(position + count, frameRate));
        // Advances by what was delivered, even when the chunk gave no mouths, so later chunks keep
        // their place in time.
        position += count;
    }
    const long start = static_cast<long>(cell.GetStartFrame());
    // Index 0 is the cell's own first frame: with a start of 10, codes[5] goes to frame 15.
    for (size_t k = 0; k < codes.size(); ++k)
        cell.SetLipSyncInfo(start + static_cast<long>(k), codes[k], false);
    return CellEnd::Done;
}

} // namespace

bool LipSyncAlgorithm::IsRunning() { return g_running; }

int LipSyncAlgorithm::EstimateChunks(const std::vector<AS_DopeSheetSoundCell*>& cells)
{
    int n = 1;
    for (const AS_DopeSheetSoundCell* cell : cells) {
        if (!cell || !cell->GetSoundBuffer())
            continue;
        SE_SoundBufferDesc desc;
        cell->GetProperties(&desc);
        // Looped sound counts at its full played length. A single cell of 40 s gives 1 + 1 +
        // floor(24 / 16) = 3, matching chunks of 16, 16 and 8 s. Over several cells the sum is an
        // estimate, not a bound.
        const double length = (static_cast<double>(desc.m_outTime) - static_cast<double>(desc.m_inTime)) *
                              static_cast<double>(desc.m_loopCount);
        n += 1;
        if (length - 16.0 > 0.0)
            n += static_cast<int>(std::floor((length - 16.0) / 16.0));
    }
    return n;
}

void LipSyncAlgorithm::CoreLipSyncCompute(AS_DopeSheetSoundCell* cell, double frameRate,
                                          SE_SoundConverterProgressIntrf* progress)
{
    if (!cell)
        return;
    std::vector<AS_DopeSheetSoundCell*> cells{cell};
    CoreLipSyncCompute(cells, frameRate, progress);
}

void LipSyncAlgorithm::CoreLipSyncCompute(std::vector<AS_DopeSheetSoundCell*>& cells, double frameRate,
                                          SE_SoundConverterProgressIntrf* progress)
{
    // Refusals come before the window is shown or the flag is set, so there is nothing to undo.
    if (cells.empty() || !progress || g_running)
        return;
    progress->SetBuffNumber(EstimateChunks(cells));
    progress->Show();
    // Outlives the block below, so the error message appears after the window is hidden and the
    // flag cleared.
    QString failure;
    {
        RunScope run(progress);
        try {
            // Local to the try block, so the arena closes before the scope object disposes the
            // recogniser.
            lipsync::LipsyncMemoryManager arena;
            std::vector<short> samples(kChunkSamples);
            const float rate = static_cast<float>(frameRate);
            for (AS_DopeSheetSoundCell* cell : cells) {
                if (!cell)
                    continue;
                cell->ClearLipSync(true);
                if (!cell->GetSoundBuffer()) {
                    cell->ClearLipSync(false);
                    continue;
                }
                try {
                    // Leaving the loop here means the cells after this one are not even cleared
                    // and keep the codes they had.
                    if (computeCell(*cell, rate, samples, progress) == CellEnd::Cancelled)
                        break;
                } catch (const RunFailure&) {
                    // Rethrown ahead of the catch-all, which would otherwise swallow it and let
                    // the run continue.
                    throw;
                } catch (const lipsync::LipsyncException&) {
                    throw;
                } catch (const std::bad_alloc&) {
                    throw;
                } catch (...) {
                    // The cell's sound cannot be read: it stays cleared and
                    // the next cell follows.
                }
            }
        } catch (const RunFailure& e) {
            failure = e.Text();
        } catch (const lipsync::LipsyncException& e) {
            failure = QString::fromStdString(e.what());
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("out of memory");
        }
    }
    if (!failure.isEmpty())
        UT_ErrorMessage(UT_String(
            UT_LoadString(UT_String("Lip-sync could not be computed: %1"), "Localizable").ToQString().arg(failure.trimmed())));
}

LS_SoundConverterFactory::LS_SoundConverterFactory() { _instance = this; }

LS_SoundConverterFactory::~LS_SoundConverterFactory()
{
    // Another factory may have registered since; its entry is left alone.
    if (_instance == this)
        _instance = nullptr;
}

UT_SharedPtr<SE_SoundConverter> LS_SoundConverterFactory::Converter()
{
    return UT_SharedPtr<SE_SoundConverter>(new LipSyncAlgorithm);
}

namespace {
// Registered before main runs; lives until the program ends.
const LS_SoundConverterFactory g_lipSyncConverters;
} // namespace
