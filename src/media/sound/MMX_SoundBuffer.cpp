/*
 * Learns a sound's format from its decoder, samples its waveform overview and makes the buffers
 * and iterators that use it. Format and overview are stored in the shared SE_SoundData, so buffers
 * on the same sound find them ready. The format has to be read from an iterator before Begin,
 * because Begin changes the output format; drawing then needs both, as GetWaveFormAmplitude turns
 * times into overview positions through the stored duration.
 */
#include "media/sound/MMX_SoundBuffer.h"

#include "core/base/UT_Progress.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/sound/QT_Exception.h"
#include "media/sound/MMX_SoundBufferDataIterator.h"
#include "media/sound/MMX_SoundDataIterator.h"

#include <memory>
#include <stdexcept>

MMX_SoundBuffer::MMX_SoundBuffer(const UT_SharedPtr<SE_SoundData>& data) : SE_SoundBufferIntrf(data)
{
    // Paired with Unregister in the destructor, which also runs when a factory method throws after
    // making the buffer.
    SE_SoundBufferFactoryAbstract::Register(this);
}

MMX_SoundBuffer::~MMX_SoundBuffer() { SE_SoundBufferFactoryAbstract::Unregister(this); }

namespace {

// The sound's format as its decoding iterator reads it, before Begin.
void storeFormat(SE_SoundData& data, const MMX_SoundDataIterator& decoder)
{
    SE_SoundData::SoundFormat format;
    format.m_sampleRate = uint32_t(decoder.GetSourceRate());
    format.m_bitsPerSample = uint16_t(decoder.GetSourceBits());
    format.m_channels = uint16_t(decoder.GetSourceChannels());
    format.m_sourceFrames = uint32_t(decoder.GetSourceFrameCount());
    // Before Begin the output format is the source's.
    format.m_duration = decoder.GetPlayTime();
    data.SetSoundFormat(format);
}

} // namespace

void MMX_SoundBuffer::ComputeFormat()
{
    if (!m_data)
        throw QT_Exception(QT_Exception::kNilPointer);
    SE_SoundData::SoundFormat format;
    // A format already stored is kept, and no decoder is opened.
    if (m_data->GetSoundFormat(format))
        return;
    std::unique_ptr<SE_SoundDataIteratorInterface> it(MMX_SoundDataIterator::CreateSoundIterator(m_data));
    auto* decoder = dynamic_cast<MMX_SoundDataIterator*>(it.get());
    // The cast also gives null for a null iterator, so both cases end in the same exception.
    if (!decoder)
        throw QT_Exception(QT_Exception::kNilPointer);
    storeFormat(*m_data, *decoder);
}

bool MMX_SoundBuffer::SampleWaveForm(UT_Progress* progress)
{
    if (!m_data)
        return false;
    // A loaded overview does not bring the format with it, so a decoder may still be needed for
    // that alone.
    const bool loaded = m_data->LoadWFFData() != nullptr;
    if (loaded && m_data->IsFormatKnown())
        return true;
    std::unique_ptr<SE_SoundDataIteratorInterface> it;
    try {
        it.reset(MMX_SoundDataIterator::CreateSoundIterator(m_data));
    } catch (const std::exception&) {
        it.reset();
    }
    auto* decoder = dynamic_cast<MMX_SoundDataIterator*>(it.get());
    if (!decoder)
        return false;
    // Has to stay ahead of the Begin below, since storeFormat expects an iterator that has not
    // been begun.
    if (!m_data->IsFormatKnown())
        storeFormat(*m_data, *decoder);
    if (loaded)
        return true;

    auto overview = std::make_unique<SE_WaveForm>();
    decoder->Begin(1500, 16, 2);
    std::vector<int16_t> block(size_t(MMX_SoundBufferFactory::kWaveFormBlock) * 2);
    if (progress) {
        progress->SetMsg(UT_LoadString(UT_String("Waveform sampling"), nullptr));
        // The shift by 15 divides by the block size, 32768: ten minutes are 900000 frames at 1500
        // Hz and give a range of 27. The count is at the output rate, so it is asked for after
        // Begin.
        progress->SetRange(0, unsigned(decoder->GetSampleCount() >> 15), 1);
        progress->SetPos(0);
    }
    for (;;) {
        unsigned long frames = MMX_SoundBufferFactory::kWaveFormBlock;
        if (!decoder->FillNextBuffer(block.data(), frames))
            break;
        // The shift keeps the signed upper byte: 4660 becomes 18 and -256 becomes -1. Two channels
        // were asked for, so a mono sound gives pairs too.
        for (unsigned long f = 0; f < frames; ++f)
            overview->emplace_back(static_cast<char>(block[2 * f] >> 8), static_cast<char>(block[2 * f + 1] >> 8));
        if (progress) {
            progress->NextStep();
            // The unfinished overview is freed here and never reaches the sound; a format stored
            // above remains.
            if (progress->Cancelled())
                return false;
        }
    }
    // Ownership passes to the sound data.
    m_data->SetWFFData(overview.release());
    return true;
}

