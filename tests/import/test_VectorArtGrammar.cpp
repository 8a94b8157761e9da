// The vector-art scanner and parser, as tables: text in, tokens or builder
// calls out.
#include "import/vectorart/IM_ColorPalette.h"
#include "import/vectorart/VA_Grammar.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The calls the parser makes, one line each.
class Recorder : public VA_Builder {
public:
    // cmyk is read without a check and must be set; rgba may be null. The values go through int
    // because a stream would print bytes as characters.
    void SetColor(ColorStyle style, const IM_CMYK* cmyk, const CM_Rgba* rgba) override
    {
        std::ostringstream s;
        s << (style == eFill ? "fill" : "stroke") << " cmyk " << int(cmyk->cyan) << " " << int(cmyk->magenta) << " "
          << int(cmyk->yellow) << " " << int(cmyk->black);
        // This form leaves the alpha out, while the RGB overload below writes it as a fourth
        // number.
        if (rgba)
            s << " rgb " << int(rgba->r) << " " << int(rgba->g) << " " << int(rgba->b);
        calls.push_back(s.str());
    }
    void SetColor(ColorStyle style, const CM_Rgba* rgba) override
    {
        std::ostringstream s;
        s << (style == eFill ? "fill" : "stroke") << " rgb " << int(rgba->r) << " " << int(rgba->g) << " "
          << int(rgba->b) << " " << int(rgba->a);
        calls.push_back(s.str());
    }
    void ClearPath() override { calls.push_back("clear"); }
    void InsertPointIntoPath(double x, double y, bool onCurve) override
    {
        std::ostringstream s;
        s << (onCurve ? "on " : "ctl ") << x << " " << y;
        calls.push_back(s.str());
    }
    void RepeatPointOnPath(bool onCurve) override { calls.push_back(onCurve ? "repeat on" : "repeat ctl"); }
    void SetLineType(int type) override { calls.push_back("type " + std::to_string(type)); }
    // A stream writes 9 as "9", where std::to_string would give "9.000000" and the tables would
    // not match.
    void SetLineThickness(float t) override
    {
        std::ostringstream s;
        s << "thickness " << t;
        calls.push_back(s.str());
    }
    // The second flag is not recorded, so the tables say nothing about it.
    void AddCurveToList(bool fill, bool) override { calls.push_back(fill ? "curve fill" : "curve"); }
    void SetCompound(bool on) override { calls.push_back(on ? "compound on" : "compound off"); }
    void ProcessGradient(const std::string& name, float x, float y, float angle, float length, const GR_Vector2d& ab,
                         const GR_Vector2d& cd, const GR_Point2d& t) override
    {
        std::ostringstream s;
        s << "gradient " << name << " " << x << " " << y << " " << angle << " " << length << " " << ab.x << " " << ab.y
          << " " << cd.x << " " << cd.y << " " << t.x << " " << t.y;
        calls.push_back(s.str());
    }
    void AddErrorMsg(const UT_String& text) override { messages.push_back(text.ToQString().toStdString()); }

    // Kept apart from messages, so that a report of a skipped feature does not shift the list of
    // builder calls.
    std::vector<std::string> calls;
    std::vector<std::string> messages;
};

// A read stream over its own copy of the text. The stream reads straight from bytes, so bytes must
// stay unchanged and alive until the destructor closes the file.
struct MemoryFile {
    explicit MemoryFile(const std::string& text) : bytes(text)
    {
        // fmemopen may refuse a size of 0. An empty text then gets an empty temporary file, so the
        // parser still has a stream, one that ends at once.
        file = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
        if (!file)
            file = std::tmpfile();
    }
    ~MemoryFile() { std::fclose(file); }
    std::string bytes;
    std::FILE* file = nullptr;
};

// Hands back VA_Parse's result. The tables below expect 0 for a body that is accepted and 1 for
// one that stops the parser; the calls made before a stop stay in the recorder.
int parse(const std::string& body, Recorder& recorder, char eol = '\n')
{
    MemoryFile in(body);
    return VA_Parse(in.file, eol, recorder);
}

// Keeps the token codes and drops values and texts, which ValuesAndLineEnds checks on the tokens
// themselves. With a null recorder the messages are not collected.
std::vector<int> codes(const std::string& text, Recorder* recorder = nullptr, char eol = '\n')
{
    MemoryFile in(text);
    std::vector<int> out;
    for (const VA_Token& t : VA_Tokenize(in.file, eol, recorder))
        out.push_back(t.code);
    return out;
}

