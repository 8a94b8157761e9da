// Stored movie settings ("ExportQuickTime"): byte 0 picks the format, the
// rest are the stored bytes. Damaged bytes are refused and leave the
// component's settings as they were; accepted ones are the component's
// settings byte for byte, survive every helper that reads or rewrites an
// atom, and drive a two-picture export (at a small size) that either writes
// the file or fails cleanly, never leaving a temporary file.
#include "FuzzSupport.h"

#include "document/sound/QT_AtomContainer.h"
#include "document/sound/QT_Exception.h"
#include "export/EX_MovieExportComponent.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/movie/EX_MovieSources.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "moviesettings: %s\n", what);
    std::abort();
}

// The order is part of the input format: byte 0 modulo 5 indexes this table, so 7 picks entry 2,
// the image sequence. Reordering it would change what saved inputs mean.
const uint32_t kFormats[] = {EX_MovieExportComponent::kQuickTimeMovie, EX_MovieExportComponent::kDVStream,
                             EX_MovieExportComponent::kImageSequence, EX_MovieExportComponent::kAVI,
                             EX_MovieExportComponent::kMPEG4};

// Two pictures at 12 frames a second.
class Pictures : public MMX_TrackSource {
public:
    // The caller's pointer must match the property: int64_t for the duration, int for width and
    // height. For other properties the value is left untouched.
    int GetProperty(unsigned long type, void* value) const override
    {
        if (type == kDuration)
            *static_cast<int64_t*>(value) = 199;
        else if (type == kWidth || type == kHeight)
            *static_cast<int*>(value) = 16;
        else
            return kUnknownProperty;
        return kNoError;
    }
    int GetData(MovieExportGetDataParams* p) override
    {
        // Times 0 to 199 have a picture. Integer division finds its start: a request for 150 gives
        // 150 / 100 * 100 = 100, the second picture. The first is half-transparent red, the second
        // opaque green, so alpha is exercised too.
        if (p->requestedTime > 199)
            return kEndOfData;
        p->picture = QImage(16, 16, QImage::Format_ARGB32);
        p->picture.fill(p->requestedTime < 100 ? 0x80FF0000u : 0xFF00FF00u);
        p->actualTime = p->requestedTime / 100 * 100;
        p->durationPerSample = 100;
        p->sampleCount = 1;
        return kNoError;
    }
};

class Tone : public MMX_TrackSource {
public:
    int GetProperty(unsigned long type, void* value) const override
    {
        if (type != kDuration)
            return kUnknownProperty;
        *static_cast<int64_t*>(value) = 7350;
        return kNoError;
    }
    // Delivers blocks in sequence and ignores the requested time. Each block has 256 samples of
    // two values, all at one level; the level peaks at 199 * 50 = 9950, well within int16_t.
    int GetData(MovieExportGetDataParams* p) override
    {
        if (m_at >= 7350)
            return kEndOfData;
        p->samples.assign(512, int16_t(m_at % 200 * 50));
        p->sampleCount = 256;
        p->actualTime = m_at;
        m_at += 256;
        return kNoError;
    }
    // Position of the next block. It is not rewound, so one Tone serves one export.
    int64_t m_at = 0;
};

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    // The index written in front is the byte that the test function uses to pick the same format
    // again.
    for (size_t i = 0; i < std::size(kFormats); ++i)
        seeds.push_back(std::string(1, char(i)) + EX_MovieExportComponent::DefaultSettings(kFormats[i]));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no format byte, and size - 1 would wrap round. A single byte is allowed
    // and gives an empty container.
    if (size == 0 || size > 4096)
        return 0;
    const uint32_t format = kFormats[data[0] % std::size(kFormats)];
    const QT_AtomContainer bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    EX_MovieExportComponent component(format);
    // Taken before the attempt, so that a refusal can be compared with the untouched state.
    const QT_AtomContainer before = component.GetSettingsAsAtomContainer();
    if (component.SetSettingsFromAtomContainer(bytes) != 0) {
        if (component.GetSettingsAsAtomContainer() != before)
            fault("refused settings changed the component");
        return 0;
    }
    if (component.GetSettingsAsAtomContainer() != bytes)
        fault("accepted settings are not kept byte for byte");
    // The helpers rewrite this copy. The getters may find nothing to report, so their results are
    // not checked; the setters must succeed on whatever the component accepted.
    QT_AtomContainer c = bytes;
    int width = 1, height = 1;
    EX_QuickTimeExporter::TryGetVideoSize(c, width, height);
    EX_QuickTimeExporter::TryGetDepth(c, 24);
    EX_QuickTimeExporter::TryGetCodecType(c);
    try {
        EX_QuickTimeExporter::TrySetFrameRate(c, 12);
        // Bounds the cost of the export whatever size the stored settings hold, and differs from
        // the 16 by 16 source.
        EX_QuickTimeExporter::TrySetVideoSize(c, 18, 14);
        EX_QuickTimeExporter::TrySetDepth(c, 24);
    } catch (const QT_Exception&) {
        fault("a helper refused an accepted container");
    }
    // Also puts the rewritten settings into the component, so the export below runs with them and
    // not with the input's own size.
    if (!QT_AtomContainerIsValid(c) || component.SetSettingsFromAtomContainer(c) != 0)
        fault("rewritten settings are not usable");
    // The component is given only the addresses, so both sources have to live until the export is
    // done.
    Pictures pictures;
    Tone tone;
    component.AddDataSource(EX_MovieExportComponent::kVideoMedia, 1200, &pictures);
    component.AddDataSource(EX_MovieExportComponent::kSoundMedia, 44100, &tone);
    const std::string folder = vzfuzz::FreshFolder("moviesettings");
    // The result is left unchecked, because a failed export is allowed as long as it cleans up.
    component.ExportToFile(folder + "/m.mov");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".m.mov", 0) == 0)
            fault("a temporary file stayed behind");
    return 0;
}
