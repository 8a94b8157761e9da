#include "import/dispatch/IM_ImportReasons.h"

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <QByteArray>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace IM_ImportReasons {

namespace {

UT_String Tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }

UT_String Format(const char* text, const QString& a)
{
    return UT_String(Tr(text).ToQString().arg(a));
}

QString PathOf(const PL_FileSpec& file) { return file.GetFilePath().ToQString(); }

QString Extension(const PL_FileSpec& file) { return QFileInfo(PathOf(file)).suffix().toLower(); }

// At most `count` bytes from the start; empty when unreadable.
QByteArray Head(const PL_FileSpec& file, qint64 count)
{
    QFile in(PathOf(file));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.read(count);
}

uint32_t Be32(const QByteArray& b, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The kind of image the first bytes announce, by Qt's format names.
QString ContentFormat(const QByteArray& head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith("II*\0") || head.startsWith("MM\0*"))
        return "tiff";
    if (head.startsWith("8BPS"))
        return "psd";
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "webp";
    return {};
}

QString FormatOfExtension(const QString& extension)
{
    if (extension == "jpg" || extension == "jpeg" || extension == "jpe")
        return "jpeg";
    if (extension == "tif" || extension == "tiff")
        return "tiff";
    return extension;
}

QString FormatName(const QString& format)
{
    if (format == "jpeg")
        return "JPEG";
    if (format == "psd")
        return "PSD";
    return format.toUpper();
}

} // namespace

UT_String WithReason(const UT_String& what, const UT_String& reason)
{
    if (reason.empty())
        return what;
    return what + UT_String(": ") + reason;
}

UT_String FileProblem(const PL_FileSpec& file)
{
    const QFileInfo info(PathOf(file));
    if (!info.exists())
        return Tr("the file does not exist");
    if (info.isDir())
        return Tr("it is a folder, not a file");
    QFile in(info.filePath());
    if (!in.open(QIODevice::ReadOnly))
        return Tr("the file cannot be read (no permission)");
    if (info.size() == 0)
        return Tr("the file is empty");
    return {};
}

UT_String ImageProblem(const PL_FileSpec& file)
{
    if (UT_String problem = FileProblem(file); !problem.empty())
        return problem;
    const QByteArray head = Head(file, 64);
    const QString extension = Extension(file);
    const QString content = ContentFormat(head);
    const QString named = FormatOfExtension(extension);
    // TGA and PICT have no signature: only their decoder can tell.
    if (!content.isEmpty() && !named.isEmpty() && content != named && named != "tga" && named != "pct" &&
        named != "pict")
        return UT_String(Tr("its contents are a %1 image, not what its name (.%2) says")
                             .ToQString()
                             .arg(FormatName(content), extension));
    QImageReader reader(PathOf(file), content.isEmpty() ? named.toLatin1() : content.toLatin1());
    reader.setAutoTransform(false);
    // Formats without a signature cannot be told from other bytes.
    const bool unsigned_ = named == "tga" || named == "pct" || named == "pict";
    if (!reader.canRead() && content.isEmpty() && unsigned_)
        return UT_String(Tr("this %1 image cannot be decoded").ToQString().arg(FormatName(named)));
    if (!reader.canRead())
        return !content.isEmpty() && content == named
                   ? UT_String(Tr("this kind of %1 image cannot be decoded").ToQString().arg(FormatName(content)))
                   : Format("its contents are not a .%1 image", extension);
    const QImage image = reader.read();
    if (image.isNull())
        return Format("the image data is damaged or cut short (%1)", reader.errorString());
    return ImageCutShort(file);
}

