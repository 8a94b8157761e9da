/*
 * Builds, copies and serialises the look of pages and page elements, and keeps the finished styles
 * in one process-wide map by id. A styleable element holds just an id and its own pen, and looks
 * the style up anew on each GetStyle call. Binding another id runs through SetStyleID, which
 * reports the old id to OnStyleChanged. Each Store writes its fields in the order its Load reads
 * them, base record before derived fields, so the two must change together. A page style also
 * derives its frame from the paper format, and on loading derives the orientation back from the
 * frame.
 */
#include "vector/pages/GR_PageElementStyle.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "document/colour/CM_Color.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/geometry/GR_GeometryStore.h"

#include <cmath>

VZ_PERSISTENT_TYPE(GR_PageElementStyle, 208, "GR_PageElementStyle");
VZ_PERSISTENT_TYPE(GR_PageStyle, 209, "GR_PageStyle");
VZ_PERSISTENT_TYPE(GR_PageElmPenStyle, 210, "GR_PageElmPenStyle");

GR_ElementStyleObservable GR_GlobalElementStyleObservable;

namespace {

// The world width of a page, in drawing units.
constexpr int kWorldSize = 5000;

void storeColor(CPersistentStore& store, const VS_RGBA& c)
{
    store << c.red << c.green << c.blue << c.alpha;
}

void loadColor(CPersistentStore& store, VS_RGBA& c)
{
    store >> c.red >> c.green >> c.blue >> c.alpha;
}

}  // namespace

// ---------------------------------------------------------------- pen

void GR_PageElmPenStyle::Store(CPersistentStore& store) const
{
    store << m_width;
    storeColor(store, m_color);
}

void GR_PageElmPenStyle::Load(CPersistentStore& store)
{
    store >> m_width;
    loadColor(store, m_color);
}

// Without a context or palettes the lookup is skipped. The cast then accepts just a plain
// CM_Color, so a palette entry of another class also ends as opaque black.
void GR_PageElmPenStyle::SetColorFromID(const CM_ColorId_t& id, CGraphicOps* ops)
{
    CM_StylizedColor sc;
    if (ops && ops->GetPalettes())
        sc = ops->GetColor(id);
    if (auto* colour = dynamic_cast<CM_Color*>(sc.m_color))
        m_color = VS_RGBA(colour->GetColor(sc.m_style));
    else
        m_color = VS_RGBA(0, 0, 0, 255);
}

// ---------------------------------------------------------------- element style

GR_PageElementStyle::GR_PageElementStyle(Type type) : m_type(type) {}

void GR_PageElementStyle::Store(CPersistentStore& store) const
{
    store << int32_t(m_type) << uint32_t(m_frameContour.size());
    for (const GR_BezierPath2d& path : m_frameContour)
        store << path;
    storeColor(store, m_backgroundColor);
    m_pen.Store(store);
}

void GR_PageElementStyle::Load(CPersistentStore& store)
{
    int32_t type = 0;
    store >> type;
    // The enum has int32 as its underlying type, so a kind without an enumerator is kept as read
    // and stored again unchanged.
    m_type = Type(type);
    // A path record holds at least its uint16 point count.
    const uint32_t n = store.ReadCount(2);
    if (n > uint32_t(INT32_MAX))
        throw DB_Exception("GR_PageElementStyle: bad contour count");
    // The paths collect in a local list and are swapped in once all have been read; an exception
    // among them leaves the old contours in place.
    std::list<GR_BezierPath2d> contours;
    for (uint32_t i = 0; i < n; ++i) {
        GR_BezierPath2d path;
        store >> path;
        contours.push_back(path);
    }
    m_frameContour.swap(contours);
    loadColor(store, m_backgroundColor);
    m_pen.Load(store);
}

// The caller owns the copy. Being virtual, the call on a page style held by a base pointer yields
// a full page style.
GR_PageElementStyle* GR_PageElementStyle::Duplicate() const
{
    auto* copy = new GR_PageElementStyle(m_type);
    Duplicate_priv(copy);
    return copy;
}

void GR_PageElementStyle::Duplicate_priv(GR_PageElementStyle* target) const
{
    target->m_type = m_type;
    target->m_frameContour = m_frameContour;
    target->m_pen = m_pen;
    target->m_backgroundColor = m_backgroundColor;
}

