/*
 * Builds WAV tones and supplies in-memory implementations of the sound interfaces, so that sound
 * code can run inside a test. A tone goes from MakeToneWav to a file, from there into a
 * FakeSoundDataImpl block, and then through ParseWav, which FakeSoundBuffer uses to derive the
 * format and the peak waveform. Both results are stored in the shared SE_SoundData rather than in
 * the buffer, so ComputeFormat and ComputeWaveForm can skip work already done. SoundEnvironment
 * has to exist before sounds are requested through the static factory pointers, since it fills
 * them and clears them again when destroyed.
 */
#pragma once
// Stand-ins for the media framework's sound services (the memory block of a
// sound's bytes, buffers that read PCM WAV files, their factory) and tone
// fixtures made here, checked against sox and ffprobe.

#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/sound/SE_SoundData.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// ---- tone fixtures ----

// 16-bit PCM WAV bytes of a sine tone (each channel its own frequency).
inline std::string MakeToneWav(int rate, int channels, double seconds, double frequency = 440.0)
{
    // One second at 22050 Hz mono gives 22050 frames and 44100 data bytes. Rounding keeps a
    // product that falls just under a whole number from losing a frame.
    const auto frames = static_cast<uint32_t>(std::llround(rate * seconds));
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::string out;
    // Shifting out the low byte first gives little-endian fields whatever the byte order of the
    // host.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte prefix: 44 header bytes less 8 is 36, so 44100 data
    // bytes are announced as 44136.
    put32(36 + dataBytes);
    out += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    out += "data";
    put32(dataBytes);
    // Channel c plays frequency * (c + 1), so a 440 Hz stereo tone carries 880 Hz in its second
    // channel and the two can be told apart. The amplitude of 12000 stays inside the 16-bit range.
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            put16(static_cast<uint16_t>(static_cast<int16_t>(
                std::lround(12000.0 * std::sin(2 * M_PI * frequency * (c + 1) * i / rate)))));
    return out;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string ReadFileBytes(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    // An unreadable file and an empty one look the same to the caller; FakeSoundDataImpl::ReadFile
    // counts either as a failed read.
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Standard output of a program (empty when it cannot run).
inline std::string RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A nonzero exit code also gives an empty string, so output printed before a failure is not
    // mistaken for a result.
    if (!vztest::WaitForFinished(p, 20000) || p.exitCode() != 0)
        return std::string();
    return p.readAllStandardOutput().trimmed().toStdString();
}

// ---- parsed PCM WAV ----

struct WavInfo {
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    // Points into the bytes handed to ParseWav, so it is usable only while that buffer lives and
    // stays unchanged.
    const unsigned char* samples = nullptr;
    uint32_t frames = 0;
};

// Walks the chunk list instead of expecting samples at byte 44, so chunks of other kinds are
// stepped over. Only 16-bit data gives true; some fields may already be filled when it returns
// false, so test the result before reading info.
inline bool ParseWav(const char* bytes, unsigned long size, WavInfo& info)
{
    auto u32 = [&](unsigned long at) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes + at);
        return static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    };
    auto u16 = [&](unsigned long at) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes + at);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    };
    if (!bytes || size < 44 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    unsigned long at = 12;
    bool haveFormat = false;
    while (at + 8 <= size) {
        const uint32_t chunk = u32(at + 4);
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && chunk >= 16 && at + 8 + 16 <= size) {
            info.channels = u16(at + 10);
            info.rate = u32(at + 12);
            info.bits = u16(at + 22);
            haveFormat = true;
        } else if (std::memcmp(bytes + at, "data", 4) == 0 && haveFormat) {
            // A chunk that claims more than the buffer holds is cut to what is there, and the
            // division below drops an incomplete last frame: 10 bytes of 16-bit stereo make 2
            // frames.
            const unsigned long available = std::min<unsigned long>(chunk, size - at - 8);
            const unsigned frameBytes = info.channels * (info.bits / 8u);
            // Guards the division by frameBytes here and the division by rate in ComputeFormat.
            if (frameBytes == 0 || info.rate == 0)
                return false;
            info.samples = reinterpret_cast<const unsigned char*>(bytes + at + 8);
            info.frames = static_cast<uint32_t>(available / frameBytes);
            return info.bits == 16;
        }
        // Chunks start on even offsets, so an odd length has one pad byte: a 5-byte chunk advances
        // by 8 + 5 + 1 = 14.
        at += 8 + chunk + (chunk & 1);
    }
    return false;
}

// ---- the doubles ----

