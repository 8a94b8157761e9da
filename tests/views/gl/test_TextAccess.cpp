// The text access in the editor window: keys as the canvas delivers them,
// typing runs as undo steps, font properties, the font panel, box hit tests
// and the system clipboard as another program sees it.
#include "views/gl/TextToolSupport.h"

#include "views/fonts/FUI_FontProperties.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace text_test;

namespace {

// Drives a live text object through key events and direct calls to the access object, then reads
// the result back from the text layer, the undo stack, the shared font properties and the system
// clipboard. Most key tests start from a click that creates the object, set its text and caret,
// and take the undo count just before the key, so that only the difference matters. The font
// properties, the pen in force and the clipboard belong to the whole process, so state put there
// by one test lasts until something sets it again.
const bool s_pinned = kFontsPinned;

// Records font notifications for as long as it lives: it registers itself when constructed and
// unregisters when destroyed, so where a test declares it decides which updates it sees. Updates
// are kept as copies in order of arrival, the newest at the back.
class FontObserver : public FUI_FontPropObserverInterface {
public:
    FontObserver() { FUI_GlobalFontPropObservableInstance().AddObserver(this); }
    ~FontObserver() override { FUI_GlobalFontPropObservableInstance().RemoveObserver(this); }
    void OnUpdateFontProperties(const OB_FontPropUpdateData& data) override { updates.push_back(data); }
    std::vector<OB_FontPropUpdateData> updates;
};

// A text object being typed into, made by a click on empty paper.
struct Typing : TextEditor {
    // The mode is checked with EXPECT because the ASSERT macros return from the enclosing function
    // and cannot be used in a constructor.
    Typing()
    {
        Click(QPoint(120, 150));
        EXPECT_EQ(Tool().GetMode(), DT_TextTool::kTyping);
    }
    // The current object holds exactly text, the caret at caret, no run open.
    void Reset(const QString& text, int caret)
    {
        GR_TextLayer* layer = Layer();
        ASSERT_NE(layer, nullptr);
        layer->selectAll();
        // After selectAll an empty selection means the object holds no text, and the delete is
        // then skipped.
        if (!layer->getSelectedText().empty())
            layer->deleteChar();
        layer->insertString(UT_String(text));
        // The caret is placed by walking from the start: Reset("abc", 2) takes two steps and
        // leaves it between b and c.
        layer->goToFirstChar();
        for (int i = 0; i < caret; ++i)
            layer->goToNextChar();
        // Closes the typing run, so that the next key has to open a step of its own. With a run
        // left open, a key could join it and the undo count would not move.
        Access().EndTyping();
    }
    // The placeholder keeps a missing object apart from one with empty text. Selected() makes no
    // such difference, as it gives an empty string in both cases.
    QString Text() const { return Layer() ? TextOf(*Layer()) : QStringLiteral("<none>"); }
    QString Selected() const { return Layer() ? Layer()->getSelectedText().ToQString() : QString(); }
};

// One key press and its outcome, starting from "abc" with the caret at 2. The key must be given
// both as a code and as the text a key event would carry, since Ctrl+A, for one, arrives with a
// control character.
struct KeyRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString expected;       // the text after the key
    QString selected;       // the selection after the key
    int steps;              // undo steps the key records
    QString afterTypingX;   // the text once "X" is typed next (empty: not checked)
};

}  // namespace

