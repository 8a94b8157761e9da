/*
 * Reads and writes the header and body of a template file, and sorts level descriptors and file
 * names into kinds. The reader takes the signature and version text byte by byte, turns the text
 * into a store version and sets that on the caller's store, since the strings and objects that
 * follow are read under it. The writer builds the body in memory first, because its length stands
 * in the header before it. Reader and writer share the threshold of version 58 for the size and
 * bitmap fields, so a change to one layout needs the same change in the other.
 */
#include "document/templates/TB_TemplateFile.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"

#include <QCoreApplication>

namespace {

// Pairs a version text with its store version. Texts are compared whole and case-sensitively, so
// "4.0" does not match "v4.0".
struct VersionEntry {
    const char* text;
    int version;
};

// In the order a reader tests them.
const VersionEntry kVersions[] = {
    {"v5.0", 64}, {"v4.5.1", 61}, {"v4.5", 58}, {"v4.0", 57}, {"v3.5", 56},
    {"3.0", 53},  {"2.0", 51},    {"1.0", 30},  {"1.2", 31},  {"Preview 1.1", 40},
};

// Signature bytes looked at before a file is known not to be a template.
constexpr unsigned kSignatureLimit = 42;
// The first version with body size, bitmap list and bitmap section.
constexpr int kFirstSizedVersion = 58;

// The context "QObject" must equal the one in the QT_TRANSLATE_NOOP entries below, or the lookup
// falls back to the English text.
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

} // namespace

// A version text returned here must also stand in kVersions: a file written with a text missing
// there gets store version 0 and is refused on reading.
std::string TB_Version::kSignature() { return "Template - Vorlzask Technologies (c)2000"; }
std::string TB_Version::kVersionCurrent() { return "v5.0"; }
std::string TB_Version::kVersion4_5_1() { return "v4.5.1"; }
std::string TB_Version::kVersion4_5() { return "v4.5"; }
std::string TB_Version::kVersion4_0() { return "v4.0"; }
std::string TB_Version::kVersion3_5() { return "v3.5"; }
std::string TB_Version::kVersion3_0() { return "3.0"; }
std::string TB_Version::kVersion2_0() { return "2.0"; }
std::string TB_Version::kVersionGM() { return "1.0"; }
std::string TB_Version::kVersionMac1_2() { return "1.2"; }
std::string TB_Version::kVersionPreview1_1() { return "Preview 1.1"; }

int TB_Version::StoreVersionOf(const std::string& text)
{
    for (const VersionEntry& entry : kVersions)
        if (text == entry.text)
            return entry.version;
    return 0;
}

// ---- reader ----

TB_VorlZaskTemplateReader::TB_VorlZaskTemplateReader(CPersistentStore& store, Section section)
{
    // Leaves the store at the body and set to the file's own version, which both loads below rely
    // on. The descriptors come first, as SaveBody writes them.
    readHeader(store);
    if (!m_valid || section != kHeaderAndBody)
        return;
    m_descriptors.reset(store.LoadDynamicAs<DD_DragLevelDescriptorList>());
    m_levels.reset(store.LoadDynamicAs<DD_DragLevelList>());
}

TB_VorlZaskTemplateReader::~TB_VorlZaskTemplateReader() = default;

