/*
 * Finds the installed fonts through fontconfig, opens them with FreeType and measures them with
 * HarfBuzz, to hand out glyph outlines, boxes, advances, kerning and size metrics. A static
 * FontManager call goes to the single FontManagerWrap, which turns a position in its font list
 * into a family name, name and style into a platform font id, and the id into an open face.
 * Results are cached by id, character and size, in 1/64 point. A character without a glyph gets a
 * shared square in place of an error. The font scan may run ahead on a second thread; the thread
 * that started it joins it on its next access.
 */
#include "vector/text/FontManager.h"

#include "core/base/UT_Logging.h"
#include "core/strings/DB_MacRoman.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include <hb-ft.h>
#include <hb.h>
#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

// ---------------------------------------------------------------- iterator

int FM_const_StrokeIterator::recordSize(int type)
{
    // The size counts the type code itself: move and line are 1 + 2 numbers, conic 1 + 4, cubic 1
    // + 6. Zero marks an unknown type, which the callers treat as an unreadable record.
    switch (type) {
    case 0:
    case 1:
        return 3;
    case 2:
        return 5;
    case 3:
        return 7;
    default:
        return 0;
    }
}

// limit is one past the last number of the array. The iterator keeps bare pointers, so the record
// array must neither grow nor go away while it is in use. With rec equal to limit it is an end
// iterator.
FM_const_StrokeIterator::FM_const_StrokeIterator(const int32_t* rec, const int32_t* limit)
    : m_rec(rec), m_limit(limit)
{
    read();
}

// Loads the record under m_rec into m_type and m_pts. Type -1 means there is nothing left to read.
void FM_const_StrokeIterator::read()
{
    m_type = -1;
    if (!m_rec || m_rec >= m_limit)
        return;
    const int type = m_rec[0];
    const int n = recordSize(type);
    // A record cut short by the end of the array is not read.
    if (n == 0 || m_limit - m_rec < n) {
        // The type is kept but m_pts still holds the previous record's points. With type 3 and
        // four numbers left, 7 are needed, so nothing is copied and the next ++ jumps to the
        // limit.
        m_type = type;
        return;
    }
    m_type = type;
    // Coordinates follow the type in drawing order, so a cubic fills m_pts[0] to m_pts[5] with two
    // control points and then the end point.
    for (int i = 0; i < n - 1; ++i)
        m_pts[i] = m_rec[1 + i];
}

// Steps by the size of the current record. A default-made iterator stays where it is.
FM_const_StrokeIterator& FM_const_StrokeIterator::operator++()
{
    if (!m_rec)
        return *this;
    const int n = recordSize(m_type);
    // The same size test as in read(), so a record that was not read is not stepped over either.
    // An iterator already at the limit has type -1 and lands here too: it logs and stays.
    if (n == 0 || m_limit - m_rec < n) {
        qCWarning(lcText, "FM_const_StrokeIterator::operator ++: BAD StrokeType");
        m_rec = m_limit;  // nothing after an unreadable record can be trusted
    } else {
        m_rec += n;
    }
    read();
    return *this;
}

// ---------------------------------------------------------------- font caches

FM_Font::FM_Font(FontManager::FontStyle_ style, uint16_t unitsPerEm) : m_style(style)
{
    m_metrics.unitsPerEm = unitsPerEm;
}

// Owns the glyphs, and through them their sized outlines. Slots that operator[] made but nobody
// filled are null, which delete accepts.
FM_Font::~FM_Font()
{
    for (auto& entry : m_glyphs)
        delete entry.second;
}

// The size must match exactly as a float; null means it has not been measured yet.
const FontManager::SizeMetrics* FM_Font::getSizeMetrics(float size) const
{
    auto it = m_sizes.find(size);
    return it == m_sizes.end() ? nullptr : &it->second;
}

// The first metrics for a size stay; a second set for it is refused, so pointers handed out by
// getSizeMetrics keep their values.
bool FM_Font::addMetrics(float size, long xScale, long yScale, long ascent, long descent)
{
    if (m_sizes.count(size))
        return false;
    m_sizes[size] = FontManager::SizeMetrics{xScale, yScale, ascent, descent};
    return true;
}

// Returns the slot itself, made as null on first use, so the caller can test it and put a new
// glyph in place. What is stored there belongs to the font.
FM_VectorGlyph*& FM_Font::operator[](unsigned short c) { return m_glyphs[c]; }

FM_VectorGlyph::FM_VectorGlyph(const FM_Font* font, unsigned short c) : m_font(font), m_char(c) {}

FM_VectorGlyph::~FM_VectorGlyph()
{
    for (auto& entry : m_sized)
        delete entry.second;
}

// Ownership passes only when this returns true. On null or a size already present the caller keeps
// the object.
bool FM_VectorGlyph::addSizedGlyph(FM_VectorGlyphSized* sized)
{
    if (!sized || m_sized.count(sized->size()))
        return false;
    m_sized[sized->size()] = sized;
    return true;
}

FM_VectorGlyphSized* FM_VectorGlyph::operator[](float size) const
{
    auto it = m_sized.find(size);
    return it == m_sized.end() ? nullptr : it->second;
}

// The advance given here is a first value, which setAdvance may replace. The box starts without
// points and grows as records are added.
FM_VectorGlyphSized::FM_VectorGlyphSized(float size, const FM_VectorGlyph* owner, const FM_Font* font,
                                         unsigned short c, long advance)
    : FM_VectorGlyph(font, c), m_size(size), m_owner(owner), m_advance(advance)
{
}

