#pragma once
// Sound files written by sox and ffmpeg at test time (one folder per test
// program run), the references they decode to, and sounds made from bytes.

#include "core/base/UT_SharedPtr.h"
#include "document/sound/SE_SoundData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace soundfx {

// The folder the fixtures are written to (made on first use).
QString Folder();
// Runs a program; its standard output, empty (with ok false) when it fails.
QByteArray Run(const QString& program, const QStringList& args, bool* ok = nullptr);
// Writes a fixture once per run and gives its path: wav16, wav8, aiff,
// aifc, au (µ-law), mp3, m4a (sweeps and speech-like tones), mp3long.
QString Fixture(const std::string& name);
QByteArray ReadFile(const QString& path);
// A project sound holding the file's bytes under its file name.
UT_SharedPtr<SE_SoundData> SoundOf(const QString& path);
UT_SharedPtr<SE_SoundData> SoundOf(const QByteArray& bytes, const QString& name);

// Samples as sox (PCM files) or ffmpeg (compressed ones) decode them at
// that format: 16-bit native signed, or 8-bit unsigned.
std::vector<uint8_t> Reference(const QString& path, unsigned long rate, int bits, int channels, bool withFfmpeg);
// Signal-to-noise ratio of b against a (16-bit samples), after the best
// gain for b, over their common length; in dB.
double Snr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

} // namespace soundfx
