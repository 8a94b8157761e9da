/*
 * Keeps the table that links flash keys to palette colours and moves it into and out of a tag.
 * flaVZData handles the identification and owns at most one flaPalette, which handles the chunk
 * inside: key and index pairs, a table of record offsets, then the colour records. The key map and
 * the colours only point at objects held by the palette's two vectors, and a colour's index is its
 * position in m_colours. Lengths and offsets are written as zeros and patched once the position is
 * known. A read past the chunk throws formatError, which flaVZData::Read catches.
 */
#include "swf/flaPalette.h"

#include "swf/flaDump.h"
#include "swf/flaRead.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Eleven letters and the closing NUL fill the array exactly; Dump writes and Read compares all 12
// bytes, so the NUL is part of the format.
const char kIdentification[12] = "VORLZASKINC";

// Overwrites four bytes already dumped, least significant first to match flaRead::GetDWord: 0x0102
// becomes 02 01 00 00.
void patch32(flaDump& dump, int position, uint32_t value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    dump.FixData(position, bytes, 32, 32, false);
}

// The 8-bit text at the position up to its NUL (which must be inside the data).
std::string readCString(flaRead& reader)
{
    std::string text;
    for (;;) {
        // GetByte throws formatError at the end of the data, which is what ends the loop when no
        // NUL comes.
        const unsigned char c = reader.GetByte();
        if (c == 0)
            return text;
        text += char(c);
    }
}

} // namespace

// ---------------------------------------------------------------- strings

void DumpStringUnicode(flaDump& dump, const UT_String& text)
{
    // Stops at an embedded 0, because ReadStringUnicode ends there and would take the remaining
    // units for the next field.
    for (unsigned short unit : text) {
        if (unit == 0)
            break;
        dump.DataU16(unit);
    }
    dump.DataU16(0);
}

// Appends to the text without clearing it, so callers pass an empty string. The closing 0 is
// consumed but not stored.
void ReadStringUnicode(flaRead& reader, UT_String& text)
{
    for (unsigned short unit = reader.GetWord(); unit != 0; unit = reader.GetWord())
        text.push_back(unit);
}

void ReadStringASCII(flaRead& reader, UT_String& text)
{
    UT_String converted;
    UT_A2W(readCString(reader).c_str(), converted);
    text += converted;
}

// ---------------------------------------------------------------- palette

flaPalette::~flaPalette()
{
    // m_keys needs no clean-up of its own: its pointers lead to colours owned by m_colours,
    // several of them perhaps to the same one.
    for (Colour* colour : m_colours)
        delete colour;
    for (Palette* palette : m_palettes)
        delete palette;
}

// Character 5 with line style 2 gives 2 << 17 | 0x10000 | 5 = 0x50005. Only the low 16 bits of the
// character id and the low 15 of the style index survive, so larger values would collide with
// other keys.
uint32_t flaPalette::CreateFlashKey(int characterId, int styleIndex, bool isLine)
{
    return (static_cast<uint32_t>(styleIndex) << 17) | (isLine ? 0x10000u : 0u) |
           (static_cast<uint32_t>(characterId) & 0xFFFFu);
}

// Finds the palette by exact name or creates it, so it never returns null. The pointer stays valid
// until this flaPalette is destroyed, since the vector holds pointers and can grow without moving
// the objects.
flaPalette::Palette* flaPalette::GetPalette(const UT_String& name)
{
    for (Palette* palette : m_palettes)
        if (palette->GetName() == name)
            return palette;
    m_palettes.push_back(new Palette(name));
    return m_palettes.back();
}

void flaPalette::AddColourIndex(unsigned long key, long long colourId, const UT_String& colourName,
                                const UT_String& paletteName)
{
    const uint32_t k = static_cast<uint32_t>(key);
    if (m_keys.count(k))
        return;
    // Runs before the colour search, so the palette is registered even when an existing colour is
    // then shared; that colour keeps its first name and palette.
    const Palette* palette = GetPalette(paletteName);
    Colour* found = nullptr;
    for (Colour* colour : m_colours)
        if (colour->GetColourId() == colourId) {
            found = colour;
            break;
        }
    if (found == nullptr) {
        // The size before the push is the position the new colour will take, which keeps
        // GetIndex() equal to its place in m_colours.
        found = new Colour(colourName, palette, colourId, static_cast<uint32_t>(m_colours.size()));
        m_colours.push_back(found);
    }
    m_keys.emplace(k, found);
}

bool flaPalette::IsColourPresent(unsigned long key) const
{
    return m_keys.count(static_cast<uint32_t>(key)) != 0;
}

