#include "core/cache/UT_InstanceFile.h"

#include "core/base/UT_Logging.h"
#include "core/settings/UT_ConfigCore.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

UT_String& OverrideFolder()
{
    static UT_String folder;
    return folder;
}

UT_MultipleInstancesUtil::Clock& ClockSource()
{
    static UT_MultipleInstancesUtil::Clock clock;
    return clock;
}

UT_String WithSlash(UT_String folder)
{
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    return folder;
}

} // namespace

// ---------------------------------------------------------------------------
// UT_TempFolder

UT_String UT_TempFolder::GetConfigured()
{
    if (!OverrideFolder().empty())
        return WithSlash(OverrideFolder());
    // Empty until the product's core configuration is registered: then there
    // is no folder to write in.
    return WithSlash(UT_CoreConfig::GetConfig(UT_ConfigCore::kString2_TemporaryFolder));
}

UT_String UT_TempFolder::Get()
{
    const UT_String folder = GetConfigured();
    if (folder.empty())
        return folder;
    if (!MakePrivate(folder)) {
        qCWarning(lcFiles).noquote() << "ERROR: the temporary folder" << folder.ToQString()
                                     << "cannot be made private to this user";
        return UT_String();
    }
    return folder;
}

bool UT_TempFolder::MakePrivate(const UT_String& path)
{
    std::string p = path.utf8();
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // The root folder is nobody's temporary folder: narrowing it would lock
    // every other user out of the whole system (a configured folder that
    // came out empty, say, from a folder that could not be made).
    if (p.empty() || p[0] != '/' || p == "/")
        return false;

    for (size_t pos = 1; pos <= p.size();) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos)
            next = p.size();
        if (next > pos) {
            const std::string part = p.substr(0, next);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        pos = next + 1;
    }

    // Opened without following a link, so the folder checked is the folder narrowed.
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 07077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

void UT_TempFolder::SetOverride(const UT_String& folder)
{
    OverrideFolder() = folder;
}

// ---------------------------------------------------------------------------
// UT_MultipleInstancesUtil

UT_MultipleInstancesUtil* UT_MultipleInstancesUtil::s_instance = nullptr;

UT_MultipleInstancesUtil* UT_MultipleInstancesUtil::Instance()
{
    if (!s_instance)
        s_instance = new UT_MultipleInstancesUtil();
    return s_instance;
}

void UT_MultipleInstancesUtil::SetClock(Clock clock)
{
    ClockSource() = std::move(clock);
}

QDateTime UT_MultipleInstancesUtil::Now()
{
    const Clock& clock = ClockSource();
    return clock ? clock() : QDateTime::currentDateTime();
}

UT_MultipleInstancesUtil::UT_MultipleInstancesUtil()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, &UT_MultipleInstancesUtil::OnAppClosing);
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &UT_MultipleInstancesUtil::LogMyInstance);
    m_timer->start();
    m_id = UT_String(QUuid::createUuid().toString(QUuid::WithBraces));
    LogMyInstance();
}

UT_MultipleInstancesUtil::~UT_MultipleInstancesUtil()
{
    if (!m_writtenPath.empty())
        QFile::remove(m_writtenPath.ToQString());
}

UT_String UT_MultipleInstancesUtil::FilePath() const
{
    const UT_String folder = UT_TempFolder::GetConfigured();
    if (folder.empty())
        return folder;
    return folder + m_id + ".ins";
}

void UT_MultipleInstancesUtil::LogMyInstance() const
{
    if (UT_TempFolder::Get().empty())
        return;
    const UT_String path = FilePath();
    if (!m_writtenPath.empty() && m_writtenPath != path)
        QFile::remove(m_writtenPath.ToQString());

    // Replaced in one rename: another copy reading at the same moment sees the
    // old stamp or the new one, never a half-written file it would take for stale.
    QSaveFile file(path.ToQString());
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcFiles).noquote() << "ERROR: Cannot write the instance file" << path.ToQString();
        return;
    }
    QDataStream out(&file);
    out << Now();
    // The stream's status sees only the buffer; the flush is the real write.
    const bool written = out.status() == QDataStream::Ok && file.flush() && file.error() == QFileDevice::NoError;
    if (!written)
        file.cancelWriting();
    if (!written || !file.commit()) {
        qCWarning(lcFiles).noquote() << "ERROR: Cannot write the instance file" << path.ToQString();
        return;
    }
    m_writtenPath = path;
}

bool UT_MultipleInstancesUtil::IsThereOtherInstance() const
{
    const UT_String folder = UT_TempFolder::Get();
    if (folder.empty())
        return false;
    const QDateTime now = Now();
    const QDir dir(folder.ToQString());
    const QFileInfoList files = dir.entryInfoList(QStringList() << "*.ins", QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        if (UT_String(info.baseName()) == m_id)
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;  // gone since the listing
        QDataStream in(&file);
        QDateTime stamp;
        in >> stamp;
        // A file that holds no readable stamp cannot show a live copy.
        const bool readable = in.status() == QDataStream::Ok && stamp.isValid();
        file.close();
        if (!readable || stamp.addSecs(kLifeSeconds) < now) {
            QFile::remove(info.filePath());
            continue;
        }
        return true;
    }
    return false;
}

void UT_MultipleInstancesUtil::OnAppClosing()
{
    if (s_instance == this)
        s_instance = nullptr;
    delete this;
}
