// The template library item: levels kept as a template file's header and
// body, the bitmap section written beside them and unpacked before a drop.

#include "document/templates/TB_TemplateKinds.h"

#include "core/cache/UT_Cache.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_BufferFile.h"
#include "core/store/DB_File.h"
#include "core/store/DB_MemFile.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/project/CAnimationSetObj.h"
#include "document/templates/TB_TemplateFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set through SetExtractionFolder; while it is not valid, GetExtractionFolder falls back to a
// folder in the private cache.
PL_FileSpec g_folder;
// Counts up for the whole process and is not reset between templates, so two bitmaps unpacked in
// one run get different generated names.
unsigned g_serial = 0;

// From this version on the code relies on the header's body size, which is what lets it step over
// the body and find the bitmap section. Older templates are read whole and have no section.
constexpr int kFirstSizedVersion = 58;
// The version WriteTemplate writes. Code that sets m_storedVersion to it must go with bytes made
// by WriteTemplate or taken as current, because Store converts items by that field alone.
constexpr int kCurrentTemplateVersion = 64;

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

void warnUnableToSave(const PL_FileSpec& file)
{
    UT_WarningMessage(UT_FormatMessage(Tr("Unable to save template %S.").c_str(), file.GetFilePath().c_str()));
}

// A copy of a data store's bytes as a stream of its own.
struct DataReader {
    // The members must stay declared in this order: file is built on bytes and store on file, and
    // they are destroyed in reverse. Empty data gives a null buffer of length 0, which is why the
    // copy is skipped for it.
    explicit DataReader(const DD_DragDataStore& data)
        : bytes(data.GetStoreSize() ? new unsigned char[data.GetStoreSize()] : nullptr),
          file(bytes.get(), static_cast<unsigned int>(data.GetStoreSize()), false), store(&file, false)
    {
        if (data.GetStoreSize())
            std::memcpy(bytes.get(), data.GetBuffer(), data.GetStoreSize());
    }
    std::unique_ptr<unsigned char[]> bytes;
    DB_BufferFile file;
    CPersistentStore store;
};

// Copies the bytes into an array of their own, since the stream and its buffer end with the
// caller's scope. The new array is handed to the data store and not deleted here. An empty stream
// gives an empty store, not null.
std::unique_ptr<DD_DragDataStore> StoreFromMemFile(const DB_MemFile& file)
{
    const uint32_t length = file.GetLength();
    if (length == 0)
        return std::make_unique<DD_DragDataStore>();
    auto* bytes = new unsigned char[length];
    std::memcpy(bytes, file.GetBuffer(), length);
    return std::make_unique<DD_DragDataStore>(bytes, length);
}

// A whole template (fields 1 to 8) at version 64.
std::unique_ptr<DD_DragDataStore> WriteTemplate(const UT_String& copyright, const UT_String& artist,
                                                const DD_DragLevelDescriptorList* descriptors,
                                                const DD_DragLevelList* levels, const DD_DragBmpList* bitmaps)
{
    DB_MemFile file;
    {
        // The inner scope ends the store and the writer before the finished bytes are taken out of
        // file.
        CPersistentStore store(&file, true);
        // The version has to be set before the writer runs, so that the fields are written in the
        // form that m_storedVersion later claims for them.
        store.SetFileVersion(kCurrentTemplateVersion);
        TB_VorlZaskTemplateWriter(store, TB_Version::kSignature(), copyright, artist, TB_Version::kVersionCurrent(),
                                  descriptors, levels, bitmaps);
    }
    return StoreFromMemFile(file);
}

// The preference, else the older top-level one.
UT_String AuthorPref(const char* key, const char* fallbackGroup)
{
    // An empty value counts as not set. For the artist, Drop asks for "name" in the "Template"
    // group and then for the "UserName" group with an empty key; if both are empty the field is
    // stored empty.
    UT_String value = PR_Preferences::LoadUserPref(UT_String("Template"), UT_String(key), UT_String());
    if (value.empty())
        value = PR_Preferences::LoadUserPref(UT_String(fallbackGroup), UT_String(), UT_String());
    return value;
}

