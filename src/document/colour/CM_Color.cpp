/*
 * Implements colours as lists of gradient stops per style, colours derived from them by four
 * channel factors, and the one-style copy. A plain colour owns its stops; a corrected one keeps
 * factors and the id of its original, looks that original up again when its overrides run, and
 * passes edits on to it. Reading goes through Begin and End, whose iterators multiply the channels
 * by the factors, so Evaluate, the opacity tests and the marker look-ups work alike for both
 * kinds. Marker ids come from a counter in the colour, raised when stops are copied in from
 * another one.
 */
#include "document/colour/CM_Color.h"

#include "core/store/CPersistentType.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_ProjectContext.h"
#include "document/colour/CM_CanvasRegistry.h"

#include <algorithm>
#include <cmath>

// The numbers are the type ids read back by CM_LoadColorObject, which compares against the same
// literals; a change here has to be made there too.
VZ_PERSISTENT_TYPE(CM_Color, 121, "CM_Color");
VZ_PERSISTENT_TYPE(CM_CorrectedColor, 126, "CM_CorrectedColor");

// ---- small values ----

CPersistentStore& operator<<(CPersistentStore& store, const CM_Rgba& c)
{
    return store << c.r << c.g << c.b << c.a;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_Rgba& c)
{
    return store >> c.r >> c.g >> c.b >> c.a;
}

CPersistentStore& operator<<(CPersistentStore& store, const CM_GradientData& d)
{
    return store << d.m_position << d.m_color << static_cast<int>(d.m_markerId);
}

CPersistentStore& operator>>(CPersistentStore& store, CM_GradientData& d)
{
    int marker = 0;
    store >> d.m_position >> d.m_color >> marker;
    // The range is tested on the int as read, before it is assigned to the marker field.
    if (marker > CM_GradientData::kMaxMarkerId)
        store.ThrowDamaged();
    d.m_markerId = marker;
    return store;
}

// Reads a type id, creates the matching object and lets it load itself. The caller owns the
// result.
CM_BaseColorObj* CM_LoadColorObject(CPersistentStore& store)
{
    unsigned short id = 0;
    store >> id;
    if (id != 121 && id != 124 && id != 126)
        store.ThrowUnexpected();
    CPersistentTypeBase* type = CTypeInfoRepository::FindType(id);
    if (!type)
        store.ThrowUnexpected();
    // Held by a unique_ptr so that a throw from the cast test or from Load still deletes the
    // half-read object; release() comes only after Load has returned.
    std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
    auto* color = dynamic_cast<CM_BaseColorObj*>(object.get());
    if (!color)
        store.ThrowUnexpected();
    color->Load(store);
    object.release();
    return color;
}

void CM_BaseColorObj::Load(CPersistentStore& store)
{
    store >> m_name >> m_id;
}

void CM_BaseColorObj::Store(CPersistentStore& store) const
{
    store << m_name << m_id;
}

// ---- iterators ----

namespace {

// A channel times its factor, truncated toward zero; kept within a byte.
unsigned char Scale(unsigned char channel, double factor)
{
    const double v = channel * factor;
    // Written as a negated test so that a NaN product gives 0 as well as zero and negative ones;
    // converting NaN or an out-of-range double to a byte is undefined. 201 * 0.5 = 100.5 gives
    // 100, and 200 * 1.5 = 300 gives 255.
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(v);
}

CM_GradientData Corrected(const CM_GradientData& d, double r, double g, double b, double a)
{
    CM_GradientData out = d;
    out.m_color = CM_Rgba(Scale(d.m_color.r, r), Scale(d.m_color.g, g), Scale(d.m_color.b, b), Scale(d.m_color.a, a));
    return out;
}

unsigned char Mix(unsigned char lower, unsigned char upper, double m)
{
    // The subtraction is done in int, so a falling channel works too: from 200 to 100 with m =
    // 0.25 it is 200 - 25 = 175.
    const double v = lower + (upper - lower) * m;
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(v);
}

} // namespace

CM_GradientData CM_Color::iterator::operator*() const
{
    return Corrected(*m_it, m_r, m_g, m_b, m_a);
}

CM_GradientData CM_Color::const_iterator::operator*() const
{
    return Corrected(*m_it, m_r, m_g, m_b, m_a);
}

// ---- CM_Color ----

const CM_GradientVector& CM_Color::EmptyStops()
{
    // One shared list, so that Begin and End of an absent style point into the same vector and
    // compare equal.
    static const CM_GradientVector s_empty;
    return s_empty;
}

