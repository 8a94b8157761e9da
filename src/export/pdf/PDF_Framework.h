#pragma once
// The PDF library (libharu) opened at run time and bound function by
// function; it is not linked. A library missing any function the page
// operations need counts as absent. PDF_Canvas is what the drawing export
// draws with: paths in page points, y growing downwards from the top.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct PDF_GradientStop {
    float position = 0.0f;
    int32_t red = 0, green = 0, blue = 0, alpha = 255;
};

class PDF_Canvas {
public:
    // A gradient's stop table holds at most this many stops.
    static constexpr int kMaxStops = 8;

    virtual ~PDF_Canvas() = default;
    // False when nothing can be written at path.
    virtual bool Open(const QString& path) = 0;
    // The page box [0 0 width height] and the field box, both in points
    // counted from the page's lower left corner.
    virtual void NewPage(int width, int height, int fieldX0, int fieldY0, int fieldX1, int fieldY1) = 0;
    // Writes the file; false when it could not be written.
    virtual bool Close() = 0;
    virtual void SetFillColor(int r, int g, int b, int a) = 0;
    virtual void SetLineColor(int r, int g, int b, int a) = 0;
    virtual void SetLineStart(int x, int y) = 0;
    virtual void AddLineSegment(int x, int y) = 0;
    virtual void AddCubicCurveSegment(int x, int y, int c1x, int c1y, int c2x, int c2y) = 0;
    virtual void CloseLine() = 0;
    virtual void EndLine() = 0;
    virtual void StrokeLine() = 0;
    virtual void FillLine() = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetLineCap(int cap) = 0;
    virtual void SetLineJoin(int join) = 0;
    // kind 0 linear, 1 radial; at most kMaxStops stops are kept.
    virtual void DefineGradientFill(const QString& name, int kind, const std::vector<PDF_GradientStop>& stops) = 0;
    // matrix: gradient space to page points (a b c d e f: x' = a x + c y + e).
    virtual void FillWithGradient(const QString& name, const float matrix[6]) = 0;
};

class PDF_Framework {
public:
    // Where the library is looked for: the program's own library folders
    // first, then its soname on the system library path (never the working
    // folder).
    static QStringList DefaultCandidates();
    // Replaces the default places (tests: a library path without it); an
    // empty list restores them.
    static void SetCandidates(const QStringList& candidates);
    // True at once when loaded; otherwise tries each candidate in order and
    // binds every function. A missing function unloads the library.
    static bool initFramework(const QStringList& candidates);
    static bool initFramework() { return initFramework(DefaultCandidates()); }
    static bool frameworkIsValid();
    // The loader's last complaint and the path last tried.
    static QString lastError();
    static QString lastPath();
    // Unloads the library (tests).
    static void closeFramework();
    // A canvas writing through the loaded library; null while not loaded.
    static std::unique_ptr<PDF_Canvas> NewCanvas();
};