// Appends one record and widens the box by its points. The numbers after the type must come in
// pairs, or the loop would run past the end. Control points count as well, so the box can exceed
// the curve: a conic from (0,0) over (50,100) to (100,0) rises only to 50, but the box reaches
// 100.
void FM_VectorGlyphSized::add(std::initializer_list<int32_t> rec)
{
    m_records.insert(m_records.end(), rec.begin(), rec.end());
    // Control points first, the end point last.
    auto it = rec.begin() + 1;
    while (it != rec.end()) {
        const int32_t x = *it++;
        const int32_t y = *it++;
        m_box.AddClosed(GR_Point2d(x, y));
    }
}

// The type codes 0 to 3 written here must agree with recordSize(), which the iterator uses to find
// the next record.
void FM_VectorGlyphSized::addMoveRec(int32_t x, int32_t y) { add({0, x, y}); }
void FM_VectorGlyphSized::addLineRec(int32_t x, int32_t y) { add({1, x, y}); }
void FM_VectorGlyphSized::addConicRec(int32_t cx, int32_t cy, int32_t x, int32_t y) { add({2, cx, cy, x, y}); }
void FM_VectorGlyphSized::addCubicRec(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y)
{
    add({3, c1x, c1y, c2x, c2y, x, y});
}

// A glyph without an outline, such as a space, has no records; begin and end are then both default
// iterators.
FM_const_StrokeIterator FM_VectorGlyphSized::strokeBegin() const
{
    if (m_records.empty())
        return FM_const_StrokeIterator();
    return FM_const_StrokeIterator(m_records.data(), m_records.data() + m_records.size());
}

FM_const_StrokeIterator FM_VectorGlyphSized::strokeEnd() const
{
    if (m_records.empty())
        return FM_const_StrokeIterator();
    const int32_t* end = m_records.data() + m_records.size();
    // Both pointers are the end of the array, so read() finds nothing and the type is -1, as it is
    // for an iterator that has walked there.
    return FM_const_StrokeIterator(end, end);
}

namespace {
// One square for all fonts. It is null until the first FontManagerWrap::Instance() call builds it,
// and again after the manager's destructor.
FM_VectorGlyphSized* g_dullSquare = nullptr;
}

const FM_VectorGlyphSized* FM_VectorGlyphSized::getDullSquare() { return g_dullSquare; }

void FM_VectorGlyphSized::buildDullSquare()
{
    if (g_dullSquare)
        return;
    // Belongs to no font or glyph. In 1/64 point it is 27.875 points wide and 63 high, stands on
    // the baseline and advances by 33 points; getGlyphAdvance treats these as the measures at 72
    // points.
    auto* sq = new FM_VectorGlyphSized(0.0f, nullptr, nullptr, 0, 2112);
    sq->addMoveRec(64, 0);
    sq->addLineRec(1848, 0);
    sq->addLineRec(1848, 4032);
    sq->addLineRec(64, 4032);
    sq->addLineRec(64, 0);
    // The inner contour runs the opposite way round from the outer one, so a nonzero winding fill
    // leaves a hole and the square shows as a frame. Both contours return to their start point
    // explicitly.
    sq->addMoveRec(443, 387);
    sq->addLineRec(443, 3645);
    sq->addLineRec(1469, 3645);
    sq->addLineRec(1469, 387);
    sq->addLineRec(443, 387);
    g_dullSquare = sq;
}

void FM_VectorGlyphSized::destroyDullSquare()
{
    delete g_dullSquare;
    g_dullSquare = nullptr;
}

// ---------------------------------------------------------------- FontManager

namespace {
// All the static calls below that use fonts pass through here, so the first of them may join the
// background scan or run the scan itself.
FontManagerWrap& wrap() { return FontManagerWrap::Instance(); }

// The background scan: the thread that started it joins it before it uses
// the fonts; any other thread waits on the instance's lock.
std::thread g_scan;
// Set before the thread starts. The scan thread also calls Instance(), and because its id differs
// from this one it does not try to join itself. The default id matches no running thread.
std::thread::id g_scanStarter;
// Instance() holds this while it builds the manager and scans, so another thread gets its
// reference only once the list is complete.
std::recursive_mutex g_instanceLock;
}

// Does nothing while an earlier scan is still to be joined. After a join, a new thread may start,
// but loadSystemFonts returns at once if fonts were found before.
void FontManager::ScanInBackground()
{
    if (g_scan.joinable())
        return;
    g_scanStarter = std::this_thread::get_id();
    g_scan = std::thread([] { FontManagerWrap::Instance(); });
}

// Has no effect on any thread but the starter, so join is called from one thread only. The starter
// has to come here, directly or through Instance(), before the program ends: destroying a
// std::thread that is still joinable terminates the process.
void FontManager::FinishScan()
{
    if (g_scan.joinable() && std::this_thread::get_id() == g_scanStarter)
        g_scan.join();
}

int FontManager::getAvailableFonts(const FontList*& list)
{
    list = &wrap().availableFonts();
    return 0;
}

int FontManager::getFontName(unsigned font, UT_String& name) { return wrap().getFontName(font, name); }
bool FontManager::addFont(const UT_String& name, unsigned styles) { return wrap().addFont(name, styles); }
int FontManager::fixFontStyle(unsigned font, FontStyle_& style) { return wrap().fixFontStyle(font, style); }

// Like getGlyphInfo, getCharBox and getChar, this takes no size and answers for 72 points, where
// one em is 72 × 64 = 4608 units. The caller scales from there; only advance and kerning are asked
// at a real size.
int FontManager::getFontInfo(unsigned font, FontStyle_ style, const SizeMetrics*& sizeMetrics,
                             const GenMetrix*& genMetrix)
{
    return wrap().getFontInfo(font, style, 72.0f, sizeMetrics, genMetrix);
}