UT_String ImageCutShort(const PL_FileSpec& file)
{
    if (UT_String problem = FileProblem(file); !problem.empty())
        return problem;
    QFile in(PathOf(file));
    if (!in.open(QIODevice::ReadOnly))
        return Tr("the file cannot be read (no permission)");
    const QString content = ContentFormat(in.read(16));
    const qint64 size = in.size();
    in.seek(std::max<qint64>(0, size - 64));
    const QByteArray tail = in.read(64);
    if ((content == "png" && !tail.contains("IEND")) || (content == "jpeg" && !tail.contains("\xff\xd9")))
        return Tr("the image data is cut short (its end is missing)");
    return {};
}

UT_String MovieProblem(const PL_FileSpec& file)
{
    if (UT_String problem = FileProblem(file); !problem.empty())
        return problem;
    static const QStringList isoFamily = {"mp4", "m4v", "mov", "moov", "m4a", "3gp"};
    if (!isoFamily.contains(Extension(file)))
        return {};
    QFile in(PathOf(file));
    if (!in.open(QIODevice::ReadOnly))
        return Tr("the file cannot be read (no permission)");
    const qint64 size = in.size();
    qint64 at = 0;
    bool index = false;
    int boxes = 0;
    while (at < size) {
        in.seek(at);
        QByteArray header = in.read(16);
        if (header.size() < 8)
            return Tr("the movie is cut short (a box header is incomplete)");
        const QByteArray type = header.mid(4, 4);
        for (char c : type)
            if (c < 0x20 || c > 0x7e)
                return boxes == 0 ? Tr("its contents are not an MPEG-4 or QuickTime movie")
                                  : Tr("the movie is damaged (a box has no readable type)");
        uint64_t length = Be32(header, 0);
        qint64 headerLength = 8;
        if (length == 1) {
            if (header.size() < 16)
                return Tr("the movie is cut short (a box header is incomplete)");
            length = (uint64_t(Be32(header, 8)) << 32) | Be32(header, 12);
            headerLength = 16;
        } else if (length == 0) {
            length = uint64_t(size - at);
        }
        if (length < uint64_t(headerLength))
            return boxes == 0 ? Tr("its contents are not an MPEG-4 or QuickTime movie")
                              : Tr("the movie is damaged (a box has an impossible size)");
        if (boxes == 0 && type != "ftyp" && type != "moov" && type != "mdat" && type != "wide" && type != "free" &&
            type != "skip" && type != "pnot")
            return Tr("its contents are not an MPEG-4 or QuickTime movie");
        if (length > uint64_t(size - at))
            return UT_String(Tr("the movie is cut short: its '%1' box needs %2 bytes, the file holds only %3 more")
                                 .ToQString()
                                 .arg(QString::fromLatin1(type))
                                 .arg(qulonglong(length))
                                 .arg(qlonglong(size - at)));
        if (type == "moov")
            index = true;
        at += qint64(length);
        ++boxes;
    }
    if (!index)
        return Tr("the movie has no index ('moov' box): it is damaged or was not finished");
    return {};
}

UT_String SoundProblem(const PL_FileSpec& file)
{
    if (UT_String problem = FileProblem(file); !problem.empty())
        return problem;
    const QByteArray head = Head(file, 16);
    const QString extension = Extension(file);
    bool fits = true;
    if (extension == "wav" || extension == "wave")
        fits = head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
    else if (extension == "aif" || extension == "aiff" || extension == "aifc")
        fits = head.startsWith("FORM");
    else if (extension == "au")
        fits = head.startsWith(".snd");
    else if (extension == "mp3")
        fits = head.startsWith("ID3") ||
               (head.size() >= 2 && uchar(head[0]) == 0xff && (uchar(head[1]) & 0xe0) == 0xe0);
    if (!fits)
        return Format("its contents are not a .%1 sound", extension);
    return Tr("the sound data could not be decoded (damaged or cut short)");
}