// A style without contours returns the box as constructed, so callers test IsEmpty before they
// scale by it.
GR_Box2d GR_PageElementStyle::GetFrameBox() const
{
    GR_Box2d box;
    for (const GR_BezierPath2d& path : m_frameContour)
        box.Add(path.GetBox());
    return box;
}

// ---------------------------------------------------------------- page style

GR_PageStyle::GR_PageStyle() : GR_PageStyle(UT_String("default style"), UT_PageFormat::eLetter, UT_PageFormat::ePortrait)
{
}

GR_PageStyle::GR_PageStyle(const UT_String&, UT_PageFormat::eFormat format, UT_PageFormat::eOrientation orientation)
    : GR_PageElementStyle(ePage), m_pageFormat(format, orientation)
{
    const GR_Box2d box = GetPageWorldBBox();
    // A format without a size gives an empty box, and the style then starts with no frame contour.
    if (!box.IsEmpty()) {
        const float x0 = float(box.GetMin().x), y0 = float(box.GetMin().y);
        const float x1 = float(box.GetMax().x), y1 = float(box.GetMax().y);
        GR_BezierPath2d frame;
        frame.Append(GR_Point2d(x0, y0), true);
        frame.Append(GR_Point2d(x0, y1), true);
        frame.Append(GR_Point2d(x1, y1), true);
        frame.Append(GR_Point2d(x1, y0), true);
        // The fifth point repeats the first, which brings the outline back to its starting corner.
        frame.Append(GR_Point2d(x0, y0), true);
        m_frameContour.push_back(frame);
    }
    m_pen = GR_PageElmPenStyle(VS_RGBA(0, 0, 0, 255), 5);
    m_backgroundColor = VS_RGBA(255, 255, 255, 255);
}

GR_Box2d GR_PageStyle::PageWorldBBox(const UT_PageFormat& format)
{
    GR_Box2d box;
    const QSize size = format.size();
    // This also keeps the division by the width below from meeting zero.
    if (size.width() <= 0 || size.height() <= 0)
        return box;  // no such format: no page
    const int W = kWorldSize;
    // The height follows the sheet's aspect and is cut to a whole number: a 210 by 297 sheet gives
    // 297 * 5000 / 210 = 7071.
    const int H = int(float(size.height()) * float(kWorldSize) / float(size.width()));
    // Subtracting the halved value keeps an odd height whole: 7071 runs from -3535 to 3536, where
    // two halves of 3535 would lose a unit.
    box.SetPoints(GR_Point2d(-(W / 2), -(H / 2)), GR_Point2d(W - W / 2, H - H / 2));
    return box;
}

GR_Box2d GR_PageStyle::GetPageWorldBBox() const { return PageWorldBBox(m_pageFormat); }

void GR_PageStyle::Store(CPersistentStore& store) const
{
    GR_PageElementStyle::Store(store);
    store << int32_t(m_pageFormat.format());
}

void GR_PageStyle::Load(CPersistentStore& store)
{
    GR_PageElementStyle::Load(store);
    int32_t format = 0;
    store >> format;
    const auto f = UT_PageFormat::eFormat(format);
    // The range is tested first, so sizeFor is asked about values within it alone; a format in
    // range but without a size is refused too, since the shape comparison below divides by the
    // page's width.
    if (format < UT_PageFormat::eLegal || format > UT_PageFormat::eCustom ||
        UT_PageFormat::sizeFor(f, UT_PageFormat::ePortrait).isEmpty())
        throw DB_Exception(UT_FormatMessage("GR_PageStyle: unknown page format %d", int(format)));
    // The record keeps no orientation: take the one whose page has the
    // stored frame's shape (portrait on a tie or without a frame).
    UT_PageFormat::eOrientation orientation = UT_PageFormat::ePortrait;
    const GR_Box2d frame = GetFrameBox();
    if (!frame.IsEmpty() && frame.GetWidth() > 0.0) {
        const double aspect = frame.GetHeight() / frame.GetWidth();
        // Compares height over width. For a 210 by 297 sheet portrait gives about 1.414 and
        // landscape 0.707, so a stored frame of 5000 by 3535 has a gap near 0 to landscape and
        // 0.707 to portrait, and landscape is taken.
        auto gap = [&](UT_PageFormat::eOrientation o) {
            const GR_Box2d b = PageWorldBBox(UT_PageFormat(f, o));
            return std::fabs(b.GetHeight() / b.GetWidth() - aspect);
        };
        if (gap(UT_PageFormat::eLandscape) < gap(UT_PageFormat::ePortrait))
            orientation = UT_PageFormat::eLandscape;
    }
    m_pageFormat = UT_PageFormat(f, orientation);
}