int FontManager::getGlyphInfo(unsigned font, FontStyle_ style, unsigned short c, GlyphInfo& info)
{
    return wrap().getGlyphInfo(font, style, c, 72.0f, info);
}

int FontManager::getGlyphAdvance(unsigned font, FontStyle_ style, unsigned short c, float size, long& advance)
{
    return wrap().getGlyphAdvance(font, style, c, size, advance);
}

int FontManager::getCharBox(unsigned font, FontStyle_ style, unsigned short c, GR_Box2d& box)
{
    return wrap().getCharBox(font, style, c, 72.0f, box);
}

int FontManager::getChar(unsigned font, FontStyle_ style, unsigned short c, FM_const_StrokeIterator& begin,
                         FM_const_StrokeIterator& end)
{
    return wrap().getChar(font, style, c, 72.0f, begin, end);
}

int FontManager::getKerning(unsigned font, FontStyle_ style, unsigned short first, unsigned short second,
                            float size, int& dx, int& dy)
{
    return wrap().getKerning(font, style, first, second, size, dx, dy);
}

const char* FontManager::styleName(FontStyle_ style)
{
    switch (style) {
    case PLAIN:
        return "PLAIN";
    case BOLD:
        return "BOLD";
    case ITALIC:
        return "ITALIC";
    case BOLD_ITALIC:
        return "BOLD_ITALIC";
    }
    // Reached for a value that is none of the four styles, such as one cast from a stored number.
    return "";
}

// ---------------------------------------------------------------- platform

struct FontManagerWrap::Platform {
    // One font file and face index. The FreeType and HarfBuzz objects are opened on first use, so
    // listing many fonts does not keep their files open.
    struct Face {
        std::string file;
        int index = 0;
        UT_String fcFamily;
        UT_String fcStyle;
        FT_Face ft = nullptr;
        hb_font_t* hb = nullptr;
        // A face without OpenType tables (Type 1, bare CFF, PCF) is measured
        // by HarfBuzz through FreeType, which must be sized first.
        bool viaFreeType = false;
        // Remembers that opening failed, so that the file is not tried again for each character.
        bool failed = false;
    };

    FT_Library lib = nullptr;
    // Entries are appended and never removed, which keeps ids valid for the platform's life.
    // Appending may move the vector, so a Face reference must not be held across idOf().
    std::vector<Face> faces;  // a platform font id is a position here

    Platform()
    {
        // Without the library face() returns null for every id, and the callers take their paths
        // for a face that cannot be opened.
        if (FT_Init_FreeType(&lib))
            lib = nullptr;
    }
    // The order matters: a HarfBuzz font holds a reference to its FreeType face, and
    // FT_Done_FreeType destroys whatever faces remain, so fonts go first, then faces, then the
    // library.
    ~Platform()
    {
        for (Face& f : faces) {
            if (f.hb)
                hb_font_destroy(f.hb);
            if (f.ft)
                FT_Done_Face(f.ft);
        }
        if (lib)
            FT_Done_FreeType(lib);
    }

    // The same file and index get the same id again. A substituted name therefore shares the id,
    // and the cached glyphs, of the installed font it resolves to.
    unsigned long idOf(const std::string& file, int index)
    {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i].file == file && faces[i].index == index)
                return i;
        Face f;
        f.file = file;
        f.index = index;
        faces.push_back(f);
        return faces.size() - 1;
    }

    // Opens the file on first use. Null means an unknown id, no library, or a file that FreeType
    // could not open. The face is shared and keeps the last size set on it, so each user sets its
    // own size before loading a glyph.
    FT_Face face(unsigned long id)
    {
        if (id >= faces.size() || !lib)
            return nullptr;
        Face& f = faces[id];
        if (!f.ft && !f.failed) {
            if (FT_New_Face(lib, f.file.c_str(), f.index, &f.ft)) {
                f.ft = nullptr;
                f.failed = true;
            }
        }
        return f.ft;
    }

    hb_font_t* hbFont(unsigned long id)
    {
        FT_Face ft = face(id);
        if (!ft)
            return nullptr;
        Face& f = faces[id];
        if (!f.hb) {
            if (FT_IS_SFNT(ft)) {
                // HarfBuzz reads the tables itself; the FreeType face only lends its data.
                hb_face_t* hf = hb_ft_face_create_referenced(ft);
                f.hb = hb_font_create(hf);
                // The font holds its own reference to the HarfBuzz face, so this one can be given
                // up at once.
                hb_face_destroy(hf);
                hb_ot_font_set_funcs(f.hb);
            } else {
                // No hmtx to read: HarfBuzz's own functions would give every
                // glyph the same default advance. FreeType knows the real ones.
                f.hb = hb_ft_font_create_referenced(ft);
                // The same flags as for taking outlines, so that advances and outlines both come
                // from unhinted shapes.
                hb_ft_font_set_load_flags(f.hb, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
                f.viaFreeType = true;
            }
        }
        return f.hb;
    }

    // The HarfBuzz font of a face at a size in 1/64 point.
    hb_font_t* hbFontAt(unsigned long id, int scale)
    {
        // Must be called before each measurement, because the one HarfBuzz font per face serves
        // all sizes and keeps the last one. The result is owned by the platform.
        hb_font_t* hb = hbFont(id);
        if (!hb)
            return nullptr;
        if (faces[id].viaFreeType) {
            // At 72 dpi a pixel equals a point, so FreeType's 1/64 pixel units are 1/64 point.
            // This resizes the shared face, and HarfBuzz has to be told, since it keeps values
            // taken from the face at the earlier size.
            FT_Set_Char_Size(faces[id].ft, 0, FT_F26Dot6(scale), 72, 72);
            hb_ft_font_changed(hb);
        } else {
            // The scale is the length of one em in output units. At 72 points it is 4608, so an
            // advance of 1024 in a 2048 unit em comes out as 2304, or 36 points.
            hb_font_set_scale(hb, scale, scale);
        }
        return hb;
    }
};

