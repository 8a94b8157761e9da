#pragma once
// Gradient and plain colours, corrected colours, and the single-version copy
// that colour editors hand each other.

#include "core/geometry/VS_RGBA.h"
#include "document/colour/CM_ColorVersion.h"

#include <map>

class CM_PaletteList;

class CM_Color : public CM_ColorVersion<CM_GradientVector> {
public:
    enum enColorType : int32_t { Solid = 0, LinearGradient = 1, RadialGradient = 2 };

    class const_iterator;
    // A position in one style's stops and four channel factors; reading a stop
    // gives a copy whose channels are multiplied by the factors.
    class iterator {
    public:
        iterator() = default;
        iterator(CM_GradientVector::iterator it, double r = 1.0, double g = 1.0, double b = 1.0, double a = 1.0)
            : m_it(it), m_r(r), m_g(g), m_b(b), m_a(a) {}
        CM_GradientData operator*() const;
        iterator& operator++() { ++m_it; return *this; }
        iterator operator++(int) { iterator t = *this; ++m_it; return t; }
        iterator& operator--() { --m_it; return *this; }
        bool operator==(const iterator& o) const { return m_it == o.m_it; }
        bool operator!=(const iterator& o) const { return m_it != o.m_it; }
        CM_GradientVector::iterator base() const { return m_it; }

    private:
        friend class const_iterator;
        CM_GradientVector::iterator m_it{};
        double m_r = 1.0, m_g = 1.0, m_b = 1.0, m_a = 1.0;
    };
    class const_iterator {
    public:
        const_iterator() = default;
        const_iterator(CM_GradientVector::const_iterator it, double r = 1.0, double g = 1.0, double b = 1.0,
                       double a = 1.0)
            : m_it(it), m_r(r), m_g(g), m_b(b), m_a(a) {}
        const_iterator(const iterator& o) : m_it(o.m_it), m_r(o.m_r), m_g(o.m_g), m_b(o.m_b), m_a(o.m_a) {}
        CM_GradientData operator*() const;
        const_iterator& operator++() { ++m_it; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++m_it; return t; }
        const_iterator& operator--() { --m_it; return *this; }
        bool operator==(const const_iterator& o) const { return m_it == o.m_it; }
        bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }
        CM_GradientVector::const_iterator base() const { return m_it; }
        // The same position with other factors.
        const_iterator WithFactors(double r, double g, double b, double a) const { return {m_it, r, g, b, a}; }

    private:
        CM_GradientVector::const_iterator m_it{};
        double m_r = 1.0, m_g = 1.0, m_b = 1.0, m_a = 1.0;
    };
    typedef CM_GradientVector::const_reverse_iterator const_reverse_iterator;

    // Empty name, colour id -1, Solid, one empty version under a new style.
    CM_Color();
    // One empty version under the style; the id kept when keepId is true.
    CM_Color(const CM_StyleId& style, const UT_String& name, enColorType type, long long id, bool keepId);
    CM_Color(const CM_Color&) = delete;
    CM_Color& operator=(const CM_Color&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    ~CM_Color() override;
    int GetKindOfColor() const override { return 0; }
    // Every stop of the style opaque after the factors; an empty style is opaque.
    bool IsOpaque(const CM_StyleId& style) const override;

    // Versions and marker counter (raised above the other's).
    virtual void CopyValues(const CM_Color& other);
    // Returns the marker id given last.
    virtual int AddColorMarker(const CM_StyleId& style, const CM_GradientData& stop);
    virtual iterator RemoveColorMarker(const CM_StyleId& style, int markerId);
    virtual CM_GradientData GetColorMarker(const CM_StyleId& style, int markerId) const;
    virtual void ModifyColorMarker(const CM_StyleId& style, const CM_GradientData& stop, bool flag);
    // This colour's version of target becomes from's version of source.
    virtual void ModifyColor(const CM_StyleId& target, const CM_StyleId& source, const CM_Color& from);
    virtual enColorType GetColorType() const { return m_type; }
    virtual void ChangeColorType(enColorType type) { m_type = type; }
    // The gradient at t, red | green << 8 | blue << 16 | alpha << 24 when packed.
    virtual CM_Rgba GetColor(const CM_StyleId& style, double t) const;
    // The first stop's colour.
    virtual CM_Rgba GetColor(const CM_StyleId& style) const;
    virtual iterator Begin(const CM_StyleId& style);
    virtual iterator End(const CM_StyleId& style);
    virtual const_iterator Begin(const CM_StyleId& style) const;
    virtual const_iterator End(const CM_StyleId& style) const;
    virtual const_reverse_iterator RBegin(const CM_StyleId& style) const;
    virtual const_reverse_iterator REnd(const CM_StyleId& style) const;
    virtual void Clear(const CM_StyleId& style);
    virtual int Size(const CM_StyleId& style) const;
    virtual VS_CanvasObjId GetCanvasObjId() const { return m_canvasObjId; }

    // Orders the style's stops by position.
    void Sort(const CM_StyleId& style);
    bool FindCorrection(float alpha, CM_ColorId_t& id) const;
    void RemoveCorrection(const CM_ColorId_t& id);
    std::map<float, CM_ColorId_t>& GetCorrections() { return m_corrections; }
    const std::map<float, CM_ColorId_t>& GetCorrections() const { return m_corrections; }
    int GetMarkerCounter() const { return m_markerCounter; }

    // The colour at t over a stop range (the evaluation behind GetColor).
    static CM_Rgba Evaluate(const_iterator first, const_iterator last, double t);

protected:
    void LoadColorBody(CPersistentStore& store);
    void StoreColorBody(CPersistentStore& store) const;
    void RaiseMarkerCounter(int other);
    static const CM_GradientVector& EmptyStops();

    enColorType m_type = Solid;
    int32_t m_markerCounter = 0;
    VS_CanvasObjId m_canvasObjId;
    std::map<float, CM_ColorId_t> m_corrections;
};

