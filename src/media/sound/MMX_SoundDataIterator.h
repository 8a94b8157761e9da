#pragma once
// The iterators that decode one project sound, and the choice between them.
//
// CreateSoundIterator takes the sound's name: no extension (nothing after a
// last dot that is not the first character) or one the catalogue does not
// list gives null. A sound with a scratch file (headerless 22050 Hz 16-bit
// stereo) is read by MMX_ScratchSoundDataIterator; any other, or one whose
// scratch file cannot be opened, by MMX_QTSoundDataIterator (FFmpeg).

#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"
#include "document/sound/SE_SoundBuffer.h"

#include <cstdio>

class MMX_SoundDataIterator : public SE_SoundDataIteratorInterface {
public:
    using SE_SoundDataIteratorInterface::Seek;

    // A new iterator the caller owns, or null for an unsupported format.
    // Throws QT_Exception when the media framework cannot be entered or the
    // sound cannot be decoded.
    static SE_SoundDataIteratorInterface* CreateSoundIterator(UT_SharedPtr<SE_SoundData> sound);
    // The text after the name's last dot, empty when there is none or it
    // is the first character.
    static UT_String ExtensionOf(const UT_String& name);

    int GetChannels() const override { return m_channels; }
    unsigned long GetSampleRate() const override { return m_rate; }
    int GetSampleSize() const override { return m_bits; }
    unsigned long GetPosition() const override { return m_position; }

    const UT_String& GetName() const { return m_name; }
    int GetSourceRate() const { return m_sourceRate; }
    int GetSourceBits() const { return m_sourceBits; }
    int GetSourceChannels() const { return m_sourceChannels; }
    unsigned long GetSourceFrameCount() const { return m_sourceFrames; }

protected:
    MMX_SoundDataIterator() = default;

    // The output format and position (set by Begin).
    unsigned long m_rate = 0;
    int m_channels = 0;
    int m_bits = 0;
    unsigned long m_position = 0;

    UT_String m_name;
    int m_sourceRate = 0;
    int m_sourceBits = 0;
    int m_sourceChannels = 0;
    unsigned long m_sourceFrames = 0;
};

// A sound's scratch file: 22050 Hz 16-bit stereo, 4 bytes a frame, no
// header. Begin does not convert: the output stays in that format, so its
// readers ask for it. Trailing bytes short of a frame are never delivered.
class MMX_ScratchSoundDataIterator : public MMX_SoundDataIterator {
public:
    using MMX_SoundDataIterator::Seek;

    // Throws QT_Exception('nilp') when the scratch file cannot be opened.
    explicit MMX_ScratchSoundDataIterator(UT_SharedPtr<SE_SoundData> sound);
    ~MMX_ScratchSoundDataIterator() override;
    MMX_ScratchSoundDataIterator(const MMX_ScratchSoundDataIterator&) = delete;
    MMX_ScratchSoundDataIterator& operator=(const MMX_ScratchSoundDataIterator&) = delete;

    // Rewinds; the format asked for is not applied.
    bool Begin(unsigned long rate, int bits, int channels) override;
    void Seek(unsigned long frame) override;
    bool FillNextBuffer(void* out, unsigned long& frames) override;
    unsigned long GetSampleCount() const override { return m_sourceFrames; }

private:
    FILE* m_file = nullptr;
};