namespace {

UT_String decodeName(const FT_SfntName& nm)
{
    UT_String s;
    // Macintosh names have one byte per character and stop at a zero byte. The others are
    // big-endian 16-bit units: bytes 0x00 0x41 give 0x0041, the letter A. An odd last byte is
    // dropped.
    if (nm.platform_id == 1) {
        for (FT_UInt i = 0; i < nm.string_len && nm.string[i]; ++i)
            s += DB_MacRomanToUnicode(nm.string[i]);
    } else {
        for (FT_UInt i = 0; i + 1 < nm.string_len; i += 2)
            s += static_cast<unsigned short>((nm.string[i] << 8) | nm.string[i + 1]);
    }
    return s;
}

// Name code 1 (family) or 2 (style) of the name table: Unicode, then
// Macintosh, then Microsoft names; the first platform that has one wins.
UT_String sfntName(FT_Face face, FT_UShort nameId)
{
    const FT_UInt n = FT_Get_Sfnt_Name_Count(face);
    for (FT_UShort platform : {FT_UShort(0), FT_UShort(1), FT_UShort(3)}) {
        for (FT_UInt i = 0; i < n; ++i) {
            FT_SfntName nm;
            if (FT_Get_Sfnt_Name(face, i, &nm) || nm.platform_id != platform || nm.name_id != nameId)
                continue;
            UT_String s = decodeName(nm);
            // A record that decodes to nothing does not win; the search goes on with the next
            // record and then the next platform.
            if (!s.empty())
                return s;
        }
    }
    return UT_String();
}

// Limited to ASCII, because std::isspace is undefined for values beyond unsigned char. A no-break
// space therefore does not split a style name.
bool isSpace(unsigned short u) { return u < 128 && std::isspace(static_cast<int>(u)); }

UT_String fcString(FcPattern* p, const char* object)
{
    // A property may have several values, for example a family name in several languages; the
    // first is used. A missing property gives an empty string.
    FcChar8* v = nullptr;
    if (FcPatternGetString(p, object, 0, &v) != FcResultMatch || !v)
        return UT_String();
    return UT_String(reinterpret_cast<const char*>(v));
}

// This and the three functions below are called by FT_Outline_Decompose, with the glyph being
// filled as user. Returning 0 lets it go on; any other value would stop it midway through the
// outline.
int moveTo(const FT_Vector* to, void* user)
{
    static_cast<FM_VectorGlyphSized*>(user)->addMoveRec(int32_t(to->x), int32_t(to->y));
    return 0;
}
int lineTo(const FT_Vector* to, void* user)
{
    static_cast<FM_VectorGlyphSized*>(user)->addLineRec(int32_t(to->x), int32_t(to->y));
    return 0;
}
int conicTo(const FT_Vector* c, const FT_Vector* to, void* user)
{
    static_cast<FM_VectorGlyphSized*>(user)->addConicRec(int32_t(c->x), int32_t(c->y), int32_t(to->x),
                                                         int32_t(to->y));
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<FM_VectorGlyphSized*>(user)->addCubicRec(int32_t(c1->x), int32_t(c1->y), int32_t(c2->x),
                                                         int32_t(c2->y), int32_t(to->x), int32_t(to->y));
    return 0;
}

// A size in 1/64 point for the shaper and the rasteriser. Stored sizes are
// unchecked: beyond 2^18 points (far past any text) the font is asked at that
// size, which keeps the shaper's 32-bit positions in range; NaN asks at 0.
int scaleFor(float size)
{
    // 12.5 points give 800, and 10.01 points give 640, as the fraction is cut off. NaN is sorted
    // out before the cast, because converting it to int is undefined; infinities are caught by the
    // clamp.
    constexpr float kMaxScale = 16777216.0f;  // 2^24
    const float scale = size * 64.0f;
    if (scale != scale)
        return 0;
    return int(std::clamp(scale, -kMaxScale, kMaxScale));
}

}  // namespace

// ---------------------------------------------------------------- FontManagerWrap

bool FontManagerWrap::_bLibraryInitialized = false;

FontManagerWrap& FontManagerWrap::Instance()
{
    // The join comes before the lock. The scan thread needs the lock inside its own Instance()
    // call, so a starter that held it while joining would wait forever.
    if (std::this_thread::get_id() == g_scanStarter)
        FontManager::FinishScan();
    std::lock_guard<std::recursive_mutex> lock(g_instanceLock);
    static std::unique_ptr<FontManagerWrap> instance(new FontManagerWrap());
    if (!_bLibraryInitialized) {
        FM_VectorGlyphSized::buildDullSquare();
        _bLibraryInitialized = true;
    }
    // Returns at once after a successful scan. While no usable font has been found, each call
    // scans again.
    instance->loadSystemFonts();
    return *instance;
}

FontManagerWrap::FontManagerWrap() : m_platform(std::make_unique<Platform>()) {}

