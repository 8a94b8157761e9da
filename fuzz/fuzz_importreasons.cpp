// The reasons the general importer gives for a file it cannot take: the
// bytes written as a file of the extension the first byte picks, then every
// check of the file's first bytes and box or tag structure run on it, and
// each answer put into the texts the user reads.
#include "FuzzSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "import/dispatch/IM_ImportReasons.h"

#include <cstdlib>

namespace {

const char* const kExtensions[] = {"mp4", "mov", "m4v", "avi", "png", "jpg", "tga", "wav", "aiff", "mp3", "swf", "psd"};
constexpr unsigned kExtensionCount = sizeof(kExtensions) / sizeof(kExtensions[0]);

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A reason is put after its text; none leaves the text as it is.
void Use(const UT_String& reason)
{
    const UT_String what("Cannot import file x");
    const UT_String text = IM_ImportReasons::WithReason(what, reason);
    Check(reason.empty() ? text == what : text.size() > what.size());
}

std::string Box(const char* type, const std::string& body)
{
    const uint32_t size = uint32_t(8 + body.size());
    std::string box;
    for (int shift = 24; shift >= 0; shift -= 8)
        box += char((size >> shift) & 0xff);
    return box + type + body;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    const std::string movie = Box("ftyp", std::string("isom\0\0\2\0isomiso2", 16)) + Box("moov", Box("mvhd", std::string(100, '\0')));
    return {
        std::string(1, char(0)) + movie,
        std::string(1, char(0)) + movie.substr(0, movie.size() / 2),
        std::string(1, char(4)) + std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16),
        std::string(1, char(7)) + std::string("RIFF\x24\0\0\0WAVEfmt ", 16),
        std::string(1, char(10)) + std::string("FWS\x06\x20\0\0\0", 8),
        std::string(1, char(11)) + std::string("8BPS\0\1", 6),
        std::string(1, char(5)),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string file = vzfuzz::FreshFolder("reasons") + "/in." + kExtensions[data[0] % kExtensionCount];
    vzfuzz::WriteFile(file, bytes);
    const PL_FileSpec spec(UT_String(file.c_str()));
    vzfuzz::Guard([&] {
        const UT_String first = IM_ImportReasons::FileProblem(spec);
        // An empty file is always named as one, whatever its kind.
        Check(!bytes.empty() || !first.empty());
        Use(first);
        Use(IM_ImportReasons::ImageProblem(spec));
        Use(IM_ImportReasons::ImageCutShort(spec));
        Use(IM_ImportReasons::MovieProblem(spec));
        Use(IM_ImportReasons::SoundProblem(spec));
        bool videoOnly = false;
        const UT_String flash = IM_ImportReasons::FlashProblem(spec, videoOnly);
        Check(!videoOnly || !flash.empty());
        Use(flash);
        Use(IM_ImportReasons::LayeredImageProblem(spec));
    });
    return 0;
}
