#pragma once
// Glyph outlines and vertical metrics of the system's fonts, for text drawn as
// vector art. Fonts are named by a small index into the sorted list of font
// families; everything is in integer 1/64 point with y up.
//
// The platform side is fontconfig (the font list), FreeType (names from the
// name table, outlines, metrics) and HarfBuzz (advances and pair kerning).
// Results of the queries are 0 on success, else an error code:
//   1  no platform font for this name and style
//   12 the name is not in the list, or none of its styles exists
//   14 the font index is past the end of the list
//   15 the font's metrics cannot be had

#include "core/strings/UT_String.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FM_Font;
class FM_VectorGlyph;
class FM_VectorGlyphSized;

// Walks the outline records of a sized glyph:
//   0 move (x, y) · 1 line (x, y) · 2 conic (cx, cy, x, y) · 3 cubic (c1, c2, p)
class FM_const_StrokeIterator {
public:
    FM_const_StrokeIterator() = default;
    // Reads the record at rec when it lies before limit.
    FM_const_StrokeIterator(const int32_t* rec, const int32_t* limit);

    int type() const { return m_type; }
    // Point i (0 to 2) of the record: the end point for moves and lines, the
    // control point then the end point for conics, c1, c2, end for cubics.
    int32_t x(int i) const { return m_pts[2 * i]; }
    int32_t y(int i) const { return m_pts[2 * i + 1]; }
    const int32_t* record() const { return m_rec; }

    FM_const_StrokeIterator& operator++();
    bool operator==(const FM_const_StrokeIterator& o) const { return m_rec == o.m_rec; }
    bool operator!=(const FM_const_StrokeIterator& o) const { return m_rec != o.m_rec; }

    static int recordSize(int type);

private:
    void read();

    const int32_t* m_rec = nullptr;
    const int32_t* m_limit = nullptr;
    int m_type = -1;
    int32_t m_pts[6] = {0, 0, 0, 0, 0, 0};
};

class FontManager {
public:
    enum FontStyle_ : int32_t { BOLD = 1, ITALIC = 2, PLAIN = 4, BOLD_ITALIC = 8 };

    struct GlyphInfo {
        long advance = 0;
    };
    struct SizeMetrics {
        long xScale = 0;
        long yScale = 0;
        long ascent = 0;
        long descent = 0;
    };
    struct GenMetrix {
        uint16_t unitsPerEm = 2048;
    };

    using FontList = std::vector<std::pair<UT_String, unsigned>>;

    static int getAvailableFonts(const FontList*& list);
    // Start-up: the system's fonts are listed and opened on a thread of
    // their own while the program sets up; the first call on this thread
    // that needs them waits for it. FinishScan() waits too (before exit).
    static void ScanInBackground();
    static void FinishScan();
    static int getFontName(unsigned font, UT_String& name);
    static bool addFont(const UT_String& name, unsigned styles);
    static int fixFontStyle(unsigned font, FontStyle_& style);
    static int getFontInfo(unsigned font, FontStyle_ style, const SizeMetrics*& sizeMetrics,
                           const GenMetrix*& genMetrix);
    static int getGlyphInfo(unsigned font, FontStyle_ style, unsigned short c, GlyphInfo& info);
    // A glyph's advance at a size, in 1/64 point, as HarfBuzz measures it at
    // that size (not scaled from 72 points: its rounding is per size).
    static int getGlyphAdvance(unsigned font, FontStyle_ style, unsigned short c, float size, long& advance);
    static int getCharBox(unsigned font, FontStyle_ style, unsigned short c, GR_Box2d& box);
    static int getChar(unsigned font, FontStyle_ style, unsigned short c, FM_const_StrokeIterator& begin,
                       FM_const_StrokeIterator& end);
    static int getKerning(unsigned font, FontStyle_ style, unsigned short first, unsigned short second,
                          float size, int& dx, int& dy);

