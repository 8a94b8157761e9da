#pragma once
// BM_VZTBitmap: the stored payload of bitmap drawings and bitmap textures
// (type 401, "BM_VZTBitmap"). It owns the full image, keeps a reduced tiled
// copy for display and tells a display hook when the image changes. In files
// it is a reference to the image file, not pixels: the image's bytes live in
// the disk cache of the running program until the project is saved, when the
// save log copies the cached file into the project.
//
// Record: bool embedded (false), then the image's file names: its temporary
// file (in the private cache folder) and its project file (in the project's
// "Bitmap" folder; may be empty). A payload without image is written as an
// embedded record of count 0. Older files hold embedded pixels (see Load).
//
// Paths are untrusted: a stored path is reduced to its file name and looked
// for only in the private cache folder and the project's "Bitmap" folder,
// after links are resolved. A file elsewhere is never taken as the image's
// own file (which a save would move or a rollback overwrite): it is copied
// into the cache.

#include "bitmap/BM_Bitmap.h"
#include "core/store/CPersistentObjBase.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

class BM_VZTBitmapHook {
public:
    virtual ~BM_VZTBitmapHook() = 0;
    virtual void NotifyChange() {}
};

// The folders whose files a payload may take as its own cache file.
class BM_BitmapFolders {
public:
    // The "Bitmap" folder of the project (scene) being read or saved; the
    // document installs it around its loads and saves. Empty: none.
    static void SetProjectBitmapFolder(const UT_String& folder);
    static const UT_String& GetProjectBitmapFolder();

    class Scope {
    public:
        explicit Scope(const UT_String& folder);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        UT_String m_previous;
    };

    // The private cache folder of this run, created when missing; empty when
    // it cannot be made.
    static UT_String PrivateCacheFolder();
    // The last component of a stored path; empty when it is empty, "." or "..".
    static UT_String StoredName(const UT_String& path);
    // The file of that plain name directly inside folder, links resolved;
    // empty when the name is not a plain name, the file is missing, or its
    // real location is not directly inside the folder's real location.
    static UT_String Resolve(const UT_String& folder, const UT_String& name);
    // Whether the existing file (links resolved) lies directly inside folder.
    static bool IsInside(const UT_String& path, const UT_String& folder);
    // Whether the file may serve as an image's cache file: inside the private
    // cache folder, or (when not temporary) inside the project's "Bitmap" folder.
    static bool MayAdopt(const UT_String& path, bool temporary);
};

class BM_VZTBitmap : public CPersistentObjBase {
public:
    BM_VZTBitmap();
    explicit BM_VZTBitmap(BM_Bitmap* image);
    BM_VZTBitmap(const BM_VZTBitmap&) = delete;
    BM_VZTBitmap& operator=(const BM_VZTBitmap&) = delete;
    ~BM_VZTBitmap() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    virtual void NotifyChange();

    unsigned GetSize() const { return m_image ? m_image->GetSize() : 0; }
    int GetWidth() const { return m_image ? static_cast<int>(m_image->GetWidth()) : 0; }
    int GetHeight() const { return m_image ? static_cast<int>(m_image->GetHeight()) : 0; }

    // Takes image (unless it is the current one) and notifies in every case.
    void Assign(BM_Bitmap* image);
    void SafeDeleteBitmap();

    // Loads an image file through the codec. useAsCacheFile: the file itself
    // becomes the image's cache file (temporary or project file) when it may
    // (BM_BitmapFolders::MayAdopt); otherwise the image is written into the
    // cache. cachePath (inside the private cache folder) names that copy.
    // False when the codec gives no image (nothing changes); otherwise
    // whether a usable reduced copy was made.
    bool Load(const PL_FileSpec& file, bool useAsCacheFile, bool temporaryFile, const UT_String& cachePath);
    // Makes the image's bytes end up in file when the project save completes
    // (a copy queued on the shared save log). False without image or when no
    // cache file can be written.
    bool Save(const PL_FileSpec& file) const;
    // Makes file the image's cache file when it may be adopted; false when
    // refused or without image.
    bool UpdatePath(const PL_FileSpec& file, bool temporaryFile) const;

    bool CreateReducedBitmap();
    // The image, or (reduced) its usable reduced copy, rebuilt when its cache
    // file is gone; the image when no copy can be made.
    BM_Bitmap* GetBitmap(bool reduced);

    // Owned; replacing deletes the previous hook.
    void SetHook(BM_VZTBitmapHook* hook);
    BM_VZTBitmapHook* GetHook() const { return m_hook; }

    // The placeholder of a missing image: 10 x 10 black.
    static constexpr unsigned kPlaceholderSide = 10;
    // Embedded pixel records above this many bytes are refused.
    static constexpr unsigned long long kMaxEmbeddedBytes = 1ull << 30;

private:
    enum class Embedded { kEmpty, kLoaded, kRefused };
    void take(BM_Bitmap* image);
    Embedded loadEmbedded(CPersistentStore& store);

    BM_Bitmap* m_image = nullptr;
    BM_Bitmap* m_reduced = nullptr;
    BM_VZTBitmapHook* m_hook = nullptr;
};
