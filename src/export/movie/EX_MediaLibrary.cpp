/*
 * Copies an exported movie into the user's movie folder under a name that is free there.
 * SendToMediaLibrary makes the folder, asks FreeName for a path and repeats both look-up and copy
 * when another file took the name meanwhile.
 */
#include "export/movie/EX_MediaLibrary.h"

#include "core/platform/PL_FileSpecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString EX_MediaLibrary::LibraryFolder() { return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation); }

QString EX_MediaLibrary::FreeName(const QString& folder, const QString& fileName)
{
    const QFileInfo info(fileName);
    // The complete base name keeps inner dots: a taken "walk.v2.mov" becomes "walk.v2 2.mov".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    QDir dir(folder);
    QString name = fileName;
    for (int n = 2; dir.exists(name); ++n)
        name = QString("%1 %2%3").arg(base).arg(n).arg(suffix);
    return dir.filePath(name);
}

QString EX_MediaLibrary::SendToMediaLibrary(const PL_FileSpec& movie)
{
    const QString folder = LibraryFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QString source = movie.GetFilePath().ToQString();
    // QFile::copy never replaces an existing file, so a name taken between
    // the look-up and the copy fails instead of overwriting; try the next.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString to = FreeName(folder, QFileInfo(source).fileName());
        if (QFile::copy(source, to))
            return to;
        // Nothing at the target means the copy failed for another reason, such as a full disk, so
        // another name would not help.
        if (!QFileInfo::exists(to))
            return QString();
    }
    return QString();
}
