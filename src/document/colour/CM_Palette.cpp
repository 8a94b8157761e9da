/*
 * Keeps an ordered list of owned colours, the styles they can be seen in, and a map for finding
 * colours by id. The central rule is that colours entering the palette get a version for each of
 * its styles: Load repairs what it reads, InsertImpl adapts what is added, and Clone extends the
 * colours already there. Insertions end in InsertImpl and removals pass through Unmap, which keeps
 * the id map in step with the list. Styles are addressed both by id and by position, with
 * m_current holding a position.
 */
#include "document/colour/CM_Palette.h"

#include "core/store/CPersistentType.h"
#include "document/colour/CM_Texture.h"

#include <algorithm>

VZ_PERSISTENT_TYPE(CM_Palette, 122, "CM_Palette");

CPersistentStore& operator<<(CPersistentStore& store, const CM_PaletteType& t)
{
    return store << t.m_index << t.m_name << t.m_styleId;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_PaletteType& t)
{
    store >> t.m_index >> t.m_name;
    // Older files store no style id, so the style gets a fresh one here, and CM_Palette::Load then
    // moves the colours' versions onto it.
    if (store.GetFileVersion() < 55)
        t.m_styleId = CM_StyleId();
    else
        store >> t.m_styleId;
    return store;
}

// ---- CM_ColorMap ----

bool CM_ColorMap::AddColor(CM_BaseColorObj* color)
{
    // emplace keeps the entry already there: a second colour with the same id is not mapped, and
    // the result is false.
    return m_map.emplace(color->GetColorId(), color).second;
}

void CM_ColorMap::RemoveColor(const CM_BaseColorObj* color)
{
    auto it = m_map.find(color->GetColorId());
    // Comparing the pointer as well as the id keeps the entry when it belongs to another colour
    // with the same id.
    if (it != m_map.end() && it->second == color)
        m_map.erase(it);
}

CM_BaseColorObj* CM_ColorMap::GetColor(const CM_ColorId_t& id) const
{
    auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : it->second;
}

// ---- CM_Palette ----

CM_Palette::CM_Palette() = default;

CM_Palette::CM_Palette(const UT_String& name, const UT_String& styleName)
    : m_name(name), m_map(std::make_unique<CM_ColorMap>())
{
    m_styles.emplace_back(0, styleName, CM_StyleId());
}

CM_Palette::~CM_Palette()
{
    for (CM_BaseColorObj* c : m_colors)
        delete c;
}

// A default-constructed palette has no map until something asks for it here; GetColor finds
// nothing before that.
CM_ColorMap& CM_Palette::Map()
{
    if (!m_map)
        m_map = std::make_unique<CM_ColorMap>();
    return *m_map;
}

// Reads the colour's id, so it must run before the colour is deleted.
void CM_Palette::Unmap(CM_BaseColorObj* color)
{
    if (!m_map)
        return;
    m_map->RemoveColor(color);
    // Another colour of the same id (only damaged files hold one) takes over.
    for (CM_BaseColorObj* c : m_colors)
        if (c != color && c->GetColorId() == color->GetColorId()) {
            m_map->AddColor(c);
            break;
        }
}