    // "PLAIN", "BOLD", "ITALIC", "BOLD_ITALIC"; empty for any other value.
    static const char* styleName(FontStyle_ style);
};

class FM_Font {
public:
    FM_Font(FontManager::FontStyle_ style, uint16_t unitsPerEm);
    FM_Font(const FM_Font&) = delete;
    FM_Font& operator=(const FM_Font&) = delete;
    ~FM_Font();

    FontManager::FontStyle_ style() const { return m_style; }
    const FontManager::GenMetrix& getMetrics() const { return m_metrics; }
    const FontManager::SizeMetrics* getSizeMetrics(float size) const;
    bool addMetrics(float size, long xScale, long yScale, long ascent, long descent);
    // The entry for c, created null when absent. The font owns what is stored.
    FM_VectorGlyph*& operator[](unsigned short c);

private:
    FontManager::FontStyle_ m_style;
    FontManager::GenMetrix m_metrics;
    std::map<unsigned short, FM_VectorGlyph*> m_glyphs;
    std::map<float, FontManager::SizeMetrics> m_sizes;
};

class FM_VectorGlyph {
public:
    FM_VectorGlyph(const FM_Font* font, unsigned short c);
    FM_VectorGlyph(const FM_VectorGlyph&) = delete;
    FM_VectorGlyph& operator=(const FM_VectorGlyph&) = delete;
    virtual ~FM_VectorGlyph();

    const FM_Font* font() const { return m_font; }
    unsigned short character() const { return m_char; }
    // Takes ownership on success; false for null or a size already stored.
    bool addSizedGlyph(FM_VectorGlyphSized* sized);
    FM_VectorGlyphSized* operator[](float size) const;

protected:
    const FM_Font* m_font;
    unsigned short m_char;
    std::map<float, FM_VectorGlyphSized*> m_sized;
};

class FM_VectorGlyphSized : public FM_VectorGlyph {
public:
    FM_VectorGlyphSized(float size, const FM_VectorGlyph* owner, const FM_Font* font, unsigned short c,
                        long advance);

    float size() const { return m_size; }
    const FM_VectorGlyph* owner() const { return m_owner; }
    long advance() const { return m_advance; }
    void setAdvance(long advance) { m_advance = advance; }
    const GR_Box2d& getBox() const { return m_box; }
    // The box is always the one the records grow.
    void setBox(const GR_Box2d&) {}
    void getGlyphInfo(FontManager::GlyphInfo& info) const { info.advance = m_advance; }
    const std::vector<int32_t>& records() const { return m_records; }

    void addMoveRec(int32_t x, int32_t y);
    void addLineRec(int32_t x, int32_t y);
    void addConicRec(int32_t cx, int32_t cy, int32_t x, int32_t y);
    void addCubicRec(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y);

    FM_const_StrokeIterator strokeBegin() const;
    FM_const_StrokeIterator strokeEnd() const;

    // The substitute outline: a 1784 x 4032 rectangle with a rectangular hole.
    static const FM_VectorGlyphSized* getDullSquare();
    static void buildDullSquare();
    static void destroyDullSquare();

private:
    void add(std::initializer_list<int32_t> rec);

    float m_size;
    const FM_VectorGlyph* m_owner;
    long m_advance;
    GR_Box2d m_box;
    std::vector<int32_t> m_records;
};

// The one font manager object, made on first use and destroyed at exit.
class FontManagerWrap {
public:
    using StyleKey = std::pair<UT_String, FontManager::FontStyle_>;

    static FontManagerWrap& Instance();
    ~FontManagerWrap();

    bool loadSystemFonts();
    const FontManager::FontList& availableFonts() const { return m_available; }

    int getFontName(unsigned font, UT_String& name) const;
    bool addFont(const UT_String& name, unsigned styles);

    int getStyledFont(const UT_String& name, FontManager::FontStyle_ style, unsigned long& id, FM_Font*& font);
    int getVectorGlyphSized(const UT_String& name, FontManager::FontStyle_ style, unsigned short c, float size,
                            FM_VectorGlyphSized*& sized);