// Reads the bitmap section of a template stream into memory: below version
// 58 or for a stream that is not a template, nothing. Damage throws.
bool ReadSection(CPersistentStore& store, std::vector<TB_EmbeddedBitmap>& bitmaps)
{
    // Reading just the header leaves the stream at the start of the body, so moving on by the body
    // size lands on the section. With a header ending at 200 and a body of 700, the section starts
    // at 900.
    TB_VorlZaskTemplateReader reader(store, TB_VorlZaskTemplateReader::kHeader);
    if (!reader.IsValid() || reader.GetStoreVersion() < kFirstSizedVersion)
        return true;
    // The body size comes from the file, so it is checked against the bytes that are there before
    // the jump.
    store.CheckAvailable(reader.GetBodySize());
    store.GetStream()->Seek(static_cast<long>(reader.GetBodySize()));
    // Nothing after the body is a normal case, not damage: LoadTemplateFromDisk keeps the bytes up
    // to the end of the body, and a template just made by WriteTemplate has had no section
    // appended.
    if (store.GetStream()->Remaining() == 0)
        return true;
    const uint32_t count = store.ReadCount(8);
    for (uint32_t i = 0; i < count; ++i) {
        TB_EmbeddedBitmap entry;
        uint32_t length = 0;
        store >> entry.m_label >> length;
        // A length is believed only as far as the file's bytes go.
        store.CheckAvailable(length);
        entry.m_bytes.resize(length);
        if (length)
            store.LoadBuffer(entry.m_bytes.data(), length);
        // An entry of length 0 is the placeholder AppendBitmapsToTemplate writes for a bitmap it
        // could not find. It is read, to keep the stream in step, and then dropped.
        if (length > 0)
            bitmaps.push_back(std::move(entry));
    }
    return true;
}

class FileBitmapReader : public TB_TemplateBitmapReader {
public:
    // False means the file could not be opened or is damaged, and the caller then warns. A file
    // that simply has no section gives true and no bitmaps.
    bool ReadEmbeddedBitmaps(const PL_FileSpec& templateFile, std::vector<TB_EmbeddedBitmap>& bitmaps) override
    {
        DB_File file;
        if (!file.OpenForInput(templateFile))
            return false;
        CPersistentStore store(&file, false);
        try {
            return ReadSection(store, bitmaps);
        } catch (const DB_Exception&) {
            // Entries read before the damage are dropped too, so a caller gets the whole section
            // or none of it.
            bitmaps.clear();
            return false;
        }
    }
};

// Must be defined before s_install, which hands out its address at load time.
// ExtractBitmapsFromTemplate also falls back to it when no reader is installed.
FileBitmapReader s_fileReader;

// Installed when the library loads; a test may put its own in and back.
struct InstallReader {
    InstallReader() { TB_TemplateBitmapReader::SetInstance(&s_fileReader); }
} s_install;

// The label's extension when it is a short run of letters and digits;
// nothing else of the label reaches the file name.
std::string SafeExtension(const UT_String& label)
{
    // Returns the extension without its dot, or an empty string. "bird.png" gives "png"; "bird",
    // "bird." and "bird.template" (eight letters) give nothing, and so does "a.b/c", because of
    // the slash after the last dot.
    const std::string text = label.utf8();
    const size_t dot = text.find_last_of('.');
    if (dot == std::string::npos || text.size() - dot - 1 == 0 || text.size() - dot - 1 > 5)
        return std::string();
    std::string ext;
    for (size_t i = dot + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return std::string();
        ext += c;
    }
    return ext;
}

// A label that is one plain file name: the name drawings look a bitmap up by.
bool IsPlainName(const UT_String& label)
{
    // "." and ".." contain no separator but name folders, so they are refused by name.
    // WriteExtracted joins an accepted label directly to the cache folder, so a separator or a
    // zero unit let through here would change where the file lands.
    if (label.empty() || label == "." || label == "..")
        return false;
    for (unsigned short unit : label)
        if (unit == '/' || unit == '\\' || unit == 0)
            return false;
    return true;
}