void CM_Palette::Load(CPersistentStore& store)
{
    store >> m_name >> m_id >> m_current;
    std::vector<CM_PaletteType> styles;
    store >> styles;
    // Later code indexes m_styles with m_current, so a palette needs at least one style and a
    // current index below their number: with 2 styles, 0 and 1 pass and 2 is damage.
    if (styles.empty() || m_current >= styles.size())
        store.ThrowDamaged();
    m_styles.swap(styles);
    const int version = store.GetFileVersion();
    m_hidden = false;
    // The same condition as in Store; if the two differed, all fields after the flag would be read
    // from the wrong place.
    if (version > 57 && !(version == 58 && store.IsSiblingDocument()))
        store >> m_hidden;

    const uint32_t count = store.ReadCount(2);
    for (uint32_t i = 0; i < count; ++i) {
        // Only colour objects belong in a palette.
        CM_BaseColorObj* color = CM_LoadColorObject(store);
        bool hasVersion = false;
        if (auto* c = dynamic_cast<CM_Color*>(color))
            hasVersion = !c->GetVersions().empty();
        else if (auto* t = dynamic_cast<CM_Texture*>(color))
            hasVersion = !t->GetVersions().empty();
        // Added to the list before the check can throw, so the palette already owns the colour and
        // its destructor frees it. A colour without versions is refused because GetFirstStyle,
        // used below, throws on an empty map.
        m_colors.push_back(color);
        if (!hasVersion)
            store.ThrowDamaged();
    }

    for (CM_BaseColorObj* color : m_colors) {
        // Example for an old file with styles A and B and a colour holding only version 0:
        // ChangeStyle moves version 0 to A, finds nothing to move for index 1, and the second loop
        // then copies A's version to B. Moving must come first, or A and B would both be filled
        // from version 0 even where a version 1 exists.
        auto fix = [&](auto* c) {
            // Versions stored under style index k move to style k's id.
            if (version < 55)
                for (size_t k = 0; k < m_styles.size(); ++k)
                    c->ChangeStyle(CM_StyleId(static_cast<int>(k)), m_styles[k].m_styleId);
            // Every style of the palette has a version in every colour.
            for (const CM_PaletteType& t : m_styles)
                if (!c->HasStyle(t.m_styleId))
                    c->DuplicateStyle(c->GetFirstStyle(), t.m_styleId);
        };
        if (auto* c = dynamic_cast<CM_Color*>(color))
            fix(c);
        else if (auto* t = dynamic_cast<CM_Texture*>(color))
            fix(t);
    }
    BuildColorMap();
}

// Writes the fields in the order Load reads them; the colour count must directly precede the
// colour objects.
void CM_Palette::Store(CPersistentStore& store) const
{
    store << m_name << m_id << m_current << m_styles;
    const int version = store.GetFileVersion();
    if (version > 57 && !(version == 58 && store.IsSiblingDocument()))
        store << m_hidden;
    store << static_cast<uint32_t>(m_colors.size());
    for (const CM_BaseColorObj* c : m_colors)
        if (!store.StoreObject(c))
            store.ThrowUnexpected();
}

void CM_Palette::SetStyleName(const UT_String& name)
{
    if (m_current < m_styles.size())
        m_styles[m_current].m_name = name;
}

UT_String CM_Palette::GetStyleName(const CM_StyleId& style) const
{
    const unsigned int k = GetStyleNdx(style);
    return k < m_styles.size() ? m_styles[k].m_name : UT_String();
}

// An unknown id gives the current index instead of an error, so a caller that must know whether
// the style exists has to ask HasStyle.
unsigned int CM_Palette::GetStyleNdx(const CM_StyleId& style) const
{
    for (size_t k = 0; k < m_styles.size(); ++k)
        if (m_styles[k].m_styleId == style)
            return static_cast<unsigned int>(k);
    return m_current;
}

CM_StyleId CM_Palette::GetStyleFromNdx(unsigned int index) const
{
    // Out of range, the result is a fresh unique id that matches no style of the palette.
    return index < m_styles.size() ? m_styles[index].m_styleId : CM_StyleId();
}

void CM_Palette::SetCurrentStyle(const CM_StyleId& style)
{
    for (size_t k = 0; k < m_styles.size(); ++k)
        if (m_styles[k].m_styleId == style) {
            m_current = static_cast<unsigned int>(k);
            return;
        }
}

bool CM_Palette::DoesStyleExist(const UT_String& name) const
{
    for (const CM_PaletteType& t : m_styles)
        if (t.m_name == name)
            return true;
    return false;
}

