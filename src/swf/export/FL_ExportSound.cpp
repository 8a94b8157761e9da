/*
 * Turns sounds into SWF sound data in two ways. Elements gathered in m_streamed are mixed by
 * ExportAllStreams and cut into one ADPCM block per movie frame, so gathering has to be finished
 * before it runs. Event sounds go through ExportLevel, which gets the converted sound from
 * soundFor and places start and stop records in the movie frame. MakeADPCMBuffer compresses for
 * both ways, and AlreadyExportAsStream lets a caller keep a streamed sound from starting again as
 * an event.
 */
#include "swf/export/FL_ExportSound.h"

#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/sound/MMX_SoundTrack.h"
#include "document/sound/QT_Exception.h"
#include "document/sound/SE_SoundBuffer.h"
#include "swf/FL_Adpcm.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaMovie.h"
#include "swf/flaSound.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr unsigned char kCodeBits = 5;
constexpr double kPositionRate = 44100.0; // sound-info positions count 44.1 kHz samples
constexpr unsigned long kDecodeChunk = 8192;

uint32_t samplesAt44k(double seconds)
{
    // A negative time becomes 0 and a time past the 32-bit range becomes the largest position, so
    // the cast cannot wrap. 1.5 seconds gives 66150.
    const double s = std::max(0.0, seconds) * kPositionRate;
    return s >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(std::llround(s));
}

// Scales by 32767 and truncates: 1.0 gives 32767, 0.5 gives 16383, and 2.0 would give 65534 but is
// held at 32768.
uint16_t envelopeLevel(double level)
{
    // 32768 is the loudest level an envelope holds.
    return static_cast<uint16_t>(std::clamp(level * 32767.0, 0.0, 32768.0));
}

bool isMp3(const SE_SoundData& data)
{
    return data.GetExtension().ToQString().compare(QStringLiteral("mp3"), Qt::CaseInsensitive) == 0;
}

// Owns a buffer made for decoding and the iterator over it.
struct DecodingSource {
    std::unique_ptr<SE_SoundBufferIntrf> buffer;
    // Members are destroyed in reverse order, so the iterator goes before the buffer it was made
    // over. The two declarations must keep this order.
    std::unique_ptr<SE_SoundDataIteratorInterface> iterator;
};

DecodingSource openDecoder(const UT_SharedPtr<SE_SoundData>& data)
{
    SE_SoundBufferFactoryAbstract* factory = SE_SoundBufferFactoryAbstract::m_impl;
    if (!factory)
        throw std::runtime_error("no sound decoder installed");
    DecodingSource source;
    source.buffer.reset(factory->Create(data, AS_SoundLevel::GetFrameRate()));
    if (!source.buffer)
        throw std::runtime_error("the sound cannot be read");
    source.iterator.reset(factory->GetIterator(source.buffer.get()));
    if (!source.iterator)
        throw std::runtime_error("the sound cannot be decoded");
    return source;
}

} // namespace

// ---- free functions ----

void MakeADPCMBuffer(const short* samples, unsigned long count, unsigned long blockSamples, int channels,
                     flaBuffer& out)
{
    const bool stereo = channels == 2;
    const size_t width = stereo ? 2 : 1;
    const unsigned frames = static_cast<unsigned>(blockSamples);
    std::vector<short> padded;
    const short* source = samples;
    // A short input is copied into a zeroed block: 500 stereo frames for a block of 919 fill the
    // first 1000 of 1838 shorts. Otherwise the coder reads straight from samples and stops after
    // blockSamples frames.
    if (count < blockSamples) {
        padded.assign(size_t(frames) * width, 0);
        if (samples && count > 0)
            std::memcpy(padded.data(), samples, size_t(count) * width * sizeof(short));
        source = padded.data();
    }
    const uint64_t room = std::max<uint64_t>(FL_Adpcm::CompressedSize(frames, stereo, kCodeBits),
                                             uint64_t(blockSamples) * width + 6);
    auto* bytes = new unsigned char[room];
    FL_Adpcm coder(stereo, kCodeBits);
    const unsigned length = frames > 0 ? coder.Compress(source, bytes, frames) : 0;
    out.SetData(bytes, length);
}

flaSound* SoundFilePartialConvert(int channels, unsigned long sampleRate, unsigned long sampleCount, int sampleSize)
{
    auto* sound = new flaSound;
    sound->SetChannels(static_cast<unsigned short>(channels));
    sound->SetSampleRate(sampleRate);
    sound->SetSampleCount(sampleCount);
    sound->SetSampleSize(static_cast<unsigned short>(sampleSize));
    return sound;
}