GR_PageElementStyle* GR_PageStyle::Duplicate() const
{
    auto* copy = new GR_PageStyle(UT_String("default style"), UT_PageFormat::eLetter, UT_PageFormat::ePortrait);
    // Overwrites the letter format and the frame the constructor has just built. The static type
    // of copy selects the overload that carries the page format as well.
    Duplicate_priv(copy);
    return copy;
}

void GR_PageStyle::Duplicate_priv(GR_PageStyle* target) const
{
    GR_PageElementStyle::Duplicate_priv(target);
    target->m_pageFormat = m_pageFormat;
}

// ---------------------------------------------------------------- repository

GR_PageElementStyleRepository& GR_PageElementStyleRepository::Instance()
{
    static GR_PageElementStyleRepository repository;
    return repository;
}

GR_PageElementStyleRepository::~GR_PageElementStyleRepository() { RemoveAll(); }

// Pointers handed out by GetStyle or GetStyleList dangle after this. Bound elements hold ids, so
// their next GetStyle returns null until a style is added.
void GR_PageElementStyleRepository::RemoveAll()
{
    for (auto& entry : m_styles)
        delete entry.second;
    m_styles.clear();
}

// The fallback means that a non-null result need not be the style asked for; code that depends on
// the exact id checks IsStyleExists first.
GR_PageElementStyle* GR_PageElementStyleRepository::GetStyle(const UT_Id& id) const
{
    auto it = m_styles.find(id);
    if (it != m_styles.end())
        return it->second;
    return m_styles.empty() ? nullptr : m_styles.begin()->second;
}

bool GR_PageElementStyleRepository::AddStyleWithID(GR_PageElementStyle* style, const UT_Id& id)
{
    // An id in use is never overwritten here, so style pointers already handed out stay valid when
    // a document brings its own style for the same id.
    if (!style || m_styles.count(id))
        return false;
    m_styles[id] = style;
    return true;
}

// ---------------------------------------------------------------- styleable element

GR_StyleableElement::~GR_StyleableElement() = default;

void GR_StyleableElement::OnStyleChanged(const UT_Id&, bool) {}

void GR_StyleableElement::SetStyleID(const UT_Id& id, bool adapt)
{
    if (id == m_styleId)
        return;
    const UT_Id old = m_styleId;
    // The new id is set before the hook runs, so GetStyle inside OnStyleChanged gives the new
    // style and the argument is the way to the old one.
    m_styleId = id;
    OnStyleChanged(old, adapt);
}

GR_PageElementStyle* GR_StyleableElement::GetStyle() const
{
    return GR_PageElementStyleRepository::Instance().GetStyle(m_styleId);
}

void GR_StyleableElement::StoreStyle(CPersistentStore& store) const
{
    store << m_styleId << false << m_styleFlag;
    m_elementPen.Store(store);
}

// Sets the id directly and does not call OnStyleChanged; a class that caches drawings made from
// the style has to refresh them itself after loading.
void GR_StyleableElement::LoadStyle(CPersistentStore& store)
{
    bool ignored = false;
    store >> m_styleId >> ignored >> m_styleFlag;
    m_elementPen.Load(store);
}

// ---------------------------------------------------------------- observable

UT_Id GR_ElementStyleObservable::GetCurrentStyle(GR_PageElementStyle::Type type) const
{
    auto it = m_currentStyles.find(type);
    return it == m_currentStyles.end() ? UT_Id(0) : it->second;
}

// Records the choice and nothing more; no observer is called from here.
void GR_ElementStyleObservable::SetCurrentStyle(GR_PageElementStyle::Type type, const UT_Id& id)
{
    m_currentStyles[type] = id;
}
