#pragma once
// The drawing factory lent to a drawing importer plug-in for one file. The
// plug-in opens drawings (pages), in multi-layer mode one drawing per layer,
// creates layers, sets the current line style and side colours, and adds
// strokes from point lists. The factory keeps every finished drawing, grouped
// by the page it belongs to; InsertDrawings then puts them into exposure-sheet
// cells: whole pages into consecutive frames of the current element, layer
// drawings into elements named after it ("Walk (1)", "Walk (p.2-1)", ...),
// each step undoable.
//
// Strokes are made through the edit facade. A plug-in normally wraps its
// strokes in beginOperations/endOperations; a stroke added outside a batch is
// carried out at once in a batch of its own, and a batch still open when a
// drawing ends is closed then, so no stroke is left pending.
//
// Shaders handed out stay alive until the factory goes. Layer and stroke
// handles a plug-in passes back are looked up among the open drawing's
// layers and strokes first: a batch's clean-up may have removed what a handle
// named (a layer left empty, a stroke without colour), and such a handle is
// then refused instead of followed.

#include "import/sdk/SDK_Importer.h"

#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_Geometry.h"

#include <list>
#include <memory>
#include <utility>
#include <vector>

class AS_CellIterator;
class CAnimationSetObj;
class CGraphicOps;
class CM_BaseColorObj;
class GR_Color;
class GR_Layer;
class GR_VectorDrawingObj;
class PL_FileSpec;
class UT_Progress;

class IM_DrawingFactoryImpl : public SDK_DrawingFactory {
public:
    struct SLayerInfo {
        SLayerInfo(const UT_String& n, bool whole) : name(n), wholeDrawing(whole) {}
        SLayerInfo(const SLayerInfo&) = default;
        UT_String name;
        bool wholeDrawing;
    };
    using Entry = std::pair<SLayerInfo, GR_VectorDrawingObj*>;
    using Results = std::vector<std::list<Entry>>;

    IM_DrawingFactoryImpl(bool multiLayer, UT_Progress* progress);
    // Deletes the drawings still held and the open one.
    ~IM_DrawingFactoryImpl();
    IM_DrawingFactoryImpl(const IM_DrawingFactoryImpl&) = delete;
    IM_DrawingFactoryImpl& operator=(const IM_DrawingFactoryImpl&) = delete;

    void BeginDrawing() override;
    void EndDrawing(const unsigned short* name) override;
    bool MultiLayerEnabled() override { return m_multiLayer; }
    void BeginLayer() override;
    void EndLayer(const unsigned short* name) override;
    void SetCurrentColor(StrokeSide side, const SDK_ColorID* color) override;
    void SetCurrentColor(StrokeSide side, const SDK_GradientID* gradient, const SDK_Matrix2x3& matrix) override;
    void SetCurrentColor(StrokeSide side, const SDK_TextureID* texture, const SDK_Matrix2x3& matrix) override;
    void SetCurrentStrokeStyle(StrokeStyle style) override;
    void SetCurrentStrokeColor(const SDK_ColorID* color) override;
    void SetCurrentStrokeWidth(float width) override;
    SDK_StrokeID* AddStroke(SDK_LayerID* layer, int count, const int* knots, SDK_Point* points) override;
    SDK_StrokeID* copyStroke(SDK_LayerID* layer, SDK_StrokeID* stroke) override;
    int getLayerType(SDK_LayerID* layer) override;
    void beginOperations() override;
    SDK_LayerID* createLayerAbove(int type) override;
    void endOperations() override;
    SDK_LayerID* getDrawingLayer(int index) override;
    int getNumLayer() override;
    SDK_StrokeID* getFirstStroke(SDK_LayerID* layer) override;
    SDK_StrokeID* getNextStroke(SDK_LayerID* layer, SDK_StrokeID* stroke) override;
    SDK_ShaderID* createShaderWith(const SDK_ColorID* color) override;
    SDK_ShaderID* createShaderWith(const SDK_GradientID* gradient, const SDK_Matrix2x3& matrix) override;
    SDK_ShaderID* createShaderWith(const SDK_TextureID* texture, const SDK_Matrix2x3& matrix) override;
    SDK_ShaderID* createEraser() override;
    SDK_Framework* GetFramework() override;
    double GetModelWidth() override { return 2500.0; }
    double GetRoundingQuantum() override { return 0.0009765625; }
    bool CancelImport() override;
    // With no open drawing: an empty box.
    SDK_box getModelBox() override;
    void changeLineStyle(SDK_StrokeID* stroke, StrokeStyle style) override;
    void setShader(SDK_StrokeID* stroke, StrokeSide side, SDK_ShaderID* shader) override;
    SDK_ShaderID* getCurrentColor(StrokeSide side) override;
    void getStrokeData(SDK_StrokeID* stroke) override;
    SDK_StrokeID* InsertStroke(SDK_LayerID* layer) override;
    void setCurrentShader(StrokeSide side, SDK_ShaderID* shader) override;
    SDK_ShaderID* createClipShader() override;
    void clearStrokeData() override;
    void AppendPoint(const SDK_Point& point, bool knot) override;
    bool closePath() override;

