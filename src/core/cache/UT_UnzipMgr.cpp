#include "core/cache/UT_UnzipMgr.h"

#include "core/base/UT_Logging.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/cache/UT_InstanceFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kUnzipTool = "/usr/bin/unzip";
constexpr const char* kCannotOpen = "Cannot open file!";

struct ToolRun {
    bool ok = false;  // started, ended normally, exit status 0
    QByteArray output;
};

// Runs the unzip tool with an argument list in its own working folder. The
// tool's option variables are removed from its environment so that nobody
// can slip options (such as one allowing "../" paths) into it.
ToolRun RunUnzip(const QStringList& args, const QString& workingFolder, bool keepOutput)
{
    QProcess process;
    process.setProgram(QString::fromLatin1(kUnzipTool));
    process.setArguments(args);
    process.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"UNZIP", "UNZIPOPT", "ZIPINFO", "ZIPINFOOPT"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    ToolRun run;
    if (!process.waitForStarted(-1))
        return run;
    process.waitForFinished(-1);
    if (keepOutput)
        run.output = process.readAllStandardOutput();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

QList<QByteArray> Lines(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

bool HasUnsafePath(const QByteArray& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\'))
        return true;
    QByteArray component;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (component == "..")
                return true;
            component.clear();
        } else {
            component.append(name[i]);
        }
    }
    return false;
}

// The listing shows a control character as "^" and a letter, and the tool
// drops control characters when it makes the file: ".^A./x" becomes "../x".
// The name is judged both as listed and with those pairs removed.
bool IsSafeEntryName(const QByteArray& listed)
{
    if (HasUnsafePath(listed))
        return false;
    QByteArray stripped;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        if (listed[i] == '^' && i + 1 < listed.size())
            ++i;
        else
            stripped.append(listed[i]);
    }
    return stripped == listed || !HasUnsafePath(stripped);
}

// Checks every entry of the staged archive before anything is extracted:
// only files and folders with relative paths inside the target are allowed.
// Returns an empty text when the archive is acceptable, else the reason.
// Throws when the tool cannot read the archive.
QString RefusalReason(const QString& staged, const QString& stagingFolder)
{
    const ToolRun names = RunUnzip({"-Z1", staged}, stagingFolder, true);
    if (!names.ok)
        throw std::runtime_error(kCannotOpen);
    const ToolRun longList = RunUnzip({"-Z", "-s", staged}, stagingFolder, true);
    if (!longList.ok)
        throw std::runtime_error(kCannotOpen);

    const QList<QByteArray> nameLines = Lines(names.output);
    const QList<QByteArray> longLines = Lines(longList.output);
    // The long listing opens with the archive's name (fixed here) and a line
    // of sizes; one line per entry follows, in the order of the name list.
    qsizetype offset = 0;
    while (offset < longLines.size() && !longLines[offset].startsWith("Zip file size:"))
        ++offset;
    ++offset;
    if (offset > longLines.size() || longLines.size() - offset < nameLines.size())
        return QStringLiteral("the entry list cannot be read");
    if (static_cast<uint64_t>(nameLines.size()) > UT_ZipUnzipUtils::kMaxEntries)
        return QStringLiteral("it lists %1 entries").arg(nameLines.size());
    uint64_t unpacked = 0;
    for (qsizetype i = 0; i < nameLines.size(); ++i) {
        const QByteArray& name = nameLines[i];
        const QByteArray& line = longLines[offset + i];
        if (!line.endsWith(" " + name) || line.isEmpty())
            return QStringLiteral("the entry list cannot be read");
        // The first column is the entry's type in ls form: files, folders and
        // entries without a type are unpacked as files or folders; "l" is a
        // symbolic link, others are devices, pipes or sockets.
        const char type = line[0];
        if (type != '-' && type != 'd' && type != '?')
            return QStringLiteral("the entry \"%1\" is not a file or a folder").arg(QString::fromUtf8(name));
        if (!IsSafeEntryName(name))
            return QStringLiteral("the entry \"%1\" leaves the target folder").arg(QString::fromUtf8(name));
        // The fourth column is the size the entry unpacks to, as the archive
        // declares it.
        const QList<QByteArray> columns = line.simplified().split(' ');
        bool sizeRead = false;
        const qulonglong size = columns.size() > 3 ? columns[3].toULongLong(&sizeRead) : 0;
        if (!sizeRead)
            return QStringLiteral("the entry list cannot be read");
        unpacked += size;
        if (size > UT_ZipUnzipUtils::kMaxUnpackedBytes || unpacked > UT_ZipUnzipUtils::kMaxUnpackedBytes)
            return QStringLiteral("it unpacks to more than %1 bytes").arg(UT_ZipUnzipUtils::kMaxUnpackedBytes);
    }
    return QString();
}

// After unpacking: only real files and folders may have been made.
bool HoldsOnlyFilesAndFolders(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || (!info.isFile() && !info.isDir()))
            return false;
    }
    return true;
}

// Removes a cache folder with its contents; links inside are removed, never followed.
void DeleteTree(const UT_String& path)
{
    if (path.empty())
        return;
    if (const int err = PL_FileSpec(path).Delete())
        qCWarning(lcFiles).noquote() << "ERROR: Cannot delete" << path.ToQString() << "error" << err;
}

void DeleteContents(const QString& folder)
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        DeleteTree(UT_String(folder + "/" + name));
}

bool IsReadableRegularFile(const UT_String& path)
{
    struct stat st {};
    const std::string p = path.utf8();
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), R_OK) == 0;
}