UT_String FlashProblem(const PL_FileSpec& file, bool& videoOnly)
{
    videoOnly = false;
    if (UT_String problem = FileProblem(file); !problem.empty())
        return problem;
    QFile in(PathOf(file));
    if (!in.open(QIODevice::ReadOnly))
        return Tr("the file cannot be read (no permission)");
    const QByteArray all = in.readAll();
    if (all.size() < 8 || !(all.startsWith("FWS") || all.startsWith("CWS") || all.startsWith("ZWS")))
        return Tr("it does not start with an SWF signature");
    if (all.startsWith("ZWS"))
        return {};
    const auto* h = reinterpret_cast<const unsigned char*>(all.constData());
    const uint32_t length = uint32_t(h[4]) | (uint32_t(h[5]) << 8) | (uint32_t(h[6]) << 16) | (uint32_t(h[7]) << 24);
    QByteArray body;
    if (all.startsWith("CWS")) {
        // qUncompress wants the expected length first, big-endian.
        QByteArray packed;
        const uint32_t expected = length >= 8 ? length - 8 : 0;
        // Deflate never expands more than 1032 to 1: a header claiming more
        // than the packed bytes could give is damage, and is not allocated.
        if (uint64_t(expected) > uint64_t(all.size() - 8) * 1032 + 64)
            return Tr("its compressed body is damaged or cut short");
        packed.append(char(expected >> 24)).append(char(expected >> 16)).append(char(expected >> 8)).append(char(expected));
        packed.append(all.mid(8));
        body = qUncompress(packed);
        if (body.isEmpty())
            return Tr("its compressed body is damaged or cut short");
    } else {
        body = all.mid(8);
    }
    if (uint64_t(body.size()) + 8 < length)
        return UT_String(Tr("the movie is cut short: it says %1 bytes, the file holds %2")
                             .ToQString()
                             .arg(length)
                             .arg(body.size() + 8));
    const auto* b = reinterpret_cast<const unsigned char*>(body.constData());
    const qint64 n = body.size();
    if (n < 1)
        return Tr("the movie is cut short (no frame header)");
    const int bits = b[0] >> 3;
    qint64 at = (5 + 4 * bits + 7) / 8 + 4;
    int video = 0, shown = 0;
    bool ended = false;
    while (at + 2 <= n) {
        const unsigned codeAndLength = unsigned(b[at]) | (unsigned(b[at + 1]) << 8);
        at += 2;
        const unsigned code = codeAndLength >> 6;
        qint64 tagLength = codeAndLength & 0x3f;
        if (tagLength == 0x3f) {
            if (at + 4 > n)
                return Tr("the movie is cut short (a tag header is incomplete)");
            tagLength = qint64(uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
                               (uint32_t(b[at + 3]) << 24));
            at += 4;
        }
        if (at + tagLength > n)
            return Tr("the movie is cut short (its last tag is incomplete)");
        if (code == 0) {
            ended = true;
            break;
        }
        switch (code) {
        case 60: case 61: ++video; break;
        // Shapes, bitmaps, texts, buttons, sprites, morphs: what is imported.
        case 2: case 22: case 32: case 83: case 6: case 20: case 21: case 35: case 36: case 90:
        case 11: case 33: case 37: case 7: case 34: case 39: case 46: case 84:
            ++shown;
            break;
        default: break;
        }
        at += tagLength;
    }
    if (video > 0 && shown == 0) {
        videoOnly = true;
        return Tr("it holds only video, which is not imported");
    }
    if (!ended)
        return Tr("the movie is cut short (its end tag is missing)");
    return {};
}

UT_String LayeredImageProblem(const PL_FileSpec& file)
{
    if (UT_String problem = FileProblem(file); !problem.empty())
        return problem;
    const QByteArray head = Head(file, 64);
    if (head.startsWith("8BPS"))
        return {};
    const QString content = ContentFormat(head);
    if (!content.isEmpty())
        return UT_String(Tr("it is not a PSD file: its contents are a %1 image").ToQString().arg(FormatName(content)));
    return Tr("it is not a PSD file (it does not start with the signature 8BPS)");
}

} // namespace IM_ImportReasons
