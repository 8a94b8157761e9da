#pragma once
// One block of rich text inside a vector drawing.
//
// The text is a flat stream of tagged records: a data record (tag 0, uint32
// count n, n UTF-16 code units) carries characters; marker records switch one
// format attribute for everything after them. Every value is little-endian.
//
//   tag  record            bytes   effect
//    0   DATA              5 + 2n  n characters
//    1/2 BOLD_ON/OFF       1
//    3/4 ITALIC_ON/OFF     1
//    5   SIZE              5       uint32 point size
//    6/7 SUBSCRIPT_ON/OFF  1       on also ends superscript
//    8/9 SUPERSCRIPT_ON/OFF 1      on also ends subscript
//   10/11 KERNING_ON/OFF   1
//   12   KERNING_AMOUNT    5       int32 points
//   13   FILL_COLOR        9       int64 colour id
//   14   FONT              5       uint32 font index
//
// A tag above 14 is invalid and stops every walk; every read checks the bytes
// that remain, so a damaged stream gives an empty or partly cleaned text,
// never a read outside it.

#include "core/store/CPersistentObjBase.h"
#include "core/strings/UT_String.h"
#include "vector/text/FontManager.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CPersistentStore;
class GR_TextNode;
class GR_GlyphContourSink;
class GR_VectorDrawingObj;
class CGraphicOps;

class GR_TextLayer {
public:
    enum CharFormatToken_ : uint8_t {
        DATA = 0,
        BOLD_ON = 1,
        BOLD_OFF = 2,
        ITALIC_ON = 3,
        ITALIC_OFF = 4,
        SIZE = 5,
        SUBSCRIPT_ON = 6,
        SUBSCRIPT_OFF = 7,
        SUPERSCRIPT_ON = 8,
        SUPERSCRIPT_OFF = 9,
        KERNING_ON = 10,
        KERNING_OFF = 11,
        KERNING_AMOUNT = 12,
        FILL_COLOR = 13,
        FONT = 14
    };
    static constexpr uint8_t kLastToken = 14;

    enum BlockFormatStyle_ : int32_t { LEFT = 0, CENTER = 1, RIGHT = 2, JUSTIFY = 3 };

    // Size in bytes of each marker record, tag included; entry 0 is the size of
    // a data record's header.
    static const uint32_t uiParamSize[15];
    static constexpr uint16_t usEol = 13;
    static constexpr uint32_t iCharSize = 2;

    class TextStream {
    public:
        TextStream() = default;
        TextStream(const TextStream& o);
        TextStream& operator=(const TextStream& o);

        std::vector<uint8_t> bytes;
    };

    class TextCursor {
    public:
        struct TextCursorState {
            static constexpr uint32_t uiDefaultFontID = 0;

            bool bold = false;
            bool italic = false;
            bool subscript = false;
            bool superscript = false;
            bool kerning = true;
            int32_t kerningAmount = 0;
            uint32_t size = 36;
            long long fillColor = 2;
            uint32_t font = uiDefaultFontID;

            // For a toggle token: whether the attribute already has the value
            // the token would give. False for any other token.
            bool isState(uint8_t token, bool& is) const;
            // One flag per attribute that differs: bold, italic, subscript,
            // superscript, kerning, kerning amount, size, fill colour, font.
            std::vector<bool> getDiff(const TextCursorState& other) const;
            bool operator==(const TextCursorState& o) const;
        };

        explicit TextCursor(TextStream& stream);
        TextCursor(const TextCursor& o) = default;
        // Shares the stream when both walk the same one; otherwise copies the
        // other stream's bytes into this cursor's stream first.
        TextCursor& operator=(const TextCursor& o);

        // ---- reading primitives ----
        uint32_t bufferByteLeft(uint32_t pos) const;
        bool readUShort(uint32_t& pos, uint16_t& v) const;
        bool readUInt(uint32_t& pos, uint32_t& v) const;
        bool readInt(uint32_t& pos, int32_t& v) const;
        bool readInt64(uint32_t& pos, long long& v) const;
        bool skipBytes(uint32_t n);

