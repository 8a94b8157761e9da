#include "document/colour/CM_RecoverColors.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentType.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/project/CAnimationSetObj.h"

#include <algorithm>
#include <memory>

VZ_PERSISTENT_TYPE(CM_RecoverColors, 123, "CM_RecoverColors");

namespace {

UT_String Tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }

// Touched palettes in the order first touched (never memory order, so the
// notifications come in the same order every run).
class PaletteSet {
public:
    void Add(CM_Palette* p)
    {
        if (std::find(m_list.begin(), m_list.end(), p) == m_list.end())
            m_list.push_back(p);
    }
    void Remove(CM_Palette* p) { m_list.erase(std::remove(m_list.begin(), m_list.end(), p), m_list.end()); }
    const std::vector<CM_Palette*>& List() const { return m_list; }

private:
    std::vector<CM_Palette*> m_list;
};

void Send(CM_PaletteList* list, CM_PaletteListData::PaletteListNotif_t kind, const CM_ColorId_t& palette)
{
    list->UpdateAllObserver(nullptr, CM_PaletteListData(kind, palette));
}

// Drops every version but the recorded style's and files that version under
// the palette's current style; a correction keeps its versions. A record
// whose colour lacks the recorded style keeps its first version instead.
template <class T>
void KeepRecordedStyle(T* colour, const CM_StyleId& recorded, const CM_StyleId& current)
{
    if (colour->GetVersions().empty())
        return;
    const CM_StyleId kept = colour->HasStyle(recorded) ? recorded : colour->GetFirstStyle();
    colour->RemoveValuesExcept(kept);
    colour->ChangeStyle(kept, current);
}

// The installed recovery of the document library.
class RecoveryHook : public CM_ColorRecoveryHook {
public:
    void RecoverPalette(CM_PaletteList* palettes, CM_ColorRecoveryMap& records, const AS_DopeSheetId& scene) override
    {
        CM_PaletteListCmd::RecoverPalette(palettes, records, scene);
    }
};

RecoveryHook s_hook;
const bool s_hookInstalled = (CM_ColorRecoveryHook::_instance = &s_hook, true);

void Record(UT_Command* command)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    UT_UndoRedoManager* undo = project ? project->GetUndoRedoManager() : nullptr;
    if (!undo) {
        delete command;
        return;
    }
    undo->AddUndo(command, Tr("Colour Recovery"));
}

} // namespace

// ---- recovery ----

