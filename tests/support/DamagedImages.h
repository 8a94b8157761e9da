#pragma once
// Image bytes that once made a decoder misbehave, built in memory.

#include <QByteArray>

#include <cstdint>

namespace image_test {

inline QByteArray BE32(uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// An icon container (68 bytes) whose table of contents gives its one entry
// a length of 4 GiB; the entry starts like a PNG. The toolkit's icon reader
// asks for the whole entry in one block.
inline QByteArray HugeIconFile()
{
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    png.append(20, '\0');
    const QByteArray body = "TOC " + BE32(16) + "ic10" + BE32(0xFFFFFFFFu) + "ic10" +
                            BE32(static_cast<uint32_t>(png.size() + 8)) + png;
    return "icns" + BE32(static_cast<uint32_t>(body.size() + 8)) + body;
}

} // namespace image_test