// Asks for 1 or 2 channels whatever the iterator reports, so a caller that must refuse other
// layouts has to check before calling. A source without a valid sample size is read as 16 bits.
// False means the iterator refused to begin.
bool ResetSoundFile(SE_SoundDataIteratorInterface& iterator, bool force16)
{
    const int channels = std::clamp(iterator.GetChannels(), 1, 2);
    const int bits = force16 || iterator.GetSampleSize() <= 0 ? 16 : iterator.GetSampleSize();
    return iterator.Begin(FL_ExportSound::EventSampleRate(iterator.GetSampleRate()), bits, channels);
}

flaSound* ConvertSoundADPCM(const UT_SharedPtr<SE_SoundData>& data)
{
    if (!data)
        return nullptr;
    try {
        DecodingSource source = openDecoder(data);
        SE_SoundDataIteratorInterface& it = *source.iterator;
        // Tested before ResetSoundFile, which would clamp a six-channel source to two channels
        // rather than refuse it.
        if (it.GetChannels() < 1 || it.GetChannels() > 2 || it.GetSampleRate() == 0)
            throw std::runtime_error("unsupported sound format");
        const int channels = it.GetChannels();
        const unsigned long rate = FL_ExportSound::EventSampleRate(it.GetSampleRate());
        if (!ResetSoundFile(it, true))
            throw std::runtime_error("the sound cannot be decoded");
        std::vector<short> samples;
        std::vector<short> chunk(kDecodeChunk * size_t(channels));
        for (;;) {
            // n goes in as the room in the chunk, in frames, and comes back as the frames
            // delivered. It is held to the chunk size again below, so the copy stays inside the
            // buffer.
            unsigned long n = kDecodeChunk;
            if (!it.FillNextBuffer(chunk.data(), n) || n == 0)
                break;
            n = std::min(n, kDecodeChunk);
            samples.insert(samples.end(), chunk.begin(), chunk.begin() + long(n) * channels);
            // A DefineSound counts its samples in 32 bits.
            if (samples.size() / size_t(channels) >= 0xFFFFFFF0u)
                throw std::runtime_error("the sound is too long");
        }
        const unsigned long count = samples.size() / size_t(channels);
        // A sound that decodes to nothing gives null without a format report, unlike the failures
        // thrown above.
        if (count == 0)
            return nullptr;
        std::unique_ptr<flaSound> sound(SoundFilePartialConvert(channels, rate, count, 16));
        sound->SetCompressFormat(flaSound::ADPCM);
        MakeADPCMBuffer(samples.data(), count, count, channels, sound->GetBuffer());
        return sound.release();
    } catch (const std::exception& e) {
        SE_SoundPlayerManagerAbstract::ReportInvalidFormat(data->GetName(), QT_ExceptionCode(e));
    } catch (...) {
    }
    return nullptr;
}

// ---- FL_ExportSound ----

FL_ExportSound::FL_ExportSound(FL_FlashExport* driver, flaMovie& movie, FL_SizeReporter& sizeReporter)
    : m_driver(driver), m_movie(movie), m_sizeReporter(sizeReporter)
{
}

// Multiplies before dividing so rounding does not pile up, and in 64 bits so a long movie does not
// overflow. At 24 fps, n = 1, 2, 3, 4 gives 918, 1837, 2756, 3675, and n = 0 gives 0. A rate of
// zero or less is read as 1.
unsigned long FL_ExportSound::StreamBlockEnd(unsigned long n, int frameRate)
{
    const unsigned long fps = frameRate > 0 ? static_cast<unsigned long>(frameRate) : 1;
    return static_cast<unsigned long>((static_cast<unsigned long long>(n) * kStreamRate) / fps);
}

// The difference of two neighbouring ends, so consecutive blocks join without gap or overlap. At
// 24 fps blocks 0 to 3 hold 918, 919, 919 and 919 samples, exactly four frames of 918.75.
unsigned FL_ExportSound::StreamBlockSamples(unsigned long n, int frameRate)
{
    return static_cast<unsigned>(StreamBlockEnd(n + 1, frameRate) - StreamBlockEnd(n, frameRate));
}

