/*
 * Checks that text edited through a layer or its cursor becomes an exact byte stream, and that the
 * stream survives storing and loading. A stream is a row of tagged records: tag 0 carries a
 * character count and UTF-16 units, while other tags switch a format on or off or give it a value.
 * Small helpers assemble the expected stream from such pieces, the edits go through the layer's
 * selection and cursor, and the two are compared byte for byte. The record tests pass layers
 * through Store() and Load(), with damaged and random input among them.
 */
#include "StoreHelpers.h"
#include "vector/text/GR_TextLayer.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <iterator>
#include <string>

namespace {

using namespace vz_vec_test;
using Layer = GR_TextLayer;
using Cursor = GR_TextLayer::TextCursor;

// A data record holding the ASCII text.
Bytes D(const std::string& text)
{
    // Tag 0 opens a data record. The count that follows takes four bytes, low byte first, and
    // counts characters, not bytes: D("Hi") is 0, then 2 0 0 0, then 'H' 0 'i' 0, nine bytes in
    // all. D("") is a bare header of five bytes.
    Bytes b = {0};
    PutU32(b, static_cast<uint32_t>(text.size()));
    for (char c : text) {
        b.push_back(static_cast<unsigned char>(c));
        b.push_back(0);
    }
    return b;
}

// Joins pieces without merging them, so two neighbouring data records stay two records. Expected
// streams rely on that, as Cat({D("a"), D("b")}) is not the same as D("ab").
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes M(std::initializer_list<unsigned char> bytes) { return Bytes(bytes); }

// Returns a copy, so a stream taken before an edit can still be compared with the layer after it.
Bytes StreamOf(const Layer& l) { return l.getStream().bytes; }

// A fresh layer already counts as changed, so the flag is cleared first to show that typing sets
// it again. After "Hi" the caret is at character 2 of the text and also at character 2 of its
// record, since one record holds both characters.
TEST(TextLayer, TypingBuildsOneRecord)
{
    Layer l;
    EXPECT_TRUE(l.isChanged());
    l.setChanged(false);
    EXPECT_TRUE(l.insertString(UT_String("Hi")));
    EXPECT_TRUE(l.isChanged());
    EXPECT_EQ(StreamOf(l), M({0x00, 0x02, 0x00, 0x00, 0x00, 0x48, 0x00, 0x69, 0x00}));
    const Cursor& c = l.getSelection().cursor();
    EXPECT_EQ(c.getCharCnt(), 2u);
    EXPECT_EQ(c.getCharPos(), 2u);
    EXPECT_EQ(c.getRecordOffset(), 2u);
}

// Formatting part of a run splits its data record. With start 1 and count 1 the stream becomes
// "H", tag 1, "i", tag 2: the on marker goes before the selected characters and the off marker
// after them. The halves stay separate records even when the markers between them are gone.
TEST(TextLayer, BoldOverASelection)
{
    Layer l;
    l.insertString(UT_String("Hi"));
    l.getSelection().setSelection(1, 1);
    EXPECT_TRUE(l.setBold(true));
    EXPECT_EQ(StreamOf(l), M({0x00, 0x01, 0x00, 0x00, 0x00, 0x48, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x69,
                              0x00, 0x02}));
    EXPECT_TRUE(l.getState()->bold);
    // Unbolding the same selection removes the markers inside it and restores
    // bold after it; the clean-up then drops what formats nothing.
    EXPECT_TRUE(l.setBold(false));
    EXPECT_EQ(StreamOf(l), Cat({D("H"), D("i"), M({1, 2})}));
    EXPECT_TRUE(l.cleanUp());
    EXPECT_EQ(StreamOf(l), Cat({D("H"), D("i")}));
}

// Without a selection a format is written as an on/off pair with the caret between the two. "Hi"
// fills bytes 0 to 8, so tag 1 lies at 9 and tag 2 at 10. A character typed next opens a new data
// record at byte 10, which pushes the off marker behind it and so comes out bold.
TEST(TextLayer, BoldAtTheCaretThenTyping)
{
    Layer l;
    l.insertString(UT_String("Hi"));
    EXPECT_TRUE(l.setBold(true));
    EXPECT_EQ(StreamOf(l), Cat({D("Hi"), M({1, 2})}));
    EXPECT_EQ(l.getSelection().cursor().getPosition(), 10u);  // on the 02
    EXPECT_TRUE(l.getState()->bold);
    l.insertCharacter('!');
    EXPECT_EQ(StreamOf(l), Cat({D("Hi"), M({1}), D("!"), M({2})}));
    EXPECT_EQ(l.getSelection().cursor().getCharCnt(), 3u);
}

// A tab is stored as four spaces, so 'a' and one tab put the caret at 1 + 4 = 5. A line feed is
// stored as character 13, the code that ends a paragraph in the layout.
TEST(TextLayer, TabAndLineFeed)
{
    Layer l;
    l.insertCharacter('a');
    l.insertCharacter(9);
    EXPECT_EQ(l.getSelection().cursor().getCharPos(), 5u);
    l.insertCharacter(10);
    EXPECT_EQ(StreamOf(l), D(std::string("a    ") + char(13)));
}

// Deleting reports whether anything was removed: after the last character there is nothing to
// delete forwards, and before the first nothing backwards. When the last character of the text
// goes, its record header goes with it, so the stream is empty and holds no record with count 0.
TEST(TextLayer, DeletingAtTheEndsChangesNothing)
{
    Layer l;
    l.insertString(UT_String("ab"));
    const Bytes before = StreamOf(l);
    EXPECT_FALSE(l.deleteChar());
    l.goToFirstChar();
    EXPECT_FALSE(l.backSpace());
    EXPECT_EQ(StreamOf(l), before);
    EXPECT_TRUE(l.deleteChar());
    EXPECT_EQ(StreamOf(l), D("b"));
    l.goToLastChar();
    EXPECT_TRUE(l.backSpace());
    EXPECT_EQ(StreamOf(l), Bytes());
    EXPECT_EQ(l.getSelection().cursor().getCharCnt(), 0u);
}

// Backspace removes characters and the data record they empty, but leaves the markers around it.
// The pair 3 4 therefore stays until cleanUp() finds that it formats nothing. The second cleanUp()
// returns false because the first one left nothing more to drop.
TEST(TextLayer, DeletingTheOnlyCharacterOfARunDropsItsRecord)
{
    Layer l;
    l.insertString(UT_String("ab"));
    l.getSelection().setSelection(1, 1);
    l.setItalic(true);  // a 03 [b] 04
    EXPECT_EQ(StreamOf(l), Cat({D("a"), M({3}), D("b"), M({4})}));
    l.goToLastChar();
    EXPECT_TRUE(l.backSpace());
    EXPECT_EQ(StreamOf(l), Cat({D("a"), M({3, 4})}));
    EXPECT_EQ(l.getSelection().cursor().getCharPos(), 1u);
    EXPECT_TRUE(l.cleanUp());
    EXPECT_EQ(StreamOf(l), D("a"));
    EXPECT_FALSE(l.cleanUp());
}

// The selection is a start plus a signed count. From start 5, selecting to the first character
// gives -5 and "Hello"; selecting to the last keeps the same start and gives 11 - 5 = 6 and "
// World". The text is returned in reading order for either sign.
TEST(TextLayer, CaretWalkAndSelections)
{
    Layer l;
    l.insertString(UT_String("Hello World"));
    l.goToFirstChar();
    for (int i = 0; i < 5; ++i)
        l.goToNextChar();
    EXPECT_EQ(l.getSelection().cursor().getCharPos(), 5u);
    l.selectToFirstChar();
    EXPECT_EQ(l.getSelectionStart(), 5);
    EXPECT_EQ(l.getSelectionCnt(), -5);
    EXPECT_EQ(l.getSelectedText(), UT_String("Hello"));
    l.selectToLastChar();
    EXPECT_EQ(l.getSelectionCnt(), 6);
    EXPECT_EQ(l.getSelectedText(), UT_String(" World"));
    l.goToPrevChar();  // collapses to the left end
    EXPECT_EQ(l.getSelectionCnt(), 0);
    EXPECT_EQ(l.getSelection().cursor().getCharPos(), 5u);
    l.incrementSelection();
    l.incrementSelection();
    EXPECT_EQ(l.getSelectedText(), UT_String(" W"));
    l.decrementSelection();
    EXPECT_EQ(l.getSelectionCnt(), 1);
    l.selectAll();
    EXPECT_EQ(l.getSelectedText(), UT_String("Hello World"));
    // Typing over a selection replaces it.
    l.insertString(UT_String("X"));
    EXPECT_EQ(StreamOf(l), D("X"));
    l.goToPrevChar();
    l.goToPrevChar();  // stays at 0
    EXPECT_EQ(l.getSelection().cursor().getCharPos(), 0u);
}

// Valued formats have no off tag: a selection is closed by a second marker with the value to
// return to, here the default size 36. Setting the size over the whole text then removes the
// markers inside the selection and leaves one at each end.
TEST(TextLayer, ValuedFormatOverSelections)
{
    Layer l;
    l.insertString(UT_String("abc"));
    l.getSelection().setSelection(1, 1);
    l.setSize(20);
    Bytes size20 = M({5, 20, 0, 0, 0}), size36 = M({5, 36, 0, 0, 0});
    EXPECT_EQ(StreamOf(l), Cat({D("a"), size20, D("b"), size36, D("c")}));
    l.selectAll();
    l.setSize(20);
    EXPECT_EQ(StreamOf(l), Cat({size20, D("a"), D("b"), D("c"), size36}));
    // The clean-up drops the closing marker, since no character follows it, but does not join the
    // three data records.
    EXPECT_TRUE(l.cleanUp());
    EXPECT_EQ(StreamOf(l), Cat({size20, D("a"), D("b"), D("c")}));

    Layer colour;
    colour.insertString(UT_String("xy"));
    colour.getSelection().setSelection(0, 1);
    colour.setFillColor(0x0102030405060708ll);
    // Start 2 with count -1 covers the character before position 2, so the kerning amount goes to
    // "y" alone.
    colour.getSelection().setSelection(2, -1);
    colour.setKerning(-3);
    colour.getSelection().setSelection(0, 2);
    colour.setFont(4);
    // Values are stored low byte first: the colour 0x0102030405060708 appears as 8 down to 1, and
    // -3 as FD FF FF FF in two's complement. The fill colour is the eight-byte value; the others
    // here take four. Colour 2, amount 0 and font 0 are the values restored after a selection.
    Bytes fill = M({13, 8, 7, 6, 5, 4, 3, 2, 1}), fillDefault = M({13, 2, 0, 0, 0, 0, 0, 0, 0});
    Bytes kern = M({12, 0xFD, 0xFF, 0xFF, 0xFF}), kernDefault = M({12, 0, 0, 0, 0});
    // Markers at a run's start go after the leading markers; those closing a
    // selection go where the next record starts.
    EXPECT_EQ(StreamOf(colour), Cat({fill, M({14, 4, 0, 0, 0}), D("x"), kern, fillDefault, D("y"), M({14, 0, 0, 0, 0}),
                                     kernDefault}));
    // A traversal cursor has already read the markers before the first character, so the colour
    // and font hold at position 0. Two steps bring it behind "y", where the amount is still -3:
    // the markers that follow the last character are not applied by stepping over that character.
    Cursor walk = colour.getTraversalCursor();
    EXPECT_EQ(walk.getState().fillColor, 0x0102030405060708ll);
    EXPECT_EQ(walk.getState().font, 4u);
    EXPECT_TRUE(walk.goToNextChar());
    EXPECT_TRUE(walk.goToNextChar());
    EXPECT_EQ(walk.getState().kerningAmount, -3);
    EXPECT_EQ(walk.getState().fillColor, 2);
}

// Turning on subscript inside superscript first closes the superscript. At the caret between 8 and
// 9 it writes 9 6 before the caret and 7 8 after it, which gives 8 9 6, caret, 7 8 9. "b" is then
// subscript only, and the superscript is open again behind it until the last 9.
TEST(TextLayer, SubscriptAndSuperscriptExcludeEachOther)
{
    Layer l;
    l.insertString(UT_String("a"));
    l.setSuperscript(true);
    l.setSubscript(true);
    l.insertString(UT_String("b"));
    EXPECT_FALSE(l.getState()->superscript);
    EXPECT_TRUE(l.getState()->subscript);
    // a, then superscript on/off around a subscript pair nested inside.
    EXPECT_EQ(StreamOf(l), Cat({D("a"), M({8, 9, 6}), D("b"), M({7, 8, 9})}));
}

TEST(TextCursor, CleanUpPasses)
{
    // Each case gives a stream, the stream after one clean-up and the expected return value.
    // Markers go when they repeat the state in force, are overruled before the next character or
    // have no character after them. A stream of markers alone is kept as it is. A stream that
    // cannot be walked to its end is emptied as a whole, readable text included.
    struct Case {
        const char* what;
        Bytes in;
        Bytes out;
        bool changed;
    } cases[] = {
        {"subscript run", Cat({M({6}), D("a"), M({7}), D("b")}), Cat({M({6}), D("a"), M({7}), D("b")}), false},
        {"repeated bold", Cat({M({1}), D("a"), M({1}), D("b")}), Cat({M({1}), D("a"), D("b")}), true},
        {"pair between runs", Cat({D("a"), M({1, 2}), D("b")}), Cat({D("a"), D("b")}), true},
        {"trailing markers", Cat({D("a"), M({1, 3})}), D("a"), true},
        {"empty records", Cat({D(""), D("a"), D("")}), D("a"), true},
        {"same size twice", Cat({M({5, 9, 0, 0, 0}), D("a"), M({5, 9, 0, 0, 0}), D("b")}),
         Cat({M({5, 9, 0, 0, 0}), D("a"), D("b")}), true},
        {"default size", Cat({M({5, 36, 0, 0, 0}), D("a")}), D("a"), true},
        {"last of two markers wins", Cat({M({5, 9, 0, 0, 0, 5, 10, 0, 0, 0}), D("a")}), Cat({M({5, 10, 0, 0, 0}), D("a")}),
         true},
        {"superscript over subscript", Cat({M({6, 8}), D("a")}), Cat({M({8}), D("a")}), true},
        {"markers only", M({1, 2}), M({1, 2}), false},
        {"invalid tag empties", Cat({D("a"), M({15})}), Bytes(), true},
        {"truncated record empties", M({0, 5, 0, 0, 0, 'a', 0}), Bytes(), true},
    };
    for (const Case& c : cases) {
        Layer::TextStream s;
        s.bytes = c.in;
        Cursor cur(s);
        EXPECT_EQ(cur.cleanUp(), c.changed) << c.what;
        EXPECT_EQ(s.bytes, c.out) << c.what;
        // The clean-up shortens the stream under the cursor, so its byte position must be moved
        // along and may at most equal the new size.
        EXPECT_LE(cur.getPosition(), s.bytes.size()) << c.what;
    }
}

// Covers an unknown tag, a count larger than the bytes left, a size value cut short, a cut header
// and a cut colour. In the last one the colour takes eight bytes, so after 1 and 2 it swallows the
// first six bytes of D("a") and leaves a single 0, a data tag without a count.
TEST(TextCursor, WalkingDamagedStreams)
{
    // Every walk stops at an invalid tag or at a record longer than the stream.
    for (const Bytes& damaged : {M({20}), M({0, 9, 0, 0, 0, 'a', 0}), M({5, 1}), Cat({D("ab"), M({0, 1, 0})}),
                                 Cat({M({13, 1, 2}), D("a")})}) {
        Layer::TextStream s;
        s.bytes = damaged;
        Cursor c(s);
        c.validate();
        EXPECT_LE(c.getPosition(), s.bytes.size());
        // The return values are not checked because an edit may be refused on such a stream. What
        // must hold is that the byte position stays within the stream.
        c.insertString(UT_String("z"));
        c.goToLastChar();
        c.backSpace();
        c.cleanUp();
        EXPECT_LE(c.getPosition(), s.bytes.size());
    }
    Layer::TextStream s;
    // D("ab") fills bytes 0 to 8 and the cut header bytes 9 to 11, twelve bytes in all. A
    // four-byte read at 9 finds three bytes: it fails, sets the value to 0 and leaves the position
    // alone. A read at 8 just fits, takes 0 0 1 0 as 0x00010000 and moves on to 12.
    s.bytes = Cat({D("ab"), M({0, 1, 0})});
    Cursor c(s);
    EXPECT_EQ(c.assessCharCnt(), 2u);
    uint32_t pos = 9;
    uint32_t v = 99;
    EXPECT_FALSE(c.readUInt(pos, v));
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(pos, 9u);
    EXPECT_EQ(c.bufferByteLeft(9), 3u);
    pos = 8;
    EXPECT_TRUE(c.readUInt(pos, v));
    EXPECT_EQ(v, 0x00010000u);
    EXPECT_EQ(pos, 12u);
    EXPECT_EQ(c.getCharCntInCurrentRecord(), 2u);
    EXPECT_TRUE(c.skipRecord());
    // The first skip moves from the record at byte 0 to the header at byte 9. A count that cannot
    // be read is reported as the largest unsigned value, not as 0, which would look like an empty
    // record.
    EXPECT_EQ(c.getCharCntInCurrentRecord(), 0xFFFFFFFFu);  // only 3 bytes left
    EXPECT_FALSE(c.skipRecord());
}

// isState() returns whether a tag is an on/off format and puts the answer for that tag into its
// second argument, so BOLD_OFF is true while bold is off. Pair kerning is on by default. SIZE
// carries a value and is refused. getDiff() gives nine flags, with italic at index 1 and size at
// index 6.
TEST(TextCursor, StateQueries)
{
    Layer::TextCursor::TextCursorState st;
    bool is = false;
    EXPECT_TRUE(st.isState(Layer::BOLD_OFF, is));
    EXPECT_TRUE(is);
    EXPECT_TRUE(st.isState(Layer::KERNING_ON, is));
    EXPECT_TRUE(is);
    EXPECT_FALSE(st.isState(Layer::SIZE, is));
    Layer::TextCursor::TextCursorState other;
    other.size = 12;
    other.italic = true;
    const std::vector<bool> diff = st.getDiff(other);
    EXPECT_EQ(diff, std::vector<bool>({false, true, false, false, false, false, true, false, false}));
}

// Assignment copies the stream, and the copy's cursor must point at the copy's own stream;
// otherwise typing "d" into b would alter a. Copies of a cursor, in contrast, share one stream but
// keep their own positions: moving one leaves the other at 0. getCharacter() reads by index
// without moving the cursor.
TEST(TextLayer, CopiesAndTraversal)
{
    Layer a;
    a.insertString(UT_String("abc"));
    a.setIndent(4);
    a.setTransform(GR_Matrix2x3::CreateTranslate(GR_Vector2d(3, 4)));
    Layer b;
    b = a;
    EXPECT_EQ(StreamOf(b), StreamOf(a));
    EXPECT_EQ(b.getIndent(), 4);
    EXPECT_EQ(b.getLocation(), GR_Point2d(3, 4));
    b.insertCharacter('d');
    EXPECT_EQ(StreamOf(a), D("abc"));
    EXPECT_EQ(StreamOf(b), D("abcd"));
    EXPECT_EQ(b.getSelection().cursor().getStream(), &b.getStream() - 0);
    Layer& self = b;
    b = self;
    EXPECT_EQ(StreamOf(b), D("abcd"));

    Cursor t = a.getTraversalCursor();
    EXPECT_EQ(t.getStream(), a.getSelection().cursor().getStream());
    EXPECT_EQ(t.getCharPos(), 0u);
    Cursor shared(t);
    shared.goToNextChar();
    EXPECT_EQ(shared.getStream(), t.getStream());
    unsigned short ch = 0;
    EXPECT_TRUE(t.getCharacter(2, ch));
    EXPECT_EQ(ch, 'c');
    EXPECT_FALSE(t.getCharacter(3, ch));
    EXPECT_EQ(t.getCharPos(), 0u);

    a.translate(GR_Vector2d(1, 0));
    EXPECT_EQ(a.getLocation(), GR_Point2d(4, 4));
    // The scale is applied after the existing transform, so it scales the location too: (4, 4)
    // becomes (8, 8).
    a.applyTransform(GR_Matrix2x3::CreateScale(GR_Vector2d(2, 2)));
    EXPECT_EQ(a.getLocation(), GR_Point2d(8, 8));
}

// Compares what a stored layer must bring back, including the caret and the format in force there.
// The changed flag is left out, because Load() sets it whatever it was before.
void ExpectSameLayer(Layer& a, Layer& b)
{
    EXPECT_EQ(StreamOf(a), StreamOf(b));
    const Cursor& ca = a.getSelection().cursor();
    const Cursor& cb = b.getSelection().cursor();
    EXPECT_EQ(ca.getPosition(), cb.getPosition());
    EXPECT_EQ(ca.getCharPos(), cb.getCharPos());
    EXPECT_EQ(ca.getRecordOffset(), cb.getRecordOffset());
    EXPECT_EQ(ca.getCharCnt(), cb.getCharCnt());
    EXPECT_TRUE(ca.getState() == cb.getState());
    EXPECT_EQ(a.getSelectionStart(), b.getSelectionStart());
    EXPECT_EQ(a.getSelectionCnt(), b.getSelectionCnt());
    EXPECT_EQ(a.isFixedWidth(), b.isFixedWidth());
    EXPECT_EQ(a.getTextWidth(), b.getTextWidth());
    EXPECT_EQ(a.getAlignment(), b.getAlignment());
    EXPECT_EQ(a.getLeftMargin(), b.getLeftMargin());
    EXPECT_EQ(a.getRightMargin(), b.getRightMargin());
    EXPECT_EQ(a.getIndent(), b.getIndent());
    EXPECT_EQ(a.getLineSpacing(), b.getLineSpacing());
    EXPECT_EQ(a.getTransform(), b.getTransform());
}

// Fills a layer with values that differ from one another, so that two fields stored in swapped
// order show up. The size set at the end, with nothing selected, leaves the caret between two
// markers, so its byte position and format have to survive as well. The text has eight characters.
Layer& Sample(Layer& l)
{
    l.insertString(UT_String("Hi there"));
    l.getSelection().setSelection(0, 2);
    l.setItalic(true);
    l.getSelection().setSelection(3, 0);
    l.goToLastChar();
    l.setSize(48);
    l.setLeftMargin(1);
    l.setRightMargin(2);
    l.setIndent(3);
    l.setLineSpacing(-4);
    l.setTransform(GR_Matrix2x3(1, 0.5, -0.5, 1, 10, 20));
    return l;
}

// Version 64 adds four bytes at the end of the record, so writer and reader must be given the same
// version. Remaining() being 0 shows that Load() consumed exactly what Store() wrote. Typing
// afterwards shows that the loaded cursor works on the new layer's stream: 8 + 1 = 9 characters.
TEST(TextLayerRecord, RoundTripAndBytes)
{
    Layer a;
    Sample(a);
    for (int version : {64, 63}) {
        const Bytes b = Encode([&](CPersistentStore& s) { a.Store(s); }, version);
        const Bytes& stream = StreamOf(a);
        // Fields 1 and 2: length and the stream bytes; the cursor's byte offset follows.
        ASSERT_GT(b.size(), stream.size() + 8);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), Cat({Bytes(), [&] { Bytes n; PutU32(n, uint32_t(stream.size())); return n; }()}));
        EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 4 + long(stream.size())), stream);
        // 4 + N + 4·4 + 6 bools + 4 + 8 + 4 + 4 + 4 + 4 + 1 + 8 + 5·4 + 6·8 (+ 4 from version 64).
        EXPECT_EQ(b.size(), 4 + stream.size() + 16 + 6 + 4 + 8 + 8 + 8 + 1 + 8 + 20 + 48 + (version >= 64 ? 4 : 0));
        Reader r(b, version);
        Layer back;
        back.setChanged(false);
        back.Load(r.store);
        EXPECT_EQ(r.Remaining(), 0u);
        EXPECT_TRUE(back.isChanged());
        ExpectSameLayer(a, back);
        back.insertCharacter('!');
        EXPECT_EQ(back.getSelection().cursor().getCharCnt(), 9u);
    }
}

