/*
 * Holds one bitmap with a reduced copy made from it, and saves and restores the bitmap through a
 * persistent store. Records normally carry only file names, which the folder functions turn back
 * into real files in the private cache folder or the project's bitmap folder; older records carry
 * the pixels themselves. The project folder is one setting shared by the whole program, so it must
 * be set before a record that relies on it is loaded. Loading a file, saving and updating a path
 * all check the location before a file may serve as the image's cache file.
 */
#include "bitmap/BM_VZTBitmap.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_ReducedBitmap.h"
#include "bitmap/BM_System.h"
#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/cache/UT_Cache.h"
#include "core/cache/UT_InstanceFile.h"
#include "document/storage/DB_SaveLog.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

VZ_PERSISTENT_TYPE(BM_VZTBitmap, 401, "BM_VZTBitmap");

BM_VZTBitmapHook::~BM_VZTBitmapHook() = default;

// ---- BM_BitmapFolders ----

namespace {

UT_String& projectBitmapFolder()
{
    static UT_String folder;
    return folder;
}

// The real location of an existing item; empty when it cannot be found.
fs::path realPath(const UT_String& path)
{
    if (path.empty())
        return fs::path();
    // canonical resolves links and dots and fails for a missing item, so callers compare real
    // locations. The error code form reports failure without throwing.
    std::error_code ec;
    fs::path p = fs::canonical(fs::path(path.utf8()), ec);
    return ec ? fs::path() : p;
}

UT_String notFoundText() { return UT_LoadString(UT_String("Bitmap image file was not found."), nullptr); }

// Unlike realPath this accepts a file that does not exist yet, as a planned cache path may not. If
// either path cannot be resolved, the plain texts are compared.
bool sameFile(const UT_String& a, const UT_String& b)
{
    std::error_code ec1, ec2;
    fs::path pa = fs::weakly_canonical(fs::path(a.utf8()), ec1);
    fs::path pb = fs::weakly_canonical(fs::path(b.utf8()), ec2);
    if (ec1 || ec2)
        return a == b;
    return pa == pb;
}

} // namespace

void BM_BitmapFolders::SetProjectBitmapFolder(const UT_String& folder) { projectBitmapFolder() = folder; }
const UT_String& BM_BitmapFolders::GetProjectBitmapFolder() { return projectBitmapFolder(); }

// The earlier folder is put back on destruction, so nested scopes must end in reverse order.
BM_BitmapFolders::Scope::Scope(const UT_String& folder) : m_previous(projectBitmapFolder())
{
    projectBitmapFolder() = folder;
}
BM_BitmapFolders::Scope::~Scope() { projectBitmapFolder() = m_previous; }

// Empty when there is no temporary folder or either cache level cannot be made private; callers
// take that as having no cache. They join a name straight to the result, which therefore has to
// end with a separator.
UT_String BM_BitmapFolders::PrivateCacheFolder()
{
    UT_Cache* cache = UT_Cache::Instance();
    if (UT_TempFolder::Get().empty() || !UT_TempFolder::MakePrivate(UT_Cache::GetGeneralCacheFolder()) ||
        !UT_TempFolder::MakePrivate(cache->GetPrivateCacheFolder()))
        return UT_String();
    return cache->GetPrivateCacheFolder();
}

// Keeps what follows the last slash: "a/b/c.png" gives "c.png", and a path ending in a slash gives
// an empty name. It is applied both when writing and when reading, so a directory in a record has
// no effect.
UT_String BM_BitmapFolders::StoredName(const UT_String& path)
{
    size_t slash = path.find_last_of(static_cast<unsigned short>('/'));
    UT_String name = slash == UT_String::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..")
        return UT_String();
    return name;
}

// The name must be a single component. Links are followed before the parent is compared, so a link
// in the folder that leads elsewhere is refused, as is a missing file.
UT_String BM_BitmapFolders::Resolve(const UT_String& folder, const UT_String& name)
{
    if (folder.empty() || name.empty() || name == "." || name == ".." ||
        name.find(static_cast<unsigned short>('/')) != UT_String::npos ||
        name.find(static_cast<unsigned short>(0)) != UT_String::npos)
        return UT_String();
    const fs::path realFolder = realPath(folder);
    if (realFolder.empty())
        return UT_String();
    const fs::path file = realPath(UT_String(realFolder.string()) + "/" + name);
    if (file.empty() || file.parent_path() != realFolder)
        return UT_String();
    return UT_String(file.string());
}