        // ---- record walking ----
        // n of the data record at the cursor; all bits set elsewhere.
        uint32_t getCharCntInCurrentRecord() const;
        bool skipDataRecord();
        bool skipRecord();
        void updateStateOnCurrentMarker();
        uint32_t assessCharCnt() const;

        // ---- positioning ----
        void reset(bool clear);
        bool goToFirstChar();
        bool goToLastChar();
        bool advanceNChar(uint32_t n);
        bool backupNChar(uint32_t n);
        bool moveNChar(int k);
        bool setCursor(int p);
        bool validate();
        bool goToNextChar();
        bool goToPrevChar();

        // ---- writing primitives ----
        void insertUShort(uint32_t& pos, uint16_t v);
        void insertUInt(uint32_t& pos, uint32_t v);
        void insertInt(uint32_t& pos, int32_t v);
        void insertInt64(uint32_t& pos, long long v);
        bool overwriteUInt(uint32_t& pos, uint32_t v);
        void insertTag(uint8_t token);
        void insertTag(uint8_t token, int v);
        void insertTag(uint8_t token, unsigned v);
        void insertTag(uint8_t token, long long v);

        // ---- records ----
        void insertEmptyDataRecord();
        bool breakUpDataRecord();
        bool deleteRecord(bool onlyIfEmpty);
        bool deleteDataRecord(bool onlyIfEmpty);
        bool toggleMarkerPair(uint8_t a, uint8_t b);
        bool toggleMarkerPair(uint8_t token, int newValue, int oldValue);
        bool toggleMarkerPair(uint8_t token, unsigned newValue, unsigned oldValue);
        bool toggleMarkerPair(uint8_t token, long long newValue, long long oldValue);

        // ---- editing at the caret ----
        bool insertCharacter(unsigned short c);
        bool insertString(const UT_String& s);
        bool deleteChar();
        bool backSpace();
        bool getCharacter(unsigned index, unsigned short& c);

        // ---- format at the caret ----
        bool setBold(bool b);
        bool setItalic(bool b);
        bool setSubscript(bool b);
        bool setSuperscript(bool b);
        bool setKerning(bool b);
        bool setKerning(int amount);
        bool setSize(unsigned size);
        bool setFont(unsigned font);
        bool setFillColor(long long colour);

        // ---- clean-up ----
        bool removeEmptyRecords();
        bool removeFormatPastLastCharacter();
        bool removeUselessFormatTags();
        bool cleanUp();

        void Store(CPersistentStore& store) const;
        void Load(CPersistentStore& store);

        // ---- layout (GR_TextLayout.cpp) ----
        // Metrics of a character, word or line, in drawing units.
        struct TextMetrix_ {
            uint32_t count = 0;
            float width = 0.0f;
            float ascender = 0.0f;
            float descender = 0.0f;
            bool noTrailingSpace = false;
            bool endsParagraph = false;

            void update(const TextMetrix_& o)
            {
                count += o.count;
                width += o.width;
                updateCenders(o);
            }
            void updateCenders(const TextMetrix_& o);
        };
        enum _FrameOps : int {
            FRAME_PLAIN_BOX = 0,
            FRAME_DRAW = 1,
            FRAME_DRAW_SELECTION = 2,
            FRAME_LINES = 4,
            FRAME_CHAR_POSITIONS = 5,
            FRAME_HIT_POINTS = 6,
            FRAME_CURSOR = 7
        };
        // The paragraph settings every layout pass takes.
        struct Paragraph {
            int width = -1;  // wrap width; <= 0 does not wrap
            BlockFormatStyle_ alignment = LEFT;
            int leftMargin = 0;
            int rightMargin = 0;
            int indent = 0;
            int lineSpacing = 0;
        };

