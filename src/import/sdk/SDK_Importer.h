#pragma once
// The importer plug-in interface: what a separately built plug-in sees of the
// program. This header stands alone (the C++ standard library only) so that a
// plug-in can be built from it without the program's sources.
//
// ABI (a binary contract with plug-ins built apart, so nothing here may move):
// - Linux x86-64, the Itanium C++ ABI as g++ 12 and clang follow it, libstdc++
//   with the C++11 ABI (_GLIBCXX_USE_CXX11_ABI=1). A plug-in must be built
//   with a compatible compiler and standard library.
// - Classes are passed as plain object pointers and called through their
//   virtual tables; the order of the virtual functions in each class below is
//   the slot order and must never change. Overloads keep the order written.
// - std::vector<double> is passed by value (SDK_BitmapFactory::AddBitmap):
//   the caller builds it, the callee destroys it, both with libstdc++.
// - Records have the exact layouts given, with natural alignment (no packing).
// - The entry point is a C symbol: extern "C" void SDKImporterInit(SDK_Framework*),
//   called once on the GUI thread right after the library is loaded; the
//   plug-in registers its importers from inside it. A plug-in exports that
//   symbol alone.
// - Text: names given to factories are NUL-terminated UTF-16
//   (const unsigned short*); descriptions, extensions and palette names are
//   NUL-terminated 8-bit text decoded as UTF-8. The host copies every text and
//   pixel buffer during the call that receives it.
// - Ownership: importer objects belong to the plug-in; the host keeps bare
//   pointers and never deletes them. Factories belong to the host, live for
//   one file and are lent to Import; the plug-in keeps no pointer to them
//   after Import returns. The framework, palette manager and message handler
//   live until the program ends. Palettes and colours belong to the project.
// - Handles are opaque: a plug-in never looks inside them and never frees
//   them. Palette and colour handles stay valid until the project closes,
//   shaders until the drawing factory goes, layers and strokes until the
//   drawing is ended.

#include <cstdint>
#include <vector>

// A full POSIX path as UTF-16 code units, NUL-terminated; longer paths are
// cut to their first 1023 units.
struct SDK_FileSpec {
    enum { kMaxUnits = 1024 };
    unsigned short path[kMaxUnits];
};

template <class T>
struct SDK_RGBA_Base {
    T red;
    T green;
    T blue;
    T alpha;
};

// Rows top to bottom, each row left to right.
template <class T>
struct SDK_Image_Base {
    SDK_Image_Base(int32_t w, int32_t h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0))
    {
    }
    int32_t width;
    int32_t height;
    std::vector<SDK_RGBA_Base<T>> pixels;
};

struct SDK_Point {
    float x;
    float y;
};

// A 2D affine matrix in the program's own layout, member for member:
// x' = a*x + c*y + e, y' = b*x + d*y + f.
struct SDK_Matrix2x3 {
    double a;
    double b;
    double c;
    double d;
    double e;
    double f;
};

struct SDK_box {
    SDK_box(bool isEmpty, double x0, double y0, double x1, double y1)
        : empty(isEmpty), x0(static_cast<float>(x0)), y0(static_cast<float>(y0)), x1(static_cast<float>(x1)),
          y1(static_cast<float>(y1))
    {
    }
    bool empty;
    float x0;
    float y0;
    float x1;
    float y1;
};

// kind 0 radial, any other value linear; stop count 0 to 8: only that many
// entries of the two arrays mean anything.
struct SDK_Gradient {
    enum { kMaxStops = 8 };
    int32_t kind;
    int32_t count;
    SDK_RGBA_Base<unsigned char> colors[kMaxStops];
    float positions[kMaxStops];

    // Fewer stops first; then stop by stop, position, then red, green, blue,
    // alpha. The kind does not take part.
    bool operator<(const SDK_Gradient& o) const
    {
        if (count != o.count)
            return count < o.count;
        const int n = count < 0 ? 0 : (count > kMaxStops ? int(kMaxStops) : count);
        for (int i = 0; i < n; ++i) {
            if (positions[i] != o.positions[i])
                return positions[i] < o.positions[i];
            const SDK_RGBA_Base<unsigned char>& p = colors[i];
            const SDK_RGBA_Base<unsigned char>& q = o.colors[i];
            if (p.red != q.red)
                return p.red < q.red;
            if (p.green != q.green)
                return p.green < q.green;
            if (p.blue != q.blue)
                return p.blue < q.blue;
            if (p.alpha != q.alpha)
                return p.alpha < q.alpha;
        }
        return false;
    }
};