TEST(TextAccessKeys, EachKeyEditsMovesOrDoesNothingAsItShould)
{
    Typing t;
    // A paragraph break is held in the text as character 13, so the expected strings are built
    // with it and not with a newline.
    const QString cr(QChar(13));
    // The expected texts follow from the caret between b and c: Backspace takes b and leaves "ac",
    // Delete takes c and leaves "ab", and Shift+Home selects "ab". Insert, Up and Down leave the
    // caret where it was, which the X typed afterwards shows as "abXc".
    const std::vector<KeyRow> rows = {
        // A tab is typed as four spaces.
        {"tab", Qt::Key_Tab, {}, "\t", "ab    c", "", 1, ""},
        {"backspace", Qt::Key_Backspace, {}, "\b", "ac", "", 1, ""},
        {"return", Qt::Key_Return, {}, "\r", "ab" + cr + "c", "", 1, ""},
        {"enter", Qt::Key_Enter, {}, "\r", "ab" + cr + "c", "", 1, ""},
        {"delete", Qt::Key_Delete, {}, "", "ab", "", 1, ""},
        {"home", Qt::Key_Home, {}, "", "abc", "", 0, "Xabc"},
        {"end", Qt::Key_End, {}, "", "abc", "", 0, "abcX"},
        {"left", Qt::Key_Left, {}, "", "abc", "", 0, "aXbc"},
        {"right", Qt::Key_Right, {}, "", "abc", "", 0, "abcX"},
        {"shift home", Qt::Key_Home, Qt::ShiftModifier, "", "abc", "ab", 0, ""},
        {"shift end", Qt::Key_End, Qt::ShiftModifier, "", "abc", "c", 0, ""},
        {"shift left", Qt::Key_Left, Qt::ShiftModifier, "", "abc", "b", 0, ""},
        {"shift right", Qt::Key_Right, Qt::ShiftModifier, "", "abc", "c", 0, ""},
        {"insert", Qt::Key_Insert, {}, "", "abc", "", 0, "abXc"},
        {"up", Qt::Key_Up, {}, "", "abc", "", 0, "abXc"},
        {"down", Qt::Key_Down, {}, "", "abc", "", 0, "abXc"},
        {"shift", Qt::Key_Shift, Qt::ShiftModifier, "", "abc", "", 0, ""},
        {"control", Qt::Key_Control, Qt::ControlModifier, "", "abc", "", 0, ""},
        {"alt", Qt::Key_Alt, Qt::AltModifier, "", "abc", "", 0, ""},
        {"a letter", Qt::Key_Q, {}, "q", "abqc", "", 1, ""},
        {"no text", Qt::Key_F5, {}, "", "abc", "", 0, ""},
        {"ctrl a", Qt::Key_A, Qt::ControlModifier, "\x01", "abc", "abc", 0, ""},
        {"shift ctrl a", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "", "abc", "", 0, ""},
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.name);
        t.Reset("abc", 2);
        // Read after Reset, so that nothing Reset does to the undo stack is counted for the key.
        const size_t steps = t.Undo().GetUndoCount();
        {
            // The modifiers are held by this scoped object as well as passed with the event. The
            // inner block ends the hold before the checks, so the X typed further down comes
            // without them.
            XTestModifiers held(row.modifiers);
            t.Key(row.key, row.modifiers, row.text);
        }
        EXPECT_EQ(t.Text(), row.expected);
        EXPECT_EQ(t.Selected(), row.selected);
        EXPECT_EQ(t.Undo().GetUndoCount(), steps + row.steps);
        // The label is compared only when the key recorded a step. Otherwise the top of the stack
        // is an older step and says nothing about this key.
        if (row.steps)
            EXPECT_EQ(t.Undo().GetUndoLabel().ToQString(), "Typing");
        // The caret is not read directly; a typed X shows where it stands. After Left from
        // position 2 it is at 1, so the text becomes "aXbc".
        if (!row.afterTypingX.isEmpty()) {
            t.Type("X");
            EXPECT_EQ(t.Text(), row.afterTypingX);
        }
    }
}

TEST(TextAccessKeys, CtrlCXVAndZWorkInsideTheText)
{
    Typing t;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Ctrl+C copies the selection, records nothing.
    t.Reset("abc", 2);
    {
        XTestModifiers held(Qt::ShiftModifier);
        t.Key(Qt::Key_Left, Qt::ShiftModifier);
    }
    ASSERT_EQ(t.Selected(), "b");
    size_t steps = t.Undo().GetUndoCount();
    {
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_C, Qt::ControlModifier, "\x03");
    }
    EXPECT_EQ(clipboard->text(), "b");
    EXPECT_EQ(t.Text(), "abc");
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
    // Ctrl+X copies and deletes it: one step.
    {
        // Works on the selection that Ctrl+C left in place: b is still selected, so the cut turns
        // "abc" into "ac".
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_X, Qt::ControlModifier, "\x18");
    }
    EXPECT_EQ(t.Text(), "ac");
    EXPECT_EQ(clipboard->text(), "b");
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
    // Ctrl+X without a selection does nothing.
    {
        // The cut has used up the selection and the caret is between a and c. A second cut must
        // leave text and undo count alone, so the count stays one above the starting value.
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_X, Qt::ControlModifier, "\x18");
    }
    EXPECT_EQ(t.Text(), "ac");
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
    // Ctrl+V pastes, one step.
    clipboard->setText("zz");
    {
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_V, Qt::ControlModifier, "\x16");
    }
    // The paste lands where b was cut out, between a and c. The count is now two above the start:
    // one step for the cut, one for the paste.
    EXPECT_EQ(t.Text(), "azzc");
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 2);
    // Ctrl+Z undoes the paste, Shift+Ctrl+Z redoes it; typing resumes in the object.
    {
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_Z, Qt::ControlModifier, "\x1a");
    }
    EXPECT_EQ(t.Text(), "ac");
    EXPECT_EQ(t.Tool().GetMode(), DT_TextTool::kTyping);
    {
        XTestModifiers held(Qt::ControlModifier | Qt::ShiftModifier);
        t.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a");
    }
    EXPECT_EQ(t.Text(), "azzc");
    EXPECT_EQ(t.Tool().GetMode(), DT_TextTool::kTyping);
}

