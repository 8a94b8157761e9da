#pragma once

#include "canvas/software/SR_Colour.h"

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SR_BitMapCanvas;
class SR_MaskLine;
class SR_Polygon;
class SR_PolyLine;
class SR_Sampling;

// The pixel size of the canvas a layer tree is prepared for.
void SR_GetCanvasSize(const SR_BitMapCanvas* canvas, int& height, int& width);

// Anything that can shade a pixel row.
class SR_Layer {
public:
    virtual ~SR_Layer() = default;
    virtual void Shade(SR_Sampling& s) = 0;
    // This layer's coverage of the sampling's row, for building stencils.
    virtual void Shade(SR_MaskLine& m, SR_Sampling* s) const = 0;
    virtual void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options) = 0;
    // After Prepare: the rows outside which shading the layer changes nothing.
    virtual void GetRowRange(int& first, int& last) const
    {
        first = INT_MIN;
        last = INT_MAX;
    }
    // After Prepare: an object a row's visit reads first after the layer
    // itself (or none), asked for ahead by the container visiting layers.
    const void* GetRowHint() const { return m_rowHint; }
    // After Prepare: the one polygon whose rows are all the layer shades (or
    // none), which the container visiting layers may shade itself.
    SR_Polygon* GetOnlyPolygon() const { return m_onlyPolygon; }

protected:
    const void* m_rowHint = nullptr;
    SR_Polygon* m_onlyPolygon = nullptr;
};

// An ordered list of layers, added back to front and shaded front to back.
class SR_LayerContainer {
public:
    SR_LayerContainer() = default;
    virtual ~SR_LayerContainer();
    SR_LayerContainer(const SR_LayerContainer&) = delete;
    SR_LayerContainer& operator=(const SR_LayerContainer&) = delete;

    virtual void Add(SR_Layer* layer);
    virtual void Shade(SR_Sampling& s);
    virtual void Shade(SR_MaskLine& m, SR_Sampling* s) const;
    virtual void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options);
    virtual bool IsBuildingMask() const { return false; }

    const std::vector<SR_Layer*>& GetLayers() const { return m_layers; }
    // After Prepare: the union of the layers' row ranges.
    void GetContainerRows(int& first, int& last) const
    {
        first = m_firstRow;
        last = m_lastRow;
    }

protected:
    std::vector<SR_Layer*> m_layers;

private:
    // A row visits only the layers whose rows include it: the layers reaching
    // each block of kBlockRows rows are listed (in drawing order) at Prepare.
    static constexpr int kBlockRows = 8;
    void BuildRowIndex(int height);
    template <class F> void ForRow(int row, F&& shade) const;
    template <class F> void ForRowIndexed(int row, F&& shade) const;

    int m_firstRow = INT_MAX;
    int m_lastRow = INT_MIN;
    bool m_indexed = false;
    int m_indexHeight = 0;
    std::vector<std::pair<int, int>> m_rows;  // per layer
    std::vector<SR_Polygon*> m_only;          // per layer: its GetOnlyPolygon
    std::vector<uint32_t> m_blockStart;       // per block, plus the end
    std::vector<uint32_t> m_blockLayers;
};

class SR_PolygonContainer {
public:
    SR_PolygonContainer() = default;
    ~SR_PolygonContainer();
    SR_PolygonContainer(const SR_PolygonContainer&) = delete;
    SR_PolygonContainer& operator=(const SR_PolygonContainer&) = delete;

    void Add(SR_Polygon* p) { m_polygons.push_back(p); }
    void clear();
    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options);
    void Prepare(int height, int width, const SR_Options& options);
    void Shade(SR_Sampling& s);
    void Shade(SR_MaskLine& m, SR_Sampling* s) const;

    bool IsPrepared() const { return m_prepared; }
    int GetFirstRow() const { return m_firstRow; }
    int GetLastRow() const { return m_lastRow; }
    const std::vector<SR_Polygon*>& GetPolygons() const { return m_polygons; }

private:
    std::vector<SR_Polygon*> m_polygons;  // the first drawn in front
    bool m_prepared = false;
    int m_firstRow = INT_MAX;
    int m_lastRow = INT_MIN;
};

// Strokes of one colour: their coverage is united per row before it is drawn,
// so overlapping pieces never blend with each other.
class SR_PolyLineContainer {
public:
    SR_PolyLineContainer() = default;
    ~SR_PolyLineContainer();
    // Owning its polylines, a container is never copied (the map builds its
    // entries in place).
    SR_PolyLineContainer(const SR_PolyLineContainer&) = delete;
    SR_PolyLineContainer& operator=(const SR_PolyLineContainer&) = delete;

    void Add(SR_PolyLine* l) { m_polyLines.push_back(l); }
    void SetColour(const SR_Colour& c) { m_colour = c; }
    const SR_Colour& GetColour() const { return m_colour; }
    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options);
    void Prepare(int height, int width, const SR_Options& options);
    void Shade(SR_Sampling& s);

    int GetFirstRow() const { return m_firstRow; }
    int GetLastRow() const { return m_lastRow; }

private:
    std::vector<SR_PolyLine*> m_polyLines;
    SR_Colour m_colour;
    int m_firstRow = INT_MAX;
    int m_lastRow = INT_MIN;
};

// The drawn objects of one vector layer or one image.
class SR_DrawingLayer : public SR_Layer {
public:
    SR_DrawingLayer() = default;
    ~SR_DrawingLayer() override;

    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options) override;
    void Shade(SR_Sampling& s) override;
    void Shade(SR_MaskLine& m, SR_Sampling* s) const override;
    void GetRowRange(int& first, int& last) const override;

    SR_PolygonContainer& GetPolygonContainer() { return m_polygons; }
    // The stroke group of a packed colour, made empty on first use.
    SR_PolyLineContainer& GetPolyLineContainer(unsigned colourKey);
    const std::map<unsigned, SR_PolyLineContainer>& GetPolyLineContainers() const { return m_polyLines; }

private:
    SR_PolygonContainer m_polygons;
    std::map<unsigned, SR_PolyLineContainer> m_polyLines;
};

// A clipping stencil: the union of the mask layers bounds the content.
class SR_StencilLayer : public SR_Layer, public SR_LayerContainer {
public:
    SR_StencilLayer();
    ~SR_StencilLayer() override;

    void Shade(SR_Sampling& s) override;
    void Shade(SR_MaskLine& m, SR_Sampling* s) const override;
    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options) override;
    void Add(SR_Layer* layer) override;
    bool IsBuildingMask() const override { return m_buildingMask; }
    void GetRowRange(int& first, int& last) const override { m_mask.GetContainerRows(first, last); }

    void EndStencil() { m_buildingMask = false; }
    const SR_LayerContainer& GetMaskContainer() const { return m_mask; }

private:
    SR_LayerContainer m_mask;
    bool m_buildingMask = true;
};

// A group drawn as one flat layer: where members overlap only the front one counts.
class SR_FlattenLayer : public SR_Layer, public SR_LayerContainer {
public:
    void Shade(SR_Sampling& s) override;
    void Shade(SR_MaskLine& m, SR_Sampling* s) const override;
    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options) override;
    void Add(SR_Layer* layer) override;
    void GetRowRange(int& first, int& last) const override { GetContainerRows(first, last); }
};