bool WriteAll(int fd, const unsigned char* bytes, size_t length)
{
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped. An
    // interrupted call is repeated; a result of 0 counts as failure, as the loop would otherwise
    // not end.
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Creates path (never through a link, never over a file) holding bytes.
// EEXIST comes back as exists.
bool CreateExclusive(const std::string& path, const std::vector<unsigned char>& bytes, bool& exists)
{
    exists = false;
    // O_EXCL together with O_CREAT makes the check for an existing name and the creation one step,
    // and it fails on a link as well. Mode 0600 leaves the file readable and writable by its owner
    // alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // True just for a name that is taken, which WriteExtracted answers by trying the next one.
        // Any other failure, a full disk for example, would hit the next name too and ends the
        // attempt.
        exists = errno == EEXIST;
        return false;
    }
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    // The file is closed even after a failed write, and a failing close counts as a failed write.
    // The partial file is then removed, so a file left under this name holds all its bytes.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

QString Canonical(const UT_String& path)
{
    if (path.empty())
        return {};
    // Resolves links and ".." and gives an empty string for a path that does not exist. Inside
    // refuses empty strings, so a missing file or folder never counts as inside anything.
    return QFileInfo(path.ToQString()).canonicalFilePath();
}

// Compares text, so both paths must already have gone through Canonical.
bool Inside(const QString& file, const QString& root)
{
    if (file.isEmpty() || root.isEmpty())
        return false;
    // The closing slash keeps a neighbour with a longer name out: "/a/cache2/x.png" begins with
    // "/a/cache" but not with "/a/cache/". The root itself does not count as inside.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return file.startsWith(prefix);
}

// Empty when there is no cache. Callers append file names to the result without adding a slash, so
// the folder is expected to end in one.
UT_String PrivateCacheFolder()
{
    UT_Cache* cache = UT_Cache::Instance();
    return cache ? cache->GetPrivateCacheFolder() : UT_String();
}

UT_String FileNameOf(const UT_String& path)
{
    // A path without a slash is returned whole; one that ends in a slash gives an empty name.
    const size_t slash = path.find_last_of(static_cast<unsigned short>('/'));
    return slash == UT_String::npos ? path : path.substr(slash + 1);
}

} // namespace

// ---- construction ----

TB_VorlZaskTemplate::TB_VorlZaskTemplate() { m_type = kTemplateFile; }

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, modified)
{
}

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const PL_FileSpec& file,
                                         bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, file, modified)
{
    // Has to run here: while the base constructor reads the file, the overrides of this class are
    // not yet in force. If the bytes are no readable template, the item is still made, with stored
    // version 0.
    ExtractInfo();
}

// The bytes are not parsed here; the item simply counts as version 64.
TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name,
                                         const DD_DragDataStore* data, bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, data, modified), m_storedVersion(kCurrentTemplateVersion)
{
}

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const UT_String& artist,
                                         const UT_String& copyright, const std::string& version,
                                         const DD_DragDataStore* data, bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, data, modified), m_artist(artist), m_copyright(copyright),
      m_version(version), m_storedVersion(kCurrentTemplateVersion)
{
}

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const DD_DragFile* file,
                                         bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, file, modified), m_storedVersion(kCurrentTemplateVersion)
{
    // The base constructor has copied the bytes; what this class adds is copied here from the same
    // library node. If the id is unknown or names another kind of node, these fields stay empty.
    AS_MediaManager* manager = AS_MediaManager::GetInstance();
    if (!file || !manager)
        return;
    auto* source = dynamic_cast<TB_VorlZaskTemplate*>(static_cast<TB_Node*>(manager->FindTemplateNode(file->GetGuid())));
    if (!source)
        return;
    // The source may not have read its header yet, so its fields are filled before they are
    // copied.
    source->AutoLoadProperties();
    m_copyright = source->m_copyright;
    m_artist = source->m_artist;
    m_version = source->m_version;
    m_bitmapPaths = source->m_bitmapPaths;
}

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name,
                                         const DD_DragObject& payload, bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, modified), m_storedVersion(kCurrentTemplateVersion)
{
    // Drop stores the bytes through UpdateDataStore, which marks the item modified, so the flag
    // the caller asked for is set again afterwards. Without usable levels no bytes arrive and the
    // flag from the base constructor stands.
    Drop(payload);
    if (PeekData())
        SetModif(modified);
}

TB_VorlZaskTemplate::~TB_VorlZaskTemplate() = default;

DD_DragFileDescriptor* TB_VorlZaskTemplate::CreateDragFileDescriptor() const
{
    return new DD_DragTemplateFileDescriptor;
}

// ---- description ----

std::string TB_VorlZaskTemplate::GetVersion() const
{
    // The fields are filled from the template's header, so each of these getters first makes sure
    // it has been read.
    AutoLoadProperties();
    return m_version;
}

UT_String TB_VorlZaskTemplate::GetArtistName() const
{
    AutoLoadProperties();
    return m_artist;
}

UT_String TB_VorlZaskTemplate::GetCopyright() const
{
    AutoLoadProperties();
    return m_copyright;
}