        // One layout pass over a copy of this cursor; see the .cpp.
        bool frameMaker(_FrameOps ops, const GR_Matrix2x3* matrix, uint32_t from, uint32_t to, const Paragraph& para,
                        GR_GlyphContourSink* layer, GR_Box2d* box, std::vector<GR_Box2d>* boxes,
                        std::vector<TextMetrix_>* lines, std::vector<GR_Point2d>* points,
                        GR_Point2d* cursorEnds) const;
        bool buildLayer(GR_GlyphContourSink* layer, const GR_Matrix2x3* matrix, const Paragraph& para) const;
        bool compLines(std::vector<TextMetrix_>& lines, const GR_Matrix2x3* matrix, const Paragraph& para) const;
        bool compCursor(GR_Point2d* ends, const GR_Matrix2x3* matrix, const Paragraph& para) const;
        bool compCharPos(std::vector<GR_Point2d>& points, const GR_Matrix2x3* matrix, const Paragraph& para) const;
        GR_Box2d getPlainBox(const Paragraph& para) const;
        bool getMaxLineWidth(float& width, const GR_Matrix2x3* matrix, const Paragraph& para) const;

        void getUsedFonts(std::set<unsigned>& fonts) const;
        void swapFonts(const std::map<unsigned, unsigned>& conversion, std::map<unsigned, unsigned>* missing);
        bool getData(const std::vector<TextMetrix_>& lines, int maxLength, UT_String& text, TextCursorState& format,
                     unsigned& position);
        // The first byte of the code unit at the cursor (little-endian UTF-16);
        // null when the cursor is not inside a data record.
        const uint8_t* getHerAddress() const;
        static bool fixFontStyle(unsigned font, bool bold, bool italic, FontManager::FontStyle_& style);
        // The caret's two ends when j is the caret's character position.
        bool computeCursorPosition(uint32_t j, const GR_Matrix2x3& pen, const TextMetrix_& m,
                                   const GR_Matrix2x3* matrix, GR_Point2d* ends) const;

        // ---- state ----
        uint32_t getPosition() const { return m_pos; }
        const TextCursorState& getState() const { return m_state; }
        TextCursorState& getState() { return m_state; }
        TextStream* getStream() const { return m_stream; }
        uint32_t getCharCnt() const { return m_charCnt; }
        uint32_t getCharPos() const { return m_charPos; }
        uint32_t getRecordOffset() const { return m_recordOffset; }
        bool isValid() const { return m_valid; }
        void invalidate() { m_valid = false; }
        bool atEnd() const { return m_pos >= size(); }

    private:
        uint32_t size() const { return static_cast<uint32_t>(m_stream->bytes.size()); }
        uint8_t tagAt(uint32_t pos) const { return m_stream->bytes[pos]; }
        bool atDataRecord() const { return !atEnd() && tagAt(m_pos) == DATA; }
        bool recordFits(uint32_t n) const;
        bool toggleTag(uint8_t on, uint8_t off, bool& attribute, bool b);
        template <class T>
        bool setValued(uint8_t token, T& attribute, T v);
        void insertBytes(uint32_t pos, const uint8_t* bytes, uint32_t n);
        void eraseBytes(uint32_t pos, uint32_t n);
        // Places the caret at a byte offset when a walk confirms it; see Load.
        bool seatAt(uint32_t bytePos, uint32_t charPos, uint32_t recordOffset);
        bool cleanUpPass(bool (TextCursor::*pass)(bool& changed));
        bool emptyRecordsPass(bool& changed);
        bool formatPastLastPass(bool& changed);
        bool uselessTagsPass(bool& changed);
        bool visitMarkersBetween(uint32_t from, uint32_t& dataPos, const TextCursorState& current,
                                 std::vector<bool>& need, bool& changed);

        uint32_t m_pos = 0;
        TextCursorState m_state;
        TextStream* m_stream;
        uint32_t m_charCnt = 0;
        uint32_t m_charPos = 0;
        uint32_t m_recordOffset = 0;
        bool m_valid = false;
    };

    class TextSelection {
    public:
        explicit TextSelection(TextStream& stream) : m_cursor(stream) {}
        TextSelection(const TextSelection&) = default;
        TextSelection& operator=(const TextSelection&) = default;

        TextCursor& cursor() { return m_cursor; }
        const TextCursor& cursor() const { return m_cursor; }
        int32_t getStart() const { return m_start; }
        int32_t getCount() const { return m_count; }
        void setSelection(int32_t start, int32_t count)
        {
            m_start = start;
            m_count = count;
        }

