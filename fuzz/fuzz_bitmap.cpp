// Bitmap payloads (stored type 401): embedded images of single streams and
// file references of project files, then used (pixels read, reduced copy,
// converted, stored and read again).
#include "FuzzSupport.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_ReducedBitmap.h"
#include "bitmap/BM_System.h"
#include "core/platform/PL_FileSpecs.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"

#include <memory>

namespace {

BM_PixelMap<BM_PixelRgba32>* pattern(unsigned w, unsigned h)
{
    auto* map = new BM_PixelMap<BM_PixelRgba32>(w, h, BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, false));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map->SetPixelAt(x, y, BM_PixelRgba32{static_cast<unsigned char>(x * 9), static_cast<unsigned char>(y * 5),
                                                 static_cast<unsigned char>(x ^ y), static_cast<unsigned char>(255 - x)});
    return map;
}

// An image file the records below name: "fixture.tga", in the project's
// bitmap folder and in the cache (where the payload's writer leaves its files).
const std::string& fixtureImage()
{
    static const std::string bytes = [] {
        std::unique_ptr<BM_Bitmap> image(pattern(5, 3));
        const std::string file = vzfuzz::FreshFolder("bitmap-fixture") + "/fixture.tga";
        BM_System::GetInstance()->Save(PL_FileSpec(UT_String(file.c_str())), *image, "tga", 0);
        return vzfuzz::ReadFile(file);
    }();
    return bytes;
}

// The embedded form older files hold: count, width, height, depth, pixels, a flag.
std::string embedded(int width, int height, int depth)
{
    return vzfuzz::Encode([&](CPersistentStore& s) {
        const uint32_t row = depth == 24 ? (3u * uint32_t(width) + 3) & ~3u : 4u * uint32_t(width);
        s << true << row * uint32_t(height) << int32_t(width) << int32_t(height) << int32_t(depth);
        for (uint32_t i = 0; i < row * uint32_t(height); ++i)
            s << static_cast<unsigned char>(i * 7);
        s << false;
    });
}

// First byte: 1 for a single stream (embedded image), 0 for a file store.
std::string withMode(bool single, const std::string& record) { return std::string(1, char(single)) + record; }

void use(BM_VZTBitmap& payload, bool single)
{
    payload.GetWidth();
    if (BM_Bitmap* image = payload.GetBitmap(false)) {
        BM_PixelMap<BM_PixelRgba32> rgba(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, false));
        BM_Util::Convert(rgba, *image);
        if (payload.CreateReducedBitmap())
            payload.GetBitmap(true);
    }
    const std::string bytes = vzfuzz::Encode([&](CPersistentStore& s) { payload.Store(s); }, single);
    DB_MemFile in;
    in.Write(bytes.data(), bytes.size());
    in.Reset();
    CPersistentStore r(&in, single);
    BM_VZTBitmap back;
    back.Load(r);
    back.GetBitmap(false);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    BM_VZTBitmap small(pattern(7, 5));
    BM_VZTBitmap wide(pattern(300, 3));
    BM_VZTBitmap empty;
    for (BM_VZTBitmap* b : {&small, &wide, &empty})
        seeds.push_back(withMode(true, vzfuzz::Encode([&](CPersistentStore& s) { b->Store(s); }, true)));
    // A file store names the image's file (in the cache folder) instead.
    seeds.push_back(withMode(false, vzfuzz::Encode([&](CPersistentStore& s) { small.Store(s); }, false)));
    // The names of an image every run has, and the embedded forms.
    const std::string named = vzfuzz::Encode([](CPersistentStore& s) {
        s << false << UT_String("fixture.tga") << UT_String("fixture.tga");
    });
    seeds.push_back(withMode(true, named));
    seeds.push_back(withMode(false, named));
    seeds.push_back(withMode(true, embedded(7, 5, 32)));
    seeds.push_back(withMode(true, embedded(5, 2, 24)));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool single = data[0] & 1;
    vzfuzz::WriteFile(vzfuzz::FreshFolder("bitmaps") + "/fixture.tga", fixtureImage());
    const UT_String cache = BM_BitmapFolders::PrivateCacheFolder();
    if (!cache.empty())
        vzfuzz::WriteFile((cache + "/fixture.tga").utf8(), fixtureImage());
    BM_BitmapFolders::Scope folder(UT_String((vzfuzz::Root() + "/bitmaps").c_str()));
    // Paths stored by another process name its own folder.
    const std::string record = vzfuzz::Relocate(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    DB_MemFile in;
    if (!record.empty())
        in.Write(record.data(), record.size());
    in.Reset();
    CPersistentStore store(&in, single);
    BM_VZTBitmap payload;
    if (vzfuzz::Guard([&] { payload.Load(store); }))
        vzfuzz::Guard([&] { use(payload, single); });
    return 0;
}
