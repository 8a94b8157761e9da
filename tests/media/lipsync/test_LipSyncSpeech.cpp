// The committed speech fixture (a human voice the models never heard, with
// its 10 ms mouth track from a forced phone alignment) as a sound cell: its WAV is brought to 22.05 kHz
// stereo by sox, read back through the media library's own sound path
// (decoded and resampled to 8 kHz mono) and turned into frame codes by the
// registered converter. The codes are compared with the track at 24 fps,
// beside the best a silence detector does on the same frames.
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/sound/SE_SoundData.h"
#include "media/lipsync/LS_LipSincer.h"
#include "media/lipsync/LS_ParmFile.h"

#include "LipsyncReference.h"
#include "support/RunQueueClock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kFixture = QStringLiteral(VZ_SOURCE_ROOT "/tests/media/data/lipsync-human-cards");
constexpr double kRate = 24.0;
// The fixture's length: 28020 samples at 8 kHz, 348 analysis frames.
constexpr double kPeriod = 28020.0 / 8000.0;
constexpr std::size_t kTrackFrames = 348;
// How far above the best silence detector the codes must agree.
constexpr double kLeadOverSilenceDetector = 0.10;

class QuietProgress : public SE_SoundConverterProgressIntrf {
public:
    void Show() override {}
    void Hide() override {}
    void SetBuffNumber(int) override {}
    void SetMax(int) override {}
    bool StepTo(int) override { return true; }
};

std::string Track()
{
    QFile f(kFixture + ".mouths");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().trimmed().toStdString();
}

bool Sox(const QStringList& args)
{
    QProcess p;
    p.start("sox", args);
    return vztest::WaitForFinished(p, 120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct SpeechCell {
    std::unique_ptr<SE_SoundBufferIntrf> buffer;
    AS_DopeSheetSoundCell cell;
    double seconds = 0;
};

// A cell playing the file loops times from frame 0, computed at 24 fps.
SpeechCell Computed(const QString& file, unsigned loops)
{
    SpeechCell out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    UT_SharedPtr<SE_SoundData> sound(new SE_SoundData());
    if (!sound->ImportFile_priv(bytes.constData(), (unsigned long)bytes.size(), UT_String("speech.wav")))
        return out;
    SE_SoundBufferFactoryAbstract* factory = SE_SoundBufferFactoryAbstract::m_impl;
    std::unique_ptr<SE_SoundBufferIntrf> whole(factory->Create(sound, int(kRate)));
    SE_SoundData::SoundFormat format;
    if (!whole || !sound->GetSoundFormat(format))
        return out;
    out.seconds = format.m_duration;
    SE_SoundBufferDesc desc;
    desc.m_inTime = 0.0f;
    desc.m_outTime = float(format.m_duration);
    desc.m_loopCount = loops;
    desc.m_stopFrame = uint32_t(std::ceil(format.m_duration * loops * kRate)) + 2;
    out.buffer.reset(factory->Create(sound, desc));
    if (!out.buffer)
        return out;
    out.cell = AS_DopeSheetSoundCell(out.buffer.get());
    QuietProgress progress;
    SE_SoundConverterFactory::_instance->Converter()->CoreLipSyncCompute(&out.cell, kRate, &progress);
    return out;
}

// Share of frames first .. last - 1 whose code is the track's mouth at the
// frame's centre moved by shift frames (the track repeats with the sound).
double Agreement(const std::vector<char>& codes, const std::string& track, int first, int last, int shift = 0)
{
    int right = 0, total = 0;
    for (int k = first; k < last && k < int(codes.size()); ++k) {
        const double t = std::fmod((k + 0.5 + shift) / kRate, kPeriod);
        const int i = std::clamp(int(std::lround((t - 0.0125) / 0.01)), 0, int(track.size()) - 1);
        right += codes[size_t(k)] == LipSincer::MouthCode(track[size_t(i)]);
        ++total;
    }
    return total ? double(right) / total : 0.0;
}

// The best agreement a silence detector reaches over the same frames: the
// rest mouth below an energy level, B above, at the level best for them.
double SilenceDetectorAgreement(const std::string& track, int first, int last)
{
    QFile f(kFixture + ".wav");
    if (!f.open(QIODevice::ReadOnly))
        return 1.0;
    const QByteArray bytes = f.readAll();
    const std::vector<double> energies =
        lipsynctest::FrameEnergiesDb(lipsync::ReadWave8k(std::string(bytes.constData(), size_t(bytes.size()))));
    std::vector<double> e;
    std::string mouths;
    for (int k = first; k < last; ++k) {
        const double t = std::fmod((k + 0.5) / kRate, kPeriod);
        const int i = std::clamp(int(std::lround((t - 0.0125) / 0.01)), 0, int(track.size()) - 1);
        e.push_back(energies[std::min(size_t(i), energies.size() - 1)]);
        mouths.push_back(track[size_t(i)]);
    }
    return lipsynctest::TunedEnergyAccuracy(e, mouths);
}

// The shift (in frames) at which the codes agree best with the track.
int BestShift(const std::vector<char>& codes, const std::string& track, int first, int last)
{
    int best = 0;
    double bestAgreement = -1;
    for (int shift = -3; shift <= 3; ++shift) {
        const double a = Agreement(codes, track, first, last, shift);
        if (a > bestAgreement + 1e-9) {
            bestAgreement = a;
            best = shift;
        }
    }
    return best;
}

class LipSyncSpeech : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_track = Track();
        ASSERT_EQ(m_track.size(), kTrackFrames);
        ASSERT_NE(SE_SoundConverterFactory::_instance, nullptr);
        ASSERT_NE(SE_SoundBufferFactoryAbstract::m_impl, nullptr);
    }
    QString Made(const QString& name, const QStringList& effects)
    {
        const QString path = m_dir.filePath(name);
        QStringList args{kFixture + ".wav", "-r", "22050", "-c", "2", "-b", "16", path};
        EXPECT_TRUE(Sox(args + effects)) << name.toStdString();
        return path;
    }
    QTemporaryDir m_dir;
    std::string m_track;
};