// Of the stored cursor only the character position is believed. Position 2 is looked up again in
// the stream, which gives the record at byte 0, offset 2 in it and a count of 4, in place of the
// stored 6, 7 and 99. A wrong byte offset would otherwise split a character on the next edit.
TEST(TextLayerRecord, LoadReseatsTheCursorByCharacter)
{
    Layer a;
    a.insertString(UT_String("abcd"));
    Bytes b = Encode([&](CPersistentStore& s) { a.Store(s); });
    // Corrupt the cursor: a byte offset inside the characters, record offset 7,
    // the valid flag set and a character count that is wrong.
    const size_t at = 4 + StreamOf(a).size();
    Bytes offset, count, position, recOffset;
    PutU32(offset, 6);
    PutU32(count, 99);
    PutU32(position, 2);
    PutU32(recOffset, 7);
    std::copy(offset.begin(), offset.end(), b.begin() + long(at));
    std::copy(count.begin(), count.end(), b.begin() + long(at + 4));
    std::copy(position.begin(), position.end(), b.begin() + long(at + 8));
    std::copy(recOffset.begin(), recOffset.end(), b.begin() + long(at + 12));
    b[at + 16] = 1;
    Reader r(b);
    Layer back;
    back.Load(r.store);
    const Cursor& c = back.getSelection().cursor();
    EXPECT_EQ(c.getPosition(), 0u);
    EXPECT_EQ(c.getCharPos(), 2u);
    EXPECT_EQ(c.getRecordOffset(), 2u);
    EXPECT_EQ(c.getCharCnt(), 4u);
    back.insertCharacter('X');
    EXPECT_EQ(StreamOf(back), D("abXcd"));

    // A position past the text lands at the end.
    PutU32(position, 0);
    Bytes far;
    PutU32(far, 1000);
    std::copy(far.begin(), far.end(), b.begin() + long(at + 8));
    Reader r2(b);
    Layer end;
    end.Load(r2.store);
    EXPECT_EQ(end.getSelection().cursor().getCharPos(), 4u);
}

