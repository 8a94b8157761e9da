#pragma once
// Helpers for the widget-kit tests: localizers that resolve resource names in
// a test folder, a scope that puts the base localizer back, and ImageMagick
// for fixtures and reference images.

#include "gui/kit/DUV_Localizer.h"
#include "support/RunQueueClock.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Resolves names that exist in its folder there; other names pass unchanged.
class FolderLocalizer : public DUV_Localizer {
public:
    explicit FolderLocalizer(QString folder, QMap<QString, QString> fixed = {})
        : m_folder(std::move(folder)), m_fixed(std::move(fixed)) {}
    QString GetString(const QString& text) const override
    {
        if (text.isNull())
            return text;
        return QString(text).remove('&');
    }
    QString GetResourcePath(const QString& name) const override
    {
        if (name.isNull())
            return name;
        if (m_fixed.contains(name))
            return m_fixed.value(name);
        const QString path = QDir(m_folder).absoluteFilePath(name);
        return !m_folder.isEmpty() && QFileInfo(path).isFile() ? path : name;
    }
    QString GetHelpString(const QString& key) const override
    {
        return key.isNull() ? key : "help:" + key;
    }

private:
    QString m_folder;
    QMap<QString, QString> m_fixed;
};

// Registers a localizer for one test and drops it afterwards.
class LocalizerScope {
public:
    explicit LocalizerScope(DUV_Localizer* localizer) { DUV_Localizer::Register(localizer); }
    ~LocalizerScope() { DUV_Localizer::Register(nullptr); }
    LocalizerScope(const LocalizerScope&) = delete;
    LocalizerScope& operator=(const LocalizerScope&) = delete;
};

// Runs ImageMagick's convert with an argument list (never a shell).
inline void RunConvert(const QStringList& args)
{
    QProcess p;
    p.start("convert", args);
    ASSERT_TRUE(vztest::WaitForFinished(p, 60000)) << "convert did not finish";
    ASSERT_EQ(p.exitCode(), 0) << "convert " << args.join(' ').toStdString() << ": "
                               << p.readAllStandardError().toStdString();
}

// A GIF movie of solid frames, each shown for delay hundredths of a second,
// looping for ever.
inline void MakeGif(const QString& path, QSize size, const QStringList& colours, int delay = 10)
{
    QStringList args{"-delay", QString::number(delay), "-size",
                     QString("%1x%2").arg(size.width()).arg(size.height())};
    for (const QString& c : colours)
        args << "xc:" + c;
    args << "-loop" << "0" << path;
    RunConvert(args);
}

// A one-frame GIF that loops for ever. ImageMagick writes no loop block for a
// single frame, so the NETSCAPE2.0 extension goes in after the global colour
// table by hand.
inline void MakeLoopingOneFrameGif(const QString& path, QSize size, const QString& colour, int delay = 10)
{
    MakeGif(path, size, {colour}, delay);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray gif = f.readAll();
    f.close();
    ASSERT_GT(gif.size(), 13);
    const unsigned char flags = static_cast<unsigned char>(gif[10]);
    const int table = (flags & 0x80) ? 3 * (1 << ((flags & 7) + 1)) : 0;
    const QByteArray loop = QByteArray("\x21\xff\x0b", 3) + "NETSCAPE2.0" + QByteArray("\x03\x01\x00\x00\x00", 5);
    gif.insert(13 + table, loop);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(gif);
}

// Waits until the condition holds, running the event loop; false on timeout.
template <typename Condition>
inline bool WaitUntil(Condition condition, int timeoutMs = 5000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}