// Only direct children count; a file in a subfolder has a different parent and is not inside.
bool BM_BitmapFolders::IsInside(const UT_String& path, const UT_String& folder)
{
    const fs::path realFolder = realPath(folder);
    const fs::path file = realPath(path);
    return !realFolder.empty() && !file.empty() && file.parent_path() == realFolder;
}

// Any file in the private cache qualifies, but one in the project folder only when it is not
// declared temporary.
bool BM_BitmapFolders::MayAdopt(const UT_String& path, bool temporary)
{
    if (IsInside(path, PrivateCacheFolder()))
        return true;
    return !temporary && !GetProjectBitmapFolder().empty() && IsInside(path, GetProjectBitmapFolder());
}

// ---- BM_VZTBitmap ----

BM_VZTBitmap::BM_VZTBitmap() = default;

BM_VZTBitmap::BM_VZTBitmap(BM_Bitmap* image) : m_image(image) {}

BM_VZTBitmap::~BM_VZTBitmap()
{
    SafeDeleteBitmap();
    delete m_hook;
    m_hook = nullptr;
}

// The reduced copy is derived from the image, so the two are dropped together.
void BM_VZTBitmap::SafeDeleteBitmap()
{
    delete m_image;
    m_image = nullptr;
    delete m_reduced;
    m_reduced = nullptr;
}

// Takes ownership. Without the test, passing the current image again would delete it and keep a
// dangling pointer.
void BM_VZTBitmap::take(BM_Bitmap* image)
{
    if (image != m_image) {
        SafeDeleteBitmap();
        m_image = image;
    }
}

void BM_VZTBitmap::Assign(BM_Bitmap* image)
{
    take(image);
    NotifyChange();
}

void BM_VZTBitmap::NotifyChange()
{
    if (m_hook)
        m_hook->NotifyChange();
}

// The hook is owned here, and the old one is deleted unless it is the same object.
void BM_VZTBitmap::SetHook(BM_VZTBitmapHook* hook)
{
    if (hook == m_hook)
        return;
    delete m_hook;
    m_hook = hook;
}

void BM_VZTBitmap::Store(CPersistentStore& store) const
{
    if (!m_image) {
        // The embedded form with no pixels: read back as "no image".
        if (store.GetFileVersion() > 57)
            store << true;
        store << static_cast<uint32_t>(0);
        return;
    }
    store << false;
    UT_CacheablePtr<BM_CacheableBitmapBuffer>& ptr = m_image->GetBuffer();
    // The names below are those of cache files, so an image that exists only in memory is written
    // out first.
    if (!ptr.IsCachedInFile())
        UT_Cache::Instance()->WriteFileInCacheWithoutFreeing(&ptr, false);
    const UT_String temporary = ptr.GetTemporaryFilePath();
    const UT_String project = ptr.GetProjectFilePath();
    store << BM_BitmapFolders::StoredName(temporary) << BM_BitmapFolders::StoredName(project);
    store.AddBitmapPathToList(temporary, project);
}