FontManagerWrap::~FontManagerWrap()
{
    // The square is shared but lives as long as the manager. Clearing the flag along with it lets
    // a later Instance() call know that it must be built again.
    if (_bLibraryInitialized) {
        FM_VectorGlyphSized::destroyDullSquare();
        _bLibraryInitialized = false;
    }
    m_styledFonts.clear();
    m_fonts.clear();
    m_available.clear();
}

// Lists the fonts, works out a family and style for each, and fills m_styledFonts (name and style
// to id) and m_available (display name and style bits). True once at least one font had a usable
// family name.
bool FontManagerWrap::loadSystemFonts()
{
    if (m_loaded)
        return true;

    FcPattern* pattern = FcPatternCreate();
    // FcFontList fills in only the properties named here, so any property read below has to be in
    // this list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_VARIABLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    // The platform's order: by file and face index, so every run sees the same.
    struct Entry {
        std::string file;
        int index;
        UT_String family, style;
    };
    std::vector<Entry> entries;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* file = nullptr;
            int index = 0;
            FcBool variable = FcFalse;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            FcPatternGetInteger(p, FC_INDEX, 0, &index);
            // A variable font is listed once as a whole and once per named
            // instance; the instances are the fonts a user picks.
            if (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
                continue;
            entries.push_back({reinterpret_cast<const char*>(file), index, fcString(p, FC_FAMILY),
                               fcString(p, FC_STYLE)});
        }
        FcFontSetDestroy(set);
    }
    // The order also decides between duplicates: when two files give the same family and style,
    // the later one replaces the earlier in m_styledFonts.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.file, a.index) < std::tie(b.file, b.index);
    });

    // Gathers the styles of each display name, so that a family with four files is listed once.
    std::map<UT_String, unsigned> local;
    for (const Entry& e : entries) {
        // The id is assigned before the names are known, so a font skipped below still takes one.
        const unsigned long id = m_platform->idOf(e.file, e.index);
        UT_String family, styleName;
        FT_Face face = nullptr;
        // The low 16 bits of the index pick the face in the file, the high bits the named
        // instance, counted from 1. For 131072, which is 2 × 65536, this is the second instance of
        // face 0.
        const bool namedInstance = (e.index >> 16) != 0;
        // The face is opened here just to read its names and closed again; Platform::face() opens
        // it anew when glyphs are wanted.
        if (!namedInstance && m_platform->lib && !FT_New_Face(m_platform->lib, e.file.c_str(), e.index, &face)) {
            if (FT_IS_SFNT(face)) {
                family = sfntName(face, 1);
                styleName = sfntName(face, 2);
            } else {
                family = e.family;
                styleName = e.style;
            }
            FT_Done_Face(face);
        } else {
            // Named instances of variable fonts carry their names only in the
            // font list; so do files FreeType cannot open.
            family = e.family;
            styleName = e.style;
        }
        // A font without a family name could not be asked for. Names starting with a dot are left
        // out of the list as well.
        if (family.empty() || family[0] == '.')
            continue;
        m_loaded = true;

        styleName = styleName.lower();
        std::set<UT_String> words;
        size_t start = 0;
        // The loop runs one step past the last character so that the last word is closed too.
        // Repeated spaces give empty words, which are dropped.
        for (size_t i = 0; i <= styleName.size(); ++i) {
            if (i == styleName.size() || isSpace(styleName[i])) {
                UT_String w = styleName.substr(start, i - start);
                w.TrimLeft();
                w.TrimRight();
                if (!w.empty())
                    words.insert(w);
                start = i + 1;
            }
        }
        // Words that say plain are removed, bold and italic become the style, and what is left
        // goes into the family name. Family "Foo" with style "Light Italic" becomes ITALIC of "Foo
        // light", with key "foo light". "Foo" with "Oblique" becomes the plain style of "Foo
        // oblique", since only the word italic counts.
        FontManager::FontStyle_ style = FontManager::PLAIN;
        for (const char* plain : {"regular", "normal", "plain"})
            words.erase(UT_String(plain));
        if (!words.empty()) {
            if (words.count(UT_String("bold"))) {
                words.erase(UT_String("bold"));
                if (words.count(UT_String("italic"))) {
                    words.erase(UT_String("italic"));
                    style = FontManager::BOLD_ITALIC;
                } else {
                    style = FontManager::BOLD;
                }
            } else if (words.count(UT_String("italic"))) {
                words.erase(UT_String("italic"));
                style = FontManager::ITALIC;
            }
        }
        UT_String key = family.lower();
        UT_String display = family;
        // The set hands the words out sorted, so "Light Condensed" and "Condensed Light" end up
        // under one key. They are already in lower case, in the display name too.
        for (const UT_String& w : words) {
            key += " ";
            key += w;
            display += " ";
            display += w;
        }
        m_styledFonts[StyleKey(key, style)] = id;
        local[display] |= unsigned(style);
    }
    // The list comes out sorted by display name. A position in it is the font number that callers
    // pass in, so entries may later be added at the end but not moved.
    for (const auto& entry : local)
        m_available.emplace_back(entry.first, entry.second);
    return m_loaded;
}

std::pair<std::string, int> FontManagerWrap::platformFile(unsigned long id) const
{
    if (id >= m_platform->faces.size())
        return {std::string(), 0};
    return {m_platform->faces[id].file, m_platform->faces[id].index};
}

int FontManagerWrap::getFontName(unsigned font, UT_String& name) const
{
    // 14 is the answer to a font number outside the list, here and in all the calls below that
    // take a number. The output is then left as it was.
    if (font >= m_available.size())
        return 14;
    name = m_available[font].first;
    return 0;
}

