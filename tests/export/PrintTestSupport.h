#pragma once
// Pieces of the print tests: numbered pictures of distinct colours, the
// PDF readers (qpdf, pdfinfo, pdftoppm, Ghostscript), colour boxes in a
// render, and a private CUPS scheduler on a local socket whose one queue
// ("vzq") hands every job to a backend that keeps the document and the copy
// count and options the scheduler gave it.
#include "support/RunQueueClock.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace prtest {

inline QColor FrameColour(int i) { return QColor::fromHsv((i * 40) % 360, 255, 220); }

// count pictures of width x height, frame i filled with FrameColour(i),
// named as the frame renderer names them.
inline void MakePictures(const QString& folder, int count, int width = 40, int height = 30)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(FrameColour(i));
        image.save(QDir(folder).filePath(QString::asprintf("output%04d.png", i + 1)), "PNG");
    }
}

struct Run {
    int exitCode = -1;
    QByteArray out;
};

inline Run Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!vztest::WaitForFinished(p, 120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput() + p.readAllStandardError();
    return r;
}

inline int PdfPages(const QString& pdf)
{
    const Run r = Tool("pdfinfo", {pdf});
    for (const QByteArray& line : r.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

inline bool QpdfAccepts(const QString& pdf) { return Tool("qpdf", {"--check", pdf}).exitCode == 0; }

// Every page rendered by pdftoppm at dpi.
inline std::vector<QImage> RenderPdf(const QString& pdf, int dpi)
{
    QTemporaryDir dir;
    // Without anti-aliasing: hairlines stay whole pixels of ink.
    Tool("pdftoppm", {"-r", QString::number(dpi), "-aa", "no", "-aaVector", "no", "-png", pdf, dir.filePath("page")});
    std::vector<QImage> pages;
    const QStringList names = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    for (const QString& n : names)
        pages.push_back(QImage(dir.filePath(n)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

// Every page of a PDF or PostScript file rendered by Ghostscript at dpi.
inline std::vector<QImage> RenderGhostscript(const QString& file, int dpi)
{
    QTemporaryDir dir;
    Tool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r" + QString::number(dpi),
                "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", "-o", dir.filePath("page%03d.png"), file});
    std::vector<QImage> pages;
    const QStringList names = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    for (const QString& n : names)
        pages.push_back(QImage(dir.filePath(n)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

inline bool Near(QRgb p, const QColor& c, int tolerance = 24)
{
    return std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance &&
           std::abs(qBlue(p) - c.blue()) <= tolerance;
}

// Ink of lines and text, not the pictures' colours.
inline bool Dark(QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) < 90; }

// The bounding box of the pixels of one colour (empty when none).
inline QRect ColourBox(const QImage& image, const QColor& c)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (Near(row[x], c)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

inline int DarkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += Dark(image.pixel(x, y));
    return n;
}

// A scheduler of the test's own: config, spool, logs and the socket under a
// temporary folder; CUPS_SERVER points the client library at it.
class PrivateCups {
public:
    PrivateCups()
    {
        const QString r = m_root.path();
        for (const char* d : {"conf", "spool/tmp", "cache", "state", "bin/backend", "log", "out"})
            QDir().mkpath(r + "/" + d);
        QFile::setPermissions(r, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QFile::link("/usr/lib/cups/daemon", r + "/bin/daemon");
        QFile::link("/usr/lib/cups/filter", r + "/bin/filter");
        Write(r + "/bin/backend/vzfile",
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct vzfile \"Unknown\" \"Test file printer\"'; exit 0; fi\n"
              "out=" + r + "/out/job-$1\n"
              "printf 'copies=%s\\noptions=%s\\n' \"$4\" \"$5\" > \"$out.part\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.pdf\"; else cat > \"$out.pdf\"; fi\n"
              "mv \"$out.part\" \"$out.txt\"\n");
        // Mode 0700: the scheduler runs such a backend as its own user.
        QFile::setPermissions(r + "/bin/backend/vzfile", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Write(r + "/conf/cupsd.conf", "Listen " + r + "/cups.sock\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
                                      "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        Write(r + "/conf/cups-files.conf",
              "ServerRoot " + r + "/conf\nRequestRoot " + r + "/spool\nTempDir " + r + "/spool/tmp\nCacheDir " + r +
                  "/cache\nStateDir " + r + "/state\nServerBin " + r + "/bin\nDataDir /usr/share/cups\nErrorLog " + r +
                  "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r + "/log/page_log\nSystemGroup root\n");
        m_daemon.start(Cupsd(), {"-f", "-c", r + "/conf/cupsd.conf", "-s", r + "/conf/cups-files.conf"});
        m_daemon.waitForStarted();
        for (int i = 0; i < 200 && !QFile::exists(Socket()); ++i)
            QThread::msleep(50);
        qputenv("CUPS_SERVER", Socket().toLocal8Bit());
        // The client library keeps the server it first found: point it here.
        SetServer(Socket());
        m_ready = QFile::exists(Socket()) &&
                  Tool("lpadmin", {"-h", Socket(), "-p", "vzq", "-E", "-v", "vzfile:/"}).exitCode == 0;
    }
    ~PrivateCups()
    {
        qunsetenv("CUPS_SERVER");
        SetServer(QString());
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
    static QString Cupsd()
    {
        const QString found = QStandardPaths::findExecutable("cupsd");
        return found.isEmpty() ? QStandardPaths::findExecutable("cupsd", {"/usr/sbin"}) : found;
    }
    bool Ready() const { return m_ready; }
    QString Socket() const { return m_root.filePath("cups.sock"); }
    // The job's document and what the backend was told ("copies=", "options=").
    struct Job {
        QString pdf;
        QByteArray attributes;
    };
    // Waits for the next job the backend finishes.
    bool WaitJob(Job& job, int index)
    {
        const QString out = m_root.filePath("out");
        for (int i = 0; i < 400; ++i) {
            const QStringList done = QDir(out).entryList({"*.txt"}, QDir::Files, QDir::Name);
            if (done.size() > index) {
                QFile f(QDir(out).filePath(done[index]));
                f.open(QIODevice::ReadOnly);
                job.attributes = f.readAll();
                job.pdf = QDir(out).filePath(QFileInfo(done[index]).completeBaseName() + ".pdf");
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }
    static int Copies(const Job& job)
    {
        for (const QByteArray& line : job.attributes.split('\n'))
            if (line.startsWith("copies="))
                return line.mid(7).toInt();
        return -1;
    }
    static bool NoCollate(const Job& job) { return job.attributes.contains("nocollate"); }

    // Points the client library at a scheduler (empty: the default one).
    static void SetServer(const QString& server)
    {
        QLibrary cups;
        cups.setFileNameAndVersion("cups", 2);
        using Set = void (*)(const char*);
        if (auto set = reinterpret_cast<Set>(cups.resolve("cupsSetServer")))
            set(server.isEmpty() ? nullptr : server.toLocal8Bit().constData());
    }
private:
    static void Write(const QString& path, const QString& text)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    }
    QTemporaryDir m_root{QDir::tempPath() + "/vzcups-XXXXXX"};
    QProcess m_daemon;
    bool m_ready = false;
};

} // namespace prtest