// A record is the byte count, width, height, depth, the pixels and a flag; a count of 0 ends it at
// once, with nothing after it.
BM_VZTBitmap::Embedded BM_VZTBitmap::loadEmbedded(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    if (count == 0)
        return Embedded::kEmpty;
    int32_t width = 0, height = 0, depth = 0;
    store >> width >> height >> depth;
    store.CheckAvailable(static_cast<unsigned long long>(count) + 1); // the pixels and the flag
    // Rows of 24-bit pixels are padded to a multiple of four: width 5 needs 15 bytes and takes 16.
    // Any other depth counts four bytes a pixel. The 64-bit product with the height cannot
    // overflow for positive sizes.
    const unsigned long long rowBytes =
        depth == 24 ? ((3ull * static_cast<uint32_t>(width) + 3) & ~3ull) : 4ull * static_cast<uint32_t>(width);
    const bool valid = width > 0 && height > 0 && rowBytes * static_cast<unsigned long long>(height) <= count &&
                       count <= kMaxEmbeddedBytes;
    SafeDeleteBitmap();
    if (!valid) {
        // Skip the pixels; the caller puts the placeholder in.
        unsigned char scratch[4096];
        // The store must end up behind this record or the next read would start inside the pixels.
        // A count of 10000 is skipped as 4096, 4096 and 1808.
        for (uint32_t left = count; left != 0;) {
            const unsigned n = left < sizeof scratch ? left : static_cast<unsigned>(sizeof scratch);
            store.LoadBuffer(scratch, n);
            left -= n;
        }
        bool flag = false;
        store >> flag;
        return Embedded::kRefused;
    }
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[count]);
    store.LoadBuffer(bytes.get(), count);
    const unsigned w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    // The version changes only how the same bytes are read: up to 31 the channels are in Bgr or
    // Argb order, later Rgb or Rgba.
    const bool old = store.GetFileVersion() <= 31;
    BM_Bitmap* map = nullptr;
    if (depth == 24)
        map = old ? static_cast<BM_Bitmap*>(new BM_PixelMap<BM_PixelBgr24>(bytes.get(), w, h, true))
                  : new BM_PixelMap<BM_PixelRgb24>(bytes.get(), w, h, true);
    else
        map = old ? static_cast<BM_Bitmap*>(new BM_PixelMap<BM_PixelArgb32>(bytes.get(), w, h, true))
                  : new BM_PixelMap<BM_PixelRgba32>(bytes.get(), w, h, true);
    // The map owns the buffer from here; until now the smart pointer would have freed it had a
    // read thrown.
    bytes.release();
    m_image = map;
    bool flag = false;
    store >> flag;
    return Embedded::kLoaded;
}

void BM_VZTBitmap::Load(CPersistentStore& store)
{
    bool embedded = true;
    if (store.GetFileVersion() > 57)
        store >> embedded;
    if (embedded) {
        switch (loadEmbedded(store)) {
        case Embedded::kEmpty:
            return; // no image, no notice
        case Embedded::kLoaded:
            NotifyChange();
            return;
        case Embedded::kRefused:
            break; // the placeholder takes its place
        }
    } else {
        UT_String temporary, project;
        store >> temporary >> project;
        SafeDeleteBitmap();
        const UT_String t = BM_BitmapFolders::StoredName(temporary);
        const UT_String p = BM_BitmapFolders::StoredName(project);
        const UT_String cacheFolder = BM_BitmapFolders::PrivateCacheFolder();
        UT_String file;
        bool adopt = true;
        // The cache is searched first, by temporary and then by project name, and a file found
        // there is adopted. One from the project folder is only copied, so the project's own file
        // does not become the cache file.
        if (!t.empty())
            file = BM_BitmapFolders::Resolve(cacheFolder, t);
        if (file.empty() && !p.empty())
            file = BM_BitmapFolders::Resolve(cacheFolder, p);
        if (file.empty() && !p.empty()) {
            file = BM_BitmapFolders::Resolve(BM_BitmapFolders::GetProjectBitmapFolder(), p);
            adopt = false;
        }
        if (!file.empty()) {
            // The project's file is copied into the cache under the name the
            // record gave the temporary file (a new name when it gave none).
            UT_String cachePath;
            if (!adopt && !t.empty() && !cacheFolder.empty())
                cachePath = cacheFolder + t;
            // The result is ignored because it also reports the reduced copy; whether an image
            // arrived is judged by m_image below.
            Load(PL_FileSpec(file), adopt, adopt, cachePath);
        }
    }
    // Refused pixels, a missing file and an unreadable one all end here, so loading goes on with a
    // placeholder and a warning.
    if (!m_image) {
        m_image = new BM_PixelMap<BM_PixelBgr24>(kPlaceholderSide, kPlaceholderSide,
                                                 BM_PixelMap<BM_PixelBgr24>::OwnerPersData(true, false));
        store.AddLoadWarning(notFoundText());
    }
    NotifyChange();
}

