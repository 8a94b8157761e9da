#pragma once
// Drawing pens: sizes, pressure, smoothing, tip shape, colour and name; the
// project's ordered pen list; the process-wide pen manager that keeps the
// brush and eraser pens and switches between them; the observable that points
// at the pen in force and tells the panels and tools when pens change; and the
// pressure profile the brush recorder builds along a stroke.
//
// Pen record: uint32 minimum, uint32 maximum, int32 tip shape, 8-byte colour
// id, name string, uint32 smoothing (read from version 52 on). Older records
// may carry the smoothing in the name: the text after the first NUL of the
// name string is the smoothing character.

#include "core/store/CPersistentObjBase.h"
#include "core/strings/UT_String.h"
#include "document/project/OB_Observable.h"
#include "vector/geometry/GR_LineStyle.h"

#include <cstdint>
#include <vector>

class CPersistentStore;

class CPenStyle : public CPersistentObjBase {
public:
    // Index of the brush tip shape that draws the pen.
    using PenStyleEnum = int32_t;
    // Kind of shape builder behind a tip: 0 disc, 1 flat nib, 2 square, 3 oval.
    using PenStyleTypeEnum = int32_t;

    static constexpr unsigned PRESSURE_MAX = 1000;
    static constexpr unsigned SMOOTH_MAX = 10;

    CPenStyle();
    CPenStyle(unsigned minimum, unsigned maximum, unsigned smoothing, PenStyleEnum shape, const UT_String& name);
    CPenStyle(const CPenStyle&) = default;
    CPenStyle& operator=(const CPenStyle&) = default;
    ~CPenStyle() override;

    unsigned GetMinSize() const { return m_minSize; }
    unsigned GetMaxSize() const { return m_maxSize; }
    // The minimum size when the size follows the pressure, else the maximum.
    unsigned GetEffectiveMinSize() const { return m_pressure ? m_minSize : m_maxSize; }
    const UT_String& GetName() const { return m_name; }
    PenStyleEnum GetShape() const { return m_shape; }
    const CM_ColorId_t& GetColorID() const { return m_colorId; }
    bool GetPressure() const { return m_pressure; }
    unsigned GetSmoothing() const { return m_smoothing; }

    void SetMinSize(unsigned v) { m_minSize = v; }
    void SetMaxSize(unsigned v) { m_maxSize = v; }
    void SetName(const UT_String& name) { m_name = name; }
    void SetShape(PenStyleEnum shape) { m_shape = shape; }
    void SetColorID(const CM_ColorId_t& id) { m_colorId = id; }
    void SetPressure(bool on) { m_pressure = on; }
    void SetSmoothing(unsigned v) { m_smoothing = v; }

    // The line a pencil stroke of this pen is drawn with.
    GR_LineStyle GetLineStyle() const;

    void Store(CPersistentStore& store) const override;
    void Load(CPersistentStore& store) override;

private:
    uint32_t m_minSize = 3;
    uint32_t m_maxSize = 12;
    UT_String m_name;
    PenStyleEnum m_shape = 0;
    CM_ColorId_t m_colorId = CM_ColorId_t(-1);
    bool m_pressure = true;
    uint32_t m_smoothing = 2;
};

CPersistentStore& operator<<(CPersistentStore& store, const CPenStyle& pen);
CPersistentStore& operator>>(CPersistentStore& store, CPenStyle& pen);

class CPenStyleList : public CPersistentObjBase {
public:
    using iterator = std::vector<CPenStyle*>::iterator;
    using const_iterator = std::vector<CPenStyle*>::const_iterator;

    CPenStyleList() = default;
    CPenStyleList(const CPenStyleList&) = delete;
    CPenStyleList& operator=(const CPenStyleList&) = delete;
    ~CPenStyleList() override;

    unsigned Size() const { return static_cast<unsigned>(m_pens.size()); }
    iterator Begin() { return m_pens.begin(); }
    iterator End() { return m_pens.end(); }
    const_iterator Begin() const { return m_pens.begin(); }
    const_iterator End() const { return m_pens.end(); }
    CPenStyle* At(unsigned index) const { return index < m_pens.size() ? m_pens[index] : nullptr; }

