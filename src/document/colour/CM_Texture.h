#pragma once
// Textures: palette entries that fill with an image, one image per style.
// Images are shared between styles, textures and palette copies; a project
// keeps them as files in its "Textures" folder, single-stream stores carry
// them inside the record.

#include "core/store/CPersistentStore.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/base/UT_SharedPtr.h"
#include "core/geometry/VS_RGBA.h"
#include "document/colour/CM_ColorVersion.h"

#include <QImage>

// The pixels of a texture image and the file they came from. A file that
// could not be found keeps its name (written back at the next save) while a
// placeholder stands in for display.
class CM_TextureImage {
public:
    CM_TextureImage() = default;

    // Reads an image file; false, changing nothing, when it is not readable.
    bool LoadFile(const PL_FileSpec& file);
    // Takes the pixels; the image has no file and gets a name of its own.
    void Assign(const QImage& image);
    // The file at path is missing: the placeholder stands in, name is kept.
    void SetMissing(const UT_String& path, const UT_String& name);
    // Writes the image file: its source file copied when there is one, else
    // the pixels as PNG. False when there is nothing to write (a missing
    // image whose file is still absent).
    bool Save(const PL_FileSpec& file) const;
    // The inline record: name, then the image file bytes (uint32 count).
    void StoreRecord(CPersistentStore& store) const;
    void LoadRecord(CPersistentStore& store);

    const QImage& GetImage() const { return m_image; }
    // Bytes of pixel data, 0 without an image.
    long long GetSize() const { return m_image.isNull() ? 0 : static_cast<long long>(m_image.sizeInBytes()); }
    // The bare file name under which it is kept in "Textures".
    const UT_String& GetFileName() const { return m_name; }
    const UT_String& GetSourcePath() const { return m_source; }
    bool IsMissing() const { return m_missing; }

    // 32 by 32: top-left and bottom-right quarters opaque red, the others
    // transparent white.
    static QImage Placeholder();
    // True for a file name with no folder part: no separator, not "." or "..".
    static bool IsBareFileName(const UT_String& name);

private:
    QByteArray FileBytes() const;

    QImage m_image;
    UT_String m_name;
    mutable UT_String m_source; // the file the pixels come from; empty for none
    bool m_missing = false;
};

// The shared image of one or more texture versions.
class CM_ShareTextureData : public CPersistentObjBase, public UT_ShareBase {
public:
    // Empty; the canvas learns of it when it is read.
    CM_ShareTextureData();
    explicit CM_ShareTextureData(const QImage& image);
    // An unreadable file gives the placeholder.
    explicit CM_ShareTextureData(const PL_FileSpec& file);
    CM_ShareTextureData(const CM_ShareTextureData&) = delete;
    CM_ShareTextureData& operator=(const CM_ShareTextureData&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    ~CM_ShareTextureData() override;

    void SetTile(bool tile);
    // The image resized to width by height and composited over white.
    PL_Bitmap GetThumbnail(int width, int height) const;
    void InitDisplayBmp();
    const PL_Bitmap& GetSmallDisplayBmp() const { return m_small; }
    const PL_Bitmap& GetLargeDisplayBmp() const { return m_large; }
    CM_TextureImage& GetImage() { return m_image; }
    const CM_TextureImage& GetImage() const { return m_image; }
    VS_CanvasObjId GetCanvasObjId() const { return m_canvasObjId; }

private:
    void Register();

    CM_TextureImage m_image;
    PL_Bitmap m_small; // 32 by 32 once made
    PL_Bitmap m_large; // 64 by 64 once made
    VS_CanvasObjId m_canvasObjId;
};

// One style's version of a texture: a shared image and a tiling flag.
class CM_TextureData {
public:
    CM_TextureData() = default;
    CM_TextureData(const QImage& image, bool tile);
    CM_TextureData(const PL_FileSpec& file, bool tile);

    bool IsTile() const { return m_tile; }
    void SetTiling(bool tile);
    VS_CanvasObjId GetCanvasId() const;
    // Null without an image.
    const QImage* GetBitmap() const;
    // Copies of the 32 by 32 and 64 by 64 display bitmaps.
    PL_Bitmap GetDisplayBmp16x16() const;
    PL_Bitmap GetDisplayBmp64x64() const;
    // A new image from the file; the tiling flag stays with the data only.
    void ChangeTexture(const PL_FileSpec& file);
    const UT_SharedPtr<CM_ShareTextureData>& GetShared() const { return m_image; }
    void SetShared(const UT_SharedPtr<CM_ShareTextureData>& image) { m_image = image; }

private:
    UT_SharedPtr<CM_ShareTextureData> m_image;
    bool m_tile = false;
};

// Tile flag, then the image as a shared object (written once per store).
CPersistentStore& operator<<(CPersistentStore& store, const CM_TextureData& data);
CPersistentStore& operator>>(CPersistentStore& store, CM_TextureData& data);
template <>
struct DB_MinStoredSize<CM_TextureData> {
    static constexpr unsigned int value = 3;
};

class CM_Texture : public CM_ColorVersion<CM_TextureData> {
public:
    CM_Texture() = default;
    CM_Texture(const UT_String& name, long long id, bool keepId) : CM_ColorVersion(name, id, keepId) {}
    CM_Texture(const CM_StyleId& style, const UT_String& name, const PL_FileSpec& file, bool tile);
    CM_Texture(const CM_StyleId& style, const UT_String& name, const QImage& image, bool tile);
    CM_Texture(const CM_StyleId& style, const UT_String& name, const QImage& image, bool tile, long long id);
    CM_Texture(const CM_Texture&) = delete;
    CM_Texture& operator=(const CM_Texture&) = delete;
    ~CM_Texture() override = default;

    int GetKindOfColor() const override { return 1; }
    bool IsOpaque(const CM_StyleId&) const override { return false; }

    // Per style; a style the texture lacks answers defaults.
    bool IsTile(const CM_StyleId& style) const;
    VS_CanvasObjId GetCanvasObjId(const CM_StyleId& style) const;
    const QImage* GetBitmap(const CM_StyleId& style) const;
    PL_Bitmap GetDisplayBmp16x16(const CM_StyleId& style) const;
    PL_Bitmap GetDisplayBmp64x64(const CM_StyleId& style) const;
    // These create an empty version when the style has none.
    void SetTiling(const CM_StyleId& style, bool tile);
    void ChangeTexture(const CM_StyleId& style, const PL_FileSpec& file);
    void ModifyColor(const CM_StyleId& target, const CM_StyleId& source, const CM_Texture& from);

private:
    const CM_TextureData* Find(const CM_StyleId& style) const;
};