// Fills the description fields from the header of the bytes in memory; it does not load them. The
// body is not read, so true says the header is sound and nothing about the levels.
bool TB_VorlZaskTemplate::ExtractInfo()
{
    const DD_DragDataStore* data = PeekData();
    if (data && data->GetStoreSize() > 0) {
        try {
            DataReader in(*data);
            TB_VorlZaskTemplateReader reader(in.store, TB_VorlZaskTemplateReader::kHeader);
            if (reader.IsValid()) {
                m_storedVersion = reader.GetStoreVersion();
                m_artist = reader.GetArtistName();
                m_copyright = reader.GetCopyright();
                m_version = reader.GetFileVersion();
                // The list stays with the reader (false), which is about to go, so its path map is
                // copied out.
                if (const DD_DragBmpList* bitmaps = reader.GetBmpList(false))
                    m_bitmapPaths = bitmaps->GetBitmapPathList();
                return true;
            }
        } catch (const DB_Exception&) {
        }
    }
    // Reached for missing, empty, foreign and damaged bytes alike. Version 0 lies outside the
    // range 1 to 63 that Store converts, so such an item is not converted.
    m_storedVersion = 0;
    return false;
}

// ---- making the data ----

void TB_VorlZaskTemplate::Drop(const DD_DragObject& payload)
{
    // Levels and their descriptors are both needed. A payload lacking either leaves the item as it
    // was, which the payload constructor detects by the missing bytes.
    const DD_DragParts parts = DD_DragUtil::GetDragParts(payload);
    if (!parts.levels || !parts.levelDescriptors)
        return;
    m_copyright = AuthorPref("copyright", "CompanyName");
    m_artist = AuthorPref("name", "UserName");
    m_version = TB_Version::kVersionCurrent();
    std::unique_ptr<DD_DragDataStore> data =
        WriteTemplate(m_copyright, m_artist, parts.levelDescriptors, parts.levels, parts.bitmaps);
    // Goes through UpdateDataStore and not SetData because this is new content: the item gets a
    // new version id and becomes modified. It keeps a copy, so the local data may go at the end of
    // this method.
    UpdateDataStore(data.get());
    if (parts.bitmaps)
        m_bitmapPaths = parts.bitmaps->GetBitmapPathList();
    m_storedVersion = kCurrentTemplateVersion;
}

// Makes the bytes again from the loaded media object. False means nothing was changed, and callers
// go on with the bytes or the item file. The drag object is owned here and must outlive the parts,
// which point into it.
bool TB_VorlZaskTemplate::recreate() const
{
    if (!m_media || !m_media->IsLoaded())
        return false;
    std::unique_ptr<DD_DragObject> drag(m_media->GetDragObject());
    if (!drag)
        return false;
    const DD_DragParts parts = DD_DragUtil::GetDragParts(*drag);
    if (!parts.levels || !parts.levelDescriptors)
        return false;
    // SetData and not UpdateDataStore: the bytes are another form of the same content, so no new
    // version id is given and the item is not marked modified. The author fields are kept, where
    // Drop would read them from the preferences.
    SetData(WriteTemplate(m_copyright, m_artist, parts.levelDescriptors, parts.levels, parts.bitmaps));
    m_version = TB_Version::kVersionCurrent();
    m_storedVersion = kCurrentTemplateVersion;
    if (parts.bitmaps)
        m_bitmapPaths = parts.bitmaps->GetBitmapPathList();
    return true;
}

void TB_VorlZaskTemplate::RecreateTemplateStore() const { recreate(); }

AS_MediaObj* TB_VorlZaskTemplate::GetMediaObj(bool create, bool load) const
{
    // The pointer returned stays owned by this side, not by the caller. Without create, an item
    // that has no media object yet gives null; with load, an object already attached is asked to
    // load as well.
    if (m_media) {
        if (load)
            m_media->Load();
        return m_media.get();
    }
    if (!create)
        return nullptr;
    AS_MediaManager* manager = AS_MediaManager::GetInstance();
    if (!manager)
        return nullptr;
    // The object is found or added by way of this node, and it is kept in m_media so that later
    // calls take the short way above.
    AS_MediaObj* media = manager->FindOrAddTemplate(*this);
    if (!media)
        return nullptr;
    if (load)
        media->Load();
    m_media = media;
    // The media object now holds the content; the bytes are made again
    // from it. Without a way to make them, the bytes stay.
    if (media->IsLoaded() && DD_CreateMediaDragObjInterface::_instance)
        SetData(nullptr);
    return media;
}

// ---- loading and storing ----

void TB_VorlZaskTemplate::AutoLoadFromFile() const
{
    // A loaded media object comes first. Bytes in memory are kept; missing ones are made from the
    // object, and if that fails the file is tried below.
    if (m_media && m_media->IsLoaded()) {
        if (!PeekData() && recreate())
            return;
        if (PeekData())
            return;
    }
    // An item made from a file outside any library reads that file again.
    if (!PeekData() && !HasFailedToLoad() && !GetFileName().IsValid() && GetOrigFile().IsValid()) {
        // The failure is remembered, so a file that cannot be read is tried once and not at each
        // call.
        if (!const_cast<TB_VorlZaskTemplate*>(this)->LoadTemplateFromDisk(GetOrigFile()))
            FailToLoad();
        return;
    }
    TB_TemplateNode::AutoLoadFromFile();
}