    // After the interface's slots: a shader for a colour object and placement.
    virtual SDK_ShaderID* createShaderWith(const CM_BaseColorObj* color, const GR_Matrix2x3& matrix);

    const Results& GetResults() const { return m_results; }
    // The caller takes the drawings over (the factory forgets them).
    Results TakeResults();
    int GetDrawingsBegun() const { return m_begun; }
    GR_VectorDrawingObj* GetOpenDrawing() const { return m_drawing; }
    const GR_StrokeData& GetStrokeData() const { return m_strokeData; }
    size_t GetShaderCount() const { return m_shaders.size(); }

    // Puts the collected drawings into cells from the iterator's position;
    // moves the iterator to the frame after them. The drawings pass to the
    // project (the caller forgets them).
    static void InsertDrawings(CAnimationSetObj* project, AS_CellIterator& at, const Results& results);
    static void InsertDrawingIntoCell(CAnimationSetObj* project, AS_CellIterator& at, GR_VectorDrawingObj* drawing);
    static bool AddVectorLevel(CAnimationSetObj* project, AS_CellIterator& at, const UT_String& name, bool first);

    // The vector import run: ".ai" and ".pdf" files go to the vector-art
    // reader, every other file to the drawing importer claiming its
    // extension; the drawings go into cells from the iterator on. The report
    // (messages of both, then the unsupported files, at most 40 lines in
    // all, "..." when some were left out) is appended to errors. True when
    // at least one file was read.
    static bool ImportDrawingsFromList(const AS_CellIterator& at, const std::vector<PL_FileSpec>& files,
                                       CAnimationSetObj* project, UT_String& errors, bool multiLayer,
                                       UT_Progress* progress);
    static constexpr int kMaxReportedMessages = 40;

private:
    void attachPalettes();
    void openDrawing();
    // Closes a batch still open (or strokes still pending) on the open drawing.
    void settle();
    void endCurrent(const unsigned short* name, bool whole);
    GR_VectorStroke* insert(GR_Layer* layer);
    SDK_ShaderID* keep(UT_SharedPtr<GR_Color> shader);
    SDK_ShaderID* fixedShader(long long id);
    bool clipAll() const { return !m_clipLayers.empty() && m_clipLayers.back() == nullptr; }

    std::unique_ptr<CGraphicOps> m_ops;
    GR_DrawingAccess m_access;
    GR_VectorDrawingObj* m_drawing = nullptr;
    GR_StrokeData m_strokeData;
    std::vector<GR_Layer*> m_clipLayers;
    UT_Progress* m_progress;
    Results m_results;
    int m_begun = 0;
    bool m_multiLayer;
    std::vector<UT_SharedPtr<GR_Color>> m_shaders;
};
