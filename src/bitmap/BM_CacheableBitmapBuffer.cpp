#include "bitmap/BM_CacheableBitmapBuffer.h"

#include "core/base/UT_Logging.h"
#include "core/cache/UT_Cache.h"
#include "core/settings/UT_MessageHandler.h"

#include <QDebug>

#include <cstdio>
#include <cstring>

namespace {
BM_CacheableBitmapBuffer::EncodedWriter& encodedWriter()
{
    static BM_CacheableBitmapBuffer::EncodedWriter writer;
    return writer;
}
BM_CacheableBitmapBuffer::EncodedReader& encodedReader()
{
    static BM_CacheableBitmapBuffer::EncodedReader reader;
    return reader;
}

DB_Exception saveError(const UT_String& path)
{
    UT_String format = UT_LoadString(UT_String("Unable to save reduced bitmap file %S."), nullptr);
    UT_String name = UT_CacheFiles::FileName(path);
    return DB_Exception(UT_FormatMessage(format.c_str(), name.c_str()));
}
} // namespace

void BM_CacheableBitmapBuffer::SetEncodedForm(EncodedWriter writer, EncodedReader reader)
{
    encodedWriter() = std::move(writer);
    encodedReader() = std::move(reader);
}

BM_CacheableBitmapBuffer::BM_CacheableBitmapBuffer(BM_Bitmap* bitmap, unsigned char* data, unsigned size, bool own,
                                                   bool persistent, bool raw)
    : m_data(data), m_size(size), m_own(own), m_persistent(own ? persistent : true), m_bitmap(bitmap), m_raw(raw)
{
}

BM_CacheableBitmapBuffer::~BM_CacheableBitmapBuffer()
{
    if (m_own && m_data) {
        qCDebug(lcCache) << "Deleting BM_CacheableBitmapBuffer" << static_cast<const void*>(this);
        delete[] m_data;
    }
    m_data = nullptr;
    m_size = 0;
    m_raw = false;
    m_singleFilePos = 0;
}

void BM_CacheableBitmapBuffer::TransferData(BM_Bitmap* bitmap, unsigned char* data, unsigned size, bool own,
                                            bool persistent, bool raw)
{
    if (m_own && m_data && m_data != data)
        delete[] m_data;
    m_bitmap = bitmap;
    m_data = data;
    m_size = size;
    m_own = own;
    m_persistent = persistent;
    m_raw = raw;
    m_singleFilePos = 0;
    m_singleFilePath.clear();
    m_missing = false;
    m_hasCopy = false;
}

bool BM_CacheableBitmapBuffer::NeedsRestore() const { return !m_data && m_size != 0 && !m_missing; }

void BM_CacheableBitmapBuffer::FreeMemory()
{
    // A copy in a single file that has since gone is no copy.
    if (m_hasCopy && !m_singleFilePath.empty() &&
        UT_CacheFiles::Length(m_singleFilePath) < m_singleFilePos + static_cast<long long>(m_size))
        m_hasCopy = false;
    if (m_own && m_data && m_hasCopy) {
        qCDebug(lcCache) << "BM_CacheableBitmapBuffer::FreeMemory" << static_cast<const void*>(this);
        delete[] m_data;
        m_data = nullptr;
    }
}

bool BM_CacheableBitmapBuffer::writeVerified(UT_String& path)
{
    if (m_persistent || !m_data || !m_bitmap || path.empty())
        return false;
    if (!m_raw && encodedWriter()) {
        UT_String written = encodedWriter()(*this, path);
        if (written.empty() || UT_CacheFiles::Length(written) <= 0)
            throw saveError(path);
        path = written;
        m_hasCopy = true;
        return true;
    }
    UT_String target = UT_CacheFiles::WithExtension(path, "rdc");
    DB_File file;
    if (!file.CreateForOutput(target))
        throw saveError(target);
    bool ok = true;
    try {
        UT_CacheFiles::Write(file, m_data, m_size);
    } catch (const DB_Exception&) {
        ok = false;
    }
    ok = file.Close() && ok;
    if (!ok || UT_CacheFiles::Length(target) != static_cast<long long>(m_size)) {
        std::remove(target.utf8().c_str());
        throw saveError(target);
    }
    path = target;
    m_hasCopy = true;
    return true;
}