CM_Color::CM_Color() : m_canvasObjId(VS_NewCanvasObjId())
{
    m_versions.emplace(CM_StyleId(), CM_GradientVector());
    // Hands out this while a derived object is still being built: until its constructor body
    // starts, virtual calls through the pointer reach CM_Color's versions. The class is not
    // copyable, so one id stands for one object.
    CM_CanvasRegistry()->AddGradientCanvasObj(m_canvasObjId, this);
}

CM_Color::CM_Color(const CM_StyleId& style, const UT_String& name, enColorType type, long long id, bool keepId)
    : CM_ColorVersion(name, id, keepId), m_type(type), m_canvasObjId(VS_NewCanvasObjId())
{
    m_versions.emplace(style, CM_GradientVector());
    CM_CanvasRegistry()->AddGradientCanvasObj(m_canvasObjId, this);
}

CM_Color::~CM_Color()
{
    // Undoes the registration made in the constructors, which gave the registry a raw pointer to
    // this colour. It serves corrected colours as well, through the base destructor.
    CM_CanvasRegistry()->DestroyAllCanvasObj(m_canvasObjId);
}

void CM_Color::RaiseMarkerCounter(int other)
{
    // AddColorMarker increments before use, so equal counters need no change. With 2 here and 5 in
    // the other, the counter becomes 6 and the next marker gets 7.
    if (m_markerCounter < other)
        m_markerCounter = other + 1;
}

void CM_Color::LoadColorBody(CPersistentStore& store)
{
    int type = 0;
    store >> type;
    // Checked while still an int, so that no value outside the three enumerators reaches m_type.
    if (type < Solid || type > RadialGradient)
        store.ThrowDamaged();
    m_type = static_cast<enColorType>(type);
    CM_ColorVersion::Load(store);
}

void CM_Color::StoreColorBody(CPersistentStore& store) const
{
    // Writes the field itself, not GetColorType(): for a corrected colour that call would answer
    // with the original's type.
    store << static_cast<int>(m_type);
    CM_ColorVersion::Store(store);
}

void CM_Color::Load(CPersistentStore& store)
{
    LoadColorBody(store);
    // Read into a local map first, so a throw midway leaves m_corrections untouched. For file
    // versions up to 56 the local map stays empty and the swap drops earlier entries.
    std::map<float, CM_ColorId_t> corrections;
    if (store.GetFileVersion() > 56)
        store >> corrections;
    m_corrections.swap(corrections);
    // New markers must not reuse an id in use.
    for (const auto& [style, stops] : m_versions)
        for (const CM_GradientData& d : stops)
            if (m_markerCounter < d.m_markerId)
                m_markerCounter = d.m_markerId + 1;
}

void CM_Color::Store(CPersistentStore& store) const
{
    StoreColorBody(store);
    if (store.GetFileVersion() > 56)
        store << m_corrections;
}

bool CM_Color::IsOpaque(const CM_StyleId& style) const
{
    for (const_iterator it = Begin(style), end = End(style); it != end; ++it)
        if ((*it).m_color.a != 255)
            return false;
    return true;
}

void CM_Color::CopyValues(const CM_Color& other)
{
    CopyAllVersion(other);
    RaiseMarkerCounter(other.m_markerCounter);
}

int CM_Color::AddColorMarker(const CM_StyleId& style, const CM_GradientData& stop)
{
    CM_GradientVector& stops = m_versions[style];
    // Built from position and colour alone; the marker id in the caller's stop is ignored and a
    // fresh one is given.
    CM_GradientData d(stop.m_position, stop.m_color);
    d.m_markerId = ++m_markerCounter;
    if (m_type != Solid) {
        // Inserts before the first stop that lies further on, so the list stays sorted and a stop
        // at an equal position goes after those already there.
        auto at = std::find_if(stops.begin(), stops.end(),
                               [&](const CM_GradientData& s) { return s.m_position > d.m_position; });
        stops.insert(at, d);
    } else {
        // A solid colour gets a pair: the given stop and one at 1.0 with the same colour. Starting
        // from counter 0 they get ids 1 and 2, and 2 is returned.
        stops.push_back(d);
        CM_GradientData end(1.0, stop.m_color);
        end.m_markerId = ++m_markerCounter;
        stops.push_back(end);
    }
    return m_markerCounter;
}