namespace {
// Calls f once with the colour's concrete type, since the version methods come from a template and
// are not in CM_BaseColorObj. f must therefore be a generic lambda; an object of another type is
// skipped.
template <class F>
void ForEachVersioned(CM_BaseColorObj* color, F f)
{
    if (auto* c = dynamic_cast<CM_Color*>(color))
        f(c);
    else if (auto* t = dynamic_cast<CM_Texture*>(color))
        f(t);
}
} // namespace

void CM_Palette::Clone(const UT_String& styleName)
{
    // Taken before the list and m_current change, because it names the style that the copy is made
    // from.
    const CM_StyleId current = GetCurrentStyleId();
    const CM_StyleId added;
    m_styles.emplace_back(static_cast<unsigned int>(m_styles.size()), styleName, added);
    for (CM_BaseColorObj* color : m_colors)
        ForEachVersioned(color, [&](auto* c) {
            // A colour lacking the current style supplies its version with the smallest style id
            // instead, so the new style still gets one.
            if (c->HasStyle(current))
                c->DuplicateStyle(current, added);
            else
                c->DuplicateStyle(c->GetFirstStyle(), added);
        });
    m_cloneSources[added] = current;
    // The new style becomes current: with 2 styles before the call, it has index 2 and m_current
    // becomes 2.
    m_current = static_cast<unsigned int>(m_styles.size() - 1);
}

const CM_StyleId* CM_Palette::ClonedFrom(const CM_StyleId& style) const
{
    // Removing a style erases only the entry where it is the copy, not those where it is the
    // source. Both ids are therefore checked against the present styles. The pointer returned
    // points into m_cloneSources and lasts only as long as that entry.
    const auto found = m_cloneSources.find(style);
    if (found == m_cloneSources.end() || !HasStyle(found->first) || !HasStyle(found->second))
        return nullptr;
    return &found->second;
}

bool CM_Palette::HasStyle(const CM_StyleId& style) const
{
    return std::any_of(m_styles.begin(), m_styles.end(),
                       [&](const CM_PaletteType& t) { return t.m_styleId == style; });
}

void CM_Palette::RemoveStyle(const CM_StyleId& style)
{
    const unsigned int k = GetStyleNdx(style);
    if (k >= m_styles.size())
        return;
    // Copied, not referenced, because the id is still needed after the style's entry has been
    // erased.
    const CM_StyleId removed = m_styles[k].m_styleId;
    // RemoveVersion leaves a colour its last version, so after the last style goes, colours still
    // hold data that a later style can be filled from.
    for (CM_BaseColorObj* color : m_colors)
        ForEachVersioned(color, [&](auto* c) { c->RemoveVersion(removed); });
    m_styles.erase(m_styles.begin() + k);
    m_cloneSources.erase(removed);
    // Closes the gap in the stored indexes: after removing the middle one of 0, 1, 2, the last
    // style's index changes from 2 to 1.
    for (size_t i = 0; i < m_styles.size(); ++i)
        m_styles[i].m_index = static_cast<unsigned int>(i);
    if (!m_styles.empty() && m_current >= m_styles.size())
        m_current = static_cast<unsigned int>(m_styles.size() - 1);
}

CM_Palette::iterator CM_Palette::Find(const CM_ColorId_t& id)
{
    return std::find_if(m_colors.begin(), m_colors.end(),
                        [&](const CM_BaseColorObj* c) { return c->GetColorId() == id; });
}

CM_BaseColorObj* CM_Palette::GetColor(const CM_ColorId_t& id) const
{
    return m_map ? m_map->GetColor(id) : nullptr;
}

std::vector<CM_ColorId_t> CM_Palette::GetColors(const CM_StyleId& style, const CM_Rgba& rgba) const
{
    std::vector<CM_ColorId_t> ids;
    for (const CM_BaseColorObj* color : m_colors) {
        const auto* c = dynamic_cast<const CM_Color*>(color);
        // Only solid colours count; textures fail the cast. Size is tested first so that GetColor
        // is not asked for a colour in a style that has none.
        if (c && c->GetColorType() == CM_Color::Solid && c->Size(style) > 0 && c->GetColor(style) == rgba)
            ids.push_back(c->GetColorId());
    }
    return ids;
}