bool TB_VorlZaskTemplate::LoadTemplateFromDisk(const PL_FileSpec& file)
{
    // Anything that is not an existing plain file is left to the base class to answer.
    if (!file.IsValid() || !file.IsFile())
        return TB_TemplateNode::LoadTemplateFromDisk(file);
    try {
        // Without a sized header the whole file is read: length stays the file's length for
        // versions below 58 and for files that are no template, which ExtractInfo then refuses.
        const unsigned long fileLength = file.GetFileLength();
        unsigned long length = fileLength;
        {
            DB_File in;
            if (in.OpenForInput(file)) {
                CPersistentStore store(&in, false);
                TB_VorlZaskTemplateReader reader(store, TB_VorlZaskTemplateReader::kHeader);
                if (reader.IsValid() && reader.GetStoreVersion() >= kFirstSizedVersion) {
                    // The body size is the header's word: the body must end
                    // within the file. Compared, not added, so nothing wraps.
                    const unsigned long headerEnd = in.Pos();
                    const unsigned long body = reader.GetBodySize();
                    // The first test keeps the subtraction from going below zero. With 1000 bytes
                    // and a header ending at 200, a body of 700 passes, while one of 900 exceeds
                    // the 800 left and is refused.
                    if (headerEnd > fileLength || body > fileLength - headerEnd) {
                        UT_WarningMessage(
                            UT_FormatMessage(Tr("The template %S is damaged: its header claims more than the file "
                                                "holds.")
                                                 .c_str(),
                                             file.GetFilePath().c_str()));
                        SetData(nullptr);
                        return false;
                    }
                    // The bitmap section after the body stays on disk. Were it loaded too,
                    // SaveTemplateToDisk would write it back and append another behind it. In the
                    // example above, 900 of the 1000 bytes are read.
                    length = headerEnd + body;
                }
            }
        }
        // The description is taken from the new bytes at once; bytes whose header cannot be read
        // are dropped below, so a failed load leaves no data in memory.
        if (TB_TemplateNode::LoadTemplateFromDisk(file, length) && ExtractInfo())
            return true;
    } catch (const DB_Exception&) {
        warnUnableToSave(file);
    }
    SetData(nullptr);
    return false;
}

void TB_VorlZaskTemplate::SaveTemplateToDisk(const PL_FileSpec& file) const
{
    // The base class has to write the header and body first, since the bitmap section is appended
    // to the file on disk.
    TB_TemplateNode::SaveTemplateToDisk(file);
    if (file.IsValid() && file.TestAccess(false) == 0)
        AppendBitmapsToTemplate(file, m_bitmapPaths);
}

void TB_VorlZaskTemplate::Load(CPersistentStore& store)
{
    TB_TemplateNode::Load(store);
    // Just a one-file store brings the bytes along with the record. From a catalog file they stay
    // in the item file, and the header is read when a getter first asks for it.
    if (store.IsStream1File())
        ExtractInfo();
}

void TB_VorlZaskTemplate::Store(CPersistentStore& store) const
{
    // A loaded media object holds the current content, so the bytes are made from it before the
    // base class stores them.
    bool remade = false;
    if (m_media && m_media->IsLoaded())
        remade = recreate();
    if (!remade && !store.IsStream1File()) {
        AutoLoadProperties();
        // Converts older templates when a catalog is saved: an item of version 60 is loaded as a
        // media object and written again at 64. Version 0 (unreadable) and 64 are passed by, and
        // if the object does not load, the old bytes are kept.
        if (m_storedVersion >= 1 && m_storedVersion <= 63) {
            AS_MediaObj* media = GetMediaObj(true, true);
            if (media && media->IsLoaded())
                recreate();
        }
    }
    TB_TemplateNode::Store(store);
}

TB_Node* TB_VorlZaskTemplate::DuplicateNode() const
{
    AutoLoadFromFile();
    if (!PeekData())
        return nullptr;
    // The copy takes its own bytes in this call, so it has to be made before the release below may
    // drop the ones PeekData points to.
    auto* copy = new TB_VorlZaskTemplate(GetParentCatalog(), GetName(), m_artist, m_copyright, m_version, PeekData(),
                                         IsModif());
    ReleaseIfNotModified();
    return copy;
}