// The cuts fall inside the length, inside the stream bytes and one byte before the end of the
// record. A length with the top bit set reads as negative, and one far beyond the data present
// must fail too.
TEST(TextLayerRecord, DamagedRecordsThrow)
{
    Layer a;
    Sample(a);
    const Bytes good = Encode([&](CPersistentStore& s) { a.Store(s); });
    for (size_t cut : {size_t(2), size_t(10), good.size() - 1}) {
        Reader r(Bytes(good.begin(), good.begin() + long(cut)));
        Layer l;
        EXPECT_THROW(l.Load(r.store), DB_Exception) << cut;
    }
    Bytes negative;
    PutU32(negative, 0x80000000u);
    Reader rn(negative);
    Layer ln;
    EXPECT_THROW(ln.Load(rn.store), DB_Exception);

    Bytes huge;
    PutU32(huge, 0x7FFFFFF0u);
    Reader rh(huge);
    Layer lh;
    EXPECT_THROW(lh.Load(rh.store), DB_Exception);

    // An alignment outside 0..3.
    Bytes badAlign = good;
    // Counts back from the end of the record: the last field with 4 bytes, six doubles with 48,
    // the four integers that follow the alignment with 16, and the alignment itself with 4.
    const size_t alignAt = good.size() - 4 - 48 - 16 - 4;
    badAlign[alignAt] = 9;
    Reader ra(badAlign);
    Layer la;
    EXPECT_THROW(la.Load(ra.store), DB_Exception);
}

} // namespace

