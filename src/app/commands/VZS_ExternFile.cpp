/*
 * Tests a path against the file system and passes what is left to the desktop. OpenExternFile
 * calls RefusalReason first and shows its text if there is one; an empty text is the go-ahead.
 */
#include "app/commands/VZS_ExternFile.h"

#include "core/settings/UT_MessageHandler.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>

namespace {
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("VZS_ExternFile", text)); }
}

UT_String VZS_ExternFile::RefusalReason(const UT_String& path)
{
    // A relative path such as "notes.txt" is refused here, before the disk is looked at.
    const QString name = path.ToQString();
    if (name.isEmpty() || !name.startsWith('/'))
        return UT_FormatMessage(Tr("\"%S\" is not a file that can be opened.").c_str(), path.c_str());
    // Decide on what a link points at: that is what the desktop would open.
    const std::string native = QFileInfo(name).canonicalFilePath().toStdString();
    // canonicalFilePath gives an empty string for a missing file and for a dangling link, so both
    // end as "could not be found".
    struct stat st {};
    if (native.empty() || ::stat(native.c_str(), &st) != 0)
        return UT_FormatMessage(Tr("%S could not be found.").c_str(), path.c_str());
    if (!S_ISREG(st.st_mode))
        return UT_FormatMessage(Tr("\"%S\" is not a file that can be opened.").c_str(), path.c_str());
    // One execute bit of the three is enough: mode 0744 is refused, 0644 goes on.
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return UT_FormatMessage(Tr("\"%S\" is a program and is not opened.").c_str(), path.c_str());
    // Both names count, since a link and the file it points at may have different extensions.
    if (QString::fromStdString(native).endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return UT_FormatMessage(Tr("\"%S\" is a program launcher and is not opened.").c_str(), path.c_str());
    return UT_String();
}

bool VZS_ExternFile::OpenExternFile(const UT_String& path)
{
    const UT_String refused = RefusalReason(path);
    if (!refused.empty()) {
        UT_ErrorMessage(refused);
        return false;
    }
    // The resolved target is handed on, not the link's own name.
    const QString native = QFileInfo(path.ToQString()).canonicalFilePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(native))) {
        UT_ErrorMessage(UT_FormatMessage(Tr("%S could not be opened.").c_str(), path.c_str()));
        return false;
    }
    return true;
}