        bool incrementSelection();
        bool decrementSelection();
        bool selectToLastChar();
        bool selectToFirstChar();
        bool selectAll();
        bool goToPrevChar();
        bool goToNextChar();
        bool backSpace();
        bool deleteChar();
        bool insertString(const UT_String& s);
        bool insertCharacter(unsigned short c);
        UT_String getSelectedText();

        bool setBold(bool b);
        bool setItalic(bool b);
        bool setSubscript(bool b);
        bool setSuperscript(bool b);
        bool setKerning(bool b);
        bool setKerning(int amount);
        bool setSize(unsigned size);
        bool setFont(unsigned font);
        bool setFillColor(long long colour);

        bool toggleMarkerPair(uint8_t on, uint8_t off);
        bool toggleMarkerPair(uint8_t token, unsigned value);
        bool toggleMarkerPair(uint8_t token, int value);
        bool toggleMarkerPair(uint8_t token, long long value);

        void Store(CPersistentStore& store) const;
        void Load(CPersistentStore& store);

        // ---- layout (GR_TextLayout.cpp) ----
        bool buildSelectionLayer(GR_GlyphContourSink* layer, std::vector<GR_Box2d>* boxes,
                                 const TextCursor::Paragraph& para) const;
        bool setCursorUnderMouse(const GR_Point2d& p, bool anchor, const GR_Matrix2x3& transform,
                                 const TextCursor::Paragraph& para);

    private:
        template <class T>
        bool toggleValued(uint8_t token, T value, T TextCursor::TextCursorState::*field);
        // from and len of the selected range; false when from < 0.
        bool range(int32_t& from, int32_t& len) const;

        TextCursor m_cursor;
        int32_t m_start = 0;
        int32_t m_count = 0;
    };

    GR_TextLayer();
    GR_TextLayer(const GR_TextLayer&) = delete;
    GR_TextLayer& operator=(const GR_TextLayer& o);
    ~GR_TextLayer();

    // ---- editing ----
    bool insertCharacter(unsigned short c);
    bool insertString(const UT_String& s);
    bool deleteChar();
    bool backSpace();
    bool setBold(bool b);
    bool setItalic(bool b);
    bool setSubscript(bool b);
    bool setSuperscript(bool b);
    bool setKerning(bool b);
    bool setSize(unsigned size);
    bool setFont(unsigned font);
    bool setKerning(int amount);
    bool setFillColor(long long colour);

    // ---- caret and selection ----
    bool goToFirstChar();
    bool goToLastChar();
    bool goToNextChar();
    bool goToPrevChar();
    bool selectAll();
    bool selectToFirstChar();
    bool selectToLastChar();
    bool incrementSelection();
    bool decrementSelection();
    int32_t getSelectionCnt() const { return m_selection.getCount(); }
    int32_t getSelectionStart() const { return m_selection.getStart(); }
    UT_String getSelectedText();
    TextCursor::TextCursorState* getState() { return &m_selection.cursor().getState(); }
    TextCursor getTraversalCursor();
    TextSelection& getSelection() { return m_selection; }
    const TextStream& getStream() const { return m_stream; }
    bool cleanUp();

    // ---- paragraph ----
    bool isFixedWidth() const { return m_fixedWidth; }
    double getTextWidth() const { return m_textWidth; }
    BlockFormatStyle_ getAlignment() const { return m_alignment; }
    int getLeftMargin() const { return m_leftMargin; }
    int getRightMargin() const { return m_rightMargin; }
    int getIndent() const { return m_indent; }
    int getLineSpacing() const { return m_lineSpacing; }
    void setLeftMargin(int v);
    void setRightMargin(int v);
    void setIndent(int v);
    void setLineSpacing(int v);

    // ---- placement ----
    const GR_Matrix2x3& getTransform() const { return m_transform; }
    void setTransform(const GR_Matrix2x3& m) { m_transform = m; }
    void translate(const GR_Vector2d& v) { m_transform.Translate(v); }
    // The existing placement first, then m.
    void applyTransform(const GR_Matrix2x3& m) { m_transform = m_transform * m; }
    GR_Point2d getLocation() const { return m_transform.Transform(GR_Point2d(0.0, 0.0)); }

