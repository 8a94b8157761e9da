%{
// The vector-art grammar: an LALR(1) parser whose rule actions build paths,
// colours and gradients through the builder. The list of items is
// left-recursive, so the stack stays a few entries deep however long the
// body is. Comments name the rule each alternative stands for.
#include "import/vectorart/VA_ScanContext.h"
#include "import/vectorart/IM_ColorPalette.h"

#include <cstring>
%}

%code requires {
#include <string>
class VA_Builder;
}

%code provides {
int va_yylex(VA_YYSTYPE* value, void* scanner);
}

%code {
namespace {

void va_yyerror(void*, VA_Builder&, const char*) {}

IM_CMYK cmyk(float c, float m, float y, float k, float factor)
{
    return IM_CMYK(VA_ColorByte(c, factor), VA_ColorByte(m, factor), VA_ColorByte(y, factor), VA_ColorByte(k, factor));
}

CM_Rgba rgba(float r, float g, float b)
{
    return CM_Rgba(VA_ColorByte(r, 255.0f), VA_ColorByte(g, 255.0f), VA_ColorByte(b, 255.0f), 255);
}

} // namespace

#define CHECK_REFUSED() do { if (builder.Refused()) YYABORT; } while (0)
}

%define api.pure full
%define api.prefix {va_yy}
%define api.token.prefix {TOK_}
%lex-param {void* scanner}
%parse-param {void* scanner} {VA_Builder& builder}

%union {
    float f;
    std::string* s;
}

%token INTEGER 257
%token <f> FLOAT 258
%token <s> PCHAR 259
%token DOUBLE 260
%token BEGIN_LAYER_TAG 261
%token END_LAYER_TAG 262
%token LB 263
%token BEGIN_LAYER 264
%token END_LAYER 265
%token PAGE_TRAILER 266
%token GRAY_TINT_STROKE 267
%token GRAY_TINT_FILL 268
%token LINE_TO_l 269
%token LINE_WIDTH 270
%token FILL_RULE 271
%token LINE_TO_L 272
%token NEW_PATH 273
%token CLOSE_PATH 274
%token BEGIN_GRAD 275
%token GRAD_DATA 276
%token FILL_COLOR 277
%token CONTOUR_COLOR 278
%token MOVE_TO 279
%token CLOSE 280
%token CURVE_TO_c 281
%token CURVE_TO_C 282
%token CURVE_TO_v 283
%token CURVE_TO_y 284
%token FILL_COLOR_RGB 285
%token CONTOUR_COLOR_RGB 286
%token CLOSE_S 287
%token GROUP 288
%token UNGROUP 289
%token CLIP 290

%destructor { delete $$; } <s>

%start layerStart

%%

layerStart
    : layerList PAGE_TRAILER                            { YYACCEPT; /* 1: the first trailer after an item ends the parse */ }
    | %empty                                            { /* 2 */ }
    ;

layerList
    : layerInfo
    | layerList layerInfo
    ;

layerInfo
    : colorInfo | bezierInfo | NEW_PATH | fillRule | setLineWidth | CLOSE_PATH | group | junkText | layerEnd | layerBegin
    | CLIP                                              /* a clip with no path of its own */
    ;

layerBegin
    : BEGIN_LAYER_TAG BEGIN_LAYER                       /* 13 */
    ;

layerEnd
    : END_LAYER END_LAYER_TAG                           /* 14 */
    ;

colorInfo
    : FLOAT FLOAT FLOAT FLOAT CONTOUR_COLOR             { /* 15 */ const IM_CMYK c = cmyk($1, $2, $3, $4, 255.0f);
                                                          builder.SetColor(VA_Builder::eStroke, &c, nullptr); }
    | FLOAT FLOAT FLOAT FLOAT PCHAR FLOAT CONTOUR_COLOR { /* 16 */ const IM_CMYK c = cmyk($1, $2, $3, $4, (1.0f - $6) * 255.0f);
                                                          builder.SetColor(VA_Builder::eStroke, &c, nullptr); delete $5; }
    | FLOAT FLOAT FLOAT FLOAT FILL_COLOR                { /* 17 */ const IM_CMYK c = cmyk($1, $2, $3, $4, 255.0f);
                                                          builder.SetColor(VA_Builder::eFill, &c, nullptr); }
    | FLOAT FLOAT FLOAT FLOAT PCHAR FLOAT FILL_COLOR    { /* 18 */ const IM_CMYK c = cmyk($1, $2, $3, $4, (1.0f - $6) * 255.0f);
                                                          builder.SetColor(VA_Builder::eFill, &c, nullptr); delete $5; }
    | FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FILL_COLOR_RGB
                                                        { /* 19 */ const IM_CMYK c = cmyk($1, $2, $3, $4, 255.0f);
                                                          const CM_Rgba v = rgba($5, $6, $7);
                                                          builder.SetColor(VA_Builder::eFill, &c, &v); }
    | FLOAT FLOAT FLOAT FILL_COLOR_RGB                  { /* 20 */ const CM_Rgba v = rgba($1, $2, $3);
                                                          builder.SetColor(VA_Builder::eFill, &v); }
    | FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT CONTOUR_COLOR_RGB
                                                        { /* 21 */ const IM_CMYK c = cmyk($1, $2, $3, $4, 255.0f);
                                                          const CM_Rgba v = rgba($5, $6, $7);
                                                          builder.SetColor(VA_Builder::eStroke, &c, &v); }
    | FLOAT FLOAT FLOAT CONTOUR_COLOR_RGB               { /* 22 */ const CM_Rgba v = rgba($1, $2, $3);
                                                          builder.SetColor(VA_Builder::eStroke, &v); }
    | FLOAT GRAY_TINT_FILL                              { /* 23 */ const IM_CMYK c(0, 0, 0, VA_ColorByte(1.0f - $1, 255.0f));
                                                          builder.SetColor(VA_Builder::eFill, &c, nullptr); }
    | FLOAT GRAY_TINT_STROKE                            { /* 24 */ const IM_CMYK c(0, 0, 0, VA_ColorByte(1.0f - $1, 255.0f));
                                                          builder.SetColor(VA_Builder::eStroke, &c, nullptr); }
    | FLOAT FLOAT FLOAT FLOAT PCHAR FLOAT FLOAT FILL_COLOR
                                                        { /* 25 */ const IM_CMYK c = cmyk($1, $2, $3, $4, 255.0f);
                                                          builder.SetColor(VA_Builder::eFill, &c, nullptr); delete $5; }
    | FLOAT FLOAT FLOAT FLOAT PCHAR FLOAT FLOAT CONTOUR_COLOR
                                                        { /* 26 */ const IM_CMYK c = cmyk($1, $2, $3, $4, 255.0f);
                                                          builder.SetColor(VA_Builder::eStroke, &c, nullptr); delete $5; }
    ;

