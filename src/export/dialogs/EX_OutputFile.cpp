/*
 * Turns the text typed for an output file into a full path, then checks that a file can be created
 * there. EX_TypedFile completes the text but gives no reasons: an unusable name comes back as an
 * empty or unsuitable file, and EX_OutputFileRefusal puts the reason into words. Neither creates
 * the output file itself.
 */
#include "export/dialogs/EX_OutputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

static QString EX_OutputFileText(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

PL_FileSpec EX_TypedFile(const QString& typed, const PL_FileSpec& current, const UT_String& extension)
{
    QString path = typed.trimmed();
    if (path.isEmpty())
        return current;
    // Expanded before the relative test below, since "~/walk" would otherwise count as relative.
    // mid(1) keeps the slash that follows the "~".
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path)) {
        const QString folder = current.IsValid() ? QFileInfo(current.GetFilePath().ToQString()).absolutePath()
                                                 : QDir::homePath();
        // With /m/old.mov as the current file, "walk" becomes /m/walk here and /m/walk.mov once
        // the extension "mov" is added.
        path = QDir(folder).filePath(path);
    }
    // A path ending in a separator names a folder, not a file: no file.
    if (path.endsWith(QLatin1Char('/')))
        return PL_FileSpec();
    path = QDir::cleanPath(path);
    PL_FileSpec file{UT_String(path)};
    // A name that is an existing folder stays bare, so the refusal can say that it is a folder.
    // "walk.v2" counts as having an extension and gets no other.
    if (QFileInfo(path).suffix().isEmpty() && !extension.empty() && !QFileInfo(path).isDir())
        file.SetExtension(extension);
    return file;
}

QString EX_OutputFileRefusal(const PL_FileSpec& file)
{
    const QString invalid = EX_OutputFileText("Invalid File Name parameter.");
    const QString path = file.IsValid() ? file.GetFilePath().ToQString() : QString();
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        return invalid + QLatin1Char('\n') + EX_OutputFileText("Type or choose the name of the file to write.");
    const QFileInfo info(path);
    if (info.isDir())
        return invalid + QLatin1Char('\n') +
               EX_OutputFileText("\"%1\" is a folder: type or choose the name of a file in it.")
                   .arg(QDir::toNativeSeparators(path));
    const QString folder = QDir::cleanPath(info.absolutePath());
    if (!QFileInfo(folder).isDir())
        return invalid + QLatin1Char('\n') +
               EX_OutputFileText("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder));
    // Tried rather than read from the permission bits, which an
    // administrator's account and read-only file systems make misleading.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vz-write-check-XXXXXX")));
    // Opening creates the probe file; its destructor deletes it again on return.
    if (!probe.open())
        return invalid + QLatin1Char('\n') +
               EX_OutputFileText("The folder \"%1\" cannot be written to.").arg(QDir::toNativeSeparators(folder));
    return QString();
}
