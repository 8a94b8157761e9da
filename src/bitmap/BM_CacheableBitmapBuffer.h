#pragma once
// The pixel buffer of a bitmap as a cacheable object. Raw buffers are cached
// as their bytes ("rdc" files, or appended to the type's single file); other
// buffers as encoded images through the codec's hooks, or raw while no codec
// is installed.

#include "bitmap/UT_CacheableObj.h"

#include <functional>

class BM_Bitmap;

class BM_CacheableBitmapBuffer : public UT_CacheableObj {
public:
    static constexpr int kDefaultCacheType = 1;

    BM_CacheableBitmapBuffer(BM_Bitmap* bitmap, unsigned char* data, unsigned size, bool own, bool persistent,
                             bool raw);
    BM_CacheableBitmapBuffer(const BM_CacheableBitmapBuffer&) = delete;
    BM_CacheableBitmapBuffer& operator=(const BM_CacheableBitmapBuffer&) = delete;
    ~BM_CacheableBitmapBuffer() override;

    void TransferData(BM_Bitmap* bitmap, unsigned char* data, unsigned size, bool own, bool persistent, bool raw);

    unsigned FreeMemoryToFile(UT_String& path) override;
    unsigned WriteFile(UT_String& path) override;
    unsigned WriteUsingSingleFile(DB_File* file) override;
    unsigned Size() const override { return m_size; }
    void FreeMemory() override;
    void Load(const UT_String& path, unsigned value) override;
    void LoadUsingSingleFile(DB_File* file) override;
    bool NeedsRestore() const override;
    void RemovedFromCache(const UT_String&) const override {}
    UT_String GetFilePath(const UT_String& name) const override;

    unsigned char* Data() const { return m_data; }
    bool Own() const { return m_own; }
    bool Persistent() const { return m_persistent; }
    bool Raw() const { return m_raw; }
    BM_Bitmap* Bitmap() const { return m_bitmap; }
    long long SingleFilePosition() const { return m_singleFilePos; }
    // True when the cached copy could not be read back: the image is missing
    // (no bytes) and is not looked for again.
    bool Missing() const { return m_missing; }
    // True when a complete copy of the current bytes is on disk; memory is
    // only ever freed then.
    bool HasCopy() const { return m_hasCopy; }

    // The encoded (image file) form of buffers that are not raw, installed by
    // the image codec. The writer returns the written file's path (empty on
    // failure); the reader fills the buffer's bytes and returns success.
    using EncodedWriter = std::function<UT_String(const BM_CacheableBitmapBuffer&, const UT_String& path)>;
    using EncodedReader = std::function<bool(BM_CacheableBitmapBuffer&, const UT_String& path)>;
    static void SetEncodedForm(EncodedWriter writer, EncodedReader reader);
    // For the encoded reader: takes the decoded bytes (size bytes, new[]).
    void AdoptLoadedData(unsigned char* data);

private:
    // Writes the bytes to path and checks the file holds all of them; false
    // when nothing needed writing. Throws DB_Exception when the write fails.
    bool writeVerified(UT_String& path);
    void markMissing();

    unsigned char* m_data;
    unsigned m_size;
    bool m_own;
    bool m_persistent;
    BM_Bitmap* m_bitmap;
    bool m_raw;
    long long m_singleFilePos = 0;
    // The single file the position belongs to: a replaced file does not hold
    // these bytes.
    UT_String m_singleFilePath;
    bool m_missing = false;
    bool m_hasCopy = false;
};
