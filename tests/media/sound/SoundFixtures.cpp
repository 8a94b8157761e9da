/*
 * Builds test sounds by running sox and ffmpeg as child processes in one temporary folder, and
 * reads them back as bytes, sound objects or decoded samples. Fixture looks up a command line by
 * name, fills in the paths and hands it to Run; a later call finds the file in the folder and
 * skips the encoder. SoundOf wraps bytes in a sound object, while Reference lets the outside
 * programs decode a file, so that Snr can compare two decodings. A program that fails or a file
 * that does not open gives an empty result and no exception, so callers have to check for it.
 */
#include "media/sound/SoundFixtures.h"
#include "support/RunQueueClock.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <map>

namespace soundfx {

QString Folder()
{
    // Made on the first call and removed with its contents when the program's statics are
    // destroyed, so files written by one test can be reused by the next.
    static QTemporaryDir dir;
    return dir.path();
}

QByteArray Run(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    // The exit code means something only after a normal exit, so a crashed program is ruled out
    // before its code is read.
    const bool done = vztest::WaitForFinished(p, 120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    // Output of a failed run is dropped, so half a decoding cannot pass for a short one.
    return done ? p.readAllStandardOutput() : QByteArray();
}

namespace {

struct Recipe {
    const char* file;
    QStringList make; // the sox or ffmpeg arguments after the program
    bool ffmpeg;
};

QString path(const QString& file) { return Folder() + "/" + file; }

// A source both encoders start from: a rising sweep on the left, a
// syllable-like tone (a vowel buzz pulsed four times a second) on the right.
QString speechSource()
{
    const QString src = path("source.wav");
    if (!QFile::exists(src))
        Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", src, "synth", "3.1", "sine", "200-2400", "sawtooth",
                    "140", "tremolo", "4", "90", "gain", "-6"});
    return src;
}

} // namespace

QString Fixture(const std::string& name)
{
    // "%1" stands for the output path and "%S" for the shared speech source; the closing flag
    // picks ffmpeg over sox.
    static const std::map<std::string, Recipe> recipes = {
        {"wav16", {"sweep16.wav", {"-n", "-r", "44100", "-c", "2", "-b", "16", "%1", "synth", "1.3", "sine", "300-3000",
                                   "sine", "440", "gain", "-3"}, false}},
        {"wav8", {"tone8.wav", {"-n", "-r", "11025", "-c", "1", "-b", "8", "%1", "synth", "0.71", "sine", "500-900",
                                "gain", "-2"}, false}},
        {"aiff", {"sweep.aiff", {"-n", "-r", "22050", "-c", "2", "-b", "16", "%1", "synth", "0.9", "sine", "200-2000",
                                 "square", "330", "gain", "-6"}, false}},
        {"aifc", {"sweep.aifc", {"-n", "-r", "32000", "-c", "1", "-b", "16", "-t", "aifc", "%1", "synth", "0.6", "sine",
                                 "100-5000", "gain", "-3"}, false}},
        {"au", {"speech.au", {"-n", "-r", "8000", "-c", "1", "-e", "mu-law", "%1", "synth", "1.1", "sawtooth", "120",
                              "tremolo", "5", "80"}, false}},
        {"mp3", {"speech.mp3", {"-y", "-v", "error", "-i", "%S", "-c:a", "libmp3lame", "-b:a", "128k", "%1"}, true}},
        {"m4a", {"speech.m4a", {"-y", "-v", "error", "-i", "%S", "-c:a", "aac", "-aac_pns", "0", "-b:a", "128k", "%1"}, true}},
    };
    const auto it = recipes.find(name);
    if (it == recipes.end())
        return QString();
    const QString out = path(it->second.file);
    if (QFile::exists(out))
        return out;
    QStringList args;
    // Only an argument that is a placeholder as a whole is replaced. speechSource() runs just for
    // "%S", so the sox recipes never cause source.wav to be made.
    for (const QString& a : it->second.make)
        args << (a == "%1" ? out : a == "%S" ? speechSource() : a);
    Run(it->second.ffmpeg ? "ffmpeg" : "sox", args);
    return QFile::exists(out) ? out : QString();
}

QByteArray ReadFile(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

UT_SharedPtr<SE_SoundData> SoundOf(const QByteArray& bytes, const QString& name)
{
    UT_SharedPtr<SE_SoundData> sound(new SE_SoundData());
    sound->ImportFile_priv(bytes.constData(), (unsigned long)bytes.size(), UT_String(name));
    return sound;
}

UT_SharedPtr<SE_SoundData> SoundOf(const QString& file) { return SoundOf(ReadFile(file), QFileInfo(file).fileName()); }

std::vector<uint8_t> Reference(const QString& file, unsigned long rate, int bits, int channels, bool withFfmpeg)
{
    QByteArray raw;
    if (withFfmpeg) {
        // Both branches ask for headerless samples, little-endian at 16 bits and unsigned at 8, so
        // the bytes are laid out alike whichever program decodes.
        raw = Run("ffmpeg", {"-v", "error", "-i", file, "-f", bits == 8 ? "u8" : "s16le", "-acodec",
                             bits == 8 ? "pcm_u8" : "pcm_s16le", "-ar", QString::number(rate), "-ac",
                             QString::number(channels), "-"});
    } else {
        raw = Run("sox", {"-V1", file, "-t", "raw", "-e", bits == 8 ? "unsigned-integer" : "signed-integer", "-b",
                          QString::number(bits), "-L", "-r", QString::number(rate), "-c", QString::number(channels),
                          "-"});
    }
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

double Snr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const size_t n = std::min(a.size(), b.size()) / 2;
    std::vector<double> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        int16_t s, t;
        std::memcpy(&s, &a[2 * i], 2);
        std::memcpy(&t, &b[2 * i], 2);
        x[i] = s;
        y[i] = t;
    }
    double xy = 0, yy = 0;
    for (size_t i = 0; i < n; ++i) {
        xy += x[i] * y[i];
        yy += y[i] * y[i];
    }
    // The least-squares gain: x = {2, 4} and y = {1, 2} give 10 / 5 = 2 and no noise, so a mere
    // volume difference costs nothing. A silent b would divide by zero and keeps a gain of 1.
    const double gain = yy > 0 ? xy / yy : 1.0;
    double signal = 0, noise = 0;
    for (size_t i = 0; i < n; ++i) {
        signal += x[i] * x[i];
        noise += (x[i] - gain * y[i]) * (x[i] - gain * y[i]);
    }
    // An exact match leaves no noise to divide by and reports 200 dB; so do inputs without a
    // common sample.
    return noise > 0 ? 10.0 * std::log10(signal / noise) : 200.0;
}

} // namespace soundfx
