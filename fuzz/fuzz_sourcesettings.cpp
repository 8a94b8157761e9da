// The media library's movie-export sources reading their component's stored
// settings ("ExportQuickTime" bytes): every property either side answers
// from its media's atoms, for a container the component accepted. A value
// is answered only when its atom holds the bytes the property needs (never
// read past them); a copied handle holds the atom's bytes, a new one each
// time, and is the caller's; anything else is -50.
#include "FuzzSupport.h"

#include "document/drawings/AS_SceneExportIterator.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/QT_AtomContainer.h"
#include "export/EX_MovieExportComponent.h"
#include "media/MMX_ExportFrames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Stops at the first broken rule. abort is what libFuzzer records as a crash for the input, and as
// the function does not return, the checks need no exit path of their own.
[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "sourcesettings: %s\n", what);
    std::abort();
}

// For a fixed-size property, bytes is both the least atom size that earns an answer and the most
// that may be written to the caller's memory.
struct Property {
    const char* code;
    size_t bytes; // 0: a copied handle
};

// The last two entries are refusals for the video side: Answers does not list "ssct" or "what"
// there, so -50 is expected even when such an atom is present.
const Property kVideo[] = {{"ksim", 4},  {"pref", 4}, {"sequ", 4}, {"cmfr", 4}, {"sptl", 14}, {"tprl", 12},
                           {"drat", 16}, {"wndw", 4}, {"xprc", 44}, {"cflg", 2}, {"ssta", 0},  {"clut", 0},
                           {"cdec", 0},  {"iflt", 0}, {"ctyl", 0}, {"ssct", 4}, {"what", 4}};
const Property kAudio[] = {{"ssct", 4}, {"ssrt", 4}, {"ssss", 2}, {"sscc", 2}, {"cdec", 0}, {"sptl", 14}, {"what", 4}};

// The cast gives back the array type that a literal has and a plain pointer has lost, so c must
// point to exactly four characters and a terminator.
unsigned long Code(const char* c) { return QT_FourCC(*reinterpret_cast<const char(*)[5]>(c)); }

// Kept apart from the tables of properties, so that a table can hold codes its side has to refuse.
// "cdec" is answered by both sides.
bool Answers(bool video, const char* code)
{
    const char* videoCodes[] = {"ksim", "pref", "sequ", "cmfr", "sptl", "tprl", "drat", "wndw",
                                "xprc", "cflg", "ssta", "clut", "cdec", "iflt", "ctyl"};
    const char* audioCodes[] = {"ssct", "ssrt", "ssss", "sscc", "cdec"};
    if (video) {
        for (const char* c : videoCodes)
            if (std::strcmp(c, code) == 0)
                return true;
    } else {
        for (const char* c : audioCodes)
            if (std::strcmp(c, code) == 0)
                return true;
    }
    return false;
}

// Works out the expected answer from the container alone, then asks the source and compares the
// two.
void Check(const MMX_TrackSource& source, const QT_AtomContainer& settings, bool video, const Property& p)
{
    const unsigned long media = video ? QT_FourCC("vide") : QT_FourCC("soun");
    std::string atom;
    const bool present = QT_AtomContainerGetParameterData(settings, media, Code(p.code), atom);
    // An atom longer than needed still answers. For a handle property bytes is 0, so a present but
    // empty atom answers too.
    const bool answers = Answers(video, p.code) && present && atom.size() >= p.bytes;
    if (p.bytes == 0) {
        auto_handle::Handle first = nullptr, second = nullptr;
        const int a = source.GetProperty(Code(p.code), &first);
        const int b = source.GetProperty(Code(p.code), &second);
        if ((a == 0) != answers || (b == 0) != answers || (!answers && (a != -50 || b != -50)))
            fault("a handle property answered against its atom");
        if (answers && (!first || !second || first == second || std::string(first->begin(), first->end()) != atom ||
                        *first != *second))
            fault("a copied handle is not a new copy of the atom");
        // Reached only when the two handles differ or both calls refused, so nothing is deleted
        // twice; deleting null does nothing.
        delete first;
        delete second;
        return;
    }
    // Must stay larger than the largest fixed size in the tables, now 44, or the check for stray
    // writes has no room.
    unsigned char value[64];
    std::memset(value, 0xA5, sizeof value);
    const int status = source.GetProperty(Code(p.code), value);
    if ((status == 0) != answers || (!answers && status != -50))
        fault("a property answered against its atom");
    // After an answered "ssss" bytes 2 to 63 must keep the fill; after a refusal all 64 must.
    for (size_t i = answers ? p.bytes : 0; i < sizeof value; ++i)
        if (value[i] != 0xA5)
            fault("a property wrote past its value");
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    QT_AtomContainer c = EX_MovieExportComponent::DefaultSettings(EX_MovieExportComponent::kQuickTimeMovie);
    const std::string xprc(44, '\x11'), drat(16, '\x22');
    QT_AtomContainerInsertParameter(c, QT_FourCC("vide"), QT_FourCC("xprc"), xprc.size(), xprc.data());
    // One byte short of the 16 that "drat" needs, so it is to be refused; "ssss" below has 1 of
    // its 2 bytes. "cdec" with 3 bytes is answered, as a handle takes any length.
    QT_AtomContainerInsertParameter(c, QT_FourCC("vide"), QT_FourCC("drat"), 15, drat.data());
    QT_AtomContainerInsertParameter(c, QT_FourCC("vide"), QT_FourCC("cdec"), 3, "abc");
    QT_AtomContainerInsertParameter(c, QT_FourCC("soun"), QT_FourCC("ssrt"), 4, "\xAC\x44\0\0");
    QT_AtomContainerInsertParameter(c, QT_FourCC("soun"), QT_FourCC("ssss"), 1, "\x10");
    return {c};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QT_AtomContainer bytes(reinterpret_cast<const char*>(data), size);
    EX_MovieExportComponent component(EX_MovieExportComponent::kQuickTimeMovie);
    if (component.SetSettingsFromAtomContainer(bytes) != 0)
        return 0;
    MMX_VideoTrackSource video(16, 16, 24, AS_SceneExportIterator(), nullptr);
    MMX_AudioTrackSource audio(AS_SoundCol(), 0, 12);
    // The sources are tied to the component here, before the checks, which then ask the sources
    // only.
    component.AddDataSource(EX_MovieExportComponent::kVideoMedia, 1200, &video);
    component.AddDataSource(EX_MovieExportComponent::kSoundMedia, 44100, &audio);
    for (const Property& p : kVideo)
        Check(video, bytes, true, p);
    for (const Property& p : kAudio)
        Check(audio, bytes, false, p);
    return 0;
}