void TB_VorlZaskTemplateReader::readHeader(CPersistentStore& store)
{
    try {
        bool ended = false;
        // The signature has 40 characters, so its NUL is byte 41 and falls within the limit of 42.
        // Without the limit, a large foreign file holding no NUL would be read to its end.
        for (unsigned i = 0; i < kSignatureLimit; ++i) {
            char c = 0;
            store >> c;
            if (c == 0) {
                ended = true;
                break;
            }
            m_signature += c;
        }
        if (!ended || m_signature != TB_Version::kSignature())
            return;
        for (;;) {
            char c = 0;
            store >> c;
            if (c == 0)
                break;
            m_version += c;
        }
    } catch (const DB_Exception&) {
        // Not a template: the stream ended inside the signature or version.
        return;
    }
    m_storeVersion = TB_Version::StoreVersionOf(m_version);
    m_valid = m_storeVersion != 0 && IsVersionSupported(m_storeVersion);
    // An unknown text has version 0 and keeps the store's present version; a known but unsupported
    // one is read under its own. The previous version is put back afterwards, unlike on the valid
    // path, where the store keeps the template's version.
    if (!m_valid) {
        // Author fields are still read where they can be (in the encoding of
        // a known version); the reader stays invalid and says nothing more.
        const int previous = store.GetFileVersion();
        if (m_storeVersion != 0)
            store.SetFileVersion(m_storeVersion);
        try {
            store >> m_copyright >> m_artist;
        } catch (const DB_Exception&) {
        }
        store.SetFileVersion(previous);
        return;
    }
    store.SetFileVersion(m_storeVersion);
    store >> m_copyright >> m_artist;
    // Below 58 the body follows the artist directly, so the size stays 0 and the bitmap list null.
    // A size of 0 therefore does not prove that the body is empty.
    if (m_storeVersion < kFirstSizedVersion)
        return;
    bool hasBitmaps = false;
    store >> m_bodySize >> hasBitmaps;
    if (hasBitmaps)
        m_bitmaps.reset(store.LoadDynamicAs<DD_DragBmpList>());
}

// Once taken, the object is gone from the reader, and a later call returns null with or without
// take. The two getters below work the same way.
DD_DragLevelDescriptorList* TB_VorlZaskTemplateReader::GetLevelDescriptorList(bool take)
{
    return take ? m_descriptors.release() : m_descriptors.get();
}

DD_DragLevelList* TB_VorlZaskTemplateReader::GetLevelList(bool take)
{
    return take ? m_levels.release() : m_levels.get();
}

DD_DragBmpList* TB_VorlZaskTemplateReader::GetBmpList(bool take)
{
    return take ? m_bitmaps.release() : m_bitmaps.get();
}

// ---- writer ----

TB_VorlZaskTemplateWriter::TB_VorlZaskTemplateWriter(CPersistentStore& store, const std::string& signature,
                                                     const UT_String& copyright, const UT_String& artist,
                                                     const std::string& version,
                                                     const DD_DragLevelDescriptorList* descriptors,
                                                     const DD_DragLevelList* levels, const DD_DragBmpList* bitmaps)
{
    DB_MemFile body;
    {
        CPersistentStore bodyStore(&body, true);
        // The body's store must write under the same version as the outer one, because the reader
        // decodes header and body under a single version.
        bodyStore.SetFileVersion(store.GetFileVersion());
        SaveBody(bodyStore, descriptors, levels);
    }
    SaveHeader(store, signature, version, copyright, artist, body.GetLength(), bitmaps);
    if (body.GetLength() > 0)
        store.StoreBuffer(body.GetBuffer(), body.GetLength());
}

void TB_VorlZaskTemplateWriter::SaveHeader(CPersistentStore& store, const std::string& signature,
                                           const std::string& version, const UT_String& copyright,
                                           const UT_String& artist, uint32_t bodySize, const DD_DragBmpList* bitmaps)
{
    // The version text and the store's file version are separate inputs and must agree. The reader
    // derives the layout from the text: with "v4.5" (58) on a store set to 57, it would take the
    // first body bytes for the size and flag.
    store.WriteStringNull(signature.c_str());
    store.WriteStringNull(version.c_str());
    store << copyright << artist;
    if (store.GetFileVersion() < kFirstSizedVersion)
        return;
    store << bodySize << (bitmaps != nullptr);
    if (bitmaps)
        store.StoreObject(bitmaps);
}

