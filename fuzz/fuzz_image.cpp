// The image gateway: bytes of an image file decoded through BM_System (from
// memory, or from a file of that extension), then converted, resized and
// stored again in the cache form.
#include "FuzzSupport.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_Util.h"
#include "core/platform/PL_FileSpecs.h"

#include <memory>

namespace {

// The first byte picks the name's extension (and with its high bit the
// decode from a file); empty lets the decoder guess.
const char* const kExtensions[] = {"", "tga", "png", "jpg", "bmp", "tif", "gif", "ppm", "xpm", "svg", "webp", "ico"};
// Counted from the table, so the modulo that picks an entry stays in range when an extension is
// added.
constexpr unsigned kExtensionCount = sizeof(kExtensions) / sizeof(kExtensions[0]);

// The caller owns the map. Channels wrap at 256 through the casts; in the 9 by 6 seed image alpha
// runs from 128 to 136, so the seeds are partly transparent.
BM_PixelMap<BM_PixelRgba32>* pattern(unsigned w, unsigned h)
{
    auto* map = new BM_PixelMap<BM_PixelRgba32>(w, h, BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, false));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map->SetPixelAt(x, y, BM_PixelRgba32{static_cast<unsigned char>(x * 9), static_cast<unsigned char>(y * 5),
                                                 static_cast<unsigned char>(x ^ y), static_cast<unsigned char>(128 + x)});
    return map;
}

void use(BM_Bitmap& image)
{
    BM_PixelMap<BM_PixelRgba32> rgba(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, false));
    if (!BM_Util::Convert(rgba, image))
        return;
    // The limit bounds the time and memory of the resize only; larger images still go on to the
    // store below. Halving rounds up, so 9 by 6 becomes 5 by 3 and a side of 1 stays 1, never 0.
    if (rgba.GetWidth() <= 4096 && rgba.GetHeight() <= 4096) {
        BM_PixelMap<BM_PixelRgba32> half(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, false));
        BM_Util::Resize(rgba, (rgba.GetWidth() + 1) / 2, (rgba.GetHeight() + 1) / 2, half);
    }
    BM_StoredBitmap stored("tga");
    // Load returns a new bitmap that the caller owns. It is deleted at once, since only the
    // decoding matters here.
    if (BM_System::GetInstance()->Store(image, 0, stored))
        delete BM_System::GetInstance()->Load(stored, 0);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    std::unique_ptr<BM_Bitmap> image(pattern(9, 6));
    const std::string folder = vzfuzz::FreshFolder("seed");
    // Entry 0 is the empty extension, which names no format to save in, so the loop starts at 1.
    for (unsigned e = 1; e < kExtensionCount; ++e) {
        const std::string file = folder + "/seed." + kExtensions[e];
        if (!BM_System::GetInstance()->Save(PL_FileSpec(UT_String(file.c_str())), *image, kExtensions[e], 0))
            continue;
        const std::string bytes = vzfuzz::ReadFile(file);
        if (!bytes.empty()) {
            // Each format gives two seeds: one names its extension, the other leaves the decoder
            // to guess. Both have the high bit clear and so decode from memory.
            seeds.push_back(std::string(1, char(e)) + bytes);
            seeds.push_back(std::string(1, char(0)) + bytes);
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The low seven bits choose the extension: 0x82 gives 2, "png", read from a file, while 0x0d
    // is 13, which wraps to 1, "tga", read from memory.
    const char* extension = kExtensions[(data[0] & 0x7f) % kExtensionCount];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::unique_ptr<BM_Bitmap> image;
    vzfuzz::Guard([&] {
        if (data[0] & 0x80) {
            const std::string file = vzfuzz::FreshFolder("image") + "/in." + extension;
            vzfuzz::WriteFile(file, bytes);
            image.reset(BM_System::GetInstance()->Load(PL_FileSpec(UT_String(file.c_str())), 0, false));
        } else {
            BM_StoredBitmap stored(extension);
            stored.CopyBuffer(bytes.data(), unsigned(bytes.size()));
            image.reset(BM_System::GetInstance()->Load(stored, 0));
        }
    });
    // The pointer lives outside the guarded load, so it is still null if the load threw or gave
    // nothing.
    if (image)
        vzfuzz::Guard([&] { use(*image); });
    return 0;
}