// Returns the position after the removed stop, or the end when the marker is unknown. Asking for a
// style the colour lacks creates an empty version of it, as operator[] does in the other editing
// methods.
CM_Color::iterator CM_Color::RemoveColorMarker(const CM_StyleId& style, int markerId)
{
    CM_GradientVector& stops = m_versions[style];
    auto it = std::find_if(stops.begin(), stops.end(),
                           [&](const CM_GradientData& s) { return s.m_markerId == markerId; });
    if (it == stops.end())
        return iterator(stops.end());
    return iterator(stops.erase(it));
}

CM_GradientData CM_Color::GetColorMarker(const CM_StyleId& style, int markerId) const
{
    for (const_iterator it = Begin(style), end = End(style); it != end; ++it)
        if (it.base()->m_markerId == markerId)
            return *it;
    // An unknown marker reads as an empty stop.
    CM_GradientData none;
    // The requested id is put in even on failure, so a caller cannot recognise an unknown marker
    // by the id of the result.
    none.m_markerId = markerId;
    return none;
}

void CM_Color::ModifyColorMarker(const CM_StyleId& style, const CM_GradientData& stop, bool)
{
    CM_GradientVector& stops = m_versions[style];
    // The match is made by the equality of the stop type; without one the version is left as it
    // was.
    auto it = std::find(stops.begin(), stops.end(), stop);
    if (it == stops.end())
        return;
    // Taken before the assignment overwrites the old position. Sorting is needed after a move
    // because Evaluate and AddColorMarker rely on ascending positions.
    const bool moved = it->m_position != stop.m_position;
    *it = stop;
    if (moved)
        Sort(style);
}

void CM_Color::Sort(const CM_StyleId& style)
{
    CM_GradientVector& stops = m_versions[style];
    // A position that is not a number (a damaged file) sorts first, so the
    // order stays a strict weak one.
    auto key = [](double p) { return std::isnan(p) ? -HUGE_VAL : p; };
    // std::sort is not stable, so stops that share a position may change places.
    std::sort(stops.begin(), stops.end(), [&](const CM_GradientData& a, const CM_GradientData& b) {
        return key(a.m_position) < key(b.m_position);
    });
}

void CM_Color::ModifyColor(const CM_StyleId& target, const CM_StyleId& source, const CM_Color& from)
{
    // Copied first: from may be this colour.
    CM_GradientVector stops = from.GetVersion(source);
    m_versions[target] = std::move(stops);
    // The type belongs to the whole colour, so this changes how its other styles are read too.
    m_type = from.GetColorType();
    RaiseMarkerCounter(from.m_markerCounter);
}

// Finds the two stops around t and mixes their channels. The range must be sorted by position. An
// empty range gives transparent black, and t outside 0 to 1 gives the colour of the nearer end
// stop.
CM_Rgba CM_Color::Evaluate(const_iterator first, const_iterator last, double t)
{
    if (first == last)
        return CM_Rgba(0, 0, 0, 0);
    if (t < 0.0)
        return (*first).m_color;
    const_iterator lastStop = last;
    --lastStop;
    if (t > 1.0)
        return (*lastStop).m_color;
    const_iterator upperIt = first;
    // Stops at the first stop beyond t. A stop exactly at t counts as passed, so among several at
    // one position the last becomes the lower one.
    while (upperIt != last && upperIt.base()->m_position <= t)
        ++upperIt;
    CM_GradientData lower, upper;
    // Before the first stop, or after the last one below, both ends get the same colour, so the
    // mix gives that stop's colour unchanged.
    if (upperIt == first) {
        upper = *first;
        lower = upper;
        lower.m_position = 0.0;
    } else if (upperIt == last) {
        lower = *lastStop;
        upper = lower;
        upper.m_position = 1.0;
    } else {
        upper = *upperIt;
        const_iterator before = upperIt;
        --before;
        lower = *before;
    }
    const double d = upper.m_position - lower.m_position;
    // Guards the division. With the last stop at 1.0 and t = 1.0 the distance is 0 and m becomes
    // 1.0. Otherwise, for stops at 0.25 and 0.75 with red 100 and 200, t = 0.5 gives m = 0.5 and
    // red 150.
    const double m = (d > 0.000001 || d < -0.000001) ? (t - lower.m_position) / d : 1.0;
    return CM_Rgba(Mix(lower.m_color.r, upper.m_color.r, m), Mix(lower.m_color.g, upper.m_color.g, m),
                   Mix(lower.m_color.b, upper.m_color.b, m), Mix(lower.m_color.a, upper.m_color.a, m));
}

