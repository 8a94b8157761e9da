/*
 * Chooses the decoder for a sound and implements the one that reads scratch files. The name's
 * extension is checked first, then the scratch file is tried, and the media framework is entered
 * when that gives no iterator. The scratch reader counts its frames at opening and from then on
 * moves m_position together with the file position, in frames of 4 bytes.
 */
#include "media/sound/MMX_SoundDataIterator.h"

#include "document/sound/QT_Exception.h"
#include "media/MMX_Util.h"
#include "media/framework/QT_Init.h"
#include "media/sound/MMX_QTSoundDataIterator.h"

UT_String MMX_SoundDataIterator::ExtensionOf(const UT_String& name)
{
    const size_t dot = name.rfind(static_cast<unsigned short>('.'));
    if (dot == UT_String::npos || dot == 0)
        return UT_String();
    return name.substr(dot + 1);
}

SE_SoundDataIteratorInterface* MMX_SoundDataIterator::CreateSoundIterator(UT_SharedPtr<SE_SoundData> sound)
{
    if (!sound)
        return nullptr;
    if (!MMX_Util::IsFormatSupported(ExtensionOf(sound->GetName())))
        return nullptr;
    // Tried before InitQTML, so a sound whose scratch file opens does not need the framework.
    if (sound->GetScratchFile().IsValid()) {
        try {
            return new MMX_ScratchSoundDataIterator(sound);
        } catch (const std::exception&) {
            // Decoded from the sound's own bytes instead.
        }
    }
    if (const int status = QT_Init::InitQTML(); status != 0)
        throw QT_Exception(status);
    return new MMX_QTSoundDataIterator(sound);
}

// ---- scratch file ----

namespace {
constexpr unsigned long kScratchRate = 22050;
constexpr int kScratchFrameBytes = 4;
} // namespace

MMX_ScratchSoundDataIterator::MMX_ScratchSoundDataIterator(UT_SharedPtr<SE_SoundData> sound)
{
    m_file = sound ? sound->GetScratchFile().get_fs("rb") : nullptr;
    if (!m_file)
        throw QT_Exception(QT_Exception::kNilPointer, "scratch file");
    m_name = sound->GetName();
    m_rate = kScratchRate;
    m_bits = 16;
    m_channels = 2;
    m_sourceRate = int(kScratchRate);
    m_sourceBits = 16;
    m_sourceChannels = 2;
    // Stays 0 when the seek fails, and a failed ftell gives -1; both count as no frames. A file of
    // 1002 bytes holds 250 frames.
    long length = 0;
    if (std::fseek(m_file, 0, SEEK_END) == 0)
        length = std::ftell(m_file);
    std::rewind(m_file);
    m_sourceFrames = length > 0 ? (unsigned long)length / kScratchFrameBytes : 0;
}

MMX_ScratchSoundDataIterator::~MMX_ScratchSoundDataIterator()
{
    if (m_file)
        std::fclose(m_file);
}

bool MMX_ScratchSoundDataIterator::Begin(unsigned long, int, int)
{
    std::rewind(m_file);
    m_position = 0;
    return true;
}

void MMX_ScratchSoundDataIterator::Seek(unsigned long frame)
{
    if (frame < m_sourceFrames) {
        std::fseek(m_file, long(frame) * kScratchFrameBytes, SEEK_SET);
        m_position = frame;
    } else {
        std::fseek(m_file, 0, SEEK_END);
        // Held at the frame count, so the next fill finds nothing left.
        m_position = m_sourceFrames;
    }
}

bool MMX_ScratchSoundDataIterator::FillNextBuffer(void* out, unsigned long& frames)
{
    // An empty request succeeds; false is kept for a read that delivers nothing.
    if (frames == 0)
        return true;
    // Whole frames only, and never past the frames counted at opening.
    const unsigned long left = m_position < m_sourceFrames ? m_sourceFrames - m_position : 0;
    const unsigned long want = std::min(frames, left);
    // The position advances by what fread delivered, not by what was asked. With 250 frames and
    // the position at 240, a request for 64 is cut to 10.
    frames = want ? (unsigned long)std::fread(out, kScratchFrameBytes, want, m_file) : 0;
    m_position += frames;
    return frames > 0;
}