unsigned BM_CacheableBitmapBuffer::WriteFile(UT_String& path)
{
    writeVerified(path);
    return m_size;
}

unsigned BM_CacheableBitmapBuffer::FreeMemoryToFile(UT_String& path)
{
    if (writeVerified(path))
        FreeMemory();
    return 0;
}

void BM_CacheableBitmapBuffer::markMissing()
{
    m_data = nullptr;
    m_missing = true;
    m_hasCopy = false;
    UT_WarningMessage(UT_LoadString(UT_String("Bitmap not found"), nullptr));
}

void BM_CacheableBitmapBuffer::AdoptLoadedData(unsigned char* data)
{
    if (m_own && m_data && m_data != data)
        delete[] m_data;
    m_data = data;
    m_own = true;
    m_missing = false;
    m_hasCopy = true;
}

void BM_CacheableBitmapBuffer::Load(const UT_String& path, unsigned)
{
    if (m_data)
        return;
    if (!m_raw && encodedReader()) {
        if (!encodedReader()(*this, path) || !m_data)
            markMissing();
        return;
    }
    UT_String source = UT_CacheFiles::WithExtension(path, "rdc");
    // A copy of another length is not this image: reading it would leave the
    // rows short or long.
    if (!UT_CacheFiles::IsReadable(source) || UT_CacheFiles::Length(source) != static_cast<long long>(m_size)) {
        markMissing();
        return;
    }
    unsigned char* data = new unsigned char[m_size];
    DB_File file;
    bool ok = file.OpenForInput(source);
    if (ok) {
        try {
            file.Read(data, m_size);
        } catch (const DB_Exception&) {
            ok = false;
        }
    }
    if (!ok) {
        delete[] data;
        markMissing();
        return;
    }
    m_data = data;
    m_own = true;
    m_hasCopy = true;
}

unsigned BM_CacheableBitmapBuffer::WriteUsingSingleFile(DB_File* file)
{
    const UT_String path = file ? file->GetStreamSpec().GetFilePath() : UT_String();
    if (m_persistent || !m_data || !m_bitmap || !m_raw || !file || !UT_CacheFiles::IsReadable(path))
        return m_size;
    file->EndOfFile();
    long long pos = 0;
    file->GetStreamPos(pos);
    try {
        UT_CacheFiles::Write(*file, m_data, m_size);
    } catch (const DB_Exception&) {
        throw saveError(path);
    }
    // Seeking pushes the buffered bytes to the file; only a file that then
    // holds all of them counts as a copy.
    file->EndOfFile();
    if (UT_CacheFiles::Length(path) < pos + static_cast<long long>(m_size))
        throw saveError(path);
    m_singleFilePos = pos;
    m_singleFilePath = path;
    m_hasCopy = true;
    return m_size;
}

void BM_CacheableBitmapBuffer::LoadUsingSingleFile(DB_File* file)
{
    qCDebug(lcCache) << "BM_CacheableBitmapBuffer::LoadUsingSingleFile";
    if (m_data) {
        // Bytes still in memory are the current ones.
        return;
    }
    if (!m_raw)
        return;
    const UT_String path = file ? file->GetStreamSpec().GetFilePath() : UT_String();
    if (!file || path != m_singleFilePath || !UT_CacheFiles::IsReadable(path) ||
        UT_CacheFiles::Length(path) < m_singleFilePos + static_cast<long long>(m_size)) {
        markMissing();
        return;
    }
    unsigned char* data = new unsigned char[m_size];
    try {
        file->SetStreamPos(m_singleFilePos);
        file->Read(data, m_size);
    } catch (const DB_Exception&) {
        delete[] data;
        markMissing();
        return;
    }
    m_data = data;
    m_own = true;
    m_hasCopy = true;
}

UT_String BM_CacheableBitmapBuffer::GetFilePath(const UT_String& name) const
{
    if (name.empty())
        return UT_String();
    return UT_CacheFiles::WithExtension(name, "tga");
}
