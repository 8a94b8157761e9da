#pragma once
// Styles of page elements and pages: the frame outline, the background
// colour and the pen of an element; a page style adds the paper format. Styles
// live once in a process-wide repository keyed by id; pages and elements name
// theirs through GR_StyleableElement.
//
// Records (little-endian, object-store encodings):
//   pen:     uint32 width, VS_RGBA colour (red, green, blue, alpha bytes)
//   style:   int32 type, uint32 n, n paths, VS_RGBA background, pen
//   page:    style record, int32 page format
//   binding: UT_Id style, bool (always false), bool flag, pen
// A page style's orientation is not stored: the reader derives it from the
// stored frame's shape, so landscape pages come back landscape.

#include "core/store/CPersistentObjBase.h"
#include "core/base/UT_Id.h"
#include "core/geometry/UT_PageFormat.h"
#include "core/geometry/VS_RGBA.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/project/OB_Observable.h"
#include "vector/geometry/GR_BezierPath2d.h"

#include <cstdint>
#include <list>
#include <map>

class CGraphicOps;
class CPersistentStore;

class GR_PageElmPenStyle : public CPersistentObjBase {
public:
    GR_PageElmPenStyle() = default;
    GR_PageElmPenStyle(const VS_RGBA& colour, uint32_t width) : m_color(colour), m_width(width) {}
    GR_PageElmPenStyle(const GR_PageElmPenStyle&) = default;
    GR_PageElmPenStyle& operator=(const GR_PageElmPenStyle&) = default;
    ~GR_PageElmPenStyle() override = default;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    const VS_RGBA& GetColor() const { return m_color; }
    void SetColor(const VS_RGBA& c) { m_color = c; }
    uint32_t GetWidth() const { return m_width; }
    void SetWidth(uint32_t w) { m_width = w; }
    // The colour of the id in the context's scene palettes; opaque black when
    // it names no palette colour. The width is kept.
    void SetColorFromID(const CM_ColorId_t& id, CGraphicOps* ops);

    bool operator==(const GR_PageElmPenStyle& o) const { return m_color == o.m_color && m_width == o.m_width; }
    bool operator!=(const GR_PageElmPenStyle& o) const { return !(*this == o); }

private:
    VS_RGBA m_color{0, 0, 0, 255};
    uint32_t m_width = 20;
};

class GR_PageElementStyle : public CPersistentObjBase {
public:
    // 2 is the page style; other kinds come from files and the style editor.
    enum Type : int32_t { eDefault = 0, ePage = 2 };

    explicit GR_PageElementStyle(Type type = eDefault);
    GR_PageElementStyle(const GR_PageElementStyle&) = delete;
    GR_PageElementStyle& operator=(const GR_PageElementStyle&) = delete;
    ~GR_PageElementStyle() override = default;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    virtual GR_PageElementStyle* Duplicate() const;
    virtual void Duplicate_priv(GR_PageElementStyle* target) const;

    Type GetType() const { return m_type; }
    const std::list<GR_BezierPath2d>& GetFrameCountour() const { return m_frameContour; }
    void SetFrameCountour(const std::list<GR_BezierPath2d>& contours) { m_frameContour = contours; }
    const GR_PageElmPenStyle& GetPen() const { return m_pen; }
    void SetPen(const GR_PageElmPenStyle& pen) { m_pen = pen; }
    void SetBackgroundColor(const VS_RGBA& c) { m_backgroundColor = c; }
    const VS_RGBA& GetBackgroundColor() const { return m_backgroundColor; }
    // The union of the frame contours' boxes, control points included.
    GR_Box2d GetFrameBox() const;

protected:
    Type m_type;
    std::list<GR_BezierPath2d> m_frameContour;
    GR_PageElmPenStyle m_pen;
    // Opaque white until set: a fresh style shows a plain sheet.
    VS_RGBA m_backgroundColor{255, 255, 255, 255};
};