uint32_t NowUTC()
{
    return static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
}

} // namespace

// ---------------------------------------------------------------------------
// UT_ZipUnzipUtils

bool UT_ZipUnzipUtils::UnZip(const UT_String& archive, const UT_String& folder)
{
    const QFileInfo target(folder.ToQString());
    if (folder.empty() || !target.isDir())
        return false;
    const QString targetPath = target.absoluteFilePath();

    // The archive is read from a private copy under a fixed name: the entries
    // checked are the entries extracted even if the original is replaced
    // meanwhile, and no part of the original name (quotes, "$(", wildcards,
    // a leading "-") reaches the tool.
    const UT_String temp = UT_TempFolder::Get();
    if (temp.empty()) {
        qCWarning(lcFiles).noquote() << "ERROR: no private temporary folder to unzip" << archive.ToQString();
        return false;
    }
    QTemporaryDir staging(temp.ToQString() + "unzip-staging-XXXXXX");
    if (!staging.isValid()) {
        qCWarning(lcFiles).noquote() << "ERROR: Cannot create the folder" << staging.path();
        return false;
    }
    const QString staged = staging.filePath(QStringLiteral("archive.zip"));
    if (!IsReadableRegularFile(archive) || !QFile::copy(archive.ToQString(), staged))
        throw std::runtime_error(kCannotOpen);

    const QString reason = RefusalReason(staged, staging.path());
    if (!reason.isEmpty()) {
        qCWarning(lcFiles).noquote() << "ERROR: Refused the archive" << archive.ToQString() << ":" << reason;
        return false;
    }

    const ToolRun run = RunUnzip({"-u", "-o", "-qq", staged, "-d", targetPath}, targetPath, false);
    if (!run.ok)
        throw std::runtime_error(kCannotOpen);

    if (!HoldsOnlyFilesAndFolders(targetPath)) {
        DeleteContents(targetPath);
        qCWarning(lcFiles).noquote() << "ERROR: Refused the archive" << archive.ToQString()
                                     << ": it made something other than files and folders";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// UT_UnzipMgr

UT_UnzipMgr* UT_UnzipMgr::s_instance = nullptr;

UT_UnzipMgr* UT_UnzipMgr::GetInstance()
{
    if (!s_instance)
        s_instance = new UT_UnzipMgr();
    return s_instance;
}

UT_UnzipMgr::UT_UnzipMgr()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &UT_UnzipMgr::OnAppClosing);
    ClearCache();
}

UT_String UT_UnzipMgr::GetCacheRoot()
{
    const UT_String temp = UT_TempFolder::Get();
    if (temp.empty())
        return temp;
    return temp + "UnzipCache/";
}

UT_String UT_UnzipMgr::GetNextCacheFolder()
{
    const UT_String root = GetCacheRoot();
    if (root.empty())
        return root;
    return root + UT_String(QUuid::createUuid().toString(QUuid::WithBraces)) + "/";
}

uint32_t UT_UnzipMgr::GetLastModificationUTCTime(const UT_String& path)
{
    struct stat st {};
    const std::string p = path.utf8();
    if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(p.c_str(), R_OK) != 0)
        return 0;
    return static_cast<uint32_t>(st.st_mtime);
}

UT_String UT_UnzipMgr::GetUnzipDir(const UT_String& archive, bool refresh)
{
    // A missing archive is a failure, even when an earlier copy is cached.
    const bool present = IsReadableRegularFile(archive);
    const uint32_t modificationTime = GetLastModificationUTCTime(archive);

    auto it = m_entries.find(archive);
    if (it != m_entries.end()) {
        if (!refresh && present && it->second.modificationTime >= modificationTime) {
            it->second.lastUseTime = NowUTC();
            return it->second.folder;
        }
        ClearCacheEntry(archive);
    }

    const UT_String folder = GetNextCacheFolder();
    if (folder.empty() || (!QFileInfo(folder.ToQString()).isDir() && !UT_TempFolder::MakePrivate(folder))) {
        qCWarning(lcFiles).noquote() << (UT_String("ERROR:`Cannot create the folder ") + folder).ToQString();
        return UT_String();
    }

    bool unpacked = false;
    if (present) {
        try {
            unpacked = UT_ZipUnzipUtils::UnZip(archive, folder);
        } catch (...) {
            DeleteTree(folder);
            throw;
        }
    }
    if (!unpacked) {
        qCWarning(lcFiles).noquote()
            << (UT_String("ERROR: Cannot unzip the file ") + archive + " to the path " + folder).ToQString();
        DeleteTree(folder);
        return UT_String();
    }

    CacheEntry& entry = m_entries[archive];
    entry.modificationTime = modificationTime;
    entry.lastUseTime = NowUTC();
    entry.folder = folder;
    return folder;
}

void UT_UnzipMgr::ClearCacheEntry(const UT_String& archive)
{
    auto it = m_entries.find(archive);
    if (it == m_entries.end())
        return;
    DeleteTree(it->second.folder);
    m_entries.erase(it);
}

void UT_UnzipMgr::ClearCache()
{
    if (UT_MultipleInstancesUtil::Instance()->IsThereOtherInstance()) {
        // The other copy may still be reading its own folders.
        for (const auto& [archive, entry] : m_entries)
            DeleteTree(entry.folder);
    } else {
        DeleteTree(GetCacheRoot());
    }
    m_entries.clear();
}

void UT_UnzipMgr::OnAppClosing()
{
    ClearCache();
    if (s_instance == this)
        s_instance = nullptr;
    delete this;
}
