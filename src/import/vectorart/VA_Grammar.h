#pragma once
// The scanner and parser of vector-art bodies (the PostScript-based drawing
// body of a vector-art file, from its first layer on). They are generated at
// build time by flex (VA_Scanner.l) and bison (VA_Parser.y); this header is
// all the rest of the program sees of them.
//
// The scanner is reentrant and the parser pure: each parse carries its own
// state and its own builder, so parses never share anything and may run side
// by side.
//
// Input is read in blocks of at most 8192 bytes; each block has its line ends
// folded as it is read (the file's end-of-line character '\r': every '\r'
// becomes '\n'; '\n': a '\r' directly before a '\n' becomes '\n').

#include "core/geometry/CM_Rgba.h"
#include "core/strings/UT_String.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstdio>
#include <string>
#include <vector>

class IM_CMYK;

// Token codes (0 is the end of input).
enum VA_TokenCode : int {
    VA_INTEGER = 257, VA_FLOAT, VA_PCHAR, VA_DOUBLE, VA_BEGIN_LAYER_TAG, VA_END_LAYER_TAG, VA_LB, VA_BEGIN_LAYER,
    VA_END_LAYER, VA_PAGE_TRAILER, VA_GRAY_TINT_STROKE, VA_GRAY_TINT_FILL, VA_LINE_TO_l, VA_LINE_WIDTH,
    VA_FILL_RULE, VA_LINE_TO_L, VA_NEW_PATH, VA_CLOSE_PATH, VA_BEGIN_GRAD, VA_GRAD_DATA, VA_FILL_COLOR,
    VA_CONTOUR_COLOR, VA_MOVE_TO, VA_CLOSE, VA_CURVE_TO_c, VA_CURVE_TO_C, VA_CURVE_TO_v, VA_CURVE_TO_y,
    VA_FILL_COLOR_RGB, VA_CONTOUR_COLOR_RGB, VA_CLOSE_S, VA_GROUP, VA_UNGROUP, VA_CLIP
};

// What the parser's rule actions build with: the reader, or a recorder in tests.
class VA_Builder {
public:
    enum ColorStyle : int { eStroke = 1, eFill = 2 };

    virtual ~VA_Builder() = default;
    // A colour for strokes or fills, keyed by its CMYK value (rgba, when
    // given, is the colour itself), or by its RGBA value alone.
    virtual void SetColor(ColorStyle style, const IM_CMYK* cmyk, const CM_Rgba* rgba) = 0;
    virtual void SetColor(ColorStyle style, const CM_Rgba* rgba) = 0;
    // A new path begins (moveto).
    virtual void ClearPath() = 0;
    virtual void InsertPointIntoPath(double x, double y, bool onCurve) = 0;
    virtual void RepeatPointOnPath(bool onCurve) = 0;
    virtual void SetLineType(int type) = 0;
    virtual void SetLineThickness(float thickness) = 0;
    // The path ends: filled (with the fill colour) or not.
    virtual void AddCurveToList(bool fill, bool second) = 0;
    virtual void SetCompound(bool on) = 0;
    virtual void ProcessGradient(const std::string& name, float xOrigin, float yOrigin, float angle, float length,
                                 const GR_Vector2d& ab, const GR_Vector2d& cd, const GR_Point2d& txty) = 0;
    // A feature the scanner skips with a message ("Raster Objects", "Swatch", "Text").
    virtual void AddErrorMsg(const UT_String& text) = 0;
    // True once the builder met a value it refuses: the parse then ends as
    // a syntax error.
    virtual bool Refused() const { return false; }
};

struct VA_Token {
    int code = 0;
    float value = 0.0f;     // FLOAT
    std::string text;       // PCHAR
};

// The end-of-line character of a file: '\n' unless it holds no '\n' at all.
char VA_EndOfLine(std::FILE* file);

// Where a parse stopped: the offset from the parse's start of the token it
// could not take and the token's first bytes, or the end of the input.
struct VA_ParseStop {
    long long offset = 0;
    std::string token;
    bool atEnd = false;
};

// Parses from the file's position to the first page trailer after at least
// one item: 0 accepted, 1 syntax error (or a value the builder refused),
// 2 out of memory or unreadable input. stop, when given, says where it ended.
int VA_Parse(std::FILE* in, char eol, VA_Builder& builder, VA_ParseStop* stop = nullptr);

// The tokens of the input from the file's position to its end (tests).
std::vector<VA_Token> VA_Tokenize(std::FILE* in, char eol, VA_Builder* builder);

// A colour byte: value times factor in single precision, truncated toward
// zero and reduced to its low 8 bits (values past the 32-bit range give 0).
unsigned char VA_ColorByte(float value, float factor);
