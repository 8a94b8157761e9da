/*
 * Owns a project's palettes and resolves a colour id, seen from a scene, to the colour and style
 * to draw. Lookups go through the palettes in order, then the fixed colours built by the
 * constructor. Style choices sit in m_sceneStyles by scene and palette; removing a scene moves its
 * choices to m_removedSceneStyles, and adding it again brings them back. Insert and the creating
 * methods call OnAddNewPalette so that known scenes get an entry for a new palette. Styles from
 * files below version 55 wait in m_legacyStyles until CheckIntegrity hands them to the scenes.
 */
#include "document/colour/CM_PaletteList.h"

#include "core/store/CPersistentType.h"
#include "document/colour/CM_ProjectContext.h"

#include <algorithm>

VZ_PERSISTENT_TYPE(CM_PaletteList, 120, "CM_PaletteList");

namespace {

// Name unique among the palettes: "Name 2", "Name 3"... or, for a name
// already ending in a number, that number counted on.
UT_String MakeUnique(const CM_PaletteList& list, const UT_String& name)
{
    if (!list.DoesNameExist(name))
        return name;
    // A bare "1" has no stem and counts on as a plain number: with "1" and "2" taken the result is
    // "3", not "1 2".
    if (name == "1") {
        for (int n = 1;; ++n) {
            UT_String candidate = UT_FormatMessage("%d", n);
            if (!list.DoesNameExist(candidate))
                return candidate;
        }
    }
    UT_String stem = name;
    int start = 2;
    const size_t space = name.rfind(static_cast<unsigned short>(' '));
    if (space != UT_String::npos) {
        const UT_String tail = name.substr(space + 1);
        // Nine digits at most keep the number within 999999999, so n + 1 below fits an int. A
        // longer tail counts as text.
        bool digits = !tail.empty() && tail.size() <= 9;
        for (unsigned short u : tail)
            digits = digits && u >= '0' && u <= '9';
        const int n = digits ? UT_W2Int(tail) : 0;
        // With "Red 2" taken, the stem is "Red" and counting starts at 3. Zero counts as no
        // number, so a taken "Red 0" leads to "Red 0 2".
        if (n != 0) {
            stem = name.substr(0, space);
            start = n + 1;
        }
    }
    for (long long n = start;; ++n) {
        UT_String candidate = UT_FormatMessage("%S %qd", stem.c_str(), n);
        if (!list.DoesNameExist(candidate))
            return candidate;
    }
}

} // namespace

CM_PaletteList::CM_PaletteList(bool undoableRecovery)
    : m_baseColors(std::make_unique<CM_ColorMap>()), m_undoableRecovery(undoableRecovery)
{
    struct Fixed {
        const char* name;
        int id;
        CM_Rgba value;
    };
    const Fixed fixed[] = {{"NoColor", -1, CM_Rgba(255, 0, 0, 255)},
                           {"EraserColor", 1, CM_Rgba(255, 255, 255, 255)},
                           {"DefaultColor", 2, CM_Rgba(178, 24, 17, 255)}};
    for (const Fixed& f : fixed) {
        auto color = std::make_unique<CM_Color>(m_baseStyle, UT_String(f.name), CM_Color::Solid, f.id, true);
        color->AddColorMarker(m_baseStyle, CM_GradientData(0.0, f.value));
        // The map holds a plain pointer while m_fixedColors owns the object. Moving the unique_ptr
        // into the vector does not move the colour, so the pointer stays valid.
        m_baseColors->AddColor(color.get());
        m_fixedColors.push_back(std::move(color));
    }
}

CM_PaletteList::~CM_PaletteList()
{
    for (CM_Palette* p : m_palettes)
        delete p;
    m_palettes.clear();
    // Only from the proxy registered with, and only while its project is open.
    if (m_registeredWith && CM_ProjectContext::_instance &&
        CM_ProjectContext::_instance->GetDopeSheetNotifProxy() == m_registeredWith)
        m_registeredWith->RemoveObserver(this);
}