class GR_PageStyle : public GR_PageElementStyle {
public:
    GR_PageStyle();
    GR_PageStyle(const UT_String& name, UT_PageFormat::eFormat format, UT_PageFormat::eOrientation orientation);
    ~GR_PageStyle() override = default;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    GR_PageElementStyle* Duplicate() const override;
    virtual void Duplicate_priv(GR_PageStyle* target) const;
    using GR_PageElementStyle::Duplicate_priv;

    UT_PageFormat pageFormat() const { return m_pageFormat; }
    // 5000 wide, centred on the origin, as high as the page's aspect makes it.
    GR_Box2d GetPageWorldBBox() const;
    static GR_Box2d PageWorldBBox(const UT_PageFormat& format);

private:
    UT_PageFormat m_pageFormat;
};

// The repository of styles; owns them until program exit.
class GR_PageElementStyleRepository {
public:
    using StyleMap = std::map<UT_Id, GR_PageElementStyle*>;

    static GR_PageElementStyleRepository& Instance();
    ~GR_PageElementStyleRepository();

    // The style of the id; the style of the smallest id when the id is
    // absent; null for an empty repository.
    GR_PageElementStyle* GetStyle(const UT_Id& id) const;
    bool IsStyleExists(const UT_Id& id) const { return m_styles.count(id) != 0; }
    const StyleMap& GetStyleList() const { return m_styles; }
    // Takes the style only for an id not present yet; returns whether it did.
    // A style not taken stays the caller's.
    bool AddStyleWithID(GR_PageElementStyle* style, const UT_Id& id);
    // Deletes every style (document close and tests).
    void RemoveAll();

private:
    GR_PageElementStyleRepository() = default;
    StyleMap m_styles;
};

// Base of pages and page elements: the style they are bound to and their pen.
class GR_StyleableElement {
public:
    GR_StyleableElement() = default;
    GR_StyleableElement(const GR_StyleableElement&) = default;
    GR_StyleableElement& operator=(const GR_StyleableElement&) = default;
    virtual ~GR_StyleableElement() = 0;

    virtual void LoadStyle(CPersistentStore& store);
    virtual void StoreStyle(CPersistentStore& store) const;
    virtual void OnStyleChanged(const UT_Id& oldStyleId, bool adapt);

    // Nothing for the current id; otherwise binds and calls OnStyleChanged.
    void SetStyleID(const UT_Id& id, bool adapt);
    const UT_Id& GetStyleID() const { return m_styleId; }
    GR_PageElementStyle* GetStyle() const;
    bool GetStyleFlag() const { return m_styleFlag; }
    void SetStyleFlag(bool f) { m_styleFlag = f; }
    const GR_PageElmPenStyle& GetElementPen() const { return m_elementPen; }
    void SetElementPen(const GR_PageElmPenStyle& pen) { m_elementPen = pen; }

protected:
    UT_Id m_styleId{0};
    bool m_styleFlag = false;
    GR_PageElmPenStyle m_elementPen;
};

struct OB_ElementStyleUpdateData {
    // flag1: the select tool announces the style of its own selection.
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    UT_Id id{0};
};

class GR_ElementStyleObserverInterface {
public:
    virtual ~GR_ElementStyleObserverInterface() = default;
    virtual void OnUpdateElementStyleEditor(const OB_ElementStyleUpdateData& data) = 0;
};

// Tells the drawing tools which style the style editor has chosen.
class GR_ElementStyleObservable
    : public OB_Observable<GR_ElementStyleObserverInterface, const OB_ElementStyleUpdateData,
                           &GR_ElementStyleObserverInterface::OnUpdateElementStyleEditor> {
public:
    // The chosen style of one kind; id 0 when none was chosen.
    UT_Id GetCurrentStyle(GR_PageElementStyle::Type type) const;
    void SetCurrentStyle(GR_PageElementStyle::Type type, const UT_Id& id);
    GR_PageElementStyle::Type GetCurrentType() const { return m_currentType; }
    void SetCurrentType(GR_PageElementStyle::Type type) { m_currentType = type; }

private:
    std::map<GR_PageElementStyle::Type, UT_Id> m_currentStyles;
    GR_PageElementStyle::Type m_currentType = GR_PageElementStyle::eDefault;
};

extern GR_ElementStyleObservable GR_GlobalElementStyleObservable;