class FakeSoundDataImpl : public SE_SoundDataImplIntrf {
public:
    bool ReadFile(const PL_FileSpec& file) override
    {
        const std::string bytes = ReadFileBytes(file.GetFilePath().utf8());
        // A failed read only raises the flag; a block loaded earlier stays in place.
        if (bytes.empty()) {
            m_failed = true;
            return false;
        }
        m_block = bytes;
        m_has = true;
        m_failed = false;
        return true;
    }
    bool ImportFile_priv(const PL_FileSpec& file) override { return ReadFile(file); }
    bool ImportFile_priv(const char* bytes, unsigned long size) override
    {
        m_block.assign(bytes, size);
        m_has = true;
        return true;
    }
    bool OpenFile_priv(const UT_String&, const PL_FileSpec&) override { return true; }
    unsigned long GetDataSize() override { return m_has ? m_block.size() : 0; }
    void AddData(const char* bytes, unsigned long size) override
    {
        // Bytes are appended only to a block that was loaded or imported before; the failure flag
        // is cleared in both cases.
        if (m_has)
            m_block.append(bytes, size);
        m_failed = false;
    }
    void LockData(char**) override {}
    void UnlockData(char**) override {}
    void LockData() override {}
    void UnlockData() override {}
    char** GetHandle() override
    {
        if (!m_has)
            return nullptr;
        // Refreshed at each call because assigning or appending to the string can move its
        // storage. The handle is the address of this member, so it lasts no longer than the
        // object.
        m_pointer = m_block.data();
        return &m_pointer;
    }
    bool IsReadFailed() const override { return m_failed; }

private:
    std::string m_block;
    char* m_pointer = nullptr;
    // Tells a missing block from an empty one: importing zero bytes gives a non-null handle and
    // size 0, while no block gives a null handle.
    bool m_has = false;
    bool m_failed = false;
};

class FakeSoundDataFactory : public SE_SoundDataAbstrFactory {
public:
    SE_SoundDataImplIntrf* CreateSoundData() override { return new FakeSoundDataImpl; }
};

class FakeSoundBuffer : public SE_SoundBufferIntrf {
public:
    explicit FakeSoundBuffer(const UT_SharedPtr<SE_SoundData>& data) : SE_SoundBufferIntrf(data)
    {
        SE_SoundBufferFactoryAbstract::Register(this);
    }
    ~FakeSoundBuffer() override { SE_SoundBufferFactoryAbstract::Unregister(this); }

    void ComputeFormat() override
    {
        if (!m_data || m_data->IsFormatKnown())
            return;
        unsigned long size = 0;
        const char* bytes = m_data->GetSoundDataPtr(size);
        WavInfo info;
        // Unreadable bytes leave the format unknown without an error; the factory's frame-rate
        // Create finds that out through GetSoundFormat.
        if (!ParseWav(bytes, size, info))
            return;
        SE_SoundData::SoundFormat format;
        format.m_sampleRate = info.rate;
        format.m_bitsPerSample = info.bits;
        format.m_channels = info.channels;
        format.m_duration = static_cast<float>(static_cast<double>(info.frames) / info.rate);
        m_data->SetSoundFormat(format);
    }
    void ComputeWaveForm(UT_Progress*) override
    {
        if (!m_data || m_data->LoadWFFData())
            return;
        // IsDisplayable asks for both a waveform and a known format, so the format is settled
        // first.
        ComputeFormat();
        unsigned long size = 0;
        WavInfo info;
        const char* bytes = m_data->GetSoundDataPtr(size);
        if (!ParseWav(bytes, size, info))
            return;
        // Peaks of 1/1500 s windows, scaled to a signed byte.
        auto* overview = new SE_WaveForm;
        // At 22050 Hz a window is 14.7 frames, so its bounds are truncated and windows hold 14 or
        // 15 frames. The 1e-9 absorbs rounding built up by the repeated addition; an incomplete
        // last window is left out.
        const double step = info.rate / 1500.0;
        for (double at = 0; at + step <= info.frames + 1e-9; at += step) {
            int peak[2] = {0, 0};
            for (auto i = static_cast<uint32_t>(at); i < static_cast<uint32_t>(at + step) && i < info.frames; ++i)
                for (int c = 0; c < std::min<int>(2, info.channels); ++c) {
                    const unsigned char* s = info.samples + (static_cast<size_t>(i) * info.channels + c) * 2;
                    const int v = std::abs(static_cast<int16_t>(s[0] | (s[1] << 8)));
                    peak[c] = std::max(peak[c], v);
                }
            // Mono repeats its peak so that a pair is filled either way. Channels past the second
            // are not measured.
            if (info.channels == 1)
                peak[1] = peak[0];
            // Dropping the low 8 bits turns a peak of 12000 into 46.
            overview->emplace_back(static_cast<char>(peak[0] >> 8), static_cast<char>(peak[1] >> 8));
        }
        m_data->SetWFFData(overview);
    }
    bool IsDisplayable() const override { return m_data && m_data->GetWFFData() && m_data->IsFormatKnown(); }
    bool GetWaveFormAmplitude(SE_WaveForm& pairs, double from, double to, double& duration, bool& stereo) override
    {
        SE_SoundData::SoundFormat format;
        if (!IsDisplayable() || !m_data->GetSoundFormat(format) || format.m_duration <= 0.0f)
            return false;
        const double d = format.m_duration;
        from = std::clamp(from, 0.0, d);
        to = std::clamp(to, 0.0, d);
        const SE_WaveForm& all = *m_data->GetWFFData();
        // Times map to pairs in proportion: with 3000 pairs for 2 s, the span 0.5 to 1.0 copies
        // pairs 750 to 1499. They are appended, so what the caller already had in pairs stays.
        const auto a = static_cast<size_t>(all.size() * from / d);
        const auto b = std::min(all.size(), static_cast<size_t>(all.size() * to / d));
        for (size_t i = a; i < b; ++i)
            pairs.push_back(all[i]);
        duration = to - from;
        stereo = format.m_channels == 2;
        return true;
    }
    long GetSize() const override { return 60; }
};

