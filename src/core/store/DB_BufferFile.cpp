/*
 * Serves reads from a block of memory by copying bytes out and advancing a position. Read and Seek
 * compare the request with the distance left before they move, and SetBuffer pulls the position
 * back when the buffer shrinks, so m_size - m_pos cannot wrap below zero.
 */
#include "core/store/DB_BufferFile.h"

#include <cstring>

DB_BufferFile::DB_BufferFile(unsigned char* buffer, unsigned int size, bool ownBuffer)
{
    SetBuffer(buffer, size, ownBuffer);
}

DB_BufferFile::~DB_BufferFile()
{
    if (m_own)
        delete[] m_buffer;
}

void DB_BufferFile::SetBuffer(unsigned char* buffer, unsigned int size, bool ownBuffer)
{
    // Passing the current buffer again does not free it, which lets a caller change its size or
    // ownership.
    if (m_own && m_buffer != buffer)
        delete[] m_buffer;
    m_buffer = buffer;
    // A null buffer counts as empty, so a later non-empty read throws instead of copying from
    // null.
    m_size = buffer ? size : 0;
    m_own = ownBuffer;
    if (m_pos > m_size)
        m_pos = m_size;
}

unsigned long DB_BufferFile::Read(void* buffer, unsigned long n)
{
    if (n > static_cast<unsigned long>(m_size - m_pos))
        throw DB_Exception("Read paste end of file");
    if (n) {
        std::memcpy(buffer, m_buffer + m_pos, n);
        m_pos += static_cast<unsigned int>(n);
    }
    return n;
}

void DB_BufferFile::Seek(long offset)
{
    // Compared without adding, so no offset can wrap the position.
    if (offset < 0) {
        const unsigned long back = static_cast<unsigned long>(-(offset + 1)) + 1; // safe at LONG_MIN
        if (back > m_pos)
            throw DB_Exception("Seek outside buffer file");
        m_pos -= static_cast<unsigned int>(back);
    } else {
        if (static_cast<unsigned long>(offset) > static_cast<unsigned long>(m_size - m_pos))
            throw DB_Exception("Seek outside buffer file");
        m_pos += static_cast<unsigned int>(offset);
    }
}

UT_String DB_BufferFile::GetStreamName() const { return UT_String("<buffer file>"); }