// At 22.05 kHz stereo the lead over a silence detector that the
// recogniser's own data test asks at 10 ms holds frame by frame at 24 fps.
TEST_F(LipSyncSpeech, TheFixtureAgreesWithItsTrack)
{
    SpeechCell s = Computed(Made("fixture.wav", {}), 1);
    ASSERT_NEAR(s.seconds, kPeriod, 0.01);
    const std::vector<char>& codes = s.cell.GetMouths();
    EXPECT_EQ(int(codes.size()), int(std::lround(kPeriod * kRate)));
    const double a = Agreement(codes, m_track, 0, int(codes.size()));
    const double bar = SilenceDetectorAgreement(m_track, 0, int(codes.size()));
    RecordProperty("agreement", std::to_string(a));
    RecordProperty("silence_detector", std::to_string(bar));
    EXPECT_GE(a, bar + kLeadOverSilenceDetector);
}

// Repeated to 40 s the sound takes three chunks; the last one (from 32 s)
// agrees as well and at the same shift as the first: no drift.
TEST_F(LipSyncSpeech, FortySecondsStayInStepInTheLastChunk)
{
    SpeechCell s = Computed(Made("forty.wav", {"repeat", "12", "trim", "0", "40"}), 1);
    ASSERT_NEAR(s.seconds, 40.0, 0.01);
    const std::vector<char>& codes = s.cell.GetMouths();
    ASSERT_EQ(codes.size(), 960u);
    const int firstShift = BestShift(codes, m_track, 0, 384);
    const int lastShift = BestShift(codes, m_track, 768, 960);
    const double last = Agreement(codes, m_track, 768, 960);
    RecordProperty("last_chunk_agreement", std::to_string(last));
    EXPECT_GE(last, SilenceDetectorAgreement(m_track, 768, 960) + kLeadOverSilenceDetector);
    EXPECT_EQ(lastShift, firstShift);
}

// A clip played twice gives codes for both passes, each agreeing with the
// track.
TEST_F(LipSyncSpeech, ALoopCountOfTwoGivesCodesForBothPasses)
{
    const QString file = Made("twice.wav", {});
    SpeechCell s = Computed(file, 2);
    ASSERT_TRUE(s.buffer);
    {
        // The recogniser hears what the clip iterator plays: both passes,
        // sample for sample the same as the sound played once, twice over.
        SE_SoundBufferDesc once = s.buffer->GetProperties();
        once.m_loopCount = 1;
        std::unique_ptr<SE_SoundBufferIntrf> single(
            SE_SoundBufferFactoryAbstract::m_impl->Create(s.buffer->GetSoundData(), once));
        std::vector<short> played[2];
        SE_SoundBufferIntrf* buffers[2] = {single.get(), s.buffer.get()};
        for (int k = 0; k < 2; ++k) {
            std::unique_ptr<SE_SoundDataIteratorInterface> it(SE_SoundBufferFactoryAbstract::m_impl->GetIterator(buffers[k]));
            ASSERT_TRUE(it);
            it->Begin(8000, 16, 1);
            std::vector<short> chunk(4096);
            unsigned long n = chunk.size();
            while (it->FillNextBuffer(chunk.data(), n)) {
                played[k].insert(played[k].end(), chunk.begin(), chunk.begin() + long(n));
                n = chunk.size();
            }
        }
        ASSERT_GE(played[0].size(), size_t(28000));
        ASSERT_EQ(played[1].size(), 2 * played[0].size());
        EXPECT_TRUE(std::equal(played[0].begin(), played[0].end(), played[1].begin()));
        EXPECT_TRUE(std::equal(played[0].begin(), played[0].end(), played[1].begin() + long(played[0].size())));
    }
    const std::vector<char>& codes = s.cell.GetMouths();
    const int pass = int(std::lround(kPeriod * kRate));
    ASSERT_EQ(int(codes.size()), int(std::lround(2 * kPeriod * kRate)));
    EXPECT_GE(Agreement(codes, m_track, 0, pass), SilenceDetectorAgreement(m_track, 0, pass) + kLeadOverSilenceDetector);
    EXPECT_GE(Agreement(codes, m_track, pass, int(codes.size())),
              SilenceDetectorAgreement(m_track, pass, int(codes.size())) + kLeadOverSilenceDetector);
}

} // namespace
