// The training corpus tool (tools/lipsync): what a voice that draws noise
// sounds like must not hang on what else drew from the C library's rand()
// before the tool ran, or two runs of the recipe give other models.
#include "support/ChildProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>

#ifdef VZ_LIPSYNC_CORPUS

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(LipsyncCorpusTool, NoisyVoicesSoundTheSameWhateverDrewNumbersBeforeTheToolRan)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // espeak-ng's en-us+f2 breathes and flite's slt has unvoiced excitation:
    // both draw their noise from rand().
    const QString plan = dir.filePath("plan.tsv");
    {
        QFile f(plan);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("breathy\tespeak\ten-us+f2\t165\t50\tShe sells sea shells by the shore.\n"
                "excited\tflite\tslt\t100\t0\tFive fine fish swam past the dock.\n");
    }
    const QString mark = dir.filePath("drew");
    QProcessEnvironment early = QProcessEnvironment::systemEnvironment();
    early.insert("LD_PRELOAD", VZ_TEST_DRAWS_RAND_EARLY);
    early.insert("VZ_TEST_RAND_MARK", mark);
    // A sanitised tool wants its runtime loaded first; the preloaded library
    // has none and needs none.
    const QString asan = early.value("ASAN_OPTIONS");
    early.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");

    for (const char* run : {"plain", "early"}) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(run));
        const bool drawing = std::string(run) == "early";
        const vztest::ChildResult r =
            vztest::RunChild(VZ_LIPSYNC_CORPUS, {plan, dir.filePath(run)}, 120000,
                             drawing ? early : QProcessEnvironment::systemEnvironment());
        ASSERT_TRUE(r.Ok()) << r.Report();
    }
    ASSERT_TRUE(QFile::exists(mark)) << "the preloaded library did not run";
    for (const char* id : {"breathy", "excited"}) {
        SCOPED_TRACE(id);
        const QByteArray plain = Bytes(dir.filePath(QString("plain/%1.native.wav").arg(id)));
        ASSERT_GT(plain.size(), 8000);
        EXPECT_TRUE(plain == Bytes(dir.filePath(QString("early/%1.native.wav").arg(id))));
        EXPECT_EQ(Bytes(dir.filePath(QString("plain/%1.phn").arg(id))),
                  Bytes(dir.filePath(QString("early/%1.phn").arg(id))));
    }
}

} // namespace

#endif