    int fixFontStyle(const UT_String& name, FontManager::FontStyle_& style);
    int getGlyphInfo(const UT_String& name, FontManager::FontStyle_ style, unsigned short c, float size,
                     FontManager::GlyphInfo& info);
    int getCharBox(const UT_String& name, FontManager::FontStyle_ style, unsigned short c, float size,
                   GR_Box2d& box);
    int getChar(const UT_String& name, FontManager::FontStyle_ style, unsigned short c, float size,
                FM_const_StrokeIterator& begin, FM_const_StrokeIterator& end);
    int getKerning(const UT_String& name, FontManager::FontStyle_ style, unsigned short first,
                   unsigned short second, float size, int& dx, int& dy);
    int getGlyphAdvance(const UT_String& name, FontManager::FontStyle_ style, unsigned short c, float size,
                        long& advance);
    int getGlyphAdvance(unsigned font, FontManager::FontStyle_ style, unsigned short c, float size, long& advance);
    int getFontInfo(const UT_String& name, FontManager::FontStyle_ style, float size,
                    const FontManager::SizeMetrics*& sizeMetrics, const FontManager::GenMetrix*& genMetrix);

    // The same queries by font index.
    int fixFontStyle(unsigned font, FontManager::FontStyle_& style);
    int getGlyphInfo(unsigned font, FontManager::FontStyle_ style, unsigned short c, float size,
                     FontManager::GlyphInfo& info);
    int getCharBox(unsigned font, FontManager::FontStyle_ style, unsigned short c, float size, GR_Box2d& box);
    int getChar(unsigned font, FontManager::FontStyle_ style, unsigned short c, float size,
                FM_const_StrokeIterator& begin, FM_const_StrokeIterator& end);
    int getKerning(unsigned font, FontManager::FontStyle_ style, unsigned short first, unsigned short second,
                   float size, int& dx, int& dy);
    int getFontInfo(unsigned font, FontManager::FontStyle_ style, float size,
                    const FontManager::SizeMetrics*& sizeMetrics, const FontManager::GenMetrix*& genMetrix);

    // Outlines actually extracted from font files so far (cache hits excluded).
    unsigned long outlineExtractions() const { return m_extractions; }
    // The file and face index behind a platform font id; empty when unknown.
    std::pair<std::string, int> platformFile(unsigned long id) const;

    static bool _bLibraryInitialized;

    struct Platform;

private:
    FontManagerWrap();
    const FM_VectorGlyphSized* glyphOrSquare(const UT_String& name, FontManager::FontStyle_ style,
                                             unsigned short c, float size);
    // For a name in the list that no installed family carries (one added for
    // a document from another machine): the nearest installed font.
    bool substitute(const UT_String& name, FontManager::FontStyle_ style, unsigned long& id);

    std::map<StyleKey, unsigned long> m_styledFonts;
    std::map<unsigned long, std::unique_ptr<FM_Font>> m_fonts;
    bool m_loaded = false;
    FontManager::FontList m_available;
    std::unique_ptr<Platform> m_platform;
    std::set<UT_String> m_substituted;
    unsigned long m_extractions = 0;
    // A layout asks for the same font for every character: the last styled
    // font found is kept. Fonts are only ever added, so it stays right.
    UT_String m_lastName;
    FontManager::FontStyle_ m_lastStyle = FontManager::PLAIN;
    unsigned long m_lastId = 0;
    FM_Font* m_lastFont = nullptr;
    // Pairs already shaped: the kerning of (font id, size, first, second).
    std::map<std::tuple<unsigned long, float, unsigned short, unsigned short>, std::pair<int, int>> m_kerning;
    // Advances already measured: (font id, size, character).
    std::map<std::tuple<unsigned long, float, unsigned short>, long> m_advances;
};