// The limits lie about halfway between neighbouring rates, so a source goes to roughly the nearest
// one: 8000 becomes 5500, 16000 becomes 11025, 32000 becomes 22050 and 48000 becomes 44100.
unsigned long FL_ExportSound::EventSampleRate(unsigned long r)
{
    if (r <= 8250)
        return 5500;
    if (r <= 16537)
        return 11025;
    if (r <= 33075)
        return 22050;
    return 44100;
}

void FL_ExportSound::CollectStreamedSounds(const AS_CellIterator& iterator, unsigned offset, bool includeMedia)
{
    if (!m_collected) {
        m_firstFrame = static_cast<unsigned>(std::max(0, iterator.GetTopFrame()));
        m_collected = true;
    }
    AS_CellIterator walk(iterator);
    walk.BeginVisibleFullIteration(true);
    if (includeMedia) {
        // A media's scene is read when it is first shown, which for this
        // scene happens only later in the pass: read the linked media now so
        // their sound elements are there to collect.
        AS_CellIterator links(walk);
        // Walks a second copy, so walk has not moved when AS_CollectSound takes it.
        do {
            if (auto* link = dynamic_cast<AS_MediaLinkLevelObj*>(links.GetCurrentLevelPtr()))
                for (const AS_MediaSequence& run : link->GetSequences())
                    if (const AS_MediaObj* media = run.GetMediaObj())
                        media->Load();
        } while (links.NextLevel());
    }
    AS_SoundUtil::AS_CollectSound(walk, true, includeMedia, m_streamed, static_cast<int>(offset));
}

bool FL_ExportSound::AlreadyExportAsStream(const SE_SoundBufferIntrf* buffer) const
{
    // Compares buffer addresses, not content, so a second buffer over the same sound data does not
    // count as streamed.
    return buffer && std::any_of(m_streamed.begin(), m_streamed.end(),
                                 [buffer](const AS_SoundColElem& e) { return e.m_buffer == buffer; });
}

void FL_ExportSound::ExportAllStreams(int total)
{
    if (m_streamed.empty() || total <= 0)
        return;
    SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl;
    if (!manager)
        return;
    const int fps = std::max(1, m_movie.GetFrameRate());
    const unsigned samplesPerFrame = static_cast<unsigned>(kStreamRate / unsigned(fps));
    std::unique_ptr<MMX_SoundTrackDataIterator> it(
        manager->CreateSoundTrackDataIterator(false, kStreamRate, 16, 2, fps));
    if (!it)
        return;
    it->AddBuffers(m_streamed);
    m_movie.ActivateStreamedSoundExport(static_cast<int>(samplesPerFrame));
    const long first = static_cast<long>(m_firstFrame);
    it->SetStopFrame(first + total);
    it->Begin(kStreamRate, 16, 2);
    it->SeekToFrame(first);

    // One frame's samples, and room for the longer of the two counts.
    std::vector<short> buffer((size_t(samplesPerFrame) + 1) * 2);
    m_movie.CreateFrameUpTo(m_firstMovieFrame + total);
    long d = 0;
    while (d < total) {
        const unsigned want = StreamBlockSamples(static_cast<unsigned long>(d), fps);
        unsigned long n = want;
        if (it->FillNextBuffer(buffer.data(), n) && n > 0) {
            auto* block = new flaBuffer;
            block->sampleCount = static_cast<int32_t>(want);
            // When the mixer delivers less than the block needs, the rest becomes silence. A
            // shorter block would pull the later sound ahead of its picture.
            MakeADPCMBuffer(buffer.data(), std::min<unsigned long>(n, want), want, 2, *block);
            m_movie.GetFrame(m_firstMovieFrame + static_cast<int>(d))->PlaceStreamedSoundInFrame(block);
            ++d;
            continue;
        }
        // The iterator counts frames from first, d counts body frames from 0. With first = 1 and d
        // = 10, an answer of 31 moves d to 30, while an answer of 5 still moves it to 11.
        long next = 0;
        if (!it->GetNextInterrestingFrame(next))
            break;
        // Silent frames carry no block; never stand still on a wrong answer.
        d = std::max(next - first, d + 1);
        it->SeekToFrame(d + first);
    }
}

