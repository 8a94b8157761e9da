#include "core/settings/PL_UserSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/settings/UT_MessageHandler.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

// Stored form: the file holds one JSON object, group name to value. Every
// value is an object with one member naming its type:
//     {"int": 12}  {"string": "text"}  {"data": "00FF"}  {"dict": {key: value, ...}}
// so types never mix: a group that is a dictionary is not a plain value, and
// an integer written as a string is not an integer.

namespace {

const char* const kInt = "int";
const char* const kString = "string";
const char* const kData = "data";
const char* const kDict = "dict";

std::mutex g_mutex;
std::string g_userFolder;
std::string g_machineFolder;

std::string WithoutTrailingSlash(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string StoreFile(const std::string& folder)
{
    return folder + "/" + UserSettings::StoreFileName();
}

std::string UserFile() { return StoreFile(UserSettings::UserStoreFolder()); }
std::string MachineFile() { return StoreFile(UserSettings::MachineStoreFolder()); }

// The parsed stores, kept between calls: a read costs one stat of the file,
// not a parse. A file changed behind our back (another process, a test) is
// seen by its stamp and read again.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

struct CachedStore {
    FileStamp stamp;
    QJsonObject root;
};

std::mutex g_storeMutex;
std::map<std::string, CachedStore> g_stores;

FileStamp StampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

// A free name beside the damaged file, so an earlier kept copy is never lost.
QString KeptAsideName(const QString& path)
{
    QString name = path + ".damaged";
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + ".damaged-" + QString::number(n);
    return name;
}

// The parsed store of path (g_storeMutex held). A file that does not parse is
// moved aside at once and its new name returned in keptAside, so the next write
// cannot replace it and the user can be told.
QJsonObject& LoadStore(const std::string& path, QString* keptAside)
{
    CachedStore& cached = g_stores[path];
    const FileStamp stamp = StampOf(path);
    if (stamp == cached.stamp && (stamp.exists || cached.root.isEmpty()))
        return cached.root;
    cached.stamp = stamp;
    cached.root = QJsonObject();
    if (!stamp.exists)
        return cached.root;
    const QString qpath = QString::fromStdString(path);
    QFile file(qpath);
    if (!file.open(QIODevice::ReadOnly))
        return cached.root;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        const QString aside = KeptAsideName(qpath);
        if (QFile::rename(qpath, aside) && keptAside)
            *keptAside = aside;
        cached.stamp = StampOf(path);
        return cached.root;
    }
    cached.root = doc.object();
    return cached.root;
}

void ReportKeptAside(const QString& path, const QString& aside)
{
    if (aside.isEmpty())
        return;
    UT_WarningMessage(UT_String(QStringLiteral("The preferences file \u201c%1\u201d could not be read. It was kept as "
                                               "\u201c%2\u201d and the default preferences are used.")
                                    .arg(path, aside)));
}

// Writes root to path when it differs from what the file holds (g_storeMutex held).
bool SaveStore(const std::string& path, const QJsonObject& root)
{
    CachedStore& cached = g_stores[path];
    if (cached.stamp.exists && cached.stamp == StampOf(path) && cached.root == root)
        return true;
    const QString qpath = QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(qpath).absolutePath()))
        return false;
    QSaveFile file(qpath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // A store smaller than the file's buffer is only written by the flush:
    // its failure must keep the old file.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        // What the disk holds is unknown now: read it again next time.
        cached.stamp = FileStamp();
        cached.root = QJsonObject();
        return false;
    }
    cached.root = root;
    cached.stamp = StampOf(path);
    return true;
}

QJsonObject Tagged(const char* type, const QJsonValue& payload)
{
    QJsonObject o;
    o.insert(QLatin1String(type), payload);
    return o;
}