// ---- giving the levels ----

void TB_VorlZaskTemplate::GetDragLevelList(std::unique_ptr<DD_DragLevelList>& levels,
                                           std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                                           std::unique_ptr<DD_DragBmpList>& bitmaps, int& version) const
{
    // The three results are cleared first, so a caller sees null for whatever could not be given.
    // version is set on both ways through the method.
    levels.reset();
    descriptors.reset();
    bitmaps.reset();
    if (m_media && m_media->IsLoaded()) {
        std::unique_ptr<DD_DragObject> drag(m_media->GetDragObject());
        if (drag) {
            // The levels come from the media object here, so an unmodified item does not need to
            // hold its bytes as well. A modified one keeps them.
            if (!IsModif())
                SetData(nullptr);
            version = drag->GetDataVersion();
            std::unique_ptr<CPersistentObjBase> data(drag->ReleaseDragDataObject());
            std::unique_ptr<DD_DragObjectDescriptor> descriptor(drag->ReleaseDragObjectDescriptor());
            bitmaps.reset(drag->ReleaseDragBmpList());
            // Ownership moves only after the cast succeeds; an object of another type stays with
            // data and is deleted when it goes.
            if (auto* l = dynamic_cast<DD_DragLevelList*>(data.get())) {
                data.release();
                levels.reset(l);
            }
            if (auto* d = dynamic_cast<DD_DragLevelDescriptorList*>(descriptor.get())) {
                descriptor.release();
                descriptors.reset(d);
            }
            // With a drag object in hand the bytes are not tried, even if it carried no levels;
            // the caller has to check for null.
            return;
        }
    }
    AutoLoadFromFile();
    // Read after the load, because loading the bytes is what sets m_storedVersion.
    version = m_storedVersion;
    const DD_DragDataStore* data = PeekData();
    if (data && data->GetStoreSize() > 0) {
        try {
            DataReader in(*data);
            TB_VorlZaskTemplateReader reader(in.store, TB_VorlZaskTemplateReader::kHeaderAndBody);
            if (reader.IsValid()) {
                // With true the reader gives the lists up to the caller; they have to live on
                // after the reader and its stream are gone.
                levels.reset(reader.GetLevelList(true));
                descriptors.reset(reader.GetLevelDescriptorList(true));
                bitmaps.reset(reader.GetBmpList(true));
                if (bitmaps)
                    bitmaps->SetTemplatePath(GetOrigFile().GetFilePath());
            }
        } catch (const DB_Exception&) {
            // Damage halfway may leave some lists filled; all are cleared so that levels do not
            // come without their descriptors.
            levels.reset();
            descriptors.reset();
            bitmaps.reset();
        }
    }
    ReleaseIfNotModified();
}

DD_DragObject* TB_VorlZaskTemplate::ConvertToDragObject(std::unique_ptr<DD_DragLevelList>& levels,
                                                        std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                                                        int& version, bool transfer) const
{
    std::unique_ptr<DD_DragBmpList> bitmaps;
    GetDragLevelList(levels, descriptors, bitmaps, version);
    // One of the two may still be set when null is returned; it stays with the caller.
    if (!levels || !descriptors)
        return nullptr;
    auto descriptorList = std::make_unique<DD_DragObjectDescriptorList>();
    auto dataList = std::make_unique<DD_DragObjectDataList>();
    // Both lists are filled in the same order, levels first and the library file second. The file
    // entries are new objects and are always handed over; the levels are handed over only with
    // transfer.
    descriptorList->AddObjectDescriptor(descriptors.get(), transfer);
    descriptorList->AddObjectDescriptor(new DD_DragTemplateFileDescriptor, true);
    dataList->AddData(levels.get(), transfer);
    dataList->AddData(ConvertToDragFile(), true);
    // After a transfer the lists own the levels, so the caller's pointers are let go without
    // deleting. Without transfer the caller still owns them and must keep them alive as long as
    // the drag object.
    if (transfer) {
        levels.release();
        descriptors.release();
    }
    if (bitmaps)
        bitmaps->SetTemplatePath(GetOrigFile().GetFilePath());
    return new DD_DragObject(dataList.release(), descriptorList.release(), bitmaps.release(), version);
}

DD_DragObject* TB_VorlZaskTemplate::ConvertToDragObject() const
{
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    int version = 0;
    return ConvertToDragObject(levels, descriptors, version, true);
}

// ---- the bitmap section ----