    void SetTextNode(GR_TextNode* node) { m_textNode = node; }
    GR_TextNode* GetTextNode() const { return m_textNode; }

    // The outlines of the text, made by the layout; owned. Every change of
    // content, format or paragraph drops it.
    CPersistentObjBase* getCachedDrawing() const { return m_drawing.get(); }
    // The fill colour ids its characters are drawn in (none for an empty
    // text), read from the text itself whether or not outlines were made.
    std::set<long long> getFillColors() const;
    void setCachedDrawing(CPersistentObjBase* drawing) { m_drawing.reset(drawing); }
    bool isChanged() const { return m_changed; }
    // Told of every text layer being destroyed (caches keyed by layer drop
    // their entry); returns the previous hook.
    using DestroyHook = void (*)(const GR_TextLayer*);
    static DestroyHook SetDestroyHook(DestroyHook hook);
    void setChanged(bool changed) { m_changed = changed; }

    void Store(CPersistentStore& store) const;
    void Load(CPersistentStore& store);
    void dump() const {}

    // ---- layout (GR_TextLayout.cpp) ----
    // 864 font points span the 5000 drawing units of a drawing's width.
    static const double dWorldUnitsPerFontPoint;
    // Outline units (1/64 point at 72 points) to drawing units per point of size.
    static const double dFontScaleFactor;

    TextCursor::Paragraph paragraph() const;
    GR_Box2d getPlainBox() const;
    void getTransfoBox(GR_Point2d* corners) const;
    bool compCursor(GR_Point2d* ends) const;
    bool compCharPos(std::vector<GR_Point2d>* points) const;
    bool getMaxLineWidth(float& width) const;
    bool setCursorUnderMouse(const GR_Point2d& p, bool anchor);
    void getUsedFonts(std::set<unsigned>& fonts) const;
    void swapFonts(const std::map<unsigned, unsigned>& conversion, std::map<unsigned, unsigned>* missing);
    bool getData(TextCursor& cursor, UT_String& text, TextCursor::TextCursorState& format, unsigned& position);
    void setAlignment(BlockFormatStyle_ a);
    void setFixedWidth(bool f);
    void setTextWidth(double v);
    // Outlines of the whole text, or of the selection (with one rectangle per
    // selected line in boxes), into a sink.
    bool buildOutlines(GR_GlyphContourSink* sink) const;
    bool buildSelectionOutlines(GR_GlyphContourSink* sink, std::vector<GR_Box2d>* boxes) const;

    // ---- drawings of the text (GR_TextDrawing.cpp) ----
    // A new drawing (the caller's) with one layer holding the outlines, in the
    // layer's own coordinates; with a context, overlapping glyphs are merged
    // when the merge is installed.
    GR_VectorDrawingObj* createDrawing(CGraphicOps* ops) const;
    // The cached drawing, made on first use; the layer's.
    GR_VectorDrawingObj* getDrawing(CGraphicOps* ops);
    // createDrawing on a context whose model matrix carries the transform.
    GR_VectorDrawingObj* getTransfoDrawing() const;
    // The selected characters' outlines; null when nothing was drawn.
    GR_VectorDrawingObj* createSelectionDrawing(std::vector<GR_Box2d>* boxes, CGraphicOps* ops) const;

private:
    void touch();

    TextStream m_stream;
    TextSelection m_selection;
    bool m_fixedWidth = false;
    double m_textWidth = 100.0;
    BlockFormatStyle_ m_alignment = LEFT;
    int32_t m_leftMargin = 0;
    int32_t m_rightMargin = 0;
    int32_t m_indent = 0;
    int32_t m_lineSpacing = 0;
    GR_Matrix2x3 m_transform;
    GR_TextNode* m_textNode = nullptr;
    std::unique_ptr<CPersistentObjBase> m_drawing;
    bool m_changed = true;
    static inline DestroyHook s_destroyHook = nullptr;
};