bool FontManagerWrap::addFont(const UT_String& name, unsigned styles)
{
    for (const auto& entry : m_available)
        if (entry.first == name && entry.second == styles)
            return false;
    m_available.emplace_back(name, styles);
    return true;
}

// Asks fontconfig for the closest file for a name that is listed but has no file of its own, and
// records it in m_styledFonts so that the next lookup finds it directly. An unlisted name is
// refused.
bool FontManagerWrap::substitute(const UT_String& name, FontManager::FontStyle_ style, unsigned long& id)
{
    bool listed = false;
    for (const auto& entry : m_available)
        listed = listed || entry.first == name;
    if (!listed)
        return false;
    const UT_String key = name.lower();
    // Style 0 makes the search land on the first entry of this name, whichever style it has, to
    // see whether the family has any file.
    auto it = m_styledFonts.lower_bound(StyleKey(key, FontManager::FontStyle_(0)));
    const bool installed = it != m_styledFonts.end() && it->first.first == key;
    if (installed && !m_substituted.count(key))
        return false;  // an installed family that merely lacks this style
    const std::string family = name.utf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    const bool bold = style == FontManager::BOLD || style == FontManager::BOLD_ITALIC;
    const bool italic = style == FontManager::ITALIC || style == FontManager::BOLD_ITALIC;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects both calls first: this one applies the configured aliases and rules, the
    // next fills in what is still unset. The match may well be of another family.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    int index = 0;
    bool found = false;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        id = m_platform->idOf(reinterpret_cast<const char*>(file), index);
        m_styledFonts[StyleKey(key, style)] = id;
        m_substituted.insert(key);
        found = true;
    }
    // The file name belongs to the match, so the match is released only after idOf() has used it.
    FcPatternDestroy(match);
    return found;
}

int FontManagerWrap::getStyledFont(const UT_String& name, FontManager::FontStyle_ style, unsigned long& id,
                                   FM_Font*& font)
{
    // Text usually asks for many characters of one font in a row, so the last success is kept and
    // saves the lower-casing and lookup. The pointer stays good because m_fonts is emptied only in
    // the destructor.
    if (m_lastFont && style == m_lastStyle && name == m_lastName) {
        id = m_lastId;
        font = m_lastFont;
        return 0;
    }
    font = nullptr;
    auto it = m_styledFonts.find(StyleKey(name.lower(), style));
    if (it != m_styledFonts.end())
        id = it->second;
    else if (!substitute(name, style, id))
        return 1;
    // The cache hangs on the id, not on the name, so names that lead to the same file share their
    // glyphs. The font then keeps the style of whichever name came first.
    auto& slot = m_fonts[id];
    if (!slot)
        slot = std::make_unique<FM_Font>(style, 2048);
    font = slot.get();
    m_lastName = name;
    m_lastStyle = style;
    m_lastId = id;
    m_lastFont = font;
    return 0;
}

// Changes style to the nearest one the family can supply, starting with the style asked for. If
// BOLD is asked of a family with ITALIC only, it tries BOLD, PLAIN and then ITALIC. On failure
// style is unchanged and 12 is returned.
int FontManagerWrap::fixFontStyle(const UT_String& name, FontManager::FontStyle_& style)
{
    bool listed = false;
    for (const auto& entry : m_available)
        listed = listed || entry.first == name;
    if (!listed)
        return 12;
    static const FontManager::FontStyle_ cycle[4] = {FontManager::PLAIN, FontManager::ITALIC,
                                                     FontManager::BOLD_ITALIC, FontManager::BOLD};
    // A value that is none of the four starts at PLAIN.
    int start = 0;
    for (int i = 0; i < 4; ++i)
        if (cycle[i] == style)
            start = i;
    for (int k = 0; k < 4; ++k) {
        const FontManager::FontStyle_ s = cycle[(start + k) % 4];
        unsigned long id = 0;
        FM_Font* font = nullptr;
        if (getStyledFont(name, s, id, font) == 0) {
            style = s;
            return 0;
        }
    }
    return 12;
}