TEST(TextAccessTyping, ARunOfTypingIsOneStepAndUndoGivesBackTheRecordByteForByte)
{
    Typing t;
    // The stored form of the whole drawing is compared, not just its text, so a difference in
    // anything the record holds would show after the undo.
    const auto beforeTyping = StoredDrawingRecord(*t.editor->CurrentDrawing());
    const size_t steps = t.Undo().GetUndoCount();
    t.Type("abc");
    // Moving the caret ends the run. "abc" and "d" therefore become two steps, and since the caret
    // went from 3 to 2 the d lands before c: "abdc".
    t.Key(Qt::Key_Left);
    t.Type("d");
    EXPECT_EQ(t.Text(), "abdc");
    ASSERT_EQ(t.Undo().GetUndoCount(), steps + 2);
    EXPECT_EQ(t.Undo().GetUndoLabel().ToQString(), "Typing");
    const auto typed = StoredDrawingRecord(*t.editor->CurrentDrawing());
    ASSERT_TRUE(t.Undo().Undo());
    // The label is still "Typing" because the step now on top is the earlier run, the one that
    // typed "abc".
    EXPECT_EQ(t.Undo().GetUndoLabel().ToQString(), "Typing");
    EXPECT_EQ(t.Text(), "abc");
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_EQ(StoredDrawingRecord(*t.editor->CurrentDrawing()), beforeTyping);
    ASSERT_TRUE(t.Undo().Redo());
    ASSERT_TRUE(t.Undo().Redo());
    EXPECT_EQ(StoredDrawingRecord(*t.editor->CurrentDrawing()), typed);
    EXPECT_EQ(t.Text(), "abdc");
}

TEST(TextAccessTyping, APasteAlwaysRecordsItsOwnStep)
{
    Typing t;
    const size_t steps = t.Undo().GetUndoCount();
    t.Type("ab");
    QGuiApplication::clipboard()->setText("Q");
    {
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_V, Qt::ControlModifier, "\x16");
    }
    t.Type("c");
    EXPECT_EQ(t.Text(), "abQc");
    // Two steps, not three: "ab" is the first, and the c typed after the paste joins the paste in
    // the second. That is why one undo takes away both Q and c and gives "ab".
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 2);
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_EQ(t.Text(), "ab");
}

TEST(TextAccessFonts, ASizeChangeRecordsAStepOnlyWithSelectedText)
{
    Typing t;
    t.Reset("abc", 3);
    FUI_GlobalFontPropObservable& fonts = FUI_GlobalFontPropObservableInstance();
    OB_FontPropUpdateData data(OB_FontPropUpdateData::kFontSize, true);
    // Starts from the current properties so that the size is the one value that differs. The true
    // passed above asks for the change to be recorded.
    data.m_properties = fonts.GetFontProperties();
    data.m_properties.m_size = 48.0f;
    size_t steps = t.Undo().GetUndoCount();
    fonts.UpdateAllObserver(nullptr, data);
    // Nothing is selected, so no text changes and no step is recorded, although the update asks
    // for one. The size is kept for the next character instead.
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
    // The size holds for what is typed next.
    t.Type("d");
    EXPECT_EQ(t.Layer()->getState()->size, 48u);
    // Read again because typing the d may have added a step of its own.
    steps = t.Undo().GetUndoCount();
    {
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_A, Qt::ControlModifier, "\x01");
    }
    data.m_properties.m_size = 20.0f;
    fonts.UpdateAllObserver(nullptr, data);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(t.Undo().GetUndoLabel().ToQString(), "Text Property Modified");
    // A paragraph property keeps the record flag without a selection too.
    t.Layer()->goToLastChar();
    OB_FontPropUpdateData indent(OB_FontPropUpdateData::kIndent, true);
    indent.m_properties = fonts.GetFontProperties();
    indent.m_properties.m_indent = 30;
    steps = t.Undo().GetUndoCount();
    fonts.UpdateAllObserver(nullptr, indent);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(t.Layer()->getIndent(), 30);
}