void TB_VorlZaskTemplateWriter::SaveBody(CPersistentStore& store, const DD_DragLevelDescriptorList* descriptors,
                                         const DD_DragLevelList* levels)
{
    // A null list writes nothing, not even a marker, while the reader loads two objects in turn.
    // Pass both lists for a file to be read back with kHeaderAndBody.
    if (descriptors)
        store.StoreObject(descriptors);
    if (levels)
        store.StoreObject(levels);
}

// ---- utilities ----

namespace {
struct LevelKind {
    bool (*is)(const DD_DragLevelDescriptor*);
    int code;
    const char* name;
};

template <class T>
bool isA(const DD_DragLevelDescriptor* d)
{
    return dynamic_cast<const T*>(d) != nullptr;
}

// Searched from the top, and the first match wins. The dynamic_cast also accepts derived classes,
// so a class derived from a listed one needs its own entry above its base. Names are only marked
// for translation here; Tr translates them at each call, so they follow the current language.
const LevelKind kLevelKinds[] = {
    {&isA<DD_DragVectorLevelDescriptor>, 0xE816, QT_TRANSLATE_NOOP("QObject", "Drawing")},
    {&isA<DD_DragBitmapLevelDescriptor>, 0xE817, QT_TRANSLATE_NOOP("QObject", "Image")},
    {&isA<DD_DragMediaLinkLevelDescriptor>, 0xE821, QT_TRANSLATE_NOOP("QObject", "Media link level")},
    {&isA<DD_DragSoundLevelDescriptor>, 0xE81C, QT_TRANSLATE_NOOP("QObject", "Sound")},
    {&isA<DD_DragCameraLevelDescriptor>, 0xE81D, QT_TRANSLATE_NOOP("QObject", "Camera")},
    {&isA<DD_DragPegLevelDescriptor>, 0xE81E, QT_TRANSLATE_NOOP("QObject", "Peg")},
    {&isA<DD_DragEffectLevelDescriptor>, 0xE830, QT_TRANSLATE_NOOP("QObject", "Effect")},
    {&isA<DD_DragParamGroupLevelDescriptor>, 0xE831, QT_TRANSLATE_NOOP("QObject", "Parameter")},
};

const LevelKind* kindOf(const DD_DragLevelDescriptor* descriptor)
{
    if (!descriptor)
        return nullptr;
    for (const LevelKind& kind : kLevelKinds)
        if (kind.is(descriptor))
            return &kind;
    return nullptr;
}
} // namespace

int TB_Utilities::GetLevelType(const DD_DragLevelDescriptor* descriptor)
{
    const LevelKind* kind = kindOf(descriptor);
    return kind ? kind->code : 0;
}

UT_String TB_Utilities::GetLevelTypeAsString(const DD_DragLevelDescriptor* descriptor)
{
    const LevelKind* kind = kindOf(descriptor);
    return kind ? Tr(kind->name) : UT_String();
}

// The text after the last dot picks the descriptor: "a.b.vzt" is looked up as "vzt", and a string
// without a dot is taken whole as the extension. The file itself is not opened here.
int TB_Utilities::GetFileFormat(const UT_String& path)
{
    UT_String extension = path;
    const size_t dot = path.find_last_of(static_cast<unsigned short>('.'));
    if (dot != UT_String::npos)
        extension = path.substr(dot + 1);
    std::unique_ptr<DD_DragFileDescriptor> descriptor(DD_DragFileDescriptor::CreateFileDescriptor(extension));
    if (!descriptor)
        return 0;
    if (dynamic_cast<DD_DragTemplateFileDescriptor*>(descriptor.get()))
        return 1;
    if (dynamic_cast<DD_DragImageFileDescriptor*>(descriptor.get()))
        return 2;
    if (dynamic_cast<DD_DragSoundFileDescriptor*>(descriptor.get()))
        return 4;
    if (dynamic_cast<DD_DragMovieFileDescriptor*>(descriptor.get()))
        return 3;
    return 0;
}