void CM_PaletteList::RegisterWithProject()
{
    // Once registered, further calls return here, so the list is not added twice. With no project
    // open nothing is recorded, and a later call tries again.
    if (m_registeredWith || !CM_ProjectContext::_instance)
        return;
    m_registeredWith = CM_ProjectContext::_instance->GetDopeSheetNotifProxy();
    if (m_registeredWith)
        m_registeredWith->AddObserver(this);
}

// ---- records ----

void CM_PaletteList::Load(CPersistentStore& store)
{
    store.SetColorContext(this, store.GetDopeSheetId());
    int count = 0;
    store >> count;
    // A palette record takes at least 24 bytes.
    if (count < 0 || static_cast<unsigned long long>(count) * 24 > store.GetStream()->Remaining())
        store.ThrowDamaged();
    for (int i = 0; i < count; ++i) {
        auto palette = std::make_unique<CM_Palette>();
        palette->Load(store);
        m_palettes.push_back(palette.release());
    }
    // No per-scene choices are read from files below version 55, and the scenes are not known
    // here. Each palette's current style is therefore set aside until CheckIntegrity receives the
    // scene ids.
    if (store.GetFileVersion() < 55) {
        for (const CM_Palette* p : m_palettes)
            m_legacyStyles[p->GetPaletteId()] = p->GetCurrentStyleId();
    } else {
        // Read into a local first, so an exception half way leaves m_sceneStyles as it was.
        SceneStyles read;
        store >> read;
        m_sceneStyles.swap(read);
        m_legacyStyles.clear();
    }
    RegisterWithProject();
}

void CM_PaletteList::Store(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_palettes.size());
    // Written without the type id that palette files put before each palette; Load depends on
    // this, as it calls the palette's own Load directly.
    for (const CM_Palette* p : m_palettes)
        p->Store(store);
    // Choices of removed scenes and legacy styles not yet handed out are not written.
    store << m_sceneStyles;
}

// ---- palettes ----

CM_Palette* CM_PaletteList::GetPalette(unsigned int index) const
{
    return index < m_palettes.size() ? m_palettes[index] : nullptr;
}

CM_Palette* CM_PaletteList::GetPalette(const CM_ColorId_t& id) const
{
    for (CM_Palette* p : m_palettes)
        if (p->GetPaletteId() == id)
            return p;
    return nullptr;
}

CM_Palette* CM_PaletteList::GetPaletteByName(const UT_String& name) const
{
    for (CM_Palette* p : m_palettes)
        if (p->GetName() == name)
            return p;
    return nullptr;
}

bool CM_PaletteList::DoesNameExist(const UT_String& name) const
{
    return GetPaletteByName(name) != nullptr;
}

CM_Palette* CM_PaletteList::GetPaletteForColor(const CM_ColorId_t& id) const
{
    for (CM_Palette* p : m_palettes)
        if (p->GetColor(id))
            return p;
    return nullptr;
}

bool CM_PaletteList::WhereIsColor(const CM_ColorId_t& id, CM_Palette*& palette, int& index) const
{
    palette = GetPaletteForColor(id);
    index = -1;
    if (!palette)
        return false;
    index = static_cast<int>(palette->Find(id) - palette->begin());
    return true;
}

unsigned int CM_PaletteList::GetNumberOfVisiblePalettes() const
{
    return static_cast<unsigned int>(std::count_if(m_palettes.begin(), m_palettes.end(), CM_PaletteNotHidden()));
}

// Searches from the position to the end, then backwards from just before it: with four palettes
// and position 2 the order is 2, 3, 1, 0. A position past the end starts backwards at the last
// palette. Null when no palette is visible.
CM_Palette* CM_PaletteList::GetNextVisiblePalette(unsigned int position) const
{
    for (size_t i = position; i < m_palettes.size(); ++i)
        if (!m_palettes[i]->IsHidden())
            return m_palettes[i];
    for (size_t i = std::min<size_t>(position, m_palettes.size()); i-- > 0;)
        if (!m_palettes[i]->IsHidden())
            return m_palettes[i];
    return nullptr;
}