// A colour derived from another by four channel factors; every operation
// reads and edits the original, found anew in the palette list each time.
class CM_CorrectedColor : public CM_Color {
public:
    CM_CorrectedColor();
    CM_CorrectedColor(double r, double g, double b, double a, const CM_StyleId& style, CM_PaletteList* palettes,
                      const CM_ColorId_t& original);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    ~CM_CorrectedColor() override;
    int GetKindOfColor() const override;
    bool IsOpaque(const CM_StyleId& style) const override;
    bool IsCorrection() const override { return true; }

    int AddColorMarker(const CM_StyleId& style, const CM_GradientData& stop) override;
    iterator RemoveColorMarker(const CM_StyleId& style, int markerId) override;
    CM_GradientData GetColorMarker(const CM_StyleId& style, int markerId) const override;
    void ModifyColorMarker(const CM_StyleId& style, const CM_GradientData& stop, bool flag) override;
    enColorType GetColorType() const override;
    void ChangeColorType(enColorType type) override;
    CM_Rgba GetColor(const CM_StyleId& style, double t) const override;
    CM_Rgba GetColor(const CM_StyleId& style) const override;
    iterator Begin(const CM_StyleId& style) override;
    iterator End(const CM_StyleId& style) override;
    const_iterator Begin(const CM_StyleId& style) const override;
    const_iterator End(const CM_StyleId& style) const override;
    const_reverse_iterator RBegin(const CM_StyleId& style) const override;
    const_reverse_iterator REnd(const CM_StyleId& style) const override;
    void Clear(const CM_StyleId& style) override;
    int Size(const CM_StyleId& style) const override;
    VS_CanvasObjId GetCanvasObjId() const override { return m_canvasObjId; }

    // The original colour: null without a palette list. When no palette holds
    // it, "DefaultColor" as the current scene shows it, missing set to true
    // and style set to the style to use.
    CM_Color* GetOriginalColor(bool& missing, CM_StyleId& style) const;

    const CM_ColorId_t& GetOriginalId() const { return m_originalId; }
    CM_PaletteList* GetPaletteList() const { return m_palettes; }
    void SetPaletteList(CM_PaletteList* palettes) { m_palettes = palettes; }
    double GetRedFactor() const { return m_r; }
    double GetGreenFactor() const { return m_g; }
    double GetBlueFactor() const { return m_b; }
    double GetAlphaFactor() const { return m_a; }

private:
    // The original and the style to pass it (the caller's when found).
    CM_Color* Original(const CM_StyleId& style, CM_StyleId& use) const;

    CM_PaletteList* m_palettes = nullptr;
    CM_ColorId_t m_originalId;
    double m_r = 1.0, m_g = 1.0, m_b = 1.0, m_a = 1.0;
};

// A colour reduced to one style, as colour editors hand it on.
class CM_SingleVersionColor {
public:
    CM_SingleVersionColor(const UT_String& name, CM_Color::enColorType type, long long id, bool keepId);
    CM_SingleVersionColor(const CM_Color& color, const CM_StyleId& style);
    CM_SingleVersionColor(const CM_SingleVersionColor&) = delete;
    CM_SingleVersionColor& operator=(const CM_SingleVersionColor&) = delete;
    virtual ~CM_SingleVersionColor();

    void ModifyColor(const CM_SingleVersionColor& other);
    const CM_StyleId& GetStyle() const { return m_style; }
    CM_Color& GetColor() { return *m_color; }
    const CM_Color& GetColor() const { return *m_color; }

private:
    CM_StyleId m_style;
    std::unique_ptr<CM_Color> m_color;
};