// False does not always mean the old image is still there: it stays if the file cannot be read,
// but a failed reduced copy also gives false after the new image is in place.
bool BM_VZTBitmap::Load(const PL_FileSpec& file, bool useAsCacheFile, bool temporaryFile, const UT_String& cachePath)
{
    BM_Bitmap* image = BM_System::GetInstance()->Load(file, 0, false);
    if (!image)
        return false;
    UT_CacheablePtr<BM_CacheableBitmapBuffer>& ptr = image->GetBuffer();
    if (!cachePath.empty()) {
        // Only a name inside the private cache folder may receive the copy.
        const UT_String folder = BM_BitmapFolders::PrivateCacheFolder();
        const UT_String name = BM_BitmapFolders::StoredName(cachePath);
        // A readable file already at that path is left alone, and the copy then does not get this
        // name.
        if (!folder.empty() && !name.empty() && sameFile(cachePath, folder + name) &&
            !UT_CacheFiles::IsReadable(cachePath))
            ptr.SetCacheFilePath(cachePath, true);
    }
    const UT_String real(realPath(file.GetFilePath()).string());
    if (useAsCacheFile && !real.empty() && BM_BitmapFolders::MayAdopt(real, temporaryFile))
        ptr.SetCacheFilePath(real, temporaryFile);
    else
        ptr.WriteCopyToCache(false);
    take(image);
    NotifyChange();
    return CreateReducedBitmap();
}

// True means the move is entered in the save log or the file is already in place, not that the
// target has been written here.
bool BM_VZTBitmap::Save(const PL_FileSpec& file) const
{
    if (!m_image)
        return false;
    UT_CacheablePtr<BM_CacheableBitmapBuffer>& ptr = m_image->GetBuffer();
    UT_String cached = ptr.GetCachedFilePath();
    // The save copies the cached file and a rollback moves the copy back over
    // it: only a file of our own folders may play that part.
    if (!ptr.IsCachedInFile() || ptr.IsModifiedSinceWrite() || !BM_BitmapFolders::MayAdopt(cached, false)) {
        UT_String path = ptr.GetTemporaryFilePath();
        // The fresh write may only go directly into the private cache folder; any other path makes
        // the save fail before anything is written.
        if (path.empty() || !sameFile(path, BM_BitmapFolders::PrivateCacheFolder() + BM_BitmapFolders::StoredName(path)))
            return false;
        ptr.WriteFileWithoutFreeing(path);
        ptr.SetCacheFilePath(path, true);
        cached = ptr.GetCachedFilePath();
        if (!ptr.IsCachedInFile() || !sameFile(cached, path))
            return false;
    }
    if (!sameFile(cached, file.GetFilePath()))
        DB_SaveLog::GetShared()->AddMoveCachedFileEntry(PL_FileSpec(cached), file, &ptr);
    return true;
}

// Only points the buffer at the file, which must exist in a permitted folder; the pixels are
// neither reloaded nor compared.
bool BM_VZTBitmap::UpdatePath(const PL_FileSpec& file, bool temporaryFile) const
{
    if (!m_image)
        return false;
    const UT_String real(realPath(file.GetFilePath()).string());
    if (real.empty() || !BM_BitmapFolders::MayAdopt(real, temporaryFile))
        return false;
    m_image->GetBuffer().SetCacheFilePath(real, temporaryFile);
    return true;
}

bool BM_VZTBitmap::CreateReducedBitmap()
{
    if (!m_image || m_image->GetSize() == 0)
        return false;
    delete m_reduced;
    m_reduced = nullptr;
    {
        BM_BufferRef ref;
        if (m_image->GetConstData(ref))
            m_reduced = BM_ReducedBitmap::Create(*m_image);
    }
    BM_ReducedBitmap* reduced = static_cast<BM_ReducedBitmap*>(m_reduced);
    // Success requires the copy to be backed by a file. The path it has now is remembered so that
    // GetBitmap can tell later whether it still applies.
    if (reduced && reduced->GetBuffer().IsCachedInFile()) {
        reduced->SetCreationCachePath(reduced->GetBuffer().GetCachedFilePath());
        return true;
    }
    return false;
}

// A reduced copy whose cache file is gone or has changed path is rebuilt, which deletes the one
// handed out earlier. If that fails the full image is returned, which may be null. The object
// keeps ownership of either.
BM_Bitmap* BM_VZTBitmap::GetBitmap(bool reduced)
{
    if (!reduced)
        return m_image;
    BM_ReducedBitmap* copy = static_cast<BM_ReducedBitmap*>(m_reduced);
    if (copy && copy->GetBuffer().IsCachedInFile() &&
        copy->GetBuffer().GetCachedFilePath() == copy->GetCreationCachePath())
        return m_reduced;
    if (CreateReducedBitmap())
        return m_reduced;
    return m_image;
}