void CM_Palette::AddColor(CM_BaseColorObj* color)
{
    InsertImpl(color, m_colors.end());
}

void CM_Palette::InsertColor(CM_BaseColorObj* color, iterator position)
{
    InsertImpl(color, position);
}

// Takes ownership of the colour and fits its versions to the palette's styles. The position must
// be an iterator into this palette's m_colors.
void CM_Palette::InsertImpl(CM_BaseColorObj* color, iterator position)
{
    std::vector<CM_StyleId> styles;
    for (const CM_PaletteType& t : m_styles)
        styles.push_back(t.m_styleId);
    ForEachVersioned(color, [&](auto* c) {
        if (c->GetVersions().empty())
            return;
        // Missing styles are filled before foreign ones are dropped, as RemoveValuesExcept throws
        // for a listed style that is absent. Example: a colour with only style X enters a palette
        // with A and B; X's data is copied to A and B, then X is removed.
        for (const CM_StyleId& s : styles)
            if (!c->HasStyle(s))
                c->DuplicateStyle(c->GetFirstStyle(), s);
        // With an empty list, RemoveValuesExcept would strip the colour of all its versions.
        if (!styles.empty())
            c->RemoveValuesExcept(styles);
    });
    m_colors.insert(position, color);
    Map().AddColor(color);
}

void CM_Palette::AddColors(const std::vector<CM_Rgba>& values)
{
    const UT_String format = UT_LoadString(UT_String("Colour %d"), nullptr);
    const CM_StyleId style = GetCurrentStyleId();
    // Numbering restarts at 1 on each call, so names can repeat within a palette; the colours
    // still differ by their fresh ids.
    int k = 1;
    for (const CM_Rgba& v : values) {
        auto* color = new CM_Color(style, UT_FormatMessage(format.c_str(), k++), CM_Color::Solid, 0, false);
        // The marker goes in before AddColor, which copies the current style's version to the
        // other styles.
        color->AddColorMarker(style, CM_GradientData(0.0, v));
        AddColor(color);
    }
}

void CM_Palette::InsertDefaultColor()
{
    AddColors(DefaultColors());
}

void CM_Palette::InsertTemplateDefaultColor()
{
    AddColors({CM_Rgba(0, 0, 0, 255)});
}

void CM_Palette::RemoveColor(const CM_ColorId_t& id)
{
    iterator it = Find(id);
    if (it != m_colors.end())
        RemoveColor(it);
}

// The position must point at a colour, not at the end. The colour is deleted last because Unmap
// still reads its id, and the result is the position after the removed colour.
CM_Palette::iterator CM_Palette::RemoveColor(iterator position)
{
    CM_BaseColorObj* color = *position;
    iterator next = m_colors.erase(position);
    Unmap(color);
    delete color;
    return next;
}

// Like RemoveColor but without the delete: the caller owns the colour returned, or gets null when
// the id is not in the list.
CM_BaseColorObj* CM_Palette::DetachColor(const CM_ColorId_t& id)
{
    iterator it = Find(id);
    if (it == m_colors.end())
        return nullptr;
    CM_BaseColorObj* color = *it;
    m_colors.erase(it);
    Unmap(color);
    return color;
}

void CM_Palette::Dropped(const CM_ColorId_t& id, const CM_ColorId_t& target)
{
    iterator it = Find(id);
    if (it == m_colors.end())
        return;
    CM_BaseColorObj* color = *it;
    m_colors.erase(it);
    // The target is looked up only after the erase, which can shift positions. Dropping A on C in
    // A, B, C gives B, A, C; a target that is not found puts the colour at the end. The id map
    // needs no update, as the same object stays in the palette.
    m_colors.insert(Find(target), color);
}