namespace {

// Random streams and random edits: every operation stays inside the stream
// (the sanitizer build catches any read outside it) and a stored layer reads
// back whatever its bytes.
TEST(TextLayerRecord, RandomStreamsAndEdits)
{
    // The seed is fixed, so a failing round can be repeated. The low eight bits are shifted out
    // because the low bits of such a generator repeat after a short cycle.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        Bytes body;
        const int n = int(next() % 40);
        for (int i = 0; i < n; ++i) {
            // Mostly valid tags, so that walks get somewhere before they stop.
            const uint32_t r = next() % 10;
            body.push_back(static_cast<unsigned char>(r < 7 ? next() % 15 : r < 9 ? next() % 4 : next() % 256));
        }
        Bytes record;
        PutU32(record, uint32_t(body.size()));
        record.insert(record.end(), body.begin(), body.end());
        // The four cursor numbers are drawn without regard to the body, which has at most 39
        // bytes, so they often point past it. Load() must accept them and seat the caret inside
        // the text.
        PutU32(record, next() % 64);        // byte offset
        PutU32(record, next() % 64);        // character count
        PutU32(record, next() % 64);        // character position
        PutU32(record, next() % 64);        // record offset
        for (int i = 0; i < 6; ++i)
            record.push_back(static_cast<unsigned char>(next() % 2));
        PutU32(record, 0);
        PutU64(record, 2);
        PutU32(record, 0);
        PutU32(record, 36);
        PutU32(record, next() % 8);          // selection start
        // The count runs from -4 to 4, so a selection may reach before the first character or past
        // the last.
        PutU32(record, uint32_t(int(next() % 9) - 4));
        record.push_back(0);
        PutU64(record, 0x4059000000000000ull);  // 100.0
        for (int i = 0; i < 5; ++i)
            PutU32(record, 0);
        for (double v : {1.0, 0.0, 0.0, 1.0, 0.0, 0.0}) {
            uint64_t u;
            std::memcpy(&u, &v, 8);
            PutU64(record, u);
        }
        PutU32(record, 0);
        Reader r(record);
        Layer l;
        ASSERT_NO_THROW(l.Load(r.store)) << round;
        const Cursor& c = l.getSelection().cursor();
        ASSERT_LE(c.getPosition(), l.getStream().bytes.size());
        ASSERT_LE(c.getCharPos(), c.getCharCnt());
        for (int step = 0; step < 12; ++step) {
            switch (next() % 12) {
            case 0: l.insertCharacter(static_cast<unsigned short>('a' + next() % 26)); break;
            case 1: l.backSpace(); break;
            case 2: l.deleteChar(); break;
            case 3: l.goToNextChar(); break;
            case 4: l.goToPrevChar(); break;
            case 5: l.setBold(next() % 2 == 0); break;
            case 6: l.setSize(10 + next() % 3); break;
            case 7: l.getSelection().setSelection(int(next() % 6), int(next() % 7) - 3); break;
            case 8: l.cleanUp(); break;
            case 9: l.getSelectedText(); break;
            case 10: l.setSuperscript(next() % 2 == 0); break;
            default: l.setFillColor(static_cast<long long>(next() % 4)); break;
            }
            ASSERT_LE(l.getSelection().cursor().getPosition(), l.getStream().bytes.size()) << round;
        }
        const Bytes stored = Encode([&](CPersistentStore& s) { l.Store(s); });
        Reader again(stored);
        Layer back;
        ASSERT_NO_THROW(back.Load(again.store)) << round;
        // The stream must come back unaltered even when it holds invalid tags, so loading may not
        // clean it up.
        EXPECT_EQ(StreamOf(back), StreamOf(l)) << round;
    }
}

} // namespace