TEST(TextAccessFonts, ANewObjectTakesAllCurrentFontPropertiesAndThePenColour)
{
    // The plain editor is used, without the click that Typing makes, because the font properties
    // and the pen have to be set before the object is created.
    TextEditor t;
    FUI_GlobalFontPropObservable& fonts = FUI_GlobalFontPropObservableInstance();
    OB_FontProperties properties = fonts.GetFontProperties();
    properties.m_size = 50.0f;
    properties.m_bold = true;
    properties.m_italic = true;
    // The numbers are matched by the checks below: script 2 comes out as superscript and alignment
    // 2 as RIGHT.
    properties.m_script = 2;
    properties.m_kerningAmount = 3;
    properties.m_alignment = 2;
    properties.m_leftMargin = 12;
    fonts.SetFontProperties(properties);
    CPenStyle pen = t.Context().GetPenStyle();
    pen.SetColorID(UT_Id::FromInt64(4242));
    t.Context().SetPenStyle(pen);
    // The pen in force is shared and may be null. Its colour is saved here and put back at the
    // end, so that later tests do not draw with 4242.
    CPenStyle* inForce = GR_GlobalPenStyleObservable().m_penInForce;
    const CM_ColorId_t previous = inForce ? inForce->GetColorID() : CM_ColorId_t(-1);
    if (inForce)
        inForce->SetColorID(UT_Id::FromInt64(4242));

    t.Click(QPoint(150, 120));
    GR_TextLayer* layer = t.Layer();
    ASSERT_NE(layer, nullptr);
    const auto* state = layer->getState();
    EXPECT_EQ(state->size, 50u);
    EXPECT_TRUE(state->bold);
    EXPECT_TRUE(state->italic);
    EXPECT_TRUE(state->superscript);
    EXPECT_EQ(state->kerningAmount, 3);
    EXPECT_EQ(state->fillColor, 4242);
    EXPECT_EQ(layer->getAlignment(), GR_TextLayer::RIGHT);
    EXPECT_EQ(layer->getLeftMargin(), 12);
    // The pen colour must also reach the shared font properties, not just the new object's own
    // state.
    EXPECT_EQ(fonts.GetFontProperties().m_colorId, UT_Id::FromInt64(4242));
    if (inForce)
        inForce->SetColorID(previous);
    fonts.SetFontProperties(OB_FontProperties());
}

TEST(TextAccessFonts, UpdateFontTabReportsTheFormatAtTheCaret)
{
    Typing t;
    t.Reset("", 0);
    GR_TextLayer* layer = t.Layer();
    // Setting a format before inserting gives two runs: "ab" at size 30, then "cd" at 60 and bold.
    // The caret ends after d, so the second format is the one to be reported first.
    layer->setSize(30);
    layer->insertString(UT_String(QStringLiteral("ab")));
    layer->setSize(60);
    layer->setBold(true);
    layer->insertString(UT_String(QStringLiteral("cd")));
    FontObserver observer;
    t.Access().updateFontTab();
    ASSERT_FALSE(observer.updates.empty());
    EXPECT_EQ(observer.updates.back().m_kind, OB_FontPropUpdateData::kAllProperties);
    EXPECT_EQ(observer.updates.back().m_properties.m_size, 60.0f);
    EXPECT_TRUE(observer.updates.back().m_properties.m_bold);
    EXPECT_EQ(FUI_GlobalFontPropObservableInstance().GetFontProperties().m_size, 60.0f);
    // The caret back in the first run reports its format.
    layer->goToFirstChar();
    // One step in puts the caret between a and b, well inside the first run, so the answer does
    // not depend on which run counts at the border of the two.
    layer->goToNextChar();
    t.Access().updateFontTab();
    EXPECT_EQ(observer.updates.back().m_properties.m_size, 30.0f);
    EXPECT_FALSE(observer.updates.back().m_properties.m_bold);
    EXPECT_EQ(t.Context().GetPenStyle().GetColorID(), UT_Id::FromInt64(layer->getState()->fillColor));
    FUI_GlobalFontPropObservableInstance().SetFontProperties(OB_FontProperties());
}

