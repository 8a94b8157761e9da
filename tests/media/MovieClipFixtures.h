#pragma once
// Movies written by ffmpeg at test time (once per test program run), and
// the pictures ffmpeg's own program extracts from them at a frame rate.

#include "support/RunQueueClock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <string>

namespace movieclip {

inline QByteArray Run(const QStringList& args, bool* ok = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    const bool done = vztest::WaitForFinished(p, 120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? p.readAllStandardOutput() : QByteArray();
}

inline QString Folder()
{
    static QTemporaryDir dir(QDir::tempPath() + "/vzmovieclip-XXXXXX");
    return dir.path();
}

// Frame size of the picture fixtures.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// t12, t48: testsrc at 12 and 48 pictures a second for 2 s (H.264);
// t29: 12 a second for 2.9 s; rgba: a qtrle movie whose alpha runs across
// the picture; soundonly: an AAC sine in M4A; sine: t12's pictures with a
// 16-bit sine track; badsound: the same with its sound track's codec made
// unknown; cut, cutstart: t12 cut to 40% (index at the end, so gone; index
// at the start, so pictures missing); noise: bytes that are no movie.
inline QString Fixture(const std::string& name)
{
    static std::map<std::string, QString> made;
    if (auto it = made.find(name); it != made.end())
        return it->second;
    const QString size = QString("%1x%2").arg(kWidth).arg(kHeight);
    const QString out = Folder() + "/" + QString::fromStdString(name);
    auto testsrc = [&](int rate, const char* seconds) {
        return QString("testsrc=size=%1:rate=%2:duration=%3").arg(size).arg(rate).arg(seconds);
    };
    QString path;
    bool ok = false;
    if (name == "t12" || name == "t48" || name == "t29") {
        path = out + ".mp4";
        const int rate = name == "t48" ? 48 : 12;
        Run({"-f", "lavfi", "-i", testsrc(rate, name == "t29" ? "2.9" : "2"), "-c:v", "libx264", "-pix_fmt",
             "yuv420p", path},
            &ok);
    } else if (name == "rgba") {
        path = out + ".mov";
        Run({"-f", "lavfi", "-i",
             testsrc(12, "1") + ",format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*4'", "-c:v", "qtrle",
             "-pix_fmt", "argb", path},
            &ok);
    } else if (name == "soundonly") {
        path = out + ".m4a";
        Run({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", path}, &ok);
    } else if (name == "sine" || name == "badsound") {
        path = out + ".mov";
        Run({"-f", "lavfi", "-i", testsrc(12, "1"), "-f", "lavfi", "-i",
             "sine=frequency=330:duration=1:sample_rate=22050", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
             "pcm_s16le", "-shortest", path},
            &ok);
        if (ok && name == "badsound") {
            QFile file(path);
            ok = file.open(QIODevice::ReadWrite);
            QByteArray bytes = file.readAll();
            // The sound description's codec ('sowt') becomes one nobody knows.
            const int at = bytes.indexOf("sowt");
            ok = ok && at > 0;
            if (ok) {
                bytes.replace(at, 4, "zqzq");
                file.seek(0);
                ok = file.write(bytes) == bytes.size();
            }
        }
    } else if (name == "cut" || name == "cutstart") {
        path = out + ".mp4";
        QStringList args{"-f", "lavfi", "-i", testsrc(12, "2"), "-c:v", "libx264", "-pix_fmt", "yuv420p"};
        if (name == "cutstart")
            args << "-movflags" << "+faststart";
        Run(args << path, &ok);
        if (ok)
            ok = QFile::resize(path, QFile(path).size() * 4 / 10);
    } else if (name == "noise") {
        path = out + ".mov";
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly);
        QByteArray bytes;
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 7919 + 13) & 0xFF));
        ok = ok && file.write(bytes) == bytes.size();
    }
    if (!ok)
        path.clear();
    made[name] = path;
    return path;
}

// The pictures ffmpeg's program extracts at rate pictures a second, as RGBA
// rows, one QByteArray of width x height x 4 bytes each.
inline std::vector<QByteArray> Extracted(const QString& movie, int rate)
{
    const QByteArray all = Run({"-i", movie, "-vf", QString("fps=%1").arg(rate), "-pix_fmt", "rgba", "-f",
                                "rawvideo", "-"});
    std::vector<QByteArray> frames;
    const int size = kWidth * kHeight * 4;
    for (int at = 0; at + size <= all.size(); at += size)
        frames.push_back(all.mid(at, size));
    return frames;
}

} // namespace movieclip