bool MMX_SoundBuffer::IsDisplayable() const { return m_data && m_data->GetWFFData() && m_data->IsFormatKnown(); }

bool MMX_SoundBuffer::GetWaveFormAmplitude(SE_WaveForm& pairs, double from, double to, double& duration, bool& stereo)
{
    duration = 0.0;
    stereo = false;
    SE_SoundData::SoundFormat format;
    SE_WaveForm* overview = m_data ? m_data->GetWFFData() : nullptr;
    // The negated test also refuses a NaN duration, and it keeps index from dividing by zero.
    if (!overview || !m_data->GetSoundFormat(format) || !(format.m_duration > 0.0f))
        return false;
    const double end = std::min(to, double(format.m_duration));
    const double size = double(overview->size());
    // Maps a time to a pair by its share of the duration: with 3000 pairs over 2 s, 0.5 s gives
    // 750. Times before the start give 0 and times past the end give the size.
    auto index = [&](double t) {
        const double i = size * t / double(format.m_duration);
        return i > 0.0 ? std::min(size_t(i), overview->size()) : size_t(0);
    };
    const size_t i0 = index(from), i1 = index(end);
    // The pairs are appended to what the caller already has. The min makes the range empty, not
    // reversed, when from lies past the end.
    pairs.insert(pairs.end(), overview->begin() + std::min(i0, i1), overview->begin() + i1);
    duration = end - from;
    stereo = format.m_channels == 2;
    return true;
}

// The fixed estimate the undo history counts for a buffer.
long MMX_SoundBuffer::GetSize() const { return 60; }

SE_SoundBufferIntrf* MMX_SoundBufferFactory::Create(UT_SharedPtr<SE_SoundData> data, const SE_SoundBufferDesc& desc)
{
    if (!data)
        return nullptr;
    // Covers SetProperties as well; the unique_ptr frees the buffer if it throws. On success the
    // caller owns the result.
    try {
        auto buffer = std::make_unique<MMX_SoundBuffer>(data);
        buffer->SetProperties(desc);
        return buffer.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

SE_SoundBufferIntrf* MMX_SoundBufferFactory::Create(UT_SharedPtr<SE_SoundData> data, int frameRate)
{
    if (!data)
        return nullptr;
    // Unlike the other Create, this one lets exceptions through, and the unique_ptr frees the
    // buffer on the way out.
    auto buffer = std::make_unique<MMX_SoundBuffer>(data);
    buffer->ComputeFormat();
    SE_SoundData::SoundFormat format;
    if (!data->GetSoundFormat(format))
        throw std::runtime_error("can't open sound file");
    SE_SoundBufferDesc desc;
    desc.m_inTime = 0.0f;
    desc.m_outTime = format.m_duration;
    desc.m_startFrame = 0;
    // At a rate of 1 the conversion takes the value as a frame count: 2 s at 24 frames a second
    // passes 49.
    desc.m_stopFrame = uint32_t(SE_SoundDataIteratorInterface::SecondsToFrame(format.m_duration * float(frameRate) + 1.0f, 1));
    buffer->SetProperties(desc);
    return buffer.release();
}

SE_SoundBufferIntrf* MMX_SoundBufferFactory::Clone(SE_SoundBufferIntrf* buffer)
{
    // The clone shares the sound data and takes over the placement, so nothing is decoded or
    // sampled again.
    return buffer ? Create(buffer->GetSoundData(), buffer->GetProperties()) : nullptr;
}

SE_SoundDataIteratorInterface* MMX_SoundBufferFactory::GetIterator(SE_SoundBufferIntrf* buffer)
{
    if (!buffer)
        return nullptr;
    try {
        return new MMX_SoundBufferDataIterator(buffer, -1);
    } catch (const std::exception&) {
        return nullptr;
    }
}

MMX_SoundBufferFactory& MMX_SoundBufferFactory::Instance()
{
    // Constructed on the first call, which C++ guarantees to happen once even with several
    // threads.
    static MMX_SoundBufferFactory factory;
    return factory;
}