// Both outcomes are remembered under the data's address, so a sound used by many cells is
// converted and added to the movie once.
flaSound* FL_ExportSound::soundFor(const UT_SharedPtr<SE_SoundData>& data, unsigned parentItem)
{
    const auto known = m_sounds.find(data.get());
    if (known != m_sounds.end())
        return known->second;
    if (m_failed.count(data.get()))
        return nullptr;
    flaSound* sound = nullptr;
    if (isMp3(*data)) {
        auto* mp3 = new flaSound(data);
        if (mp3->RipInfo() && mp3->IsSupported())
            sound = mp3;
        else
            delete mp3;
    }
    if (!sound)
        sound = ConvertSoundADPCM(data);
    if (!sound) {
        // The entry holds the shared pointer as well, so the data stays alive and its address
        // cannot come to mean another sound.
        m_failed.emplace(data.get(), data);
        return nullptr;
    }
    sound->SetCostCode(m_sizeReporter.AddItem(data->GetName(), parentItem));
    m_movie.AddSound(sound);
    m_sounds.emplace(data.get(), sound);
    return sound;
}

void FL_ExportSound::ExportLevel(flaFrame& movieFrame, unsigned frame, const AS_SoundLevel& level,
                                 unsigned parentItem)
{
    long first = 0, last = 0;
    if (!level.GetSoundRangeAt(static_cast<long>(frame), first, last))
        return;
    const UT_SharedPtr<SE_SoundData> data = level.GetSoundData(static_cast<int>(frame));
    if (!data)
        return;
    flaSound* sound = soundFor(data, parentItem);
    if (!sound)
        return;
    SE_SoundBufferDesc desc;
    if (!level.GetSoundDesc(static_cast<long>(frame), &desc))
        return;
    const double frameRate = AS_SoundLevel::GetFrameRate();
    const double in = desc.m_inTime;
    const double out = desc.m_outTime;
    const double startFrame = desc.m_startFrame;
    const double endFrame = desc.m_stopFrame;
    const long frameAt = static_cast<long>(frame);
    // Where each loop ends, in seconds of the sound.
    double length = (endFrame - startFrame) / frameRate + in;
    // For a cell of 48 frames at 24 fps with an in point of 0.5, the cell's own end is 2.5
    // seconds. An out point of 2.0 replaces it; one of 3.0 applies just when the sound loops, as a
    // single play is cut at the cell's end.
    if (out > 0.0)
        length = desc.m_loopCount == 1 ? std::min(length, out) : out;

    if (frameAt == first) {
        flaSoundInfo info(sound->GetSoundId());
        if (in != 0.0)
            info.SetInPoint(samplesAt44k(in));
        info.SetOutPoint(samplesAt44k(length));
        if (desc.m_loopCount != 1)
            info.SetLoopCount(static_cast<uint16_t>(std::min<uint32_t>(desc.m_loopCount, 0xFFFF)));
        std::vector<SE_EnvelopeDesc::TimeAndLevels> points = desc.m_envelope.GetPoints();
        // Volume is carried by the envelope. A cell without points gets one at time 0 with full
        // level, which the loop below scales: volume 0.5 becomes 16383 on both sides.
        if (points.empty() && desc.m_volume != 1.0f)
            points.push_back(SE_EnvelopeDesc::TimeAndLevels{0.0f, 1.0f, 1.0f});
        if (!points.empty()) {
            std::vector<flaSoundInfo::EnvelopePoint> envelope;
            for (const SE_EnvelopeDesc::TimeAndLevels& p : points) {
                if (envelope.size() == size_t(flaSoundInfo::kMaxEnvelopePoints))
                    break;
                envelope.push_back({samplesAt44k(p.m_time), envelopeLevel(double(p.m_level1) * desc.m_volume),
                                    envelopeLevel(double(p.m_level2) * desc.m_volume)});
            }
            info.SetEnvelope(envelope.data(), envelope.data() + envelope.size());
        }
        movieFrame.PlaceSoundInFrame(info);
    }
    // The loops run from the in point to the out point written above (a cell
    // without an out point loops its own length, so its loops always run
    // past its end and need the stop as well).
    if (frameAt == last && desc.m_loopCount != 1 &&
        (length - in) * double(desc.m_loopCount) * frameRate + startFrame > endFrame) {
        // For a 48-frame cell at 24 fps with loops of one second, three loops take 72 frames and
        // need the stop; two take exactly 48 and do not. In a one-frame cell both records go into
        // the same frame, the start first.
        flaSoundInfo stop(sound->GetSoundId());
        stop.SetSyncFlags(flaSoundInfo::SyncStop);
        movieFrame.PlaceSoundInFrame(stop);
    }
}
