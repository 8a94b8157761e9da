#pragma once
// Action and tag records: small objects that each write one SWF tag, or one
// action of an action program, exactly as their fields say. The frame writer
// steers sprite instances with them and the exporter builds the preloader
// frames from them.

#include "swf/flaTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class flaDump;
class flaActionRecord;
class flaPushDataRecord;

using flaActionRecordList = std::vector<flaActionRecord*>;
using flaDictionaryEntryList = std::vector<char*>;
using flaPushDataRecordList = std::vector<flaPushDataRecord*>;

// The base of the family; a plain record with a code below 0x80 is a
// one-byte action.
class flaActionRecord {
public:
    explicit flaActionRecord(int code) : m_code(code) {}
    virtual ~flaActionRecord() = default;
    flaActionRecord(const flaActionRecord&) = delete;
    flaActionRecord& operator=(const flaActionRecord&) = delete;

    // The code byte; from 0x80 on, a 16-bit length and the extra data.
    virtual void DumpActionRecordInFile(flaDump& dump);
    virtual void DumpExtraActionInfoInFile(flaDump& dump);
    int GetCode() const { return m_code; }

protected:
    int32_t m_code;
};

class flaPushDataRecord {
public:
    enum Type { kDouble = 6, kInteger = 7, kLookUp = 8 };
    flaPushDataRecord(Type type, double value) : type(type), doubleValue(value) {}
    flaPushDataRecord(Type type, int32_t value) : type(type), intValue(value) {}
    int32_t type;
    double doubleValue = 0;
    int32_t intValue = 0;
};

class flaActionPlay : public flaActionRecord {
public:
    flaActionPlay() : flaActionRecord(0x06) {}
};

class flaActionGotoFrame : public flaActionRecord {
public:
    flaActionGotoFrame() : flaActionRecord(0x81) {}
    void SetFrameIndex(int index) { m_frame = index; }
    void DumpExtraActionInfoInFile(flaDump& dump) override;

private:
    int32_t m_frame = 0;
};

class flaActionSetTarget : public flaActionRecord {
public:
    flaActionSetTarget() : flaActionRecord(0x8B) {}
    void SetTargetName(const std::string& name) { m_name = name; }
    void DumpExtraActionInfoInFile(flaDump& dump) override;

private:
    std::string m_name;
};

// Skips `offset` bytes, counted from the end of this action, when the popped
// value is true.
class flaActionBranchIfTrue : public flaActionRecord {
public:
    explicit flaActionBranchIfTrue(int offset) : flaActionRecord(0x9D), m_offset(offset) {}
    void DumpExtraActionInfoInFile(flaDump& dump) override;

private:
    int32_t m_offset;
};

// The constant pool.
class flaActionDeclareDictionary : public flaActionRecord {
public:
    flaActionDeclareDictionary() : flaActionRecord(0x88) { m_entries.reserve(10); }
    ~flaActionDeclareDictionary() override;
    void AddEntry(const char* entry); // copied
    const flaDictionaryEntryList& GetEntries() const { return m_entries; }
    void DumpActionRecordInFile(flaDump& dump) override; // nothing when empty
    void DumpExtraActionInfoInFile(flaDump& dump) override;

private:
    flaDictionaryEntryList m_entries;
};

class flaActionPushData : public flaActionRecord {
public:
    flaActionPushData() : flaActionRecord(0x96) { m_values.reserve(10); }
    ~flaActionPushData() override;
    void LookUp(int index);
    void PushInteger(int value);
    void PushDouble(double value);
    void DumpActionRecordInFile(flaDump& dump) override; // nothing when empty
    void DumpExtraActionInfoInFile(flaDump& dump) override;

private:
    flaPushDataRecordList m_values;
};

// A DoAction tag holding an action program; the program's end byte comes
// from End().
class flaActionDoAction : public flaActionRecord {
public:
    flaActionDoAction() : flaActionRecord(12) { m_records.reserve(10); }
    ~flaActionDoAction() override;

    void CallMethod() { add(0x52); }
    void CallFunction() { add(0x3D); }
    void GetVariable() { add(0x1C); }
    void SetVariable() { add(0x1D); }
    void SetAttribute() { add(0x4F); }
    void Divide() { add(0x0D); }
    void Multiply() { add(0x0C); }
    void TypedAdd() { add(0x47); }
    void TypedEquals() { add(0x49); }
    void Not() { add(0x12); }
    void End() { add(0x00); }
    void Play();
    void GoToFrame(int frame);
    void BranchIfTrue(int offset);
    // Copies the list's strings; the list stays the caller's.
    void DeclareDictionary(const flaDictionaryEntryList* entries);
    void AddActionRecord(flaActionRecord* record); // takes ownership