TEST(VectorArtScanner, TokenTable)
{
    struct Case {
        const char* text;
        std::vector<int> codes;
        std::vector<std::string> messages;
    };
    // Operators are found inside words: in "gsave" the g, s and v count and the other letters are
    // dropped. Ignored operators take their numbers along, so of the row with A, XR and J only the
    // 1 and its XR remain. A star followed by a blank opens a section that runs over line ends to
    // the next star, which leaves the K of "*K". Brackets nest, so "(a (b) c)" is one token, while
    // the unclosed "(d" gives none. Repeated reports are not merged here: four text operators give
    // four "Text" messages.
    const std::vector<Case> cases = {
        {"gsave", {VA_GRAY_TINT_FILL, VA_CLOSE_S, VA_CURVE_TO_v}, {}},
        {"--5 -.5 12", {VA_FLOAT, VA_FLOAT, VA_FLOAT}, {}},
        {"*u *U", {VA_GROUP, VA_UNGROUP}, {}},
        {"* 1 0 0 0 k skipped\nacross lines *K", {VA_CONTOUR_COLOR}, {}},
        {"%AI5_BeginLayer\n1 1 1 1 0 0 0 79 128 255 0 50 Lb\n(Layer 1) Ln\nLB\n%AI5_EndLayer--\n",
         {VA_BEGIN_LAYER_TAG, VA_BEGIN_LAYER, VA_PCHAR, VA_END_LAYER, VA_END_LAYER_TAG}, {}},
        {"%%PageTrailer\n%%Trailer\n%%PageTrailer trailing words", {VA_PAGE_TRAILER, VA_PAGE_TRAILER}, {}},
        {"0 A 1 XR 0 J 0 j 4 M 0 D 1 XD 0 i", {VA_FLOAT, VA_FILL_RULE}, {}},
        {"% a comment k K\n%_ 1 0 0 0 Bs\n%AI3_Note: x\n", {}, {}},
        {"Xa XA Xk XK x X k K", {VA_FILL_COLOR_RGB, VA_CONTOUR_COLOR_RGB, VA_FILL_COLOR, VA_CONTOUR_COLOR,
                                 VA_FILL_COLOR, VA_CONTOUR_COLOR, VA_FILL_COLOR, VA_CONTOUR_COLOR}, {}},
        {"m l L c C v V y Y w", {VA_MOVE_TO, VA_LINE_TO_l, VA_LINE_TO_L, VA_CURVE_TO_c, VA_CURVE_TO_C, VA_CURVE_TO_v,
                                 VA_CURVE_TO_v, VA_CURVE_TO_y, VA_CURVE_TO_y, VA_LINE_WIDTH}, {}},
        {"b B s S f F h H n N", {VA_CLOSE, VA_CLOSE, VA_CLOSE_S, VA_CLOSE_S, VA_CLOSE_PATH, VA_CLOSE_PATH,
                                 VA_CLOSE_PATH, VA_CLOSE_PATH, VA_NEW_PATH, VA_NEW_PATH}, {}},
        {"Bb Bg g G", {VA_BEGIN_GRAD, VA_GRAD_DATA, VA_GRAY_TINT_FILL, VA_GRAY_TINT_STROKE}, {}},
        {"Ln Te Tj TM TO TP TX XB XH XT Xt [] 0 d []4 /_x y z\n/Adobe_Brushed_Path k\n/a b XT", {}, {}},
        {"0 Tr\n2 Tc\n1 2 TC\n(hi) Tx", {VA_PCHAR}, {"Text", "Text", "Text", "Text"}},
        {"1.5 2 3 Bc", {}, {}},
        {"(Swatch 1) [0 0 0 1] p\n(a)", {VA_PCHAR}, {"Swatch"}},
        {"%AI5_BeginRaster\n1 k\n% x %AI5_EndRaste\n%AI5_EndRaster\n1 g", {VA_FLOAT, VA_GRAY_TINT_FILL},
         {"Raster Objects"}},
        // Without its end a raster section is one comment line.
        {"%AI5_BeginRaster 1 k\n1 g", {VA_FLOAT, VA_GRAY_TINT_FILL}, {}},
        {"(a (b) c) (d", {VA_PCHAR}, {}},
        {"q ; 5", {VA_FLOAT}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new recorder for each row keeps one row's messages out of the next comparison.
        Recorder r;
        EXPECT_EQ(codes(c.text, &r), c.codes);
        EXPECT_EQ(r.messages, c.messages);
    }
}

TEST(VectorArtScanner, ValuesAndLineEnds)
{
    MemoryFile in("--5 1.25 (Layer 1) -3");
    const std::vector<VA_Token> tokens = VA_Tokenize(in.file, '\n', nullptr);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].value, 0.0f) << "two leading minus signs read as 0";
    EXPECT_EQ(tokens[1].value, 1.25f);
    // The parentheses stay part of the text. Gradient names reach the builder in the same form, as
    // "(G 1)" in the action table.
    EXPECT_EQ(tokens[2].text, "(Layer 1)");
    EXPECT_EQ(tokens[3].value, -3.0f);

    // CR-only and CR LF files scan as LF files do: a comment ends at its line.
    const std::vector<int> lf = codes("% note\n1 g\n%_x\n2 G");
    // The eol argument names the character that ends a line. CR LF text is scanned with '\n', so
    // the CR before it must add no token, neither after a comment nor after an operator.
    EXPECT_EQ(codes("% note\r1 g\r%_x\r2 G", nullptr, '\r'), lf);
    EXPECT_EQ(codes("% note\r\n1 g\r\n%_x\r\n2 G", nullptr, '\n'), lf);
    // The comparisons above would also hold if the three scans were wrong alike, so the LF list is
    // checked against codes written out by hand.
    EXPECT_EQ(lf, (std::vector<int>{VA_FLOAT, VA_GRAY_TINT_FILL, VA_FLOAT, VA_GRAY_TINT_STROKE}));
}

