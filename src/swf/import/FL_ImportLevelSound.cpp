/*
 * Places a movie's sounds in sound elements, frame by frame. ImportFrame detects where a streamed
 * run or an event sound starts, picks an element that is free at that frame and has the sound's
 * blocks gathered, converted and stored as sound data. An event sound's data is made once and
 * reused at later starts, while each streamed run gets data of its own. For an event start the
 * placed sound's description is then adjusted with the loops, in and out points and envelope of
 * that start. Sounds that cannot be converted or read are skipped without stopping the import.
 */
#include "swf/import/FL_ImportLevelSound.h"

#include "document/drawings/DC_DrawingSelection.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundWriter.h"
#include "document/sound/SE_SoundBufferDesc.h"
#include "document/sound/SE_SoundData.h"
#include "swf/FL_Adpcm.h"
#include "swf/flaMovie.h"
#include "swf/flaSound.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
constexpr unsigned kHeaderBits = 22; // the first sample (16) and its step index (6)
// The codes that follow a packet's header. With the sample in the header itself, a full packet
// holds 4096 samples per channel.
constexpr unsigned kCodesPerPacket = 4095;
} // namespace

void SoundBufferList::AddBlock(const flaSound& sound) { m_blocks.push_back(&sound.GetBuffer()); }

// The blocks are borrowed pointers into the movie, so the list must not outlive it.
void SoundBufferList::AddBlocks(const flaMovie& movie, unsigned frame)
{
    for (int i = int(frame); i < movie.GetFrameCount(); ++i) {
        const flaBuffer* block = movie.GetFrame(i)->GetStreamedSound();
        if (!block)
            break;
        m_blocks.push_back(block);
    }
}

FL_ImportLevelSound::FL_ImportLevelSound(CDopeSheetObj& scene, const UT_String& name, const flaMovie& movie)
    : m_scene(scene), m_movie(movie), m_name(name)
{
}

void FL_ImportLevelSound::ImportFrame(const flaFrame& frame, const flaFrame* previous, unsigned index)
{
    // A run starts where the frame has a block and the one before it has none. With blocks on
    // frames 0 to 4 and 8 to 10, sounds are placed at 0 and at 8; the frames between are covered
    // by the run's data.
    if (const flaSound* stream = m_movie.GetStreamedSound();
        stream && frame.GetStreamedSound() && (index == 0 || !previous || !previous->GetStreamedSound()))
        PlaceSound(FindLevelForSound(index), stream, index);
    std::vector<const flaSoundInfo*> starts;
    frame.GetAllSoundEvent(starts);
    // An element is looked up anew for each start, after the previous one was placed, so that
    // sounds starting on the same frame can go to different elements.
    for (const flaSoundInfo* start : starts)
        PlaceEventSound(FindLevelForSound(index), *start, index);
}

AS_SoundLevel* FL_ImportLevelSound::FindLevelForSound(unsigned frame)
{
    // Takes the first element that ends before this frame: one whose last frame is 9 can take a
    // sound at 10 but not at 9. If none is free, a new one is made.
    for (const DopeSheetLevelId& id : m_levels)
        if (auto* level = dynamic_cast<AS_SoundLevel*>(m_scene.GetLevelPtr(id)); level && level->LastFrame() < long(frame))
            return level;
    return CreateMainLevel(m_name, unsigned(std::max(0, m_movie.GetFrameCount())));
}

AS_SoundLevel* FL_ImportLevelSound::CreateMainLevel(const UT_String& name, unsigned frameCount)
{
    // Called again with the same name whenever another element is needed, so the name is made
    // unique each time.
    const UT_String unique = m_scene.UniqLevelName(name);
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commons;
    DC_Level::DC_CreateLevel(&m_scene, 1, unique, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kSound), int(frameCount),
                             ids, commons);
    if (ids.size() != 1)
        return nullptr;
    auto* level = dynamic_cast<AS_SoundLevel*>(m_scene.GetLevelPtr(ids.front()));
    // Only an element that really is a sound element is remembered for reuse; otherwise the caller
    // gets null and places nothing.
    if (level)
        m_levels.push_back(ids.front());
    return level;
}

void FL_ImportLevelSound::PlaceSound(AS_SoundLevel* level, const flaSound* sound, unsigned frame)
{
    if (!level || !sound)
        return;
    if (UT_SharedPtr<SE_SoundData> data = ImportSound(sound, frame)) {
        // Sound data the media layer cannot read places nothing; the import goes on.
        try {
            level->Import(data, long(frame));
        } catch (const std::exception&) {
        }
    }
}