    const flaActionRecordList& GetRecords() const { return m_records; }
    void DumpActionRecordInFile(flaDump& dump) override; // nothing when empty

private:
    void add(int code) { AddActionRecord(new flaActionRecord(code)); }
    flaActionRecordList m_records;
};

class flaActionShowFrame : public flaActionRecord {
public:
    flaActionShowFrame() : flaActionRecord(1) {}
    void DumpActionRecordInFile(flaDump& dump) override;
};

class flaActionRemoveObject2 : public flaActionRecord {
public:
    explicit flaActionRemoveObject2(int depth) : flaActionRecord(28), m_depth(depth) {}
    void DumpActionRecordInFile(flaDump& dump) override;

private:
    int32_t m_depth;
};

class flaActionSetBackgroundColor : public flaActionRecord {
public:
    flaActionSetBackgroundColor() : flaActionRecord(9) {}
    void SetColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    {
        m_red = r;
        m_green = g;
        m_blue = b;
        m_alpha = a;
    }
    void DumpActionRecordInFile(flaDump& dump) override; // RGB: the tag has no alpha

private:
    unsigned char m_red = 255, m_green = 255, m_blue = 255, m_alpha = 255;
};

class flaActionPlaceObject2 : public flaActionRecord {
public:
    struct CoordTransform {
        unsigned char hasScale = 0;
        unsigned char hasRotate = 0;
        unsigned char translateBits = 0; // non-zero: a translation is present
        int16_t x = 0;                   // pixels
        int16_t y = 0;
    };

    flaActionPlaceObject2() : flaActionRecord(26) {}
    void SetLayer(unsigned char depth) { m_depth = depth; }
    void SetHasId(bool on) { m_hasCharacter = on; }
    void SetId(uint16_t id) { m_id = id; }
    void SetHasCoordTransform(bool on) { m_hasMatrix = on; }
    CoordTransform& GetCoordTransform() { return m_transform; }
    void SetHasName(bool on) { m_hasName = on; }
    void SetName(const char* name) { m_name = name; } // not copied
    int CalculateSize() const;                       // body, in bits
    void DumpActionRecordInFile(flaDump& dump) override;

private:
    int translationBits() const;
    bool nameWritten() const { return m_hasName && m_name != nullptr; }

    unsigned char m_hasClipActions = 0, m_hasClipDepth = 0, m_hasName = 0, m_hasRatio = 0;
    unsigned char m_hasColorTransform = 0, m_hasMatrix = 1, m_hasCharacter = 0, m_move = 0;
    unsigned char m_depth = 1;
    uint16_t m_id = 0;
    CoordTransform m_transform;
    const char* m_name = nullptr;
};

// A font by name for device text: no outlines when the glyph count is 0.
class flaActionDefineFont2 : public flaActionRecord {
public:
    flaActionDefineFont2() : flaActionRecord(48) {}
    void SetId(int id) { m_id = id; }
    void SetHasWideCodes(bool on) { m_wideCodes = on; }
    void SetIsBold(bool on) { m_bold = on; }
    void SetLanguage(unsigned char code) { m_language = code; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    void SetGlyphCount(uint16_t count) { m_glyphCount = count; }
    void SetCodeOffset(uint16_t offset) { m_codeOffset = offset; }
    void DumpActionRecordInFile(flaDump& dump) override;

private:
    int32_t m_id = 0;
    unsigned char m_hasLayout = 0, m_shiftJIS = 0, m_smallText = 0, m_ansi = 0;
    unsigned char m_wideOffsets = 0, m_wideCodes = 0, m_italic = 0, m_bold = 0;
    unsigned char m_language = 0;
    std::string m_name;
    uint16_t m_glyphCount = 0;
    uint16_t m_codeOffset = 0;
};

class flaActionDefineEditText : public flaActionRecord {
public:
    struct RGBA {
        unsigned char red = 0, green = 0, blue = 0, alpha = 0;
    };