CM_Rgba CM_Color::GetColor(const CM_StyleId& style, double t) const
{
    return Evaluate(Begin(style), End(style), t);
}

CM_Rgba CM_Color::GetColor(const CM_StyleId& style) const
{
    const_iterator it = Begin(style);
    if (it == End(style))
        return CM_Rgba(0, 0, 0, 0);
    return (*it).m_color;
}

// Unlike the const overload, this adds an empty version when the style is absent.
CM_Color::iterator CM_Color::Begin(const CM_StyleId& style)
{
    return iterator(m_versions[style].begin());
}

CM_Color::iterator CM_Color::End(const CM_StyleId& style)
{
    return iterator(m_versions[style].end());
}

// A style the colour lacks reads as an empty stop list.
CM_Color::const_iterator CM_Color::Begin(const CM_StyleId& style) const
{
    auto it = m_versions.find(style);
    return const_iterator(it == m_versions.end() ? EmptyStops().begin() : it->second.begin());
}

CM_Color::const_iterator CM_Color::End(const CM_StyleId& style) const
{
    auto it = m_versions.find(style);
    return const_iterator(it == m_versions.end() ? EmptyStops().end() : it->second.end());
}

CM_Color::const_reverse_iterator CM_Color::RBegin(const CM_StyleId& style) const
{
    auto it = m_versions.find(style);
    return it == m_versions.end() ? EmptyStops().rbegin() : it->second.rbegin();
}

CM_Color::const_reverse_iterator CM_Color::REnd(const CM_StyleId& style) const
{
    auto it = m_versions.find(style);
    return it == m_versions.end() ? EmptyStops().rend() : it->second.rend();
}

void CM_Color::Clear(const CM_StyleId& style)
{
    m_versions[style].clear();
}

int CM_Color::Size(const CM_StyleId& style) const
{
    auto it = m_versions.find(style);
    return it == m_versions.end() ? 0 : static_cast<int>(it->second.size());
}

bool CM_Color::FindCorrection(float alpha, CM_ColorId_t& id) const
{
    // An exact float comparison: only the very alpha used as key matches. The id is left alone
    // when nothing is found.
    auto it = m_corrections.find(alpha);
    if (it == m_corrections.end())
        return false;
    id = it->second;
    return true;
}

// Removes one entry at most, the one with the lowest alpha if several hold the id. The loop must
// end there, since erase invalidates the iterator.
void CM_Color::RemoveCorrection(const CM_ColorId_t& id)
{
    for (auto it = m_corrections.begin(); it != m_corrections.end(); ++it)
        if (it->second == id) {
            m_corrections.erase(it);
            return;
        }
}

// ---- CM_CorrectedColor ----

CM_CorrectedColor::CM_CorrectedColor() : m_originalId(-1) {}

CM_CorrectedColor::CM_CorrectedColor(double r, double g, double b, double a, const CM_StyleId& style,
                                     CM_PaletteList* palettes, const CM_ColorId_t& original)
    : CM_Color(style, UT_String("Correction"), Solid, 0, false), m_palettes(palettes), m_originalId(original),
      m_r(r), m_g(g), m_b(b), m_a(a)
{
}

CM_CorrectedColor::~CM_CorrectedColor() = default;

void CM_CorrectedColor::Load(CPersistentStore& store)
{
    // The original's id and the factors come before the colour body, the reverse of calling the
    // base first; Store keeps the same order. The palette list is not stored but taken from the
    // store being read.
    store >> m_originalId >> m_r >> m_g >> m_b >> m_a;
    LoadColorBody(store);
    m_palettes = store.GetPalettes();
}

void CM_CorrectedColor::Store(CPersistentStore& store) const
{
    store << m_originalId << m_r << m_g << m_b << m_a;
    StoreColorBody(store);
}