// Returns the cached outline for a font, character and size, or extracts and caches it. The result
// belongs to the font's cache and must not be deleted by the caller.
int FontManagerWrap::getVectorGlyphSized(const UT_String& name, FontManager::FontStyle_ style, unsigned short c,
                                         float size, FM_VectorGlyphSized*& sized)
{
    unsigned long id = 0;
    FM_Font* font = nullptr;
    if (int err = getStyledFont(name, style, id, font))
        return err;
    FT_Face face = m_platform->face(id);
    // A character the font has no glyph for is drawn as the substitute.
    const FT_UInt gid = face ? FT_Get_Char_Index(face, c) : 0;
    // Returning before the slot is made leaves no empty glyph behind for a character the font
    // lacks. With no open face the code goes on, and the result is an empty glyph with advance 0.
    if (face && gid == 0)
        return 1;
    // A reference into the font's map, so the new glyph is stored there by the assignment below.
    FM_VectorGlyph*& glyph = (*font)[c];
    if (!glyph)
        glyph = new FM_VectorGlyph(font, c);
    if (FM_VectorGlyphSized* cached = (*glyph)[size]) {
        sized = cached;
        return 0;
    }
    long advance = 0;
    bool loaded = false;
    if (face) {
        // Set each time, because other sizes and HarfBuzz use the same face in between.
        FT_Set_Char_Size(face, 0, FT_F26Dot6(scaleFor(size)), 72, 72);
        loaded = FT_Load_Glyph(face, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
        // linearHoriAdvance is in points with 16 fraction bits: 2359296 / 65536 is 36 points, or
        // 2304 in 1/64 point.
        if (loaded)
            advance = long(std::lround(64.0 * (face->glyph->linearHoriAdvance / 65536.0)));
    }
    auto* s = new FM_VectorGlyphSized(size, glyph, font, c, advance);
    // A glyph with no outline, for example a bitmap, is kept without records, so it is not loaded
    // again for this size.
    if (loaded && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Zeroing also clears shift and delta, so the callbacks get the coordinates unchanged.
        FT_Outline_Funcs funcs{};
        funcs.move_to = moveTo;
        funcs.line_to = lineTo;
        funcs.conic_to = conicTo;
        funcs.cubic_to = cubicTo;
        FT_Outline_Decompose(&face->glyph->outline, &funcs, s);
    }
    // Measured after the outline is taken: through FreeType, HarfBuzz loads
    // glyphs into the same slot.
    if (hb_font_t* hb = face ? m_platform->hbFontAt(id, scaleFor(size)) : nullptr)
        s->setAdvance(hb_font_get_glyph_h_advance(hb, gid));
    ++m_extractions;
    glyph->addSizedGlyph(s);
    sized = s;
    return 0;
}

// Turns any failure, an unknown family included, into the square, which is why the three calls
// below return 0 throughout. The square has one fixed size, whatever size was asked for. It can be
// null only while it is not built.
const FM_VectorGlyphSized* FontManagerWrap::glyphOrSquare(const UT_String& name, FontManager::FontStyle_ style,
                                                          unsigned short c, float size)
{
    FM_VectorGlyphSized* sized = nullptr;
    if (getVectorGlyphSized(name, style, c, size, sized) == 0 && sized)
        return sized;
    return FM_VectorGlyphSized::getDullSquare();
}

int FontManagerWrap::getGlyphInfo(const UT_String& name, FontManager::FontStyle_ style, unsigned short c,
                                  float size, FontManager::GlyphInfo& info)
{
    if (const FM_VectorGlyphSized* g = glyphOrSquare(name, style, c, size))
        g->getGlyphInfo(info);
    return 0;
}

int FontManagerWrap::getCharBox(const UT_String& name, FontManager::FontStyle_ style, unsigned short c, float size,
                                GR_Box2d& box)
{
    if (const FM_VectorGlyphSized* g = glyphOrSquare(name, style, c, size))
        box = g->getBox();
    return 0;
}

int FontManagerWrap::getChar(const UT_String& name, FontManager::FontStyle_ style, unsigned short c, float size,
                             FM_const_StrokeIterator& begin, FM_const_StrokeIterator& end)
{
    if (const FM_VectorGlyphSized* g = glyphOrSquare(name, style, c, size)) {
        // The iterators point into the cached glyph, so they are good for as long as the manager
        // keeps it. Both must come from the same glyph for a walk from begin to end to stop.
        begin = g->strokeBegin();
        end = g->strokeEnd();
    }
    return 0;
}

// Measures without extracting an outline, so laying out text at many sizes does not fill the glyph
// cache. The value comes from HarfBuzz, as it does in getVectorGlyphSized, so the two agree.
int FontManagerWrap::getGlyphAdvance(const UT_String& name, FontManager::FontStyle_ style, unsigned short c,
                                     float size, long& advance)
{
    unsigned long id = 0;
    FM_Font* font = nullptr;
    if (getStyledFont(name, style, id, font) == 0) {
        FT_Face face = m_platform->face(id);
        const FT_UInt gid = face ? FT_Get_Char_Index(face, c) : 0;
        // Zero stands for both a face that did not open and a character without a glyph; both go
        // on to the scaled value at the end.
        if (gid != 0) {
            const auto key = std::make_tuple(id, size, c);
            if (auto known = m_advances.find(key); known != m_advances.end()) {
                advance = known->second;
                return 0;
            }
            if (hb_font_t* hb = m_platform->hbFontAt(id, scaleFor(size))) {
                advance = hb_font_get_glyph_h_advance(hb, gid);
            } else {
                FT_Set_Char_Size(face, 0, FT_F26Dot6(scaleFor(size)), 72, 72);
                advance = FT_Load_Glyph(face, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0
                              ? long(std::lround(64.0 * (face->glyph->linearHoriAdvance / 65536.0)))
                              : 0;
            }
            // Bounded like the kerning pairs.
            if (m_advances.size() >= 200000)
                m_advances.clear();
            // Stored after the possible clearing, so the new value survives it.
            m_advances.emplace(key, advance);
            return 0;
        }
    }
    // The stand-in square of a missing glyph: its advance at 72 points, scaled.
    FontManager::GlyphInfo info;
    getGlyphInfo(name, style, c, 72.0f, info);
    // For the square at 12 points: 2112 × 12 / 72 = 352, or 5.5 points.
    advance = long(std::lround(double(info.advance) * double(size) / 72.0));
    return 0;
}

// Shapes the two characters as a pair and reports how that moves the second one, in 1/64 point.
// Returns 1 with dx and dy untouched when the font is not found, and 0 with both zero when it
// cannot be shaped.
int FontManagerWrap::getKerning(const UT_String& name, FontManager::FontStyle_ style, unsigned short first,
                                unsigned short second, float size, int& dx, int& dy)
{
    unsigned long id = 0;
    FM_Font* font = nullptr;
    if (getStyledFont(name, style, id, font))
        return 1;
    dx = 0;
    dy = 0;
    const auto key = std::make_tuple(id, size, first, second);
    if (auto known = m_kerning.find(key); known != m_kerning.end()) {
        dx = known->second.first;
        dy = known->second.second;
        return 0;
    }
    hb_font_t* hb = m_platform->hbFontAt(id, scaleFor(size));
    if (!hb)
        return 0;
    hb_buffer_t* buf = hb_buffer_create();
    const uint16_t text[2] = {first, second};
    hb_buffer_add_utf16(buf, text, 2, 0, 2);
    // Sets script, direction and language from the text; hb_shape needs the direction to be set.
    hb_buffer_guess_segment_properties(buf);
    // Ligatures would fold the pair into one glyph and hide its adjustment.
    hb_feature_t features[2];
    hb_feature_from_string("liga=0", -1, &features[0]);
    hb_feature_from_string("clig=0", -1, &features[1]);
    hb_shape(hb, buf, features, 2);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    // If the pair still became a single glyph, there is no second one to move and both values stay
    // 0.
    if (n > 1) {
        // The change the pair makes to where the second glyph stands.
        dx = pos[0].x_advance - hb_font_get_glyph_h_advance(hb, info[0].codepoint);
        // If the first glyph alone advances 1200 and 1110 within the pair, dx is -90, about 1.4
        // points closer.
        dy = pos[1].y_offset;
    }
    hb_buffer_destroy(buf);
    // Bounded: a long session of many fonts and sizes starts over.
    if (m_kerning.size() >= 200000)
        m_kerning.clear();
    // Pairs without kerning are stored too, as zeros, so they are not shaped again.
    m_kerning.emplace(key, std::make_pair(dx, dy));
    return 0;
}

int FontManagerWrap::getFontInfo(const UT_String& name, FontManager::FontStyle_ style, float size,
                                 const FontManager::SizeMetrics*& sizeMetrics,
                                 const FontManager::GenMetrix*& genMetrix)
{
    unsigned long id = 0;
    FM_Font* font = nullptr;
    if (int err = getStyledFont(name, style, id, font))
        return err;
    // Set before the face is needed, so the caller has the general metrics even when 15 is
    // returned for the sized ones.
    genMetrix = &font->getMetrics();
    if ((sizeMetrics = font->getSizeMetrics(size)))
        return 0;
    FT_Face face = m_platform->face(id);
    // A font with bitmaps only has no em size, and the divisions below would be by zero.
    if (!face || face->units_per_EM == 0)
        return 15;
    // Taken as a fraction of the em, then scaled: 1536 of 2048 at 72 points is 0.75 × 72 × 64 =
    // 3456. The descent is normally negative, as it lies below the baseline.
    const float ascent = float(face->ascender) / float(face->units_per_EM);
    const float descent = float(face->descender) / float(face->units_per_EM);
    // The factor from a 2048 unit em to 1/64 point, with 16 fraction bits: at 72 points 4608 /
    // 2048 = 2.25, stored as 147456. The 2048 matches the em that getStyledFont gives each
    // FM_Font, not the file's own.
    const long scale = long(float(size * 64.0f * (1.0f / 2048.0f)) * 65536.0);
    if (!font->addMetrics(size, scale, scale, long(size * ascent * 64.0f), long(size * descent * 64.0f)))
        return 15;
    sizeMetrics = font->getSizeMetrics(size);
    return sizeMetrics ? 0 : 15;
}

int FontManagerWrap::fixFontStyle(unsigned font, FontManager::FontStyle_& style)
{
    if (font >= m_available.size())
        return 14;
    const UT_String& name = m_available[font].first;
    return fixFontStyle(name, style);
}

// Unlike the form that takes a name, this one can fail, but only for a number outside the list.
int FontManagerWrap::getGlyphInfo(unsigned font, FontManager::FontStyle_ style, unsigned short c, float size,
                                  FontManager::GlyphInfo& info)
{
    if (font >= m_available.size())
        return 14;
    const UT_String& name = m_available[font].first;
    return getGlyphInfo(name, style, c, size, info);
}

int FontManagerWrap::getCharBox(unsigned font, FontManager::FontStyle_ style, unsigned short c, float size,
                                GR_Box2d& box)
{
    if (font >= m_available.size())
        return 14;
    const UT_String& name = m_available[font].first;
    return getCharBox(name, style, c, size, box);
}

int FontManagerWrap::getChar(unsigned font, FontManager::FontStyle_ style, unsigned short c, float size,
                             FM_const_StrokeIterator& begin, FM_const_StrokeIterator& end)
{
    if (font >= m_available.size())
        return 14;
    const UT_String& name = m_available[font].first;
    return getChar(name, style, c, size, begin, end);
}

int FontManagerWrap::getGlyphAdvance(unsigned font, FontManager::FontStyle_ style, unsigned short c, float size,
                                     long& advance)
{
    if (font >= m_available.size())
        return 14;
    return getGlyphAdvance(m_available[font].first, style, c, size, advance);
}

// Returns 14 for a bad number and 1 for a font that cannot be found; dx and dy are set in neither
// case.
int FontManagerWrap::getKerning(unsigned font, FontManager::FontStyle_ style, unsigned short first,
                                unsigned short second, float size, int& dx, int& dy)
{
    if (font >= m_available.size())
        return 14;
    const UT_String& name = m_available[font].first;
    return getKerning(name, style, first, second, size, dx, dy);
}

int FontManagerWrap::getFontInfo(unsigned font, FontManager::FontStyle_ style, float size,
                                 const FontManager::SizeMetrics*& sizeMetrics,
                                 const FontManager::GenMetrix*& genMetrix)
{
    if (font >= m_available.size())
        return 14;
    const UT_String& name = m_available[font].first;
    return getFontInfo(name, style, size, sizeMetrics, genMetrix);
}