void FL_ImportLevelSound::PlaceEventSound(AS_SoundLevel* level, const flaSoundInfo& start, unsigned frame)
{
    if (!level)
        return;
    PlaceSound(level, m_movie.GetSound(start.GetSoundId()), frame);
    // The description is read back, changed and written again at the end. If PlaceSound placed
    // nothing, there may be no description at this frame and the start is dropped.
    SE_SoundBufferDesc desc;
    if (!level->GetSoundDesc(long(frame), &desc))
        return;
    if (start.HasLoops())
        desc.m_loopCount = start.GetLoopCount();
    // In and out points count samples at 44100 per second, whatever the sound's own rate: 22050
    // becomes 0.5 seconds.
    if (start.HasInPoint())
        desc.m_inTime = float(start.GetInPoint()) / 44100.0f;
    if (start.HasOutPoint())
        desc.m_outTime = float(start.GetOutPoint()) / 44100.0f;
    // An out time of 0 means "to the sound's end": there is no span to limit
    // the cell by, and the cell keeps the length the sound gave it.
    if (desc.m_outTime > desc.m_inTime) {
        // The length of one pass, rounded up to whole frames. From 0 to 2 seconds at 24 frames a
        // second is 48 frames; 3 loops from frame 10 give a stop of 154.
        const float span = std::ceil((desc.m_outTime - desc.m_inTime) * float(AS_SoundLevel::GetFrameRate()));
        float stop = float(frame) + float(desc.m_loopCount) * span;
        // Written as a negated test so that NaN also becomes 0; converting NaN or a negative float
        // to an unsigned integer is undefined.
        if (!(stop > 0.0f))
            stop = 0.0f;
        // The limit only ever shortens the cell.
        if (stop < float(desc.m_stopFrame))
            desc.m_stopFrame = uint32_t(stop);
    }
    if (start.HasEnvelope())
        for (int i = 0; i < start.GetEnvelopePointCount(); ++i) {
            // Positions use the same 44100 scale as the in and out points, and a level of 32767
            // becomes 1.0.
            const flaSoundInfo::EnvelopePoint& p = start.GetEnvelopePoint(i);
            SE_EnvelopeDesc::TimeAndLevels point;
            point.m_time = float(p.position) / 44100.0f;
            point.m_level1 = float(p.left) / 32767.0f;
            point.m_level2 = float(p.right) / 32767.0f;
            desc.m_envelope.AddPoint(point);
        }
    level->SetSoundDesc(long(frame), &desc);
}

// For 100 bytes of 4-bit mono codes there are 800 bits, less than one packet of 16402, so the
// count is (800 - 22) / 4 = 194. The sample held in the header is not counted.
unsigned FL_ImportLevelSound::AdpcmLayoutSampleCount(unsigned long blockSize, unsigned codeBits, unsigned channels)
{
    const unsigned long bits = blockSize * 8;
    const unsigned long packet = (codeBits * kCodesPerPacket + kHeaderBits) * channels;
    const unsigned long full = bits / packet, rest = bits % packet;
    unsigned long count = full * kCodesPerPacket;
    if (rest >= kHeaderBits)
        count += (rest - kHeaderBits) / codeBits / channels;
    return unsigned(std::min<unsigned long>(count, 0xFFFFFFFFul));
}

// Here the 2 code-size bits are taken off first and each header counts as a sample. The same 100
// bytes give 1 + (798 - 22) / 4 = 195 in mono.
unsigned FL_ImportLevelSound::AdpcmWholeSampleCount(unsigned long blockSize, unsigned codeBits, unsigned channels)
{
    if (blockSize * 8 < 2)
        return 0;
    const unsigned long bits = blockSize * 8 - 2;
    const unsigned long packet = (codeBits * kCodesPerPacket + kHeaderBits) * channels;
    const unsigned long full = bits / packet, rest = bits % packet;
    unsigned long count = full * (kCodesPerPacket + 1);
    // A rest too short for the headers of all channels adds nothing, which also keeps the unsigned
    // subtraction from wrapping.
    if (rest >= kHeaderBits * channels)
        count += 1 + (rest - kHeaderBits * channels) / (codeBits * channels);
    return unsigned(std::min<unsigned long>(count, 0xFFFFFFFFul));
}

unsigned FL_ImportLevelSound::AdpcmBlockSampleCount(unsigned long blockSize, unsigned codeBits, unsigned channels)
{
    // Either count can be the smaller. For 100 bytes of 4-bit codes, mono gives 194 against 195,
    // and stereo 97 against 95, so the results are 194 and 95.
    return std::min(AdpcmLayoutSampleCount(blockSize, codeBits, channels),
                    AdpcmWholeSampleCount(blockSize, codeBits, channels));
}