UT_String CM_PaletteList::GetUniqueName(const UT_String& name) const
{
    return MakeUnique(*this, name);
}

// A negative index inserts at the front and one past the size appends: with three palettes, 10
// becomes 3. When the result is false the caller still owns the palette.
bool CM_PaletteList::Insert(CM_Palette* palette, int index)
{
    if (!palette || GetPalette(palette->GetPaletteId()))
        return false;
    const size_t at = index < 0 ? 0 : std::min<size_t>(static_cast<size_t>(index), m_palettes.size());
    m_palettes.insert(m_palettes.begin() + at, palette);
    OnAddNewPalette(palette);
    return true;
}

CM_Palette* CM_PaletteList::CreateNewPalette(const UT_String& name, const UT_String& styleName)
{
    auto* palette = new CM_Palette(name, styleName);
    m_palettes.push_back(palette);
    OnAddNewPalette(palette);
    return palette;
}

CM_Palette* CM_PaletteList::CreateCopy(const CM_Palette& source)
{
    auto* palette = new CM_Palette(UT_String(), UT_String());
    palette->Copy(source);
    // Copying "Red" while "Red" is in the list gives "Red 2"; a source from outside the list keeps
    // its name if that is free.
    palette->SetName(GetUniqueName(source.GetName()));
    m_palettes.push_back(palette);
    OnAddNewPalette(palette);
    return palette;
}

// Finds the palette that receives default colours, either by the loaded default name or as the
// first in the list, and creates one only when there is none. Undoable recovery is switched on in
// both cases.
CM_Palette* CM_PaletteList::DefaultPaletteFor(bool byName)
{
    m_undoableRecovery = true;
    const UT_String name = UT_LoadString(UT_String("Default"), nullptr);
    CM_Palette* palette = byName ? GetPaletteByName(name) : GetPalette(0u);
    if (!palette)
        palette = CreateNewPalette(name, name);
    return palette;
}

CM_Palette* CM_PaletteList::AddDefaultColor()
{
    CM_Palette* palette = DefaultPaletteFor(false);
    palette->InsertDefaultColor();
    return palette;
}

CM_Palette* CM_PaletteList::CreateDefaultPalette()
{
    RegisterWithProject();
    CM_Palette* palette = DefaultPaletteFor(true);
    palette->InsertDefaultColor();
    return palette;
}

CM_Palette* CM_PaletteList::CreateTemplateDefaultPalette()
{
    RegisterWithProject();
    CM_Palette* palette = DefaultPaletteFor(true);
    palette->InsertTemplateDefaultColor();
    return palette;
}

CM_Palette* CM_PaletteList::DetachPalette(const CM_ColorId_t& id)
{
    auto it = std::find_if(m_palettes.begin(), m_palettes.end(),
                           [&](const CM_Palette* p) { return p->GetPaletteId() == id; });
    if (it == m_palettes.end())
        return nullptr;
    CM_Palette* palette = *it;
    // Live scenes lose their choice for this palette. Insert later writes entries from the
    // palette's current style, so a caller that wants the old choices back must record them
    // beforehand and restore them with SetSceneStyles after Insert.
    for (auto& [scene, styles] : m_sceneStyles)
        styles.erase(id);
    m_palettes.erase(it);
    return palette;
}

void CM_PaletteList::RemovePalette(const CM_ColorId_t& id)
{
    delete DetachPalette(id);
}

void CM_PaletteList::RemovePaletteClone(CM_Palette* palette, const CM_StyleId& style)
{
    // The style is removed first because OnRemovePaletteStyle uses the palette's current style as
    // the replacement, and that has to be one that remains.
    palette->RemoveStyle(style);
    OnRemovePaletteStyle(palette, style);
}

// ---- colours ----