// A pasted string lands exactly as the same characters typed one by one:
// same stream bytes, caret and counts, whatever the stream and the caret.
TEST(TextCursor, InsertingAStringIsTypingItsCharacters)
{
    // With four caret positions and five texts these six starts give 120 combinations. Caret 99
    // lies past the text of every start, and the two damaged starts may refuse characters, in
    // which case both ways must stop at the same point.
    const Bytes starts[] = {
        Bytes(),
        D("ab"),
        Cat({D("ab"), M({1}), D("cd"), M({2})}),
        Cat({M({13, 1, 2, 3, 4, 5, 6, 7, 8}), D("x")}),
        // damaged: a record longer than the stream, an invalid tag
        M({0, 9, 0, 0, 0, 'a', 0}),
        Cat({D("ab"), M({20})}),
    };
    // The texts cover nothing at all, one character, tabs and line ends that are stored
    // differently from how they are typed, a character made of two UTF-16 units, and a long run.
    const std::u16string texts[] = {u"", u"z", u"pasted\ttext\nline\r\n", u"\u00e9\u20ac\U0001F600", std::u16string(3000, u'w')};
    for (size_t s = 0; s < std::size(starts); ++s) {
        for (int caret : {0, 1, 3, 99}) {
            for (const std::u16string& text : texts) {
                SCOPED_TRACE(testing::Message() << "start " << s << ", caret " << caret << ", " << text.size() << " units");
                Layer::TextStream pastedStream, typedStream;
                pastedStream.bytes = typedStream.bytes = starts[s];
                Cursor pasted(pastedStream), typed(typedStream);
                pasted.setCursor(caret);
                typed.setCursor(caret);
                const UT_String string(QString::fromStdU16String(text));
                // For the empty text the loop does not run and this stays true, so inserting an
                // empty string has to report success.
                bool typedAll = true;
                for (unsigned short c : string)
                    if (!(typedAll = typed.insertCharacter(c)))
                        break;
                EXPECT_EQ(pasted.insertString(string), typedAll);
                EXPECT_EQ(pastedStream.bytes, typedStream.bytes);
                EXPECT_EQ(pasted.getPosition(), typed.getPosition());
                EXPECT_EQ(pasted.getCharPos(), typed.getCharPos());
                EXPECT_EQ(pasted.getCharCnt(), typed.getCharCnt());
                EXPECT_EQ(pasted.getRecordOffset(), typed.getRecordOffset());
                EXPECT_TRUE(pasted.getState() == typed.getState());
            }
        }
    }
    // Over a selection the first character replaces it, as a keystroke does.
    Layer pasted, typed;
    for (Layer* l : {&pasted, &typed}) {
        l->insertString(UT_String("hello world"));
        // Selects "llo w". The first character replaces it and the rest are added behind, so "he"
        // + "XY" + four spaces + "Z" + "orld" remains.
        l->getSelection().setSelection(2, 5);
    }
    pasted.insertString(UT_String("XY\tZ"));
    for (unsigned short c : UT_String("XY\tZ"))
        typed.insertCharacter(c);
    EXPECT_EQ(StreamOf(pasted), StreamOf(typed));
    EXPECT_EQ(StreamOf(pasted), D("heXY    Zorld"));
}