UT_SharedPtr<SE_SoundData> FL_ImportLevelSound::ImportSound(const flaSound* sound, unsigned frame)
{
    if (!sound)
        return {};
    // Streamed sounds are not looked up, because the same sound object stands for several runs
    // with different blocks.
    if (!sound->IsStreamed())
        if (auto it = m_events.find(sound); it != m_events.end())
            return it->second;
    SoundBufferList blocks;
    if (sound->IsStreamed())
        blocks.AddBlocks(m_movie, frame);
    else
        blocks.AddBlock(*sound);
    // A number is used up for each conversion, even one that fails, but not when an event sound is
    // reused.
    const int n = m_counter++;
    const UT_String base = UT_FormatMessage(
        QCoreApplication::translate("FL_ImportLevelSound", "%1$S-%2$d").toUtf8().constData(), m_name.c_str(), n);
    UT_SharedPtr<SE_SoundData> data = writeSound(*sound, blocks, base);
    // Failures are not remembered, so a later start of the same event sound tries the conversion
    // again.
    if (data && !sound->IsStreamed())
        m_events[sound] = data;
    return data;
}

// Returns null for a format it does not handle, for a missing manager and for a standard exception
// thrown on the way; PlaceSound then places nothing.
UT_SharedPtr<SE_SoundData> FL_ImportLevelSound::writeSound(const flaSound& sound, const SoundBufferList& list,
                                                           const UT_String& base)
{
    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();
    if (!manager)
        return {};
    const unsigned format = sound.GetFormatCode();
    try {
        if (format == flaSound::MP3) {
            // MP3 is not decoded: the sound data is created empty and the blocks are appended in
            // order.
            UT_SharedPtr<SE_SoundData> data = manager->CreateWithPtr(base + UT_String(".mp3"), nullptr, 0);
            if (!data)
                return {};
            for (const flaBuffer* block : list.GetBlocks())
                if (block->GetLength())
                    data->AddData(reinterpret_cast<const char*>(block->GetData()), block->GetLength());
            return data;
        }
        if (format != flaSound::NotCompressed && format != flaSound::ADPCM)
            return {};
        // Any channel count other than 2 is treated as mono. ADPCM is decoded to 16-bit samples,
        // so the sound's own sample size applies only to uncompressed data.
        const unsigned channels = sound.GetChannels() == 2 ? 2 : 1;
        const int bits = format == flaSound::ADPCM ? 16 : sound.GetSampleSize();
        MMX_SoundWriter writer(true, sound.GetSampleRate(), bits, int(channels));
        if (format == flaSound::NotCompressed) {
            const unsigned frameBytes = unsigned(bits / 8) * channels;
            // AddSamples counts sample frames, not bytes: in 16-bit stereo a frame is 4 bytes, so
            // a block of 400 bytes holds 100.
            for (const flaBuffer* block : list.GetBlocks())
                if (block->GetData())
                    writer.AddSamples(block->GetData(), block->GetLength() / frameBytes);
        } else {
            std::vector<short> samples;
            for (const flaBuffer* block : list.GetBlocks()) {
                const unsigned long size = block->GetLength();
                if (!size || !block->GetData())
                    continue;
                // The top two bits of a block's first byte give the code size, from 2 to 5 bits: a
                // byte of 0x80 gives 2 + 2 = 4.
                const unsigned codeBits = (block->GetData()[0] >> 6) + 2u;
                unsigned count = AdpcmBlockSampleCount(size, codeBits, channels);
                // An event sound is one stream: its header promises a count,
                // never more than its bytes hold.
                if (!sound.IsStreamed())
                    count = std::min<unsigned long>(sound.GetSampleCount(), count);
                if (!count)
                    continue;
                // Every block carries its own code size and headers, so each gets a new decoder.
                FL_Adpcm decoder(channels == 2, 0);
                // The start is kept as an offset because resize may move the buffer; the pointer
                // is taken only afterwards. The count is per channel, so stereo needs twice as
                // many entries.
                const size_t at = samples.size();
                samples.resize(at + size_t(count) * channels);
                decoder.Decompress(block->GetData(), size, samples.data() + at, count);
            }
            writer.AddSamples(reinterpret_cast<const unsigned char*>(samples.data()), samples.size() / channels);
        }
        unsigned long size = 0;
        const unsigned char* bytes = writer.GetData(size);
        return manager->CreateWithPtr(base + UT_String(".aiff"), bytes, size);
    } catch (const std::exception&) {
        return {};
    }
}

void FL_ImportLevelSound::GetCreatedLevels(std::vector<DopeSheetLevelId>& levels) const
{
    levels.insert(levels.end(), m_levels.begin(), m_levels.end());
}
