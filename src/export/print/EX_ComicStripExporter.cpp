// The image series of the comic-strip exporter: the movie exporter's image
// sequence with JPEG pictures, one per frame of the range, named after the
// chosen file.
#include "export/print/EX_PrinterExporter.h"

#include "core/settings/UT_MessageHandler.h"
#include "export/dialogs/EX_OutputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

static QString EX_ComicStripText(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

// Appends one entry and leaves what the caller already collected in the vector. The same format id
// is tested again by CanUseFileNameFor and PrepareExport, which refuse other ids.
void EX_ComicStripExporter::GetFormatsInfo(std::vector<FormatInfo>& formats) const
{
    FormatInfo info;
    info.formatId = kComicStripImages;
    info.name = UT_String(EX_ComicStripText("JPEG Image Series"));
    info.extension = UT_String("jpg");
    info.listed = false; // reached through File > Export Image..., not the export dialog
    info.customizable = false;
    info.launchable = false;
    formats.push_back(info);
}

// Matches the base name followed by at least four digits and a lower-case ".jpg": for "strip.jpg",
// "strip0001.jpg" counts but "strip12.jpg" and "strip0001.JPG" do not. The name is escaped so that
// a dot or bracket in it is taken literally. A missing folder gives an empty list.
QStringList EX_ComicStripExporter::ExistingPictures(const PL_FileSpec& file)
{
    const QFileInfo target(file.GetFilePath().ToQString());
    const QRegularExpression numbered(QStringLiteral("^%1[0-9]{4,}\\.jpg$")
                                          .arg(QRegularExpression::escape(target.completeBaseName())));
    QStringList found;
    for (const QString& name : QDir(target.absolutePath()).entryList(QDir::Files, QDir::Name))
        if (numbered.match(name).hasMatch())
            found << name;
    return found;
}

// May show a message or ask a question, so it belongs before the export starts. Nothing is deleted
// here, even when the user agrees to the replacement.
bool EX_ComicStripExporter::CanUseFileNameFor(unsigned long format, const UT_String& path)
{
    if (format != kComicStripImages)
        return false;
    const PL_FileSpec file(path);
    const QString refusal = EX_OutputFileRefusal(file);
    if (!refusal.isEmpty()) {
        UT_WarningMessage(UT_String(refusal));
        return false;
    }
    const QStringList existing = ExistingPictures(file);
    if (existing.isEmpty())
        return true;
    // The first arg() fills %1 with the count. The remaining texts go in together through one
    // call, so a "%1" inside a file or folder name is not mistaken for a placeholder. The front()
    // is valid because an empty list has returned above.
    const QString text =
        EX_ComicStripText("%1 numbered pictures named after \"%2\" already exist in \"%3\" (%4 ...).  Do you want "
                          "to replace them?")
            .arg(existing.size())
            .arg(QFileInfo(file.GetFilePath().ToQString()).completeBaseName(),
                 QDir::toNativeSeparators(QFileInfo(file.GetFilePath().ToQString()).absolutePath()), existing.front());
    return UT_MessageBox(UT_MessageHandler::kWarning, UT_String(EX_ComicStripText("Save As")), UT_String(text),
                         UT_String(EX_ComicStripText("Yes")), UT_String(EX_ComicStripText("No")), UT_String()) == 1;
}

// Drops the earlier renderer first, so after a failed preparation DoExport finds none and returns
// false instead of repeating the previous export.
bool EX_ComicStripExporter::PrepareExport(unsigned long format, const PL_FileSpec& file,
                                          const AS_SceneExportIterator& range, VL_DrawingView* view, Settings,
                                          UT_Dialog*, int)
{
    m_renderer.reset();
    if (format != kComicStripImages)
        return false; // booklets are not offered
    auto renderer = std::make_unique<EX_QuickTimeExporter>();
    renderer->SetGraphicsDefaults(kPictureCodec, kPictureQuality);
    // The defaults every time: the image sequence's stored settings belong
    // to the export dialog's format.
    if (!renderer->PrepareExport(EX_QuickTimeExporter::kImageSequence, file, range, view, kDefaultSettings, nullptr, 0))
        return false;
    // The member receives the renderer after its preparation succeeded; until then the local
    // pointer owns it and frees it on the early return.
    m_renderer = std::move(renderer);
    return true;
}

// One preparation serves one export: the renderer is released afterwards, and a second call
// without PrepareExport returns false.
bool EX_ComicStripExporter::DoExport(UT_Progress* progress, UT_String*, const int&)
{
    if (!m_renderer)
        return false;
    // The pictures alone: no page beside them, no hand-off.
    const bool written = m_renderer->DoExport(progress, nullptr);
    m_renderer.reset();
    return written;
}