    // A new pen (pressure on, colour "NoColor") before position index (at most Size()).
    void AddStyle(unsigned minimum, unsigned maximum, unsigned smoothing, CPenStyle::PenStyleEnum shape,
                  const UT_String& name, unsigned index);
    // The pen's effective minimum, maximum, smoothing, shape and name; not its
    // colour or pressure flag.
    void AddPen(const CPenStyle& pen, unsigned index);
    void RemovePen(unsigned index);
    // The first pen with the same effective minimum, maximum, name, shape and smoothing.
    iterator Find(const CPenStyle& pen);
    // Case-insensitive.
    bool CheckNameExist(const UT_String& name) const;
    // Appends the configuration's default pens.
    void CreateDefaultPenStyles();
    // Adding or removing a pen marks the list modified (so does SetModified
    // after a pen is edited in place); a completed project save clears it.
    bool IsModified() const { return m_modified; }
    void SetModified() { m_modified = true; }
    void ClearModifiedFlag(bool) { m_modified = false; }

    void Store(CPersistentStore& store) const override;
    // Appends the pens read.
    void Load(CPersistentStore& store) override;

private:
    std::vector<CPenStyle*> m_pens;
    bool m_modified = false;
};

// What changed, for the pen panel, colour panels, tools and the manager.
struct OB_PenStyleUpdateData {
    enum Kind : int32_t {
        PenChosen = 0,          // a pen was chosen or edited
        SelectionPen = 1,       // the select tool shows its selection's pen
        PenColourChanged = 2,   // the colour of the pen in force changed
        BrushEraserSwitch = 3,  // the manager switched brush and eraser
        PressureToggled = 4,    // pressure of the pen in force toggled
        PenRenamed = 5          // a pen's name was changed
    };

    int32_t kind = PenChosen;
    bool flags[4] = {true, true, true, true};
    int32_t value1 = 0;
    int32_t value2 = 1;
};

class GR_PenStyleObserverInterface {
public:
    virtual ~GR_PenStyleObserverInterface();
    virtual void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) = 0;
};

class GR_PenStyleObservable
    : public OB_Observable<GR_PenStyleObserverInterface, const OB_PenStyleUpdateData,
                           &GR_PenStyleObserverInterface::OnUpdatePenstyleEditor> {
public:
    // The pen tools draw with and every observer edits; null until the
    // manager's InitPenStyles.
    CPenStyle* m_penInForce = nullptr;
};

class GR_PenStyleManager : public GR_PenStyleObserverInterface {
public:
    GR_PenStyleManager();
    GR_PenStyleManager(const GR_PenStyleManager&) = delete;
    GR_PenStyleManager& operator=(const GR_PenStyleManager&) = delete;
    ~GR_PenStyleManager() override;

    // For every new or opened document.
    void InitPenStyles();
    void switchToBrushStyle();
    void switchToEraserStyle();
    bool isBrushPenStyle(const CPenStyle& pen) const;
    bool isEraserPenStyle(const CPenStyle& pen) const;
    // A pen was removed from the list.
    void styleWasDelete(const CPenStyle& pen);
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;

    CPenStyle& GetBrushPen() { return m_brush; }
    CPenStyle& GetEraserPen() { return m_eraser; }
    const CPenStyle& GetCurrentPen() const { return m_current; }
    bool IsBrushMode() const { return m_brushMode; }
    bool BrushFollows() const { return m_brushFollows; }
    bool EraserFollows() const { return m_eraserFollows; }

private:
    void notify(int32_t kind, bool firstFlag);

    CPenStyle m_brush;
    CPenStyle m_eraser;
    CPenStyle m_current;
    bool m_brushFollows = false;
    bool m_eraserFollows = false;
    bool m_brushMode = false;
    bool m_registered = false;
};

// The process-wide pair, built on first use (the observable always before the
// manager, so that it outlives it at exit).
GR_PenStyleObservable& GR_GlobalPenStyleObservable();
GR_PenStyleManager& GR_GlobalPenStyleManager();

class CPressureMap {
public:
    struct CPressureMapElement {
        float pressure;
        float position;
    };

    CPressureMap() = default;
    ~CPressureMap() = default;

    void Append(float pressure, float position);
    // The map must not be empty. hint carries the segment from call to call.
    float GetPressureAt(float position, int& hint) const;
    float GetPressureAt(float position) const;
    void Smooth(int passes, int radius);

    const std::vector<CPressureMapElement>& Samples() const { return m_samples; }
    bool IsEmpty() const { return m_samples.empty(); }

private:
    std::vector<CPressureMapElement> m_samples;
    float m_lastPosition = 0.0f;
};