TEST(VectorArtParser, ActionTable)
{
    struct Case {
        const char* body;
        std::vector<std::string> calls;
    };
    // A grey becomes black as (1 - grey) * 255 cut to a whole number: 0.25 gives 191.25 and so
    // 191. "2 w" gives 9, a factor of 4.5. Stroking operators set type 4 and those that only fill
    // set type 0, in each case before the curve is added. v repeats the current point as its first
    // control point; y uses its end point as the second. n drops the path, so no type or curve
    // follows its points. Xk and XK leave the 0.5 unapplied and keep 255, where x and X give 127.
    const std::vector<Case> cases = {
        {"1.2 0 0 0 k", {"fill cmyk 50 0 0 0"}},
        {"0.5 g", {"fill cmyk 0 0 0 127"}},
        {"0.25 G", {"stroke cmyk 0 0 0 191"}},
        {"0 0 0 1 (Spot) 0.5 x", {"fill cmyk 0 0 0 127"}},
        {"1 0 0 0 (Spot) 0.5 X", {"stroke cmyk 127 0 0 0"}},
        {"0 0 0 1 (Spot) 0.5 1 Xk", {"fill cmyk 0 0 0 255"}},
        {"0 1 0 0 (Spot) 0.5 1 XK", {"stroke cmyk 0 255 0 0"}},
        {"0.1 0.2 0.3 0.4 1 0.5 0 Xa", {"fill cmyk 25 51 76 102 rgb 255 127 0"}},
        {"0 0 0 0 0 0 1 XA", {"stroke cmyk 0 0 0 0 rgb 0 0 255"}},
        {"1 0.5 0 Xa", {"fill rgb 255 127 0 255"}},
        {"0 0 1 XA", {"stroke rgb 0 0 255 255"}},
        {"2 w", {"thickness 9"}},
        {"1 XR", {}},
        {"*u *U", {"compound on", "compound off"}},
        {"* 1 0 0 0 k * *u", {"compound on"}},
        {"--5 0 m 1 1 l S", {"clear", "on 0 0", "on 1 1", "type 4", "curve"}},
        {"0 0 m 1 2 3 4 5 6 c b", {"clear", "on 0 0", "ctl 1 2", "ctl 3 4", "on 5 6", "type 4", "curve fill"}},
        {"0 0 m 1 2 3 4 5 6 C B", {"clear", "on 0 0", "ctl 1 2", "ctl 3 4", "on 5 6", "type 4", "curve fill"}},
        {"0 0 m 1 2 3 4 v s", {"clear", "on 0 0", "repeat ctl", "ctl 1 2", "on 3 4", "type 4", "curve"}},
        {"0 0 m 1 2 3 4 y f", {"clear", "on 0 0", "ctl 1 2", "ctl 3 4", "on 3 4", "type 0", "curve fill"}},
        {"0 0 m 1 1 L F", {"clear", "on 0 0", "on 1 1", "type 0", "curve fill"}},
        {"0 0 m 1 1 l h", {"clear", "on 0 0", "on 1 1", "type 0", "curve fill"}},
        {"0 0 m 1 1 l H", {"clear", "on 0 0", "on 1 1", "type 0", "curve fill"}},
        {"0 0 m 1 1 l n 0 0 m N", {"clear", "on 0 0", "on 1 1", "clear", "on 0 0"}},
        {"0 0 m 1 1 l Bb 1 (G 1) 1 2 3 4 5 6 7 8 9 10 Bg f",
         {"clear", "on 0 0", "on 1 1", "gradient (G 1) 1 2 3 4 5 6 7 8 9 10", "type 0", "curve fill"}},
        {"(junk) %AI5_BeginLayer\n1 1 1 1 0 0 0 79 128 255 0 50 Lb\nLB\n%AI5_EndLayer--", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Recorder r;
        // The trailer goes on a line of its own, so that a body ending in a word such as
        // %AI5_EndLayer-- is not joined to it.
        EXPECT_EQ(parse(std::string(c.body) + "\n%%PageTrailer\n", r), 0);
        EXPECT_EQ(r.calls, c.calls);
    }
}

TEST(VectorArtParser, Outcomes)
{
    struct Case {
        std::string body;
        int result;
        size_t calls;
    };
    // One round makes five calls: clear, two points, type and curve. 30000 rounds must therefore
    // leave 150000 calls, from a single parse.
    std::string many;
    for (int i = 0; i < 30000; ++i)
        many += "0 0 m 1 1 l S\n";
    // A failed parse does not take back its calls. "1 g 0 0 m 1 g" has already made three, the
    // fill, the clear and the point, when the second g stops it.
    const std::vector<Case> cases = {
        {"%%PageTrailer", 1, 0},            // at least one item is needed
        {"", 0, 0},                         // an empty body reads nothing and fails nothing
        {"1 g\n", 1, 1},                    // no trailer
        {"1 g\n%%PageTrailer\n((( 0 m\n", 0, 1},  // what follows the trailer is not read
        {"1 g 0 0 m 1 g\n%%PageTrailer", 1, 3},   // a colour inside a path: actions run stay run
        {"0 0 m 1 1 l\n%%PageTrailer", 1, 3},     // a path without its painting operator
        {many + "%%Trailer", 0, 30000 * 5},       // the list never fills the parser's stack
    };
    for (const Case& c : cases) {
        // The long body holds 420000 characters, so the trace shows just the first 40.
        SCOPED_TRACE(c.body.substr(0, 40));
        Recorder r;
        EXPECT_EQ(parse(c.body, r), c.result);
        EXPECT_EQ(r.calls.size(), c.calls);
    }
}

TEST(VectorArtParser, PostScriptNumberForms)
{
    // Every way PostScript writes a number is one number, and the dash
    // operator takes any number form after its array.
    const std::string path = "0 0 m 1 1 l S";
    // The calls of path alone. The dash rows expect exactly this list, which shows that neither
    // the array nor the number after it reaches the builder.
    const std::vector<std::string> stroke = {"clear", "on 0 0", "on 1 1", "type 4", "curve"};
    struct Case {
        std::string body;
        int result;
        std::vector<std::string> calls;
    };
    // A radix number is base#digits: 16#FF is 255, 2#101 is 5, 8#17 is 15 and 36#z is 35. G is no
    // digit of base 16 and 37 is past the largest base, so both rows fail before a call is made.
    // In the clipping rows h must not paint at once, though in the action table it ends a path as
    // a fill: the W after it turns the path into a clip, and its points are followed by the next
    // path's clear.
    const std::vector<Case> cases = {
        {"[] 0.0000 d\n" + path, 0, stroke},
        {"[]0 d\n" + path, 0, stroke},
        {"[] 0 d\n" + path, 0, stroke},
        {"[3 2.5] 0.5 d\n" + path, 0, stroke},
        {"[] -1 d\n" + path, 0, stroke},
        {"1.0 i 0 J 0 j 1.0 w 10.0 M [] 0 d\n" + path, 0, {"thickness 4.5", "clear", "on 0 0", "on 1 1", "type 4", "curve"}},
        {".5 g", 0, {"fill cmyk 0 0 0 127"}},
        {"+.5 g", 0, {"fill cmyk 0 0 0 127"}},
        {"-.5 0 m 5. -5. l S", 0, {"clear", "on -0.5 0", "on 5 -5", "type 4", "curve"}},
        {"1e0 g", 0, {"fill cmyk 0 0 0 0"}},
        {"1E2 2.5e-1 m 1.0E+1 +3 l S", 0, {"clear", "on 100 0.25", "on 10 3", "type 4", "curve"}},
        {"16#FF 2#101 m 8#17 36#z l S", 0, {"clear", "on 255 5", "on 15 35", "type 4", "curve"}},
        {"16#FG g", 1, {}},
        {"37#1 g", 1, {}},
        // A clipping path ("h W n", "W n") bounds what follows and is no shape.
        {"0 0 m 1 0 l 1 1 l h W\nn\n" + path, 0,
         {"clear", "on 0 0", "on 1 0", "on 1 1", "clear", "on 0 0", "on 1 1", "type 4", "curve"}},
        {"0 0 m 1 0 l W n\n" + path, 0, {"clear", "on 0 0", "on 1 0", "clear", "on 0 0", "on 1 1", "type 4", "curve"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Recorder r;
        EXPECT_EQ(parse(c.body + "\n%%PageTrailer\n", r), c.result);
        EXPECT_EQ(r.calls, c.calls);
    }
}

TEST(VectorArtParser, WhereAParseStops)
{
    struct Case {
        std::string body;
        // Counted in bytes from 0 at the start of the stream.
        long long offset;
        std::string token;
        bool atEnd;
    };
    // In the first row "1 g" and its line end take 4 bytes, "0 0 m" and its line end 6, and "1 " 2
    // more, so the second g stands at 12. At the end of the input the token is empty and the
    // offset is the length of the body, here 16. A malformed number is named whole, from its first
    // byte.
    const std::vector<Case> cases = {
        {"1 g\n0 0 m\n1 g S\n%%PageTrailer\n", 12, "g", false},
        {"1 g\n0 0 m (a long text that is cut where it is named by its first forty bytes) S\n", 10, "(a long text that is cut where it is nam", false},
        {"1 g\n0 0 m 1 1 l\n", 16, "", true},
        {"1 g\n16#Z1 g\n%%PageTrailer", 4, "16#Z1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Recorder r;
        MemoryFile in(c.body);
        VA_ParseStop stop;
        EXPECT_EQ(VA_Parse(in.file, '\n', r, &stop), 1);
        EXPECT_EQ(stop.offset, c.offset);
        EXPECT_EQ(stop.token, c.token);
        EXPECT_EQ(stop.atEnd, c.atEnd);
    }
}

TEST(VectorArtParser, ColourBytes)
{
    struct Case {
        float value, factor;
        int byte;
    };
    // The product is cut to a whole number and its low byte kept, not clamped: 1.2 * 255 is 306
    // and gives 306 - 256 = 50, and -306 gives -306 + 512 = 206. Products as large as 1e30 * 255
    // give 0.
    const std::vector<Case> cases = {
        {1.2f, 255.0f, 50}, {1.0f, 255.0f, 255}, {0.5f, 255.0f, 127}, {-1.2f, 255.0f, 206},
        {1e30f, 255.0f, 0}, {-1e30f, 255.0f, 0}, {0.0f, 127.5f, 0}, {1.0f, 127.5f, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(VA_ColorByte(c.value, c.factor)), c.byte) << c.value << " x " << c.factor;
}

TEST(VectorArtParser, ParsesRunSideBySide)
{
    // Each parse carries its own scanner and builder: one started inside
    // another's action finishes and leaves the outer one intact.
    class Nested : public Recorder {
    public:
        // The m operator of the outer parse leads here, so the inner parse starts and ends while
        // the outer one is halfway through its body. The outer "clear" is recorded after that.
        void ClearPath() override
        {
            Recorder inner;
            innerResult = parse("0.5 g\n%%PageTrailer", inner);
            innerCalls = inner.calls;
            Recorder::ClearPath();
        }
        // Stays -1 if the inner parse is not reached, which the check for 0 then reports.
        int innerResult = -1;
        std::vector<std::string> innerCalls;
    };
    Nested outer;
    EXPECT_EQ(parse("0 0 m 1 1 l S\n%%PageTrailer", outer), 0);
    EXPECT_EQ(outer.innerResult, 0);
    EXPECT_EQ(outer.innerCalls, std::vector<std::string>{"fill cmyk 0 0 0 127"});
    EXPECT_EQ(outer.calls, (std::vector<std::string>{"clear", "on 0 0", "on 1 1", "type 4", "curve"}));
}

} // namespace