// Opaque handles.
struct SDK_Palette;
struct SDK_ColorID;
struct SDK_GradientID;
struct SDK_TextureID;
struct SDK_ShaderID;
struct SDK_LayerID;
struct SDK_StrokeID;

class SDK_DrawingImporter;
class SDK_BitmapImporter;
class SDK_MovieImporter;
class SDK_MessageHandler;
class SDK_PaletteManager;
class SDK_Framework;

class SDK_MessageHandler {
public:
    // Stored with a message, never interpreted by the host.
    enum MessageFlags : int32_t { kInfo = 0, kWarning = 1, kError = 2 };
    enum UnsupportedFeature : int32_t {
        kText = 0,
        kEvenOddClipping = 1,
        kEvenOddFilling = 2,
        kLineJoin = 3,
        kLineCap = 4,
        kLineDash = 5,
        kShadingType = 6,
        kImageMasking = 7,
        kOther = 8
    };
    virtual ~SDK_MessageHandler() {}
    virtual void HandleMessage(MessageFlags flags, const unsigned short* text) = 0;
    virtual void HandleUnsupportedFeatureWarning(UnsupportedFeature feature) = 0;
};

class SDK_PaletteManager {
public:
    virtual ~SDK_PaletteManager() {}
    virtual SDK_Palette* FindOrAddPalette(const char* name) = 0;
    virtual SDK_Palette* AddPalette(const char* name) = 0;
    virtual SDK_ColorID* FindOrAddColor(SDK_Palette* palette, const SDK_RGBA_Base<unsigned char>& rgba) = 0;
    virtual SDK_ColorID* AddColor(SDK_Palette* palette, const SDK_RGBA_Base<unsigned char>& rgba) = 0;
    virtual SDK_GradientID* FindOrAddGradient(SDK_Palette* palette, const SDK_Gradient& gradient) = 0;
    virtual SDK_GradientID* AddGradient(SDK_Palette* palette, const SDK_Gradient& gradient) = 0;
    virtual SDK_TextureID* AddTexture(SDK_Palette* palette, int width, int height,
                                      const SDK_RGBA_Base<unsigned char>* pixels, bool tiled) = 0;
};

class SDK_Framework {
public:
    virtual ~SDK_Framework() {}
    virtual void RegisterDrawingImporter(SDK_DrawingImporter* importer) = 0;
    virtual void UnregisterDrawingImporter(SDK_DrawingImporter* importer) = 0;
    virtual void RegisterMovieImporter(SDK_MovieImporter* importer) = 0;
    virtual void UnregisterMovieImporter(SDK_MovieImporter* importer) = 0;
    virtual void RegisterBitmapImporter(SDK_BitmapImporter* importer) = 0;
    virtual void UnregisterBitmapImporter(SDK_BitmapImporter* importer) = 0;
    virtual SDK_MessageHandler* GetMessageHandler() = 0;
    virtual SDK_PaletteManager* GetPaletteManager() = 0;
};

class SDK_CancellableInterface {
public:
    virtual void SetCancelled(bool cancelled) = 0;
};

// Built by the host, lent to a bitmap importer for one file.
class SDK_BitmapFactory {
public:
    virtual SDK_Framework* GetFramework() = 0;
    virtual bool CancelImport() = 0;
    // values: x offset, y offset, x scale, y scale (at least four).
    virtual void AddBitmap(const unsigned short* name, int width, int height, std::vector<double> values,
                           bool visible, const SDK_RGBA_Base<unsigned char>* pixels) = 0;
    virtual void AddBitmap(const unsigned short* name, int width, int height, std::vector<double> values,
                           bool visible, const SDK_RGBA_Base<short>* pixels) = 0;
    virtual ~SDK_BitmapFactory() {}
};

// Built by the host, lent to a drawing importer for one file. No virtual
// destructor: plug-ins never delete it.
class SDK_DrawingFactory {
public:
    enum StrokeSide : int32_t { kSide0 = 0, kSide1 = 1 };
    // The line types 0 to 4.
    enum StrokeStyle : int32_t { kStyle0 = 0, kStyle1 = 1, kStyle2 = 2, kStyle3 = 3, kStyle4 = 4 };

