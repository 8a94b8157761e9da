/*
 * Keeps a sound's bytes in m_block and gives them out through the address of m_pointer, which has
 * to be set again whenever the block may have moved. m_held tells an empty sound from no sound:
 * without it there is no handle, and locking and appending do nothing. The import calls first need
 * InitQTML to return 0, while ReadFile can be called without it.
 */
#include "media/sound/MMX_SoundDataImpl.h"

#include "media/framework/QT_Init.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool MMX_SoundDataImpl::ReadFile(const PL_FileSpec& file)
{
    const unsigned long length = file.GetFileLength();
    if (length == 0) {
        m_failed = true;
        return false;
    }
    FILE* f = file.get_fs("rb");
    if (!f) {
        m_failed = true;
        return true;
    }
    std::vector<char> bytes(length);
    const size_t got = std::fread(bytes.data(), 1, length, f);
    std::fclose(f);
    if (got < length) {
        // A short read keeps nothing: half a sound file decodes as noise.
        drop();
        m_failed = true;
        return true;
    }
    setBytes(bytes.data(), length);
    m_failed = false;
    return true;
}

bool MMX_SoundDataImpl::ImportFile_priv(const PL_FileSpec& file)
{
    if (QT_Init::InitQTML() != 0)
        return false;
    return ReadFile(file);
}

bool MMX_SoundDataImpl::ImportFile_priv(const char* bytes, unsigned long size)
{
    if (QT_Init::InitQTML() != 0)
        return false;
    setBytes(bytes, size);
    return true;
}

bool MMX_SoundDataImpl::OpenFile_priv(const UT_String&, const PL_FileSpec&) { return true; }

unsigned long MMX_SoundDataImpl::GetDataSize() { return m_held ? (unsigned long)m_block.size() : 0; }

void MMX_SoundDataImpl::AddData(const char* bytes, unsigned long size)
{
    if (!m_held)
        return;
    if (size && bytes) {
        const size_t need = m_block.size() + size;
        // An append that fits the capacity does not move the block, so it goes ahead even under a
        // lock. Otherwise the capacity at least doubles: 90 bytes in a block of 100 plus 20 more
        // reserve 200.
        if (need > m_block.capacity()) {
            // A locked block must not move under its reader.
            if (m_locks > 0)
                return;
            m_block.reserve(std::max(need, m_block.capacity() * 2));
        }
        m_block.insert(m_block.end(), bytes, bytes + size);
        m_pointer = m_block.data();
    }
    m_failed = false;
}

void MMX_SoundDataImpl::LockData(char** handle)
{
    // Handles other than this object's own are ignored, including the null one that GetHandle
    // gives when nothing is held.
    if (handle && handle == &m_pointer)
        ++m_locks;
}

void MMX_SoundDataImpl::UnlockData(char** handle)
{
    if (handle && handle == &m_pointer && m_locks > 0)
        --m_locks;
}

void MMX_SoundDataImpl::LockData() { LockData(GetHandle()); }

void MMX_SoundDataImpl::UnlockData() { UnlockData(GetHandle()); }

char** MMX_SoundDataImpl::GetHandle() { return m_held ? &m_pointer : nullptr; }

void MMX_SoundDataImpl::setBytes(const char* bytes, unsigned long size)
{
    // Copied before the old block is let go, so bytes may point into the block being replaced.
    std::vector<char> block(bytes, bytes + size);
    m_block.swap(block);
    m_held = true;
    // An empty block still has an address: the handle is not null.
    if (m_block.capacity() == 0)
        m_block.reserve(1);
    m_pointer = m_block.data();
}

void MMX_SoundDataImpl::drop()
{
    // Swapping with an empty vector frees the memory; clear would keep the capacity.
    std::vector<char>().swap(m_block);
    m_held = false;
    m_pointer = nullptr;
    m_locks = 0;
}

MMX_SoundDataFactory& MMX_SoundDataFactory::Instance()
{
    static MMX_SoundDataFactory factory;
    return factory;
}
