#pragma once
// The link between the styles of an exported movie's shapes and the palette
// colours they were drawn with, carried in an own tag (731) that players
// skip: each style's flash key maps to a colour id, colour name and palette
// name, so a movie imported again gets its palette colours back.

#include "core/strings/UT_String.h"

#include <cstdint>
#include <map>
#include <vector>

class flaDump;
class flaRead;

class flaPalette {
public:
    class Palette {
    public:
        explicit Palette(const UT_String& name) : m_name(name) {}
        const UT_String& GetName() const { return m_name; }

    private:
        UT_String m_name;
    };

    class ColourInfo {
    public:
        ColourInfo(const UT_String& name, const Palette* palette, long long id)
            : m_name(name), m_palette(palette), m_id(id) {}
        const UT_String& GetName() const { return m_name; }
        const Palette* GetPalette() const { return m_palette; }
        UT_String GetPaletteName() const { return m_palette ? m_palette->GetName() : UT_String(); }
        long long GetColourId() const { return m_id; }

    protected:
        UT_String m_name;
        const Palette* m_palette;
        long long m_id;
    };

    class Colour : public ColourInfo {
    public:
        Colour(const UT_String& name, const Palette* palette, long long id, uint32_t index)
            : ColourInfo(name, palette, id), m_index(index) {}
        uint32_t GetIndex() const { return m_index; }
        // The id's eight bytes from the least significant, the colour name and
        // the palette name as 16-bit units each ended by a 16-bit 0.
        void Dump(flaDump& dump) const;

    private:
        uint32_t m_index;
    };

    // The chunk names, read as big-endian 32-bit values.
    static constexpr uint32_t kChunkPAL1 = 0x50414C31; // "PAL1"
    static constexpr uint32_t kChunkPALT = 0x50414C54; // "PALT"

    flaPalette() = default;
    // For reading: the chunk's name decides the record form.
    explicit flaPalette(unsigned long chunkName) : m_text(chunkName == kChunkPALT) {}
    ~flaPalette();
    flaPalette(const flaPalette&) = delete;
    flaPalette& operator=(const flaPalette&) = delete;

    // Names one style of one shape: the style index above bit 17, bit 16 for
    // a line style, the character id in the low 16 bits.
    static uint32_t CreateFlashKey(int characterId, int styleIndex, bool isLine);

    // Nothing when the key is present; a colour already known by its id (in
    // any palette) is shared by the new key.
    void AddColourIndex(unsigned long key, long long colourId, const UT_String& colourName,
                        const UT_String& paletteName);
    bool IsColourPresent(unsigned long key) const;
    const ColourInfo* GetColourInformation(unsigned long key) const;
    Palette* GetPalette(const UT_String& name);

    // The chunk, from its name to its last colour record.
    void Dump(flaDump& dump) const;
    // Reads one chunk whose name the caller has read. Always false: a tag
    // carries one chunk.
    bool Read(flaRead& reader);

    size_t GetKeyCount() const { return m_keys.size(); }
    const std::map<uint32_t, Colour*>& GetKeys() const { return m_keys; }
    const std::vector<Colour*>& GetColours() const { return m_colours; }
    const std::vector<Palette*>& GetPalettes() const { return m_palettes; }
    bool IsText() const { return m_text; }

private:
    std::map<uint32_t, Colour*> m_keys; // several keys may share a colour
    std::vector<Colour*> m_colours;     // owned; in order of first use (index order)
    std::vector<Palette*> m_palettes;   // owned; in order of first use
    bool m_text = false;                // read from a "PALT" chunk
};

// The movie's own tag 731.
class flaVZData {
public:
    static constexpr int kTagCode = 731;
    flaVZData() = default;
    ~flaVZData() { delete m_palette; }
    flaVZData(const flaVZData&) = delete;
    flaVZData& operator=(const flaVZData&) = delete;

    flaPalette* GetPaletteInformation();
    const flaPalette* GetExistingPaletteInformation() const { return m_palette; }
    // Nothing without a palette.
    void Dump(flaDump& dump) const;
    // The rest of a tag 731; another identification, an unknown chunk, a
    // second chunk or a chunk longer than the tag leave the palette as it was.
    bool Read(flaRead& reader);

private:
    flaPalette* m_palette = nullptr;
};

void DumpStringUnicode(flaDump& dump, const UT_String& text);
void ReadStringUnicode(flaRead& reader, UT_String& text);
void ReadStringASCII(flaRead& reader, UT_String& text);