void CM_Palette::Copy(const CM_Palette& source)
{
    if (&source == this)
        return;
    // The styles must be set before the loop, because AddColor fits each copy to m_styles. Name,
    // id and hidden flag stay as they are, and copies are appended to the colours already present.
    m_current = source.m_current;
    m_styles = source.m_styles;
    for (const CM_BaseColorObj* color : source.m_colors) {
        if (color->IsCorrection())
            continue;
        if (const auto* t = dynamic_cast<const CM_Texture*>(color)) {
            // With keepId false the 0 is ignored and the copy gets a new unique id, so source and
            // copy can be told apart.
            auto* copy = new CM_Texture(t->GetName(), 0, false);
            copy->CopyAllVersion(*t);
            AddColor(copy);
        } else if (const auto* c = dynamic_cast<const CM_Color*>(color)) {
            auto* copy = new CM_Color(CM_StyleId(), c->GetName(), c->GetColorType(), 0, false);
            copy->CopyValues(*c);
            AddColor(copy);
        }
    }
}

void CM_Palette::BuildColorMap()
{
    CM_ColorMap& map = Map();
    // Adds without clearing the map first; where two colours share an id, the one mapped first
    // stays.
    for (CM_BaseColorObj* c : m_colors)
        map.AddColor(c);
}

const std::vector<CM_Rgba>& CM_Palette::DefaultColors()
{
    // Built once on the first call and then shared, so callers get a reference to the same list.
    static const std::vector<CM_Rgba> s_colors = [] {
        static const unsigned int rgb[120] = {
            0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xF3D4B5, 0xF3C291, 0xFFFFFF, 0xFFFF00, 0x00FFFF, 0xFF00FF,
            0xE6C8AA, 0xD9AE82, 0x212121, 0xF69679, 0xF26C4F, 0xED1C24, 0x9E0B0E, 0x790000, 0x2D2D2D, 0xF9AD81,
            0xF68E56, 0xF26522, 0xA0410D, 0x7B2E00, 0x393939, 0xFDC689, 0xFBAF5D, 0xF7941D, 0xA36209, 0x7D4900,
            0x464646, 0xFFF799, 0xFFF568, 0xFFF200, 0xABA000, 0x827B00, 0x525252, 0xC4DF9B, 0xACD373, 0x8DC63F,
            0x598527, 0x406618, 0x5E5E5E, 0xA3D39C, 0x7CC576, 0x39B54A, 0x197B30, 0x005E20, 0x6A6A6A, 0x82CA9C,
            0x3CB878, 0x00A651, 0x007236, 0x005826, 0x767676, 0x7ACCC8, 0x1CBBB4, 0x00A99D, 0x00746B, 0x005952,
            0x828282, 0x6DCFF6, 0x00BFF3, 0x00AEEF, 0x0076A3, 0x005B7F, 0x8F8F8F, 0x7DA7D9, 0x448CCB, 0x0072BC,
            0x004A80, 0x003663, 0x9B9B9B, 0x8393CA, 0x5674B9, 0x0054A6, 0x003471, 0x002157, 0xA7A7A7, 0x8781BD,
            0x605CA8, 0x2E3192, 0x1B1464, 0x0D004C, 0xB3B3B3, 0xA186BE, 0x8560A8, 0x662D91, 0x440E62, 0x32004B,
            0xBFBFBF, 0xBD8CBF, 0xA864A8, 0x92278F, 0x630460, 0x4B0049, 0xCBCBCB, 0xF49AC1, 0xF06EAA, 0xEC008C,
            0x9E005D, 0x7B0046, 0xD8D8D8, 0xF5989D, 0xF26D7D, 0xED145B, 0x9E0039, 0x7A0026, 0xE4E4E4, 0xC7B29A,
            0x998675, 0x736357, 0x534741, 0x362F2D, 0xF0F0F0, 0xC69C6D, 0xA67C52, 0x8C6239, 0x754C24, 0x603913};
        std::vector<CM_Rgba> v;
        // Red is the high byte, blue the low one: 0x102030 would give 16, 32, 48, with alpha set
        // to 255.
        for (unsigned int c : rgb)
            v.emplace_back((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
        return v;
    }();
    return s_colors;
}