// The payload of a stored value when it has the given type.
std::optional<QJsonValue> Payload(const QJsonValue& stored, const char* type)
{
    if (!stored.isObject())
        return std::nullopt;
    const QJsonObject o = stored.toObject();
    if (o.size() != 1)
        return std::nullopt;
    const auto it = o.constFind(QLatin1String(type));
    if (it == o.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<QJsonObject> Dictionary(const QJsonValue& stored)
{
    const auto payload = Payload(stored, kDict);
    if (!payload || !payload->isObject())
        return std::nullopt;
    return payload->toObject();
}

// The stored value of group/key: the current user's group, or the machine's
// when the scope is not the user's and the user has none.
std::optional<QJsonValue> Find(int hKey, const UT_String& group, const UT_String& key)
{
    const QString g = group.ToQString();
    const std::string userFile = UserFile();
    QString aside;
    QJsonValue groupValue;
    {
        std::lock_guard<std::mutex> lock(g_storeMutex);
        groupValue = LoadStore(userFile, &aside).value(g);
        // The machine store is not ours to move aside: it is only read here.
        if (groupValue.isUndefined() && hKey != UserSettings::kCurrentUser)
            groupValue = LoadStore(MachineFile(), nullptr).value(g);
    }
    ReportKeptAside(QString::fromStdString(userFile), aside);
    if (groupValue.isUndefined())
        return std::nullopt;
    if (key.empty())
        return groupValue;
    const auto dict = Dictionary(groupValue);
    if (!dict)
        return std::nullopt;
    const QJsonValue entry = dict->value(key.ToQString());
    if (entry.isUndefined())
        return std::nullopt;
    return entry;
}

void Write(int hKey, const UT_String& group, const UT_String& key, const QJsonObject& value)
{
    const bool user = hKey == UserSettings::kCurrentUser || !CanAccessToSystemPref();
    const std::string path = user ? UserFile() : MachineFile();
    QString aside;
    {
        std::lock_guard<std::mutex> lock(g_storeMutex);
        QJsonObject root = LoadStore(path, &aside);
        const QString g = group.ToQString();
        if (key.empty()) {
            root.insert(g, value);
        } else {
            // A plain value that stood under the group is dropped.
            QJsonObject dict = Dictionary(root.value(g)).value_or(QJsonObject());
            dict.insert(key.ToQString(), value);
            root.insert(g, Tagged(kDict, dict));
        }
        SaveStore(path, root);
    }
    ReportKeptAside(QString::fromStdString(path), aside);
}

std::optional<UT_String> ReadString(int hKey, const UT_String& group, const UT_String& key)
{
    const auto stored = Find(hKey, group, key);
    if (!stored)
        return std::nullopt;
    const auto payload = Payload(*stored, kString);
    if (!payload || !payload->isString())
        return std::nullopt;
    return UT_String(payload->toString());
}

bool DeleteFromStore(const std::string& path, const UT_String& group, const UT_String& key, QString* aside);

} // namespace

int UserSettings::PL_ReadUserSetting(int hKey, const UT_String&, const UT_String& group,
                                     const UT_String& key, int defaultValue)
{
    const auto stored = Find(hKey, group, key);
    if (!stored)
        return defaultValue;
    const auto payload = Payload(*stored, kInt);
    if (!payload || !payload->isDouble())
        return defaultValue;
    const double d = payload->toDouble();
    // Only numbers that are exactly a 32-bit integer.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0)
        return defaultValue;
    return static_cast<int>(d);
}

UT_String UserSettings::PL_ReadUserSetting(int hKey, const UT_String&, const UT_String& group,
                                           const UT_String& key, const UT_String& defaultValue)
{
    return ReadString(hKey, group, key).value_or(defaultValue);
}

PL_FileSpec UserSettings::PL_ReadUserPathSetting(int hKey, const UT_String&, const UT_String& group,
                                                 const UT_String& key, const PL_FileSpec& defaultValue)
{
    const auto stored = Find(hKey, group, key);
    if (!stored)
        return defaultValue;
    const auto payload = Payload(*stored, kData);
    if (!payload || !payload->isString())
        return defaultValue;
    const std::string bytes = FromHex(UT_String(payload->toString()));
    PL_FileSpec::SavableID id;
    id.assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    PL_FileSpec location;
    if (location.IFileSpec(id, nullptr) != 0)
        location.IFileSpec();
    return location;
}

std::string UserSettings::PL_ReadUserBinarySetting(int hKey, const UT_String&, const UT_String& group,
                                                   const UT_String& key, const std::string& defaultValue)
{
    const auto text = ReadString(hKey, group, key);
    return text ? FromHex(*text) : defaultValue;
}

bool UserSettings::PL_WriteUserSetting(int hKey, const UT_String&, const UT_String& group,
                                       const UT_String& key, int value)
{
    Write(hKey, group, key, Tagged(kInt, QJsonValue(value)));
    return true;
}

bool UserSettings::PL_WriteUserSetting(int hKey, const UT_String&, const UT_String& group,
                                       const UT_String& key, const UT_String& value)
{
    Write(hKey, group, key, Tagged(kString, QJsonValue(value.ToQString())));
    return true;
}

bool UserSettings::PL_WriteUserPathSetting(int hKey, const UT_String&, const UT_String& group,
                                           const UT_String& key, const PL_FileSpec& location)
{
    PL_FileSpec::SavableID id;
    if (location.GetSavableID(id, nullptr) == 0) {
        const std::string bytes(reinterpret_cast<const char*>(id.data()), id.size());
        Write(hKey, group, key, Tagged(kData, QJsonValue(ToHex(bytes).ToQString())));
    }
    return true;
}

bool UserSettings::PL_WriteUserBinarySetting(int hKey, const UT_String& header, const UT_String& group,
                                             const UT_String& key, const std::string& bytes)
{
    return PL_WriteUserSetting(hKey, header, group, key, ToHex(bytes));
}

bool UserSettings::PL_DeleteUserSetting(int, const UT_String&, const UT_String& group, const UT_String& key)
{
    const std::string path = UserFile();
    QString aside;
    bool written = false;
    {
        std::lock_guard<std::mutex> lock(g_storeMutex);
        written = DeleteFromStore(path, group, key, &aside);
    }
    ReportKeptAside(QString::fromStdString(path), aside);
    return written;
}

namespace {

bool DeleteFromStore(const std::string& path, const UT_String& group, const UT_String& key, QString* aside)
{
    QJsonObject root = LoadStore(path, aside);
    if (group.empty()) {
        root = QJsonObject();
    } else if (key.empty()) {
        root.remove(group.ToQString());
    } else {
        const QString g = group.ToQString();
        if (auto dict = Dictionary(root.value(g))) {
            dict->remove(key.ToQString());
            root.insert(g, Tagged(kDict, *dict));
        }
    }
    return SaveStore(path, root);
}

} // namespace

void UserSettings::SetStoreFolders(const std::string& userFolder, const std::string& machineFolder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_userFolder = userFolder;
    g_machineFolder = machineFolder;
}

std::string UserSettings::UserStoreFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_userFolder.empty())
            return WithoutTrailingSlash(g_userFolder);
    }
    if (const char* env = std::getenv("VZ_PREFERENCES"); env && *env)
        return WithoutTrailingSlash(env);
    return WithoutTrailingSlash(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()) +
           "/Vorl Zask Animation";
}

std::string UserSettings::MachineStoreFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_machineFolder.empty())
            return WithoutTrailingSlash(g_machineFolder);
    }
    // The first configuration location is the user's own; the system ones follow.
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const std::string system = locations.size() > 1 ? locations.at(1).toStdString() : std::string("/etc/xdg");
    return WithoutTrailingSlash(system) + "/Vorl Zask Animation";
}

std::string UserSettings::StoreFileName()
{
    return "Vorl Zask Studio.json";
}

bool CanAccessToSystemPref()
{
    return PL_FileSpec(UT_String(UserSettings::MachineStoreFolder())).TestAccess(true) == 0;
}

UT_String ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    UT_String text;
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        text.push_back(static_cast<unsigned short>(digits[b >> 4]));
        text.push_back(static_cast<unsigned short>(digits[b & 0x0F]));
    }
    return text;
}

std::string FromHex(const UT_String& text)
{
    auto value = [](unsigned short c) -> int {
        if (c < 58)
            return int(c) - 48;
        return int(QChar(c).toUpper().unicode()) - 55;
    };
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<char>((16 * value(text[i]) + value(text[i + 1])) & 0xFF));
    return bytes;
}
