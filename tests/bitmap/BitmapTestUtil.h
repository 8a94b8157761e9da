/*
 * Runs external programs, moves whole files in and out of byte vectors, and builds bitmaps with
 * predictable pixels, so that tests can compare results byte for byte. The two pattern functions
 * return a new map that the caller must delete or hand to an owner. Flattening a map with pixels
 * gives packed rows, so maps that differ only in row padding compare equal.
 */
#pragma once
// Helpers of the codec, reduced-copy and payload tests.

#include "bitmap/BM_PixelMap.h"
#include "support/RunQueueClock.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bmtest {

// The standard output of a program run without a shell; empty when it fails.
inline QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!vztest::WaitForFinished(p, 60000)) {
        p.kill();
        p.waitForFinished();
        return QByteArray();
    }
    // Written only when the program finished in time; after a timeout the caller's variable keeps
    // its old value.
    if (exitCode)
        *exitCode = p.exitCode();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

inline std::vector<unsigned char> readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A map whose pixels tell their place: r = x, g = y, b = x ^ y, a from x + y.
inline BM_PixelMap<BM_PixelRgba32>* pattern(unsigned w, unsigned h, bool persistent = false)
{
    auto* map = new BM_PixelMap<BM_PixelRgba32>(w, h, BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, persistent));
    // Alpha stays within 1 to 255, so no pixel is fully transparent: x = 2, y = 3 gives 1 + 53 %
    // 255 = 54. Coordinates above 255 wrap in the colour bytes.
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map->SetPixelAt(x, y,
                            BM_PixelRgba32{static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                           static_cast<unsigned char>(x ^ y),
                                           static_cast<unsigned char>(1 + (x * 7 + y * 13) % 255)});
    return map;
}

inline BM_PixelMap<BM_PixelRgb24>* pattern24(unsigned w, unsigned h, bool persistent = false)
{
    auto* map = new BM_PixelMap<BM_PixelRgb24>(w, h, BM_PixelMap<BM_PixelRgb24>::OwnerPersData(true, persistent));
    // Blue keeps the low eight bits: x = 100, y = 10 gives 310 & 0xFF = 54.
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map->SetPixelAt(x, y,
                            BM_PixelRgb24{static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                          static_cast<unsigned char>((x * 3 + y) & 0xFF)});
    return map;
}

// The pixel bytes of a map, row padding left out.
inline std::vector<unsigned char> pixels(const BM_UncompressedBitmap& map)
{
    std::vector<unsigned char> out;
    // Counts whole bytes per pixel: five pixels of 24 bits make 15 bytes.
    const size_t rowLength = static_cast<size_t>(map.GetWidth()) * (map.GetDepth() / 8);
    for (unsigned y = 0; y < map.GetHeight(); ++y) {
        const unsigned char* row = map.GetPixelAddressAt(0, y);
        out.insert(out.end(), row, row + rowLength);
    }
    return out;
}

} // namespace bmtest