    flaActionDefineEditText() : flaActionRecord(37) {}
    void SetDefault(); // everything but the initial text
    void SetId(uint16_t id) { m_id = id; }
    flaBoundingBox& GetBounds() { return m_bounds; } // pixels
    void SetHasText(bool on) { m_hasText = on; }
    void SetIsReadOnly(bool on) { m_readOnly = on; }
    void SetHasColor(bool on) { m_hasColor = on; }
    void SetHasFont(bool on) { m_hasFont = on; }
    void SetHasLayout(bool on) { m_hasLayout = on; }
    void SetFontId(uint16_t id) { m_fontId = id; }
    void SetFontHeight(uint16_t height) { m_fontHeight = height; } // pixels
    void SetAlignment(unsigned char alignment) { m_alignment = alignment; }
    RGBA& GetRGBAColor() { return m_color; }
    void SetVarName(const char* name) { m_varName = name ? name : ""; }
    void SetInitialText(const char* text) { m_initialText = text ? text : ""; }
    void DumpActionRecordInFile(flaDump& dump) override;

private:
    uint16_t m_id = 0;
    flaBoundingBox m_bounds;
    unsigned char m_hasText = 0, m_wordWrap = 0, m_multiline = 0, m_password = 0;
    unsigned char m_readOnly = 0, m_hasColor = 0, m_hasMaxLength = 0, m_hasFont = 0;
    unsigned char m_reserved1 = 0, m_autoSize = 0, m_hasLayout = 0, m_noSelect = 0;
    unsigned char m_border = 0, m_reserved2 = 0, m_html = 0, m_useOutlines = 0;
    uint16_t m_fontId = 0;
    uint16_t m_fontHeight = 0;
    RGBA m_color;
    unsigned char m_alignment = 0;
    uint16_t m_leftMargin = 0, m_rightMargin = 0, m_indent = 0;
    int16_t m_leading = 0;
    std::string m_varName;
    std::string m_initialText;
};

// A sprite defined from control-tag records.
class flaDefineMovieClip : public flaActionRecord {
public:
    flaDefineMovieClip() : flaActionRecord(39) {}
    ~flaDefineMovieClip() override;
    void SetId(int id) { m_id = id; }
    int GetId() const { return m_id; }
    void SetFrameCount(int count) { m_frameCount = count; }
    void AddActionRecord(flaActionRecord* record); // takes ownership
    void DumpActionRecordInFile(flaDump& dump) override; // nothing when empty

private:
    int32_t m_id = 0;
    int32_t m_frameCount = 0;
    flaActionRecordList m_records;
};

class flaFillStyle {
public:
    explicit flaFillStyle(int kind) : kind(static_cast<unsigned char>(kind)) {}
    void SetColor(unsigned char r, unsigned char g, unsigned char b) { red = r; green = g; blue = b; }
    unsigned char red = 0, green = 0, blue = 0;
    unsigned char kind;
};

class flaLineStyle {
public:
    void SetWidth(int w) { width = w; } // pixels
    void SetColor(unsigned char r, unsigned char g, unsigned char b) { red = r; green = g; blue = b; }
    unsigned char red = 0, green = 0, blue = 0;
    int32_t width = 0;
};

// A straight edge, in pixels: general (both deltas), vertical (dy) or
// horizontal (dx).
class flaLine {
public:
    void SetPoint(float x, float y) { dx = x; dy = y; }
    void SetHasXY(bool on) { general = on; }
    void SetHasY(bool on) { vertical = on; }
    float dx = 0, dy = 0;
    bool general = false;
    bool vertical = false;
};

// A DefineShape tag with RGB colours, one style change and straight edges:
// the fixed shapes of the preloader frames.
class flaDefineShape : public flaActionRecord {
public:
    explicit flaDefineShape(int characterId) : flaActionRecord(2), m_id(characterId) {}
    ~flaDefineShape() override;
    int GetId() const { return m_id; }
    flaBoundingBox& GetBoundingBox() { return m_bounds; } // pixels
    void SetMovePoint(float x, float y) { m_moveX = x; m_moveY = y; }
    void SetHasMove(bool on) { m_move = on; }
    void SetHasLineStyle(bool on) { m_lineStyle = on; }
    void SetHasAltFillStyle(bool on) { m_fillStyle1 = on; }
    flaFillStyle* AddFillStyle(int kind);
    flaLineStyle* AddLineStyle();
    flaLine* AddLine();
    void DumpActionRecordInFile(flaDump& dump) override;

private:
    int32_t m_id;
    float m_moveX = 0, m_moveY = 0;
    bool m_newStyles = false, m_lineStyle = false, m_fillStyle1 = false, m_fillStyle0 = false, m_move = false;
    flaBoundingBox m_bounds;
    std::vector<flaFillStyle*> m_fills;
    std::vector<flaLineStyle*> m_lines;
    std::vector<flaLine*> m_edges;
};

// The actions of one frame, written as one DoAction tag ended by an end byte.
class flaAction {
public:
    flaAction() = default;
    ~flaAction();
    flaAction(const flaAction&) = delete;
    flaAction& operator=(const flaAction&) = delete;
    void AddActionRecord(flaActionRecord* record); // takes ownership
    bool Empty() const { return m_records.empty(); }
    void DumpDoActionTag(flaDump& dump);

private:
    flaActionRecordList m_records;
};

// Twips of a pixel value, truncated toward zero and kept inside what a
// 31-bit signed RECT field can hold.
int flaPixelsToTwips(double pixels);
// A SWF RECT of twip values: the shared bit count and the four fields, padded.
void flaDumpRect(flaDump& dump, int minX, int maxX, int minY, int maxY);