// Null for an unknown key. The result still belongs to this palette, so callers must not delete
// it.
const flaPalette::ColourInfo* flaPalette::GetColourInformation(unsigned long key) const
{
    const auto found = m_keys.find(static_cast<uint32_t>(key));
    return found == m_keys.end() ? nullptr : found->second;
}

void flaPalette::Colour::Dump(flaDump& dump) const
{
    const uint64_t id = static_cast<uint64_t>(m_id);
    for (int i = 0; i < 8; ++i)
        dump.DataU8(static_cast<unsigned char>(id >> (8 * i)));
    DumpStringUnicode(dump, m_name);
    DumpStringUnicode(dump, GetPaletteName());
}

void flaPalette::Dump(flaDump& dump) const
{
    for (char c : {'P', 'A', 'L', '1'})
        dump.DataU8(static_cast<unsigned char>(c));
    // Remembers where the length goes; it is known only after the last record and is patched at
    // the end.
    const int lengthField = dump.GetCurrentPosition();
    dump.DataU32(0u);
    dump.DataU32(static_cast<uint32_t>(m_keys.size()));
    dump.DataU32(static_cast<uint32_t>(m_colours.size()));
    // The map yields the keys in ascending order, so the output does not depend on the order in
    // which they were added.
    for (const auto& [key, colour] : m_keys) {
        dump.DataU32(key);
        dump.DataU32(colour->GetIndex());
    }
    const int table = dump.GetCurrentPosition();
    for (size_t i = 0; i < m_colours.size(); ++i)
        dump.DataU32(0u);
    // Record offsets count from here, the first byte after the table, so the first one is 0. Read
    // sets its own base at the same point.
    const int base = dump.GetCurrentPosition();
    for (size_t i = 0; i < m_colours.size(); ++i) {
        patch32(dump, table + int(4 * i), uint32_t(dump.GetCurrentPosition() - base));
        m_colours[i]->Dump(dump);
    }
    // The 4 takes off the length field itself: the stored length covers only what follows it, as
    // Read expects.
    patch32(dump, lengthField, uint32_t(dump.GetCurrentPosition() - lengthField - 4));
}

bool flaPalette::Read(flaRead& reader)
{
    if (reader.RestOfTagLength() <= 3)
        return false;
    const uint32_t length = reader.GetDWord();
    if (length > reader.RestOfTagLength())
        return false;
    // The chunk on its own: every read below stays inside it.
    std::vector<unsigned char> bytes(length ? length : 1);
    reader.GetNBytes(int(length), bytes.data());
    flaRead chunk(flaRead::RawTag{}, bytes.data(), length, 1.0f, reader.GetVersion());

    const uint32_t keyCount = chunk.GetDWord();
    const uint32_t colourCount = chunk.GetDWord();
    // Both tables must fit before anything is allocated for them.
    if (uint64_t(keyCount) * 8 + uint64_t(colourCount) * 4 > chunk.RestOfTagLength())
        return false;
    std::vector<std::pair<uint32_t, uint32_t>> pairs(keyCount);
    for (auto& [key, index] : pairs) {
        key = chunk.GetDWord();
        index = chunk.GetDWord();
        if (m_text) // the style index plus one above the character id
            key = (((key >> 16) - 1u) << 17) | (key & 0xFFFFu);
    }
    std::vector<uint32_t> offsets(colourCount);
    for (uint32_t& offset : offsets)
        offset = chunk.GetDWord();

    // Owned until the end: a record that runs past the chunk throws, and
    // the records read before it must not leak.
    std::vector<std::unique_ptr<Colour>> bySlot(colourCount);
    const uint32_t base = chunk.GetPosition();
    // Records vary in length and are read one after another; the offsets never move the reader,
    // they only tell which slot a record belongs to.
    for (uint32_t i = 0; i < colourCount; ++i) {
        if (chunk.RestOfTagLength() == 0)
            break;
        const uint32_t offset = chunk.GetPosition() - base;
        UT_String paletteName, colourName;
        long long id = 0;
        if (m_text) {
            ReadStringASCII(chunk, paletteName);
            ReadStringASCII(chunk, colourName);
            const std::string text = readCString(chunk);
            unsigned char folded[8] = {};
            // Folds a textual id of any length into eight bytes by XOR; the ninth character lands
            // on byte 0 again. "AB" gives 0x4241, as byte 0 is the least significant.
            for (size_t j = 0; j < text.size(); ++j)
                folded[j % 8] ^= static_cast<unsigned char>(text[j]);
            uint64_t value = 0;
            for (int j = 7; j >= 0; --j)
                value = value << 8 | folded[j];
            id = static_cast<long long>(value);
        } else {
            uint64_t value = 0;
            unsigned char raw[8];
            chunk.GetNBytes(8, raw);
            for (int j = 7; j >= 0; --j)
                value = value << 8 | raw[j];
            id = static_cast<long long>(value);
            // The binary form has the colour name first, the text form the palette name first.
            ReadStringUnicode(chunk, colourName);
            ReadStringUnicode(chunk, paletteName);
        }
        uint32_t slot = colourCount;
        // Tries the record's own slot first, which matches when the table is in record order;
        // otherwise the first slot with this offset is taken.
        if (offsets[i] == offset) {
            slot = i;
        } else {
            for (uint32_t j = 0; j < colourCount; ++j)
                if (offsets[j] == offset) {
                    slot = j;
                    break;
                }
        }
        // A record no slot names is dropped; a slot already filled keeps its first.
        if (slot < colourCount && bySlot[slot] == nullptr)
            bySlot[slot] = std::make_unique<Colour>(colourName, GetPalette(paletteName), id, slot);
    }

    // Slots left empty are closed up; keys naming no colour are dropped.
    std::vector<Colour*> kept;
    // Maps slot numbers from the file to final colours. With slot 1 of three empty, slot 0 gets
    // index 0, slot 2 gets index 1, and keys naming slot 1 find null.
    std::vector<Colour*> renumbered(colourCount, nullptr);
    for (uint32_t i = 0; i < colourCount; ++i)
        if (const Colour* colour = bySlot[i].get()) {
            // The index is fixed at construction, so closing the gaps takes new objects; the ones
            // in bySlot are freed on return.
            kept.push_back(new Colour(colour->GetName(), colour->GetPalette(), colour->GetColourId(),
                                      uint32_t(m_colours.size() + kept.size())));
            renumbered[i] = kept.back();
        }
    for (const auto& [key, index] : pairs)
        if (index < colourCount && renumbered[index])
            m_keys.emplace(key, renumbered[index]);
    m_colours.insert(m_colours.end(), kept.begin(), kept.end());
    return false;
}