    virtual void BeginDrawing() = 0;
    virtual void EndDrawing(const unsigned short* name) = 0;
    virtual bool MultiLayerEnabled() = 0;
    virtual void BeginLayer() = 0;
    virtual void EndLayer(const unsigned short* name) = 0;
    virtual void SetCurrentColor(StrokeSide side, const SDK_ColorID* color) = 0;
    virtual void SetCurrentColor(StrokeSide side, const SDK_GradientID* gradient, const SDK_Matrix2x3& matrix) = 0;
    virtual void SetCurrentColor(StrokeSide side, const SDK_TextureID* texture, const SDK_Matrix2x3& matrix) = 0;
    virtual void SetCurrentStrokeStyle(StrokeStyle style) = 0;
    virtual void SetCurrentStrokeColor(const SDK_ColorID* color) = 0;
    virtual void SetCurrentStrokeWidth(float width) = 0;
    virtual SDK_StrokeID* AddStroke(SDK_LayerID* layer, int count, const int* knots, SDK_Point* points) = 0;
    virtual SDK_StrokeID* copyStroke(SDK_LayerID* layer, SDK_StrokeID* stroke) = 0;
    virtual int getLayerType(SDK_LayerID* layer) = 0;
    virtual void beginOperations() = 0;
    virtual SDK_LayerID* createLayerAbove(int type) = 0;
    virtual void endOperations() = 0;
    virtual SDK_LayerID* getDrawingLayer(int index) = 0;
    virtual int getNumLayer() = 0;
    virtual SDK_StrokeID* getFirstStroke(SDK_LayerID* layer) = 0;
    virtual SDK_StrokeID* getNextStroke(SDK_LayerID* layer, SDK_StrokeID* stroke) = 0;
    virtual SDK_ShaderID* createShaderWith(const SDK_ColorID* color) = 0;
    virtual SDK_ShaderID* createShaderWith(const SDK_GradientID* gradient, const SDK_Matrix2x3& matrix) = 0;
    virtual SDK_ShaderID* createShaderWith(const SDK_TextureID* texture, const SDK_Matrix2x3& matrix) = 0;
    virtual SDK_ShaderID* createEraser() = 0;
    virtual SDK_Framework* GetFramework() = 0;
    virtual double GetModelWidth() = 0;
    virtual double GetRoundingQuantum() = 0;
    virtual bool CancelImport() = 0;
    virtual SDK_box getModelBox() = 0;
    virtual void changeLineStyle(SDK_StrokeID* stroke, StrokeStyle style) = 0;
    virtual void setShader(SDK_StrokeID* stroke, StrokeSide side, SDK_ShaderID* shader) = 0;
    virtual SDK_ShaderID* getCurrentColor(StrokeSide side) = 0;
    virtual void getStrokeData(SDK_StrokeID* stroke) = 0;
    virtual SDK_StrokeID* InsertStroke(SDK_LayerID* layer) = 0;
    virtual void setCurrentShader(StrokeSide side, SDK_ShaderID* shader) = 0;
    virtual SDK_ShaderID* createClipShader() = 0;
    virtual void clearStrokeData() = 0;
    virtual void AppendPoint(const SDK_Point& point, bool knot) = 0;
    virtual bool closePath() = 0;
};

// Implemented by plug-ins. SetCancelled comes first (the first base).
class SDK_DrawingImporter : public SDK_CancellableInterface {
public:
    // 0 or more: the file was read; negative: failure.
    virtual int32_t Import(const SDK_FileSpec& file, SDK_DrawingFactory& factory) = 0;
    virtual const char* GetFileDescription() = 0;
    virtual int32_t GetNumFileExtensions() = 0;
    // Without the dot.
    virtual const char* GetExtension(int index) = 0;
};

class SDK_BitmapImporter {
public:
    // The number of images read; 0 or less: nothing imported.
    virtual int32_t Import(const SDK_FileSpec& file, SDK_BitmapFactory& factory, bool layers) = 0;
    virtual const char* GetFileDescription() = 0;
    virtual int32_t GetNumFileExtensions() = 0;
    virtual const char* GetExtension(int index) = 0;
    virtual ~SDK_BitmapImporter() {}
};

// Only registered and unregistered; the host calls nothing of it.
class SDK_MovieImporter {
public:
    virtual ~SDK_MovieImporter() {}
};

extern "C" {
typedef void (*SDK_ImporterInitProc)(SDK_Framework* framework);
}