void CM_PaletteListCmd::RecoverPalette(CM_PaletteList* list, CM_ColorRecoveryMap& records,
                                       const AS_DopeSheetId& scene)
{
    if (!list)
        return;
    (void)s_hookInstalled;
    // An undo or redo puts drawings back as they were and its own commands
    // put the palettes back: recovering colours meanwhile would leave a
    // change the history does not hold.
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (UT_UndoRedoManager* undo = project ? project->GetUndoRedoManager() : nullptr; undo && undo->IsReplaying()) {
        for (auto& [id, record] : records) {
            delete record.m_color;
            record.m_color = nullptr;
        }
        return;
    }
    std::vector<CM_ColorRecoveryInfo> recreated;
    PaletteSet touched;
    std::unique_ptr<UT_ComplexCommand> group;
    const UT_String recoveredName = Tr("Recovered");

    for (auto& [id, record] : records) {
        std::unique_ptr<CM_BaseColorObj> recorded(record.m_color);
        record.m_color = nullptr;
        if (!recorded)
            continue;
        // The default colour is never lost: every scene falls back to it, so
        // a drawing drawn in it brings no palette back.
        if (id == kCM_DefaultColorId && !list->GetPaletteForColor(id))
            continue;
        // One walk over the palettes for a colour the scene sees (the
        // common case); the holder is looked up again only when needed.
        CM_StylizedColor live = list->GetRealColor(scene, id);
        if (!live.m_color) {
            // A scene the list was not told of still sees the palettes'
            // colours: never a second colour under an id a palette holds.
            if (CM_Palette* holder = list->GetPaletteForColor(id))
                live = CM_StylizedColor(holder->GetColor(id),
                                        list->GetPaletteStyleFor(scene, holder->GetPaletteId()));
        }

        if (live.m_color) {
            if (list->GetAutomaticColorUpdate()) {
                touched.Add(list->GetPaletteForColor(id));
                if (!group)
                    group = std::make_unique<UT_ComplexCommand>();
                group->AddCommand(new CM_EditColorCommand(list, *live.m_color, scene));
                auto* liveColour = dynamic_cast<CM_Color*>(live.m_color);
                auto* fromColour = dynamic_cast<CM_Color*>(recorded.get());
                auto* liveTexture = dynamic_cast<CM_Texture*>(live.m_color);
                auto* fromTexture = dynamic_cast<CM_Texture*>(recorded.get());
                if (liveColour && fromColour && !fromColour->GetVersions().empty())
                    liveColour->ModifyColor(live.m_style, fromColour->GetFirstStyle(), *fromColour);
                else if (liveTexture && fromTexture && !fromTexture->GetVersions().empty())
                    liveTexture->ModifyColor(live.m_style, fromTexture->GetFirstStyle(), *fromTexture);
            }
            continue;
        }

        // Missing: into the palette of the recorded name, made when needed.
        const UT_String paletteName = record.m_paletteName.empty() ? recoveredName : record.m_paletteName;
        CM_Palette* palette = list->GetPaletteByName(paletteName);
        if (!palette) {
            palette = list->CreateNewPalette(paletteName,
                                             record.m_styleName.empty() ? recoveredName : record.m_styleName);
            palette->SetHidden(record.m_paletteHidden);
        }
        touched.Add(palette);
        if (auto* texture = dynamic_cast<CM_Texture*>(recorded.get()))
            KeepRecordedStyle(texture, record.m_style, palette->GetCurrentStyleId());
        else if (auto* colour = dynamic_cast<CM_Color*>(recorded.get()); colour && !colour->IsCorrection())
            KeepRecordedStyle(colour, record.m_style, palette->GetCurrentStyleId());
        if (recorded->GetColorId() == CM_ColorId_t(-1)) {
            recorded->SetColorId(id);
            recorded->SetName(Tr(dynamic_cast<CM_Texture*>(recorded.get()) ? "Deleted texture" : "Deleted colour"));
        } else if (recorded->GetColorId() != id && list->GetPaletteForColor(recorded->GetColorId())) {
            // Its own id is taken by another colour: one id, one colour.
            continue;
        }
        CM_BaseColorObj* colour = recorded.release();
        palette->AddColor(colour);
        recreated.emplace_back(palette, colour, record.m_style);
    }

    if (recreated.empty() && !group)
        return;
    if (list->IsUndoableRecovery()) {
        UT_Command* recover =
            recreated.empty() ? nullptr : new CM_RecoverColors(&recreated, nullptr, true, list, scene);
        if (group) {
            group->AddCommand(recover);
            Record(group.release());
        } else {
            Record(recover);
        }
    }
    group.reset();
    for (CM_Palette* p : touched.List())
        Send(list, CM_PaletteListData::PaletteColorsChanged, p->GetPaletteId());
}

// ---- the recovery's undo ----

CM_RecoverColors::CM_RecoverColors() : UT_StreamCommand(-1, nullptr), CM_BaseCommand(nullptr, -1) {}

CM_RecoverColors::CM_RecoverColors(std::vector<CM_ColorRecoveryInfo>* records, std::vector<CM_Palette*>* palettes,
                                   bool takeOut, CM_PaletteList* list, const AS_DopeSheetId& scene)
    : UT_StreamCommand(scene, list), CM_BaseCommand(list, scene), m_takeOut(takeOut), m_records(records),
      m_storedPalettes(palettes)
{
    StreamIn(this);
    // The caller keeps both vectors.
    m_records = nullptr;
    m_storedPalettes = nullptr;
}

CM_RecoverColors::~CM_RecoverColors() { ReleaseLoaded(); }

void CM_RecoverColors::ReleaseLoaded()
{
    // Only what Load made is owned here; the constructor drops the caller's.
    if (m_records) {
        for (CM_ColorRecoveryInfo& r : *m_records)
            delete r.m_color;
        delete m_records;
        m_records = nullptr;
    }
    if (m_storedPalettes) {
        for (CM_Palette* p : *m_storedPalettes)
            delete p;
        delete m_storedPalettes;
        m_storedPalettes = nullptr;
    }
}

void CM_RecoverColors::RestoreContext() { AS_RestoreCommandScene(m_scene); }

void CM_RecoverColors::Store(CPersistentStore& store) const
{
    const uint32_t count = m_records ? static_cast<uint32_t>(m_records->size()) : 0;
    store << count;
    if (m_records)
        for (const CM_ColorRecoveryInfo& r : *m_records)
            store << r;
    const uint32_t palettes = m_storedPalettes ? static_cast<uint32_t>(m_storedPalettes->size()) : 0;
    store << palettes;
    if (m_storedPalettes)
        for (const CM_Palette* p : *m_storedPalettes)
            if (!p || !store.StoreObject(p))
                store.ThrowUnexpected();
}