// ---------------------------------------------------------------- the tag

flaPalette* flaVZData::GetPaletteInformation()
{
    // Creates the palette on first use and keeps ownership; GetExistingPaletteInformation looks
    // without creating.
    if (m_palette == nullptr)
        m_palette = new flaPalette;
    return m_palette;
}

void flaVZData::Dump(flaDump& dump) const
{
    if (m_palette == nullptr || m_palette->GetKeyCount() == 0)
        return;
    // The low six bits set to 0x3F announce a 32-bit length after the word: 731 << 6 | 0x3F =
    // 0xB6FF. GetTag takes this apart again.
    dump.DataU16(static_cast<unsigned short>(kTagCode << 6 | 0x3F));
    const int lengthField = dump.GetCurrentPosition();
    dump.DataU32(0u);
    dump.ChunkDump(kIdentification, sizeof kIdentification);
    m_palette->Dump(dump);
    patch32(dump, lengthField, uint32_t(dump.GetCurrentPosition() - lengthField - 4));
}

// The result does not tell whether a palette was loaded: a successful load also returns false.
// True comes back only when the tag ends right after the identification, so callers look at
// GetExistingPaletteInformation.
bool flaVZData::Read(flaRead& reader)
{
    if (reader.RestOfTagLength() < 12)
        return false;
    char identification[12];
    reader.GetNBytes(12, identification);
    if (std::strncmp(identification, kIdentification, sizeof kIdentification) != 0)
        return false;
    for (;;) {
        const uint32_t left = reader.RestOfTagLength();
        if (left <= 4)
            return left == 0;
        unsigned char name[4];
        reader.GetNBytes(4, name);
        const uint32_t chunkName = uint32_t(name[0]) << 24 | uint32_t(name[1]) << 16 | uint32_t(name[2]) << 8 | name[3];
        if ((chunkName != flaPalette::kChunkPAL1 && chunkName != flaPalette::kChunkPALT) || m_palette)
            return false;
        // A damaged chunk leaves the movie without palette data rather than
        // with part of it.
        auto* palette = new flaPalette(chunkName);
        try {
            const bool more = palette->Read(reader);
            // flaPalette::Read returns false on all its paths, so an unusable chunk is recognised
            // by its having left neither keys nor colours.
            if (palette->GetKeyCount() == 0 && palette->GetColours().empty()) {
                delete palette;
                return false;
            }
            // Stored only after the read has finished without throwing; until then this function
            // alone owns the object.
            m_palette = palette;
            if (!more)
                return false;
        } catch (const flaRead::formatError&) {
            delete palette;
            return false;
        }
    }
}