TEST(TextAccessBoxes, PointsInsideAndOutsideBoxesAsATable)
{
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    // Turns a point by 45 degrees about the origin, so (100, 0) goes to about (70.7, 70.7).
    // Corners and test points pass through the same function and keep their places relative to
    // each other.
    auto rotated = [&](double x, double y) { return GR_Point2d(x * c - y * s, x * s + y * c); };
    struct Row {
        const char* name;
        GR_Point2d corners[4];
        GR_Point2d p;
        bool inside;
    };
    const GR_Point2d square[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    const GR_Point2d turned[4] = {rotated(0, 0), rotated(100, 0), rotated(100, 50), rotated(0, 50)};
    std::vector<Row> rows;
    auto add = [&](const char* name, const GR_Point2d* corners, GR_Point2d p, bool inside) {
        Row r{name, {corners[0], corners[1], corners[2], corners[3]}, p, inside};
        rows.push_back(r);
    };
    add("centre", square, {50, 25}, true);
    add("near a corner", square, {99, 49}, true);
    add("left of it", square, {-1, 25}, false);
    add("above it", square, {50, 51}, false);
    add("below it", square, {50, -0.5}, false);
    add("turned centre", turned, rotated(50, 25), true);
    add("turned near its far corner", turned, rotated(97, 40), true);
    // Inside the turned box's bounds but outside the box itself.
    add("turned, bounds only", turned, {60, 10}, false);
    // Turned back, this point is about (-7, 35): within the height of the box but left of its
    // side. It too lies inside the upright bounds of the turned box.
    add("turned, other side", turned, {-30, 20}, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DT_TextAccess::pointIsInsideBox(row.p, row.corners), row.inside);
    }
}

TEST(TextAccessBoxes, TheTopmostTextUnderAPointWins)
{
    TextEditor t;
    GR_VectorDrawingObj& drawing = *t.drawing;
    ASSERT_TRUE(drawing.InsertTextNodeAt(UT_NodePosition{0, 0}, *MakeTextNode("bottom", 0, 0)));
    // The node at the higher index lies on top. It starts 10 units to the right of "bottom" so
    // that the two overlap, while "far" stays clear of both.
    ASSERT_TRUE(drawing.InsertTextNodeAt(UT_NodePosition{0, 1}, *MakeTextNode("top", 10, 0)));
    ASSERT_TRUE(drawing.InsertTextNodeAt(UT_NodePosition{0, 2}, *MakeTextNode("far", 3000, 3000)));
    DT_TextAccess& access = t.Access();
    GR_Point2d corners[4];
    dynamic_cast<GR_TextNode*>(drawing.GetTextNodeAt(UT_NodePosition{0, 1}))->GetTextLayer()->getTransfoBox(corners);
    const GR_Point2d inBoth((corners[0].x + corners[2].x) / 2 - 5, (corners[0].y + corners[2].y) / 2);
    EXPECT_FALSE(access.PointIsOnText(GR_Point2d(-2000, -2000), true));
    ASSERT_TRUE(access.PointIsOnText(inBoth, true));
    EXPECT_EQ(access.GetCurrentPosition(), (UT_NodePosition{0, 1}));
    EXPECT_EQ(TextOf(*access.GetCurrentTextLayer()), "top");
    // Without select nothing becomes current.
    access.SetCurrentPosition(UT_NodePosition{0, 2});
    access.UpdateCurrentTextLayer(true);
    EXPECT_TRUE(access.PointIsOnText(inBoth, false));
    EXPECT_EQ(access.GetCurrentPosition(), (UT_NodePosition{0, 2}));
}

TEST(TextAccessClipboard, AnotherProgramReadsTheCopiedTextAndItsTextIsPasted)
{
    Typing t;
    t.Reset("hello", 5);
    {
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_A, Qt::ControlModifier, "\x01");
        t.Key(Qt::Key_C, Qt::ControlModifier, "\x03");
    }
    QProcess reader;
    // A separate process asks for the clipboard, so the text has to pass through the window system
    // and cannot come from a copy kept inside this one.
    reader.start("xclip", {"-selection", "clipboard", "-o", "-t", "text/plain"});
    // The clipboard's owner is this process: its event loop must answer.
    VZ_WAIT_TRUE_T(reader.state() == QProcess::NotRunning, 20000);
    EXPECT_EQ(reader.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()), "hello");

    QProcess writer;
    writer.start("xclip", {"-selection", "clipboard", "-i", "-t", "text/plain"});
    ASSERT_TRUE(writer.waitForStarted(10000));
    writer.write("from outside");
    // Closing the channel gives xclip the end of its input. Until then it goes on reading and does
    // not offer the text.
    writer.closeWriteChannel();
    VZ_WAIT_TRUE_T(writer.state() == QProcess::NotRunning, 20000);
    // The end of the started process does not mean that this application has heard of the new
    // clipboard owner, so the content itself is waited for before pasting.
    VZ_WAIT_TRUE_T(QGuiApplication::clipboard()->text() == "from outside", 20000);
    // Drops the selection left by Ctrl+A. With "hello" still selected the paste would replace it
    // instead of being added at the end.
    t.Layer()->goToLastChar();
    {
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_V, Qt::ControlModifier, "\x16");
    }
    EXPECT_EQ(t.Text(), "hellofrom outside");
}