void CM_RecoverColors::Load(CPersistentStore& store)
{
    // Built aside and taken only when the whole record was read.
    struct Loaded {
        std::vector<CM_ColorRecoveryInfo> records;
        std::vector<CM_Palette*> palettes;
        ~Loaded()
        {
            for (CM_ColorRecoveryInfo& r : records)
                delete r.m_color;
            for (CM_Palette* p : palettes)
                delete p;
        }
    } loaded;
    // A record: a name (4 bytes at least) and a tagged colour (2 at least).
    const uint32_t count = store.ReadCount(6);
    if (static_cast<int32_t>(count) < 0)
        store.ThrowDamaged();
    loaded.records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        CM_ColorRecoveryInfo info;
        store >> info;
        loaded.records.push_back(info);
    }
    const uint32_t palettes = store.ReadCount(2);
    if (static_cast<int32_t>(palettes) < 0)
        store.ThrowDamaged();
    for (uint32_t i = 0; i < palettes; ++i) {
        CM_Palette* palette = store.LoadDynamicAs<CM_Palette>();
        // Anything but a palette is damage: a palette left out would lose
        // the colours that go back into it.
        if (!palette)
            store.ThrowDamaged();
        loaded.palettes.push_back(palette);
    }
    ReleaseLoaded();
    m_records = new std::vector<CM_ColorRecoveryInfo>(std::move(loaded.records));
    m_storedPalettes = new std::vector<CM_Palette*>(std::move(loaded.palettes));
    loaded.records.clear();
    loaded.palettes.clear();
}

UT_Command* CM_RecoverColors::Execute()
{
    if (!m_list || !StreamOut(this) || !m_records || !m_storedPalettes) {
        ReleaseLoaded();
        SetChangedNothing(true);
        return nullptr;
    }
    CM_PaletteList* list = m_list;
    PaletteSet touched;
    std::vector<CM_Palette*> emptied;
    std::vector<CM_BaseColorObj*> toDelete;

    if (m_takeOut) {
        for (CM_ColorRecoveryInfo& r : *m_records) {
            CM_Palette* palette = nullptr;
            int index = -1;
            if (list->WhereIsColor(r.m_color->GetColorId(), palette, index)) {
                palette->RemoveColor(r.m_color->GetColorId());
                if (palette->Size() > 0) {
                    touched.Add(palette);
                } else {
                    touched.Remove(palette);
                    if (std::find(emptied.begin(), emptied.end(), palette) == emptied.end())
                        emptied.push_back(palette);
                }
            }
            toDelete.push_back(r.m_color);
        }
    } else {
        for (CM_Palette*& p : *m_storedPalettes) {
            if (!list->Insert(p, static_cast<int>(list->GetNumberOfPalettes())))
                delete p;
            p = nullptr;
        }
        for (CM_ColorRecoveryInfo& r : *m_records) {
            // Present already (never after a take-out): one id, one colour.
            if (list->GetPaletteForColor(r.m_color->GetColorId())) {
                toDelete.push_back(r.m_color);
                continue;
            }
            CM_Palette* palette = list->GetPaletteByName(r.m_paletteName);
            if (!palette) {
                palette = list->CreateNewPalette(r.m_paletteName, Tr("Recovered"));
                palette->SetHidden(r.m_paletteHidden);
            }
            touched.Add(palette);
            palette->AddColor(r.m_color);
        }
    }

    // Stored while the colours and the emptied palettes still exist.
    auto* inverse = new CM_RecoverColors(m_records, &emptied, !m_takeOut, list, m_scene);

    for (CM_BaseColorObj* c : toDelete)
        delete c;
    for (CM_ColorRecoveryInfo& r : *m_records)
        r.m_color = nullptr;
    for (CM_Palette* p : emptied) {
        const CM_ColorId_t id = p->GetPaletteId();
        Send(list, CM_PaletteListData::PaletteRemoving, id);
        list->RemovePalette(id);
        Send(list, CM_PaletteListData::PaletteRemoved, id);
    }
    for (CM_Palette* p : touched.List())
        Send(list, CM_PaletteListData::PaletteColorsChanged, p->GetPaletteId());
    ReleaseLoaded();
    return inverse;
}