CM_StylizedColor CM_PaletteList::GetBaseColor(const CM_ColorId_t& id) const
{
    CM_BaseColorObj* color = m_baseColors->GetColor(id);
    if (!color)
        color = m_baseColors->GetColor(kCM_NoColorId);
    return CM_StylizedColor(color, m_baseStyle);
}

CM_StylizedColor CM_PaletteList::GetColor(AS_DopeSheetId scene, const CM_ColorId_t& id) const
{
    // Palettes are searched before the fixed colours, so a palette colour wins over a fixed one
    // with the same id. An id found in neither ends as "NoColor".
    for (CM_Palette* p : m_palettes)
        if (CM_BaseColorObj* color = p->GetColor(id))
            return CM_StylizedColor(color, GetPaletteStyleFor(scene, p->GetPaletteId()));
    return GetBaseColor(id);
}

// Unlike GetColor, this reports a miss with a null colour. The first map that knows the scene
// decides: if it has no entry for the palette, the palette's current style is used and the other
// map is not consulted. A scene in neither map gives null even when a palette has the colour.
CM_StylizedColor CM_PaletteList::GetRealColor(AS_DopeSheetId scene, const CM_ColorId_t& id) const
{
    CM_Palette* p = GetPaletteForColor(id);
    if (!p)
        return CM_StylizedColor(nullptr, m_baseStyle);
    for (const SceneStyles* styles : {&m_sceneStyles, &m_removedSceneStyles}) {
        auto s = styles->find(scene);
        if (s == styles->end())
            continue;
        auto e = s->second.find(p->GetPaletteId());
        return CM_StylizedColor(p->GetColor(id), e != s->second.end() ? e->second : p->GetCurrentStyleId());
    }
    return CM_StylizedColor(nullptr, m_baseStyle);
}

std::vector<CM_ColorId_t> CM_PaletteList::GetOrAddColor(AS_DopeSheetId scene, const CM_Rgba& rgba)
{
    std::vector<CM_ColorId_t> ids;
    for (const CM_Palette* p : m_palettes) {
        // Each palette is compared in the style this scene shows, so a value may match in one
        // scene and not in another.
        std::vector<CM_ColorId_t> found = p->GetColors(GetPaletteStyleFor(scene, p->GetPaletteId()), rgba);
        ids.insert(ids.end(), found.begin(), found.end());
    }
    if (!ids.empty() || m_palettes.empty())
        return ids;
    auto* color = new CM_Color(m_baseStyle, UT_String("Auto"), CM_Color::Solid, 0, false);
    color->AddColorMarker(m_baseStyle, CM_GradientData(0.0, rgba));
    m_palettes.front()->AddColor(color);
    ids.push_back(color->GetColorId());
    return ids;
}

// ---- per-scene styles ----

void CM_PaletteList::SetPaletteStyleFor(AS_DopeSheetId scene, const CM_ColorId_t& palette, const CM_StyleId& style)
{
    m_sceneStyles[scene][palette] = style;
}

CM_StyleId CM_PaletteList::GetPaletteStyleFor(AS_DopeSheetId scene, const CM_ColorId_t& palette) const
{
    auto s = m_sceneStyles.find(scene);
    if (s != m_sceneStyles.end()) {
        auto e = s->second.find(palette);
        if (e != s->second.end())
            return e->second;
    }
    // A scene the list was not told of: the palette's current style.
    if (const CM_Palette* p = GetPalette(palette))
        return p->GetCurrentStyleId();
    return CM_StyleId();
}

void CM_PaletteList::AddNewScene(AS_DopeSheetId scene)
{
    if (m_sceneStyles.count(scene))
        return;
    // A scene that was removed earlier gets its recorded choices back instead of starting again
    // from each palette's first style.
    auto removed = m_removedSceneStyles.find(scene);
    if (removed != m_removedSceneStyles.end()) {
        m_sceneStyles[scene] = removed->second;
        m_removedSceneStyles.erase(removed);
        return;
    }
    PaletteStyles& styles = m_sceneStyles[scene];
    for (const CM_Palette* p : m_palettes)
        styles[p->GetPaletteId()] = p->GetStyleFromNdx(0);
}

