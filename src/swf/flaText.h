#pragma once

// Static text and embedded fonts. Export: the movie hands out one flaFont per
// fontInfo (getFont), the exporter adds a glyph per character it meets and
// one flaTextGeometry per text block; fonts go out as DefineFont2, text as
// DefineText. Import: the font tags wait as ImportFont records until the
// movie builds fonts from them (buildBloatedFonts), and each DefineText
// decodes on request into glyph outlines (BuildBloated, getDrawing).

#include "core/strings/UT_String.h"
#include "swf/flaGeometry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class flaDump;
class flaMovie;
class flaRead;

// The key of a font. Ordered by name, then not-bold before bold, then
// not-italic before italic.
class fontInfo {
public:
    fontInfo() = default;
    fontInfo(const UT_String& name, bool bold, bool italic) : name(name), bold(bold), italic(italic) {}
    bool operator<(const fontInfo& o) const;
    bool operator==(const fontInfo& o) const { return name == o.name && bold == o.bold && italic == o.italic; }

    UT_String name;
    bool bold = false;
    bool italic = false;
};

// One glyph outline: a shape without style arrays. Decoded glyphs get one
// opaque black fill per index their records use.
class flaGlyphGeometry : public flaGeometry {
public:
    flaGlyphGeometry() : flaGeometry(-1) {}
    void DumpCharacterInFile(flaDump& dump) const override;
    // Reads one glyph at the reader's position (false on damaged data).
    bool buildBloated(flaRead& reader);
    // Appends the source's strokes as new sub-geometries, filled with colour
    // (black when null) and transformed by matrix when given.
    void copyStrokeData(const flaGeometry& source, const flaMatrix* matrix, const flaRGBA* colour);
};

class flaFont {
public:
    flaFont() = default;
    flaFont(int id, const fontInfo& info) : m_id(id), m_info(info) {}
    // Copies share the glyph objects (and the reader of an imported font).

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    const fontInfo& getInfo() const { return m_info; }
    fontInfo& getInfo() { return m_info; }

    // Takes the glyph over (null adds a code without outline).
    void addCode(unsigned short code, flaGlyphGeometry* glyph, float advance);
    flaGlyphGeometry* getGlyph(unsigned short code) const;
    int getIndex(unsigned short code) const;
    // out = advance × size; false when the code is absent or has no advance.
    bool getAdvance(unsigned short code, float& out, float size) const;
    float getLargestAdvance(float size) const;

    const std::vector<flaGlyphGeometry*>& getGlyphs() const { return m_glyphs; }
    const std::vector<float>& getAdvances() const { return m_advances; }
    const std::vector<unsigned short>& getCodes() const { return m_codes; }

    // DefineFont2. Offsets are 16-bit while the glyph data allows, 32-bit
    // (with the wide-offsets flag) beyond.
    void DumpCharacterInFile(flaDump& dump) const;

    // Import side: the reader over the font tag (owned), then glyphs and codes.
    void takeReader(flaRead* reader);
    flaRead* getReader() const { return m_reader.get(); }
    void appendGlyph(flaGlyphGeometry* glyph);
    void appendCode(unsigned short code) { m_codes.push_back(code); }

private:
    int32_t m_id = -1;
    fontInfo m_info;
    std::shared_ptr<flaRead> m_reader;
    std::vector<flaGlyphGeometry*> m_glyphs;
    std::vector<float> m_advances;
    std::vector<unsigned short> m_codes;
    std::shared_ptr<std::vector<std::unique_ptr<flaGlyphGeometry>>> m_owned =
        std::make_shared<std::vector<std::unique_ptr<flaGlyphGeometry>>>();
};