namespace {
// Corrections of corrections are followed only this deep: a damaged file
// could make a colour its own original.
thread_local int t_originalDepth = 0;
// The overrides raise the depth before they look up, so a first call runs at depth 1. Depths 1 to
// 7 search the palettes; from depth 8 on the list's base colour is used directly.
constexpr int kMaxOriginalDepth = 8;

// Counts one level for the lifetime of a call, early returns and exceptions included. It must stay
// alive while the original is called, because that may be a corrected colour that looks up its
// own.
struct DepthGuard {
    DepthGuard() { ++t_originalDepth; }
    ~DepthGuard() { --t_originalDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};
} // namespace

// Tries the palettes, then the default colour for the current scene, then the list's base one. A
// colour that finds itself is refused at the first two steps. The result may still be null with
// missing set, so callers test it. Without a palette list, and for style also when the original is
// found, the output arguments keep their values.
CM_Color* CM_CorrectedColor::GetOriginalColor(bool& missing, CM_StyleId& style) const
{
    if (!m_palettes)
        return nullptr;
    if (t_originalDepth < kMaxOriginalDepth) {
        if (CM_Palette* palette = m_palettes->GetPaletteForColor(m_originalId)) {
            if (CM_Color* original = dynamic_cast<CM_Color*>(palette->GetColor(m_originalId))) {
                if (original != this) {
                    missing = false;
                    return original;
                }
            }
        }
    }
    CM_StylizedColor fallback;
    if (t_originalDepth < kMaxOriginalDepth) {
        const AS_DopeSheetId scene =
            CM_ProjectContext::_instance ? CM_ProjectContext::_instance->GetCurrentSceneId() : AS_DopeSheetId(-1);
        fallback = m_palettes->GetColor(scene, kCM_DefaultColorId);
    }
    CM_Color* color = dynamic_cast<CM_Color*>(fallback.m_color);
    if (!color || color == this) {
        // Too deep, or "DefaultColor" is not a colour: the list's own one.
        fallback = m_palettes->GetBaseColor(kCM_DefaultColorId);
        color = dynamic_cast<CM_Color*>(fallback.m_color);
    }
    missing = true;
    style = fallback.m_style;
    return color;
}

// Picks the style that goes with the colour found: the default colour has its own style, a real
// original takes the caller's. The style is copied before use is written, so callers may pass one
// variable for both.
CM_Color* CM_CorrectedColor::Original(const CM_StyleId& style, CM_StyleId& use) const
{
    bool missing = false;
    CM_StyleId found = style;
    CM_Color* original = GetOriginalColor(missing, found);
    use = missing ? found : style;
    return original;
}

int CM_CorrectedColor::GetKindOfColor() const
{
    CM_StyleId use;
    DepthGuard guard;
    CM_Color* o = Original(use, use);
    return o ? o->GetKindOfColor() : 0;
}

CM_Color::enColorType CM_CorrectedColor::GetColorType() const
{
    CM_StyleId use;
    DepthGuard guard;
    CM_Color* o = Original(use, use);
    return o ? o->GetColorType() : Solid;
}

void CM_CorrectedColor::ChangeColorType(enColorType type)
{
    CM_StyleId use;
    DepthGuard guard;
    if (CM_Color* o = Original(use, use))
        o->ChangeColorType(type);
}

bool CM_CorrectedColor::IsOpaque(const CM_StyleId& style) const
{
    // Begin and End apply the factors, so an original alpha of 255 with factor 0.5 reads as 127
    // and the colour is not opaque.
    for (const_iterator it = Begin(style), end = End(style); it != end; ++it)
        if ((*it).m_color.a != 255)
            return false;
    return true;
}

int CM_CorrectedColor::AddColorMarker(const CM_StyleId& style, const CM_GradientData& stop)
{
    CM_StyleId use;
    DepthGuard guard;
    CM_Color* o = Original(style, use);
    return o ? o->AddColorMarker(style, stop) : 0;
}

CM_Color::iterator CM_CorrectedColor::RemoveColorMarker(const CM_StyleId& style, int markerId)
{
    CM_StyleId use;
    DepthGuard guard;
    CM_Color* o = Original(style, use);
    if (!o)
        return iterator();
    iterator it = o->RemoveColorMarker(style, markerId);
    // The edit happened in the original's own list; the position it returned is wrapped again so
    // that reading on from it applies this colour's factors.
    return iterator(it.base(), m_r, m_g, m_b, m_a);
}

CM_GradientData CM_CorrectedColor::GetColorMarker(const CM_StyleId& style, int markerId) const
{
    for (const_iterator it = Begin(style), end = End(style); it != end; ++it)
        if (it.base()->m_markerId == markerId)
            return *it;
    CM_GradientData none;
    none.m_markerId = markerId;
    return none;
}

// The stop goes to the original as given, not divided by the factors: writing red 200 through a
// correction with red factor 0.5 reads back as 100.
void CM_CorrectedColor::ModifyColorMarker(const CM_StyleId& style, const CM_GradientData& stop, bool flag)
{
    CM_StyleId use;
    DepthGuard guard;
    if (CM_Color* o = Original(style, use))
        o->ModifyColorMarker(use, stop, flag);
}

CM_Rgba CM_CorrectedColor::GetColor(const CM_StyleId& style, double t) const
{
    return Evaluate(Begin(style), End(style), t);
}

CM_Rgba CM_CorrectedColor::GetColor(const CM_StyleId& style) const
{
    const_iterator it = Begin(style);
    if (it == End(style))
        return CM_Rgba(0, 0, 0, 0);
    return (*it).m_color;
}

CM_Color::iterator CM_CorrectedColor::Begin(const CM_StyleId& style)
{
    CM_StyleId use;
    DepthGuard guard;
    CM_Color* o = Original(style, use);
    if (!o)
        return iterator();
    return iterator(o->Begin(use).base(), m_r, m_g, m_b, m_a);
}

CM_Color::iterator CM_CorrectedColor::End(const CM_StyleId& style)
{
    CM_StyleId use;
    DepthGuard guard;
    CM_Color* o = Original(style, use);
    if (!o)
        return iterator();
    return iterator(o->End(use).base(), m_r, m_g, m_b, m_a);
}

CM_Color::const_iterator CM_CorrectedColor::Begin(const CM_StyleId& style) const
{
    CM_StyleId use;
    DepthGuard guard;
    const CM_Color* o = Original(style, use);
    if (!o)
        return const_iterator(EmptyStops().begin());
    // WithFactors sets the factors instead of multiplying them into those the original's iterator
    // carries.
    return o->Begin(use).WithFactors(m_r, m_g, m_b, m_a);
}

CM_Color::const_iterator CM_CorrectedColor::End(const CM_StyleId& style) const
{
    CM_StyleId use;
    DepthGuard guard;
    const CM_Color* o = Original(style, use);
    if (!o)
        return const_iterator(EmptyStops().end());
    return o->End(use).WithFactors(m_r, m_g, m_b, m_a);
}

// Reverse iterators are plain vector iterators without factors, so these stops show the original's
// uncorrected channels.
CM_Color::const_reverse_iterator CM_CorrectedColor::RBegin(const CM_StyleId& style) const
{
    CM_StyleId use;
    DepthGuard guard;
    const CM_Color* o = Original(style, use);
    return o ? o->RBegin(use) : EmptyStops().rbegin();
}

CM_Color::const_reverse_iterator CM_CorrectedColor::REnd(const CM_StyleId& style) const
{
    CM_StyleId use;
    DepthGuard guard;
    const CM_Color* o = Original(style, use);
    return o ? o->REnd(use) : EmptyStops().rend();
}

void CM_CorrectedColor::Clear(const CM_StyleId& style)
{
    CM_StyleId use;
    DepthGuard guard;
    // Empties the original's stops, so the original and its other corrections lose them too.
    if (CM_Color* o = Original(style, use))
        o->Clear(use);
}

int CM_CorrectedColor::Size(const CM_StyleId& style) const
{
    CM_StyleId use;
    DepthGuard guard;
    const CM_Color* o = Original(style, use);
    return o ? o->Size(use) : 0;
}

// ---- CM_SingleVersionColor ----

CM_SingleVersionColor::CM_SingleVersionColor(const UT_String& name, CM_Color::enColorType type, long long id,
                                             bool keepId)
    : m_color(std::make_unique<CM_Color>(m_style, name, type, id, keepId))
{
}

CM_SingleVersionColor::CM_SingleVersionColor(const CM_Color& color, const CM_StyleId& style)
    : m_style(style), m_color(std::make_unique<CM_Color>(style, color.GetName(), color.GetColorType(), 0, false))
{
    // Brings over the stops with their marker ids, the type and a raised marker counter; the
    // styles other than the chosen one are then dropped.
    m_color->ModifyColor(style, style, color);
    m_color->RemoveValuesExcept(style);
}

CM_SingleVersionColor::~CM_SingleVersionColor() = default;

void CM_SingleVersionColor::ModifyColor(const CM_SingleVersionColor& other)
{
    // Each side keeps its own style id: the other's stops are filed under this one's. Passing the
    // same object is harmless, because the stops are copied before being assigned.
    m_color->ModifyColor(m_style, other.m_style, *other.m_color);
}
