/*
 * Moves memory-file bytes to and from the system clipboard through Qt's MIME data, using the
 * format name as the MIME type. SetData puts a marker byte in front of the bytes, and GetData
 * checks and strips it, so the two must change together.
 */
#include "core/platform/PL_Clipboard.h"

#include "core/store/DB_MemFile.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <exception>

namespace {

QClipboard* Clipboard()
{
    // The clipboard needs a GUI application; the cast gives null both when no application exists
    // and when it is a plain QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

// The format name as the platform's 8-bit text.
QString FormatName(const UT_String& format)
{
    return QString::fromLatin1(UT_W2S(format));
}

} // namespace

bool PL_Clipboard::SetData(DB_MemFile& file, const UT_String& format)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    try {
        const unsigned long n = file.Remaining();
        // The extra byte is for the marker, so even an empty file gives a one-byte item that
        // GetData accepts.
        QByteArray item(qsizetype(n) + 1, Qt::Uninitialized);
        item[0] = char(kItemMarker);
        if (n)
            file.Read(item.data() + 1, n);
        // Allocated only after the read, so a read that throws leaks nothing and leaves the
        // clipboard as it was.
        auto* data = new QMimeData;
        data->setData(FormatName(format), item);
        clipboard->setMimeData(data, QClipboard::Clipboard); // takes ownership
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PL_Clipboard::IsDataAvailable(const UT_String& format)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    return data && data->hasFormat(FormatName(format));
}

bool PL_Clipboard::GetData(DB_MemFile& file, const UT_String& format)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    const QString name = FormatName(format);
    if (!data || !data->hasFormat(name))
        return false;
    const QByteArray item = data->data(name);
    // The size test comes first because an empty item has no byte to inspect.
    if (item.size() > 1 && static_cast<unsigned char>(item[0]) == kItemMarker) {
        try {
            file.Write(item.constData() + 1, static_cast<unsigned long>(item.size() - 1));
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

UT_String PL_Clipboard::GetSplinePointClipboardFormat()
{
    return UT_String("Vorl Zask Studio Spline Point");
}