// One static text block, written as DefineText.
class flaTextGeometry : public flaCharacterBase {
public:
    struct TextRecord_ {
        struct GlyphEntry_ {
            int32_t index = 0;
            int32_t advance = 0;
        };
        enum Flags { HasFont = 1, HasColor = 2, HasXOffset = 4, HasYOffset = 8 };
        int32_t flags = 0;
        int32_t fontId = -1;
        flaRGBA color;
        int16_t xOffset = 0;
        int16_t yOffset = 0;
        uint16_t height = 0;
        std::vector<GlyphEntry_> glyphs;
    };
    // The glyph entries of one record.
    static constexpr int kMaxEntriesPerRecord = 255;
    // The outline points one decoded text may hold.
    static constexpr size_t kMaxOutlinePoints = size_t(1) << 22;

    explicit flaTextGeometry(int characterId);
    // Keeps the rest of a DefineText tag for BuildBloated.
    flaTextGeometry(int characterId, flaRead& reader);
    ~flaTextGeometry() override;

    void SetTransformation(const flaMatrix& matrix) override;
    void DumpCharacterInFile(flaDump& dump) const override;

    void setText(const UT_String& text) { m_text = text; }
    const UT_String& getText() const { return m_text; }
    void setFontId(int id) { m_fontId = id; }
    int getFontId() const { return m_fontId; }
    void setFontSize(unsigned size);
    unsigned getFontSize() const { return m_fontSize; }
    void setColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void UpdateBBox(float x, float y);
    const flaBoundingBox& getBBox() const { return m_bounds; }
    void setRecordOffset(const flaPoint& offset, const flaPoint& second);
    void setKerning(unsigned index, int value);
    const std::vector<int>& getKerning() const { return m_kerning; }

    // Writes the records of the text: as many as needed for at most 255
    // entries each, every later one placed where the one before it ended.
    void DumpTextRecordInFile(flaDump& dump, const flaMovie& movie, int glyphBits, int advanceBits,
                              bool withAlpha) const;

    // Decoding against the movie's decoded fonts; false on damaged data.
    bool BuildBloated(const flaMovie& movie);
    void DestroyBloated() {}
    const flaGlyphGeometry& getDrawing() const { return m_outlines; }
    // The records of the last BuildBloated.
    const std::vector<TextRecord_>& getRecords() const { return m_records; }

    static bool readTextRecords(flaRead& reader, TextRecord_& record, int glyphBits, int advanceBits);

private:
    flaBoundingBox m_bounds;
    UT_String m_text;
    int32_t m_fontId = -1;
    uint32_t m_fontSize = 32;
    flaRGBA m_color;
    flaPoint m_recordOffset;
    flaPoint m_secondOffset;
    std::vector<int> m_kerning;
    bool m_hasTransformation = false;
    flaRead* m_pending = nullptr;
    flaGlyphGeometry m_outlines;
    flaMatrix m_transformation;
    std::vector<TextRecord_> m_records;
};

// A font tag waiting to be decoded: the font id and the rest of the tag.
class ImportFont {
public:
    ImportFont() = default;
    virtual ~ImportFont();
    ImportFont(const ImportFont&) = delete;
    ImportFont& operator=(const ImportFont&) = delete;

    bool ReadFromFile(flaRead& reader);
    int getId() const { return m_id; }

protected:
    int32_t m_id = -1;
    flaRead* m_reader = nullptr;
};

class ImportDefineFont : public ImportFont {
public:
    // A new font owned by the caller (null on damaged data); it takes the reader over.
    flaFont* buildBloated();
};

class ImportDefineFont2 : public ImportFont {
public:
    flaFont* buildBloated();
};

class ImportDefineFontInfo : public ImportFont {
public:
    // Completes the font the movie matched by id (false on damaged data).
    bool buildBloated(flaFont& font);

protected:
    virtual void bloatLanguage(flaRead&) {}
};

class ImportDefineFontInfo2 : public ImportDefineFontInfo {
protected:
    void bloatLanguage(flaRead& reader) override;
};

// A movie's fonts: the export's map and a read movie's decoded fonts with
// the font tags waiting for them.
struct flaFontTable {
    std::map<fontInfo, std::unique_ptr<flaFont>> fonts;
    std::vector<std::unique_ptr<flaFont>> decoded;
    std::vector<std::unique_ptr<ImportFont>> defineFont, defineFont2, defineFontInfo, defineFontInfo2;
};