bool TB_VorlZaskTemplate::IsAllowedBitmapSource(const UT_String& path)
{
    // Decided on the real path: a link placed in the cache or project folder but pointing
    // elsewhere is refused, as is a missing file.
    const QString file = Canonical(path);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    const UT_String cache = PrivateCacheFolder();
    if (!cache.empty() && Inside(file, Canonical(cache)))
        return true;
    const CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!project || !project->GetRootDirectory().IsValid())
        return false;
    const QString root = Canonical(project->GetRootDirectory().GetFilePath());
    const QFileInfo info(file);
    // The folder that directly holds the file must be named "Bitmap", at any depth of the project.
    // With root /p, /p/a/Bitmap/x.png is allowed, but /p/a/x.png and /p/Bitmap/sub/x.png are not.
    return Inside(file, root) && info.dir().dirName() == QLatin1String("Bitmap");
}

void TB_VorlZaskTemplate::AppendBitmapsToTemplate(const PL_FileSpec& templateFile, const BitmapPathMap& bitmaps)
{
    // A file that cannot be written is left without a section and without a warning; failures
    // after this point are shown to the user.
    if (!templateFile.IsValid() || !templateFile.IsFile() || templateFile.TestAccess(true) != 0)
        return;
    try {
        {
            // Only a template of version 58 or more has a bitmap section.
            DB_File in;
            if (!in.OpenForInput(templateFile))
                return;
            CPersistentStore store(&in, false);
            TB_VorlZaskTemplateReader reader(store, TB_VorlZaskTemplateReader::kHeader);
            if (!reader.IsValid() || reader.GetStoreVersion() < kFirstSizedVersion)
                return;
        }
        DB_File out;
        if (!out.OpenForAppend(templateFile))
            throw DB_Exception(UT_String("Unable to write to file"));
        CPersistentStore store(&out, true);
        // The count goes first, so the loop must write exactly one entry for each map element.
        // Call this once per freshly written file: a second section would follow the first, and
        // ReadSection reads the one right after the body.
        store << static_cast<uint32_t>(bitmaps.size());
        const UT_String cache = PrivateCacheFolder();
        for (const auto& [temporary, project] : bitmaps) {
            UT_String source;
            // Tried in order: the temporary path, a file of the same name in the private cache,
            // then the project's own path. The map can come from a template's header, so each
            // candidate has to pass IsAllowedBitmapSource.
            if (IsAllowedBitmapSource(temporary))
                source = temporary;
            else if (!cache.empty() && IsAllowedBitmapSource(cache + FileNameOf(temporary)))
                source = cache + FileNameOf(temporary);
            else if (IsAllowedBitmapSource(project))
                source = project;
            QByteArray bytes;
            bool found = false;
            if (!source.empty()) {
                QFile file(source.ToQString());
                // The length is stored in 32 bits, so a file of 4 GiB or more is treated as not
                // found.
                if (file.open(QIODevice::ReadOnly) && file.size() <= 0xffffffffLL) {
                    bytes = file.readAll();
                    found = file.error() == QFileDevice::NoError;
                }
            }
            if (found) {
                // The label is the name of the real file, without folders, which is the form
                // IsPlainName accepts on unpacking.
                store << FileNameOf(UT_String(Canonical(source))) << static_cast<uint32_t>(bytes.size());
                if (!bytes.isEmpty())
                    store.StoreBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                      static_cast<unsigned int>(bytes.size()));
            } else {
                // The placeholder keeps the number of entries equal to the count written above;
                // ReadSection skips it.
                store << UT_String() << static_cast<uint32_t>(0);
            }
        }
        // Closing can still fail to write, so its result is checked and reported like any other
        // write error.
        if (!out.Close())
            throw DB_Exception(UT_String("Unable to write to file"));
    } catch (const DB_Exception&) {
        warnUnableToSave(templateFile);
    }
}

void TB_VorlZaskTemplate::SetExtractionFolder(const PL_FileSpec& folder) { g_folder = folder; }

PL_FileSpec TB_VorlZaskTemplate::GetExtractionFolder()
{
    // A folder that was set wins. The fallback is not created here; WriteExtracted does that when
    // it has something to write. Without either, the result is not valid.
    if (g_folder.IsValid())
        return g_folder;
    const UT_String cache = PrivateCacheFolder();
    if (cache.empty())
        return PL_FileSpec();
    return PL_FileSpec(cache + "TemplateBitmaps");
}