void CM_PaletteList::RemoveScene(AS_DopeSheetId scene)
{
    auto it = m_sceneStyles.find(scene);
    if (it == m_sceneStyles.end())
        return;
    // Kept so that AddNewScene can restore the choices and GetRealColor can still resolve colours
    // for the removed scene.
    m_removedSceneStyles[scene] = it->second;
    m_sceneStyles.erase(it);
}

void CM_PaletteList::CurrentSceneChange(AS_DopeSheetId scene)
{
    auto it = m_sceneStyles.find(scene);
    if (it == m_sceneStyles.end())
        return;
    for (CM_Palette* p : m_palettes)
        p->SetCurrentStyle(it->second[p->GetPaletteId()]);
}

// Entries already present are overwritten. Removed scenes are included so that one that returns
// also has a style for this palette.
void CM_PaletteList::OnAddNewPalette(const CM_Palette* palette)
{
    const CM_StyleId style = palette->GetCurrentStyleId();
    for (SceneStyles* styles : {&m_sceneStyles, &m_removedSceneStyles})
        for (auto& [scene, entries] : *styles)
            entries[palette->GetPaletteId()] = style;
}

void CM_PaletteList::OnRemovePaletteStyle(const CM_Palette* palette, const CM_StyleId& style)
{
    const CM_StyleId current = palette->GetCurrentStyleId();
    for (auto& [scene, entries] : m_sceneStyles) {
        auto e = entries.find(palette->GetPaletteId());
        if (e != entries.end() && e->second == style)
            e->second = current;
    }
}

// The order matters. Scenes are added first so that the palette check covers them too. Legacy
// styles come last because they replace each scene's whole set of entries, including those just
// filled in; they are then cleared so that a second call does not overwrite later choices.
void CM_PaletteList::CheckIntegrity(const std::list<AS_DopeSheetId>& scenes)
{
    for (AS_DopeSheetId scene : scenes)
        if (!m_sceneStyles.count(scene))
            AddNewScene(scene);
    for (const CM_Palette* p : m_palettes) {
        bool missing = false;
        for (const auto& [scene, entries] : m_sceneStyles)
            missing = missing || !entries.count(p->GetPaletteId());
        if (missing)
            OnAddNewPalette(p);
    }
    if (!m_legacyStyles.empty()) {
        for (auto& [scene, entries] : m_sceneStyles)
            entries = m_legacyStyles;
        m_legacyStyles.clear();
    }
}

void CM_PaletteList::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    switch (data.m_kind) {
    case AS_DopeSheetUpdateData::SceneAdded:
    case AS_DopeSheetUpdateData::SceneRemoving:
    case AS_DopeSheetUpdateData::CurrentSceneChanged:
        // The style maps are keyed by scene id, which the open project supplies; with none open
        // the notification is dropped. The kind is passed on unchanged, so SceneNotif must keep
        // the document channel's numbers.
        if (CM_ProjectContext::_instance)
            OnSceneNotification(data.m_kind, CM_ProjectContext::_instance->GetSceneId(data.m_scene));
        break;
    default:
        break;
    }
}

// Takes the scene id directly, so it needs no open project.
void CM_PaletteList::OnSceneNotification(int kind, AS_DopeSheetId scene)
{
    switch (kind) {
    case SceneAdded:
        AddNewScene(scene);
        break;
    case SceneRemoving:
        RemoveScene(scene);
        break;
    case CurrentSceneChanged:
        CurrentSceneChange(scene);
        break;
    default:
        break;
    }
}

void CM_PaletteList::ClearModifiedFlag(bool on)
{
    for (CM_Palette* p : m_palettes)
        p->ClearModifiedFlag(on);
}

CM_ColorEditorObservable CM_GlobalColorEditorObservable;