class FakeSoundBufferFactory : public SE_SoundBufferFactoryAbstract {
public:
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, const SE_SoundBufferDesc& desc) override
    {
        if (!data)
            return nullptr;
        auto* buffer = new FakeSoundBuffer(data);
        buffer->SetProperties(desc);
        return buffer;
    }
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int frameRate) override
    {
        if (!data)
            return nullptr;
        auto* buffer = new FakeSoundBuffer(data);
        buffer->ComputeFormat();
        SE_SoundData::SoundFormat format;
        // The buffer registered itself when constructed, so it is deleted before the throw; its
        // destructor takes it off the register.
        if (!data->GetSoundFormat(format)) {
            delete buffer;
            throw std::runtime_error("can't open sound file");
        }
        SE_SoundBufferDesc desc;
        desc.m_outTime = format.m_duration;
        // The cast truncates after adding one: 2 s at 24 frames per second stops at 49, and 1.5 s
        // at 12 stops at 19.
        desc.m_stopFrame = static_cast<uint32_t>(format.m_duration * frameRate + 1);
        buffer->SetProperties(desc);
        return buffer;
    }
    SE_SoundBufferIntrf* Clone(SE_SoundBufferIntrf* buffer) override
    {
        if (!buffer)
            return nullptr;
        auto* copy = new FakeSoundBuffer(buffer->GetSoundData());
        copy->SetProperties(buffer->GetProperties());
        return copy;
    }
    SE_SoundDataIteratorInterface* GetIterator(SE_SoundBufferIntrf*) override { return new SE_SoundDataIteratorInterface; }
};

// Counts the messages shown.
class RecordingMessages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        types.push_back(type);
        texts.push_back(text.utf8());
        return 1;
    }
    // Entries of types and texts with the same index belong to the same message.
    std::vector<int> types;
    std::vector<std::string> texts;
};

inline int TwelveFps() { return 12; }
inline int TwentyFourFps() { return 24; }

// Installs the doubles, a project folder with its sound manager and a frame
// rate for one test; removes them afterwards.
class SoundEnvironment {
public:
    explicit SoundEnvironment(AS_SoundLevel::FrameRateSource rate = &TwentyFourFps)
    {
        // The static pointers refer to members of this object. Use one environment at a time,
        // because the destructor sets them to null instead of restoring earlier values.
        SE_SoundDataAbstrFactory::m_impl = &m_dataFactory;
        SE_SoundBufferFactoryAbstract::m_impl = &m_bufferFactory;
        AS_SoundLevel::SetFrameRateSource(rate);
        QDir().mkpath(QString::fromStdString(projectPath()));
        m_manager.SetRootDirectory(PL_FileSpec(UT_String(projectPath().c_str())));
        AS_SoundFileManager::SetInstance(&m_manager);
    }
    ~SoundEnvironment()
    {
        // Runs before the members are destroyed, so none of the static pointers outlives its
        // target.
        AS_SoundFileManager::SetInstance(nullptr);
        AS_SoundLevel::SetFrameRateSource(nullptr);
        SE_SoundBufferFactoryAbstract::m_impl = nullptr;
        SE_SoundDataAbstrFactory::m_impl = nullptr;
    }
    std::string projectPath() const { return m_dir.file("Project.vzpd"); }
    std::string soundPath(const std::string& name) const { return projectPath() + "/Sound/" + name; }
    std::string file(const std::string& name) const { return m_dir.file(name); }
    // A tone file outside the project.
    PL_FileSpec Tone(const std::string& name, double seconds, int rate = 22050, int channels = 1, double freq = 440)
    {
        // An existing file of the same name is overwritten.
        WriteFileBytes(file(name), MakeToneWav(rate, channels, seconds, freq));
        return PL_FileSpec(UT_String(file(name).c_str()));
    }
    AS_SoundFileManager& manager() { return m_manager; }

private:
    // Declared first, so the folder exists before the constructor body asks for projectPath() and
    // is destroyed after the manager that was rooted in it.
    TestTempDir m_dir;
    FakeSoundDataFactory m_dataFactory;
    FakeSoundBufferFactory m_bufferFactory;
    AS_SoundFileManager m_manager;
};