namespace {

// Writes the bitmaps; false on the first failure (what was written stays).
bool WriteExtracted(const std::vector<TB_EmbeddedBitmap>& embedded, DD_DragBmpList& bitmaps)
{
    if (embedded.empty())
        return true;
    const PL_FileSpec folder = TB_VorlZaskTemplate::GetExtractionFolder();
    // A missing folder throws, while a failed file below returns false; the caller that has a
    // template file turns both into one warning.
    if (!folder.IsValid() || (!folder.IsFolder() && folder.CreatePrivateFolder() != 0))
        throw DB_Exception(Tr("Cannot create a folder ") + folder.GetName(true));
    const UT_String cache = PrivateCacheFolder();
    // Without a usable cache the bitmaps are still unpacked, but under their generated names
    // alone.
    const bool cacheReady = !cache.empty() && PL_FileSpec(cache).IsFolder();
    for (const TB_EmbeddedBitmap& bitmap : embedded) {
        // A file the drawings already find by this name is kept.
        const bool plain = IsPlainName(bitmap.m_label);
        std::string cached = plain && cacheReady ? (cache + bitmap.m_label).utf8() : std::string();
        struct stat info {};
        // lstat looks at the entry itself and does not follow a link, so a link under this name is
        // not taken for a regular file.
        if (!cached.empty() && ::lstat(cached.c_str(), &info) == 0) {
            if (S_ISREG(info.st_mode)) {
                bitmaps.AddBmpPath(bitmap.m_label, UT_String(cached.c_str()));
                continue;
            }
            // A link or anything else under that name is left alone.
            cached.clear();
        }
        // A generated name: nothing the template says decides where it goes.
        const std::string ext = SafeExtension(bitmap.m_label);
        std::string target;
        bool created = false;
        // A taken name, left by an earlier process with the same id for example, costs one attempt
        // and the serial moves on. A name looks like "tbm_4711_3.png": process id, serial and, if
        // there is one, the checked extension.
        for (int attempt = 0; attempt < 100 && !created; ++attempt) {
            std::string name = "tbm_" + std::to_string(::getpid()) + "_" + std::to_string(++g_serial);
            if (!ext.empty())
                name += "." + ext;
            PL_FileSpec place(folder);
            if (place.Add(UT_String(name.c_str())) != 0)
                return false;
            target = place.GetFilePath().utf8();
            bool exists = false;
            created = CreateExclusive(target, bitmap.m_bytes, exists);
            if (!created && !exists)
                return false;
        }
        if (!created)
            return false;
        bitmaps.AddBmpPath(bitmap.m_label, UT_String(target.c_str()));
        // The file is also made known under its label, where drawings look for it. If a hard link
        // cannot be made, on another file system for example, a second copy is written. A name
        // that appeared meanwhile is kept, and failure here is not reported, as the generated file
        // is already in the list.
        if (!cached.empty() && ::link(target.c_str(), cached.c_str()) != 0 && errno != EEXIST) {
            bool exists = false;
            CreateExclusive(cached, bitmap.m_bytes, exists);
        }
    }
    return true;
}

} // namespace

void TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(const PL_FileSpec& templateFile, DD_DragBmpList& bitmaps)
{
    // Nothing to read is not an error, so no warning is shown for a missing file or a folder.
    if (!templateFile.IsValid() || templateFile.IsFolder() || templateFile.TestAccess(false) != 0)
        return;
    TB_TemplateBitmapReader* reader = TB_TemplateBitmapReader::GetInstance();
    if (!reader)
        reader = &s_fileReader;
    std::vector<TB_EmbeddedBitmap> embedded;
    bool ok = reader->ReadEmbeddedBitmaps(templateFile, embedded);
    try {
        if (ok)
            ok = WriteExtracted(embedded, bitmaps);
    } catch (const DB_Exception&) {
        ok = false;
    }
    if (!ok)
        warnUnableToSave(templateFile);
}

void TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(const PL_FileSpec& templateFile)
{
    // For callers that want just the files written: the list of paths is dropped, while the files
    // stay.
    DD_DragBmpList bitmaps;
    ExtractBitmapsFromTemplate(templateFile, bitmaps);
}

void TB_VorlZaskTemplate::ExtractBitmapsFromTemplate() const
{
    // Works on the bytes in memory. When those end with the body, ReadSection finds no section and
    // nothing is written.
    AutoLoadFromFile();
    const DD_DragDataStore* data = PeekData();
    if (!data || data->GetStoreSize() == 0)
        return;
    try {
        DataReader in(*data);
        std::vector<TB_EmbeddedBitmap> embedded;
        DD_DragBmpList bitmaps;
        if (ReadSection(in.store, embedded))
            WriteExtracted(embedded, bitmaps);
    } catch (const DB_Exception&) {
    }
    ReleaseIfNotModified();
}
