#pragma once
// What the vector library needs of the bitmap library, which is linked above
// it: the bitmap payload of bitmap drawings and the 32-bit conversion the
// image cache builds on. The bitmap library implements this interface and
// installs it when it is loaded; the bitmap types are only named here.

class BM_Bitmap;
class BM_VZTBitmap;
class CPersistentStore;

// A converted image: a 32-bit pixel map, four bytes per pixel in the order
// alpha, red, green, blue, held in memory while this object lives.
class GR_Argb32Pixels {
public:
    virtual ~GR_Argb32Pixels() = default;
    // Null when the map holds no pixels.
    virtual unsigned char* Data() = 0;
    virtual int ByteSize() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int BytesPerRow() const = 0;
};

class GR_BitmapServices {
public:
    virtual ~GR_BitmapServices() = default;

    // ---- the bitmap payload ----
    virtual BM_VZTBitmap* CreatePayload() const = 0;
    virtual void DeletePayload(BM_VZTBitmap* payload) const = 0;
    virtual void LoadPayload(BM_VZTBitmap& payload, CPersistentStore& store) const = 0;
    virtual void StorePayload(const BM_VZTBitmap& payload, CPersistentStore& store) const = 0;
    virtual int GetPayloadWidth(const BM_VZTBitmap& payload) const = 0;
    virtual int GetPayloadHeight(const BM_VZTBitmap& payload) const = 0;

    // ---- images ----
    // The bitmap converted into a new owning ARGB32 pixel map (its pixels
    // held in memory during the conversion); null when it cannot be converted.
    virtual GR_Argb32Pixels* ConvertToArgb32(const BM_Bitmap& bitmap) const = 0;

    // The installed services (null before the bitmap library is loaded).
    static const GR_BitmapServices* Get();
    // Installs services (not owned; null uninstalls); returns the previous ones.
    static const GR_BitmapServices* Install(const GR_BitmapServices* services);
};