bezierInfo
    : FLOAT FLOAT MOVE_TO                               { /* 27 */ builder.ClearPath();
                                                          builder.InsertPointIntoPath($1, $2, true); CHECK_REFUSED(); }
      points gradient close                             /* 28 */
    ;

gradient
    : BEGIN_GRAD gradientdata                           /* 29 */
    | %empty                                            /* 30 */
    ;

gradientdata
    : FLOAT PCHAR FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT GRAD_DATA
                                                        { /* 31 */ builder.ProcessGradient(*$2, $3, $4, $5, $6,
                                                              GR_Vector2d($7, $8), GR_Vector2d($9, $10), GR_Point2d($11, $12));
                                                          delete $2; CHECK_REFUSED(); }
    ;

close
    : CLOSE                                             { /* 32 */ builder.SetLineType(4); builder.AddCurveToList(true, false); }
    | CLOSE_S                                           { /* 33 */ builder.SetLineType(4); builder.AddCurveToList(false, false); }
    | NEW_PATH                                          /* 34 */
    | CLOSE_PATH                                        { /* 35 */ builder.SetLineType(0); builder.AddCurveToList(true, false); }
    | CLIP                                              /* a clipping path bounds what follows; it is not a shape */
    ;

points
    : points bezierPoint                                /* 36 */
    | points rectPoint                                  /* 37 */
    | %empty                                            /* 38 */
    ;

bezierPoint
    : FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT CURVE_TO_c    { /* 39 */ builder.InsertPointIntoPath($1, $2, false);
                                                          builder.InsertPointIntoPath($3, $4, false);
                                                          builder.InsertPointIntoPath($5, $6, true); CHECK_REFUSED(); }
    | FLOAT FLOAT LINE_TO_l                             { /* 40 */ builder.InsertPointIntoPath($1, $2, true); CHECK_REFUSED(); }
    | FLOAT FLOAT FLOAT FLOAT CURVE_TO_v                { /* 41 */ builder.RepeatPointOnPath(false);
                                                          builder.InsertPointIntoPath($1, $2, false);
                                                          builder.InsertPointIntoPath($3, $4, true); CHECK_REFUSED(); }
    | FLOAT FLOAT FLOAT FLOAT CURVE_TO_y                { /* 42 */ builder.InsertPointIntoPath($1, $2, false);
                                                          builder.InsertPointIntoPath($3, $4, false);
                                                          builder.InsertPointIntoPath($3, $4, true); CHECK_REFUSED(); }
    ;

rectPoint
    : FLOAT FLOAT LINE_TO_L                             { /* 43 */ builder.InsertPointIntoPath($1, $2, true); CHECK_REFUSED(); }
    | FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT CURVE_TO_C    { /* 44 */ builder.InsertPointIntoPath($1, $2, false);
                                                          builder.InsertPointIntoPath($3, $4, false);
                                                          builder.InsertPointIntoPath($5, $6, true); CHECK_REFUSED(); }
    ;

setLineWidth
    : FLOAT LINE_WIDTH                                  { /* 45 */ builder.SetLineThickness($1 * 4.5f); }
    ;

fillRule
    : FLOAT FILL_RULE                                   /* 46 */
    ;

group
    : GROUP                                             { /* 47 */ builder.SetCompound(true); }
    | UNGROUP                                           { /* 48 */ builder.SetCompound(false); }
    ;

junkText
    : PCHAR                                             { /* 49 */ delete $1; }
    ;

%%

unsigned char VA_ColorByte(float value, float factor)
{
    const float product = value * factor;
    // Past the 32-bit range a float is a multiple of 256: its low byte is 0.
    if (!(product > -2147483648.0f && product < 2147483648.0f))
        return 0;
    return static_cast<unsigned char>(static_cast<long long>(product) & 0xFF);
}

char VA_EndOfLine(std::FILE* file)
{
    const long start = std::ftell(file);
    std::rewind(file);
    char block[65536];
    char eol = '\r';
    size_t n;
    while (eol == '\r' && (n = std::fread(block, 1, sizeof block, file)) > 0)
        if (std::memchr(block, '\n', n))
            eol = '\n';
    std::clearerr(file);
    std::fseek(file, start < 0 ? 0 : start, SEEK_SET);
    return eol;
}
