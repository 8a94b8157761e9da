/*
 * Carries out the undoable palette edits: adding, removing, editing and moving colours, and
 * adding, removing, renaming, tinting and importing palettes. Commands keep ids instead of palette
 * pointers and look the palette up when they run, since it may have been replaced by a snapshot
 * meanwhile. Execute changes the list, tells its observers and returns the command that reverses
 * the step; when there is nothing to act on it calls SetChangedNothing and returns null. An
 * inverse that must remember old state copies it in its constructor, so it has to be built before
 * the change. Add and remove commands create each other, which is how undo and redo alternate.
 */
#include "document/colour/CUI_PaletteCommands.h"

#include "core/settings/UT_MessageHandler.h"

#include <QFileInfo>

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteFile.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"

#include <algorithm>
#include <memory>

CU_ColorListBoxIntrf::~CU_ColorListBoxIntrf() = default;
CM_FavoriteColorBase::~CM_FavoriteColorBase() = default;

namespace {

// The snapshot a stream command took, as a colour object (null when the
// stream holds something else or cannot be read).
std::unique_ptr<CM_BaseColorObj> ColorSnapshot(UT_StreamCommand& command)
{
    std::unique_ptr<CPersistentObjBase> object;
    try {
        object.reset(command.StreamOut());
    } catch (const DB_Exception&) {
        return nullptr;
    }
    // The type is tested while the first pointer still owns the object, so an object of another
    // kind is destroyed on return. Ownership moves over only after the test.
    if (!dynamic_cast<CM_BaseColorObj*>(object.get()))
        return nullptr;
    return std::unique_ptr<CM_BaseColorObj>(static_cast<CM_BaseColorObj*>(object.release()));
}

// Works like ColorSnapshot, for streams that hold a whole palette. The caller owns the result and
// must release it once a list has accepted it.
std::unique_ptr<CM_Palette> PaletteSnapshot(UT_StreamCommand& command)
{
    std::unique_ptr<CPersistentObjBase> object;
    try {
        object.reset(command.StreamOut());
    } catch (const DB_Exception&) {
        return nullptr;
    }
    if (!dynamic_cast<CM_Palette*>(object.get()))
        return nullptr;
    return std::unique_ptr<CM_Palette>(static_cast<CM_Palette*>(object.release()));
}

// The original colour of a correction, when a palette of the list holds it.
CM_Color* OriginalOf(const CM_PaletteList* palettes, const CM_BaseColorObj* colour)
{
    const auto* corrected = dynamic_cast<const CM_CorrectedColor*>(colour);
    // A null colour fails the cast as well, so callers may pass one.
    if (!corrected || !palettes)
        return nullptr;
    CM_Palette* palette = palettes->GetPaletteForColor(corrected->GetOriginalId());
    auto* original = palette ? dynamic_cast<CM_Color*>(palette->GetColor(corrected->GetOriginalId())) : nullptr;
    // A correction whose original id leads back to itself counts as having no original.
    return original != colour ? original : nullptr;
}

int RowOf(const CM_PaletteList* palettes, const CM_ColorId_t& paletteId, const CM_BaseColorObj* colour)
{
    CM_Palette* palette = palettes ? palettes->GetPalette(paletteId) : nullptr;
    if (!palette)
        return 0;
    // The search compares pointers, so colour must be the live object and not a copy. The third of
    // five colours gives 2; a colour that is not there gives 5, the position for appending.
    auto it = std::find(palette->begin(), palette->end(), colour);
    return static_cast<int>(it - palette->begin());
}

// The values of from's style source become the values of live's style
// target: a texture's versions all, a colour's one version. A mismatch of
// kinds changes nothing but the name.
void CopyValues(CM_BaseColorObj& live, const CM_StyleId& target, const CM_StyleId& source,
                const CM_BaseColorObj& from, bool allTextureVersions)
{
    if (auto* texture = dynamic_cast<CM_Texture*>(&live)) {
        if (const auto* t = dynamic_cast<const CM_Texture*>(&from)) {
            // With the flag set, all the versions come across and the two styles play no part;
            // without it only source is copied to target.
            if (allTextureVersions)
                texture->CopyAllVersion(*t);
            else
                texture->ModifyColor(target, source, *t);
        }
    } else if (auto* colour = dynamic_cast<CM_Color*>(&live)) {
        const auto* c = dynamic_cast<const CM_Color*>(&from);
        // A snapshot without the source style has no values to give, so just the name is taken
        // over.
        if (c && c->HasStyle(source))
            colour->ModifyColor(target, source, *c);
    }
    live.SetName(from.GetName());
}

} // namespace

// ---- bases ----

CM_Palette* CUI_BaseCommand::LivePalette() const { return m_list ? m_list->GetPalette(m_paletteId) : nullptr; }

// Commands that change a palette send their notice after the change. PaletteRemoving is the
// exception: CUI_ClonePaletteCommand sends it while the old palette is still in the list.
void CUI_BaseCommand::Notify(CM_PaletteListData::PaletteListNotif_t kind, const CM_ColorId_t& colour,
                             int32_t position) const
{
    if (!m_list)
        return;
    CM_PaletteListData data(kind, m_paletteId);
    data.m_secondId = colour;
    data.m_position = position;
    m_list->UpdateAllObserver(nullptr, data);
}

// ---- add colour ----

CUI_AddColorCommand::CUI_AddColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                         CM_BaseColorObj* colour, AS_DopeSheetId scene, bool notify)
    : UT_StreamCommand(scene, palettes), CUI_ColorCommand(palettes, palette, colour->GetColorId(), scene),
      m_index(RowOf(palettes, palette, colour)), m_notify(notify)
{
    // The colour is copied now, and its row was noted in the initialiser list. A removal must
    // therefore build this command while the colour still stands in its palette. colour must not
    // be null, as its id is read above.
    StreamIn(colour);
}

void CUI_AddColorCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

// The inverse needs ids alone; it takes its own snapshot of the colour when it runs.
UT_Command* CUI_AddColorCommand::GetReverseCommand() const
{
    return new CUI_RemoveColorCommand(m_list, m_paletteId, m_colorId, m_scene, m_notify);
}

bool CUI_AddColorCommand::InsertSnapshot(CM_BaseColorObj*& inserted)
{
    // Cleared first, so that every refusal leaves the caller with null.
    inserted = nullptr;
    CM_Palette* palette = LivePalette();
    // Never a second colour of the same id.
    if (!palette || m_list->GetPaletteForColor(m_colorId))
        return false;
    std::unique_ptr<CM_BaseColorObj> colour = ColorSnapshot(*this);
    if (!colour)
        return false;
    // The palette may have become shorter since the row was noted: row 7 in a palette that now has
    // 4 colours becomes 4, which appends.
    const int row = std::clamp<int>(m_index, 0, static_cast<int>(palette->Size()));
    // Ownership passes to the palette here, while inserted stays usable by the caller as a pointer
    // to the live colour.
    inserted = colour.release();
    palette->InsertColor(inserted, palette->begin() + row);
    return true;
}

UT_Command* CUI_AddColorCommand::Execute()
{
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    CM_BaseColorObj* inserted = nullptr;
    // On refusal the inverse made above is destroyed with its unique_ptr, so no undo step remains
    // for something that did not happen.
    if (!InsertSnapshot(inserted)) {
        SetChangedNothing(true);
        return nullptr;
    }
    if (m_notify)
        Notify(CM_PaletteListData::PaletteColorsChanged);
    return inverse.release();
}

CUI_AddCorrectionColorCommand::CUI_AddCorrectionColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                                             CM_BaseColorObj* colour, AS_DopeSheetId scene,
                                                             bool notify)
    : CUI_AddColorCommand(palettes, palette, colour, scene, notify)
{
}

UT_Command* CUI_AddCorrectionColorCommand::GetReverseCommand() const
{
    return new CUI_RemoveCorrectionColorCommand(m_list, m_paletteId, m_colorId, m_scene, m_notify);
}

UT_Command* CUI_AddCorrectionColorCommand::Execute()
{
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    {
        // Only a correction colour is put back here.
        std::unique_ptr<CM_BaseColorObj> probe = ColorSnapshot(*this);
        // The probe is discarded at the end of this block, and InsertSnapshot reads the stream a
        // second time for the object that goes in. The static_cast further down relies on this
        // test.
        if (!dynamic_cast<CM_CorrectedColor*>(probe.get())) {
            SetChangedNothing(true);
            return nullptr;
        }
    }
    CM_BaseColorObj* inserted = nullptr;
    if (!InsertSnapshot(inserted)) {
        SetChangedNothing(true);
        return nullptr;
    }
    const auto* corrected = static_cast<const CM_CorrectedColor*>(inserted);
    // The original lists its corrections by alpha factor. Removing the correction took its entry
    // out, so putting the colour back has to write the entry again; an entry already under the
    // same factor is overwritten.
    if (CM_Color* original = OriginalOf(m_list, corrected))
        original->GetCorrections()[static_cast<float>(corrected->GetAlphaFactor())] = m_colorId;
    if (m_notify)
        Notify(CM_PaletteListData::PaletteColorsChanged);
    return inverse.release();
}

// ---- remove colour ----

CUI_RemoveColorCommand::CUI_RemoveColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                               const CM_ColorId_t& colour, AS_DopeSheetId scene, bool notify)
    : UT_StreamCommand(scene, palettes), CUI_ColorCommand(palettes, palette, colour, scene), m_notify(notify)
{
}

void CUI_RemoveColorCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_RemoveColorCommand::GetReverseCommand() const
{
    // Works only while the colour is still in the palette, because the add command copies it and
    // notes its row. Null when the palette is gone or GetColor gives nothing.
    CM_Palette* palette = LivePalette();
    CM_BaseColorObj* colour = palette ? palette->GetColor(m_colorId) : nullptr;
    if (!colour)
        return nullptr;
    return new CUI_AddColorCommand(m_list, m_paletteId, colour, m_scene, m_notify);
}

UT_Command* CUI_RemoveColorCommand::Execute()
{
    // Must come before RemoveColor. If the colour stands at row 2, the inverse remembers 2 and a
    // copy, and undo inserts it ahead of whatever has moved up to row 2.
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    if (!inverse) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The command takes the colour out itself: the panel may not show the
    // palette (hidden) or not exist, and only re-selects on kind 3.
    LivePalette()->RemoveColor(m_colorId);
    // Sent whatever m_notify says; this command keeps the flag just to hand it to its inverse.
    Notify(CM_PaletteListData::ColorRemoved, m_colorId);
    return inverse.release();
}

CUI_RemoveCorrectionColorCommand::CUI_RemoveCorrectionColorCommand(CM_PaletteList* palettes,
                                                                   const CM_ColorId_t& palette,
                                                                   const CM_ColorId_t& colour, AS_DopeSheetId scene,
                                                                   bool notify)
    : CUI_RemoveColorCommand(palettes, palette, colour, scene, notify)
{
}

UT_Command* CUI_RemoveCorrectionColorCommand::GetReverseCommand() const
{
    CM_Palette* palette = LivePalette();
    CM_BaseColorObj* colour = palette ? palette->GetColor(m_colorId) : nullptr;
    if (!colour)
        return nullptr;
    // A plain colour comes back as a plain colour.
    if (!dynamic_cast<CM_CorrectedColor*>(colour))
        return new CUI_AddColorCommand(m_list, m_paletteId, colour, m_scene, m_notify);
    // The kind of command matters: CUI_AddCorrectionColorCommand refuses a snapshot that is not a
    // correction, so undo would do nothing for a plain colour.
    return new CUI_AddCorrectionColorCommand(m_list, m_paletteId, colour, m_scene, m_notify);
}

UT_Command* CUI_RemoveCorrectionColorCommand::Execute()
{
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    if (!inverse) {
        SetChangedNothing(true);
        return nullptr;
    }
    // A non-null inverse means that LivePalette found the palette a moment ago, so it is not
    // tested again.
    CM_Palette* palette = LivePalette();
    // The original is found through the id stored in the correction, so its entry has to go before
    // the colour itself is removed. For a plain colour OriginalOf gives null and this step is
    // skipped.
    if (CM_Color* original = OriginalOf(m_list, palette->GetColor(m_colorId)))
        original->RemoveCorrection(m_colorId);
    palette->RemoveColor(m_colorId);
    Notify(CM_PaletteListData::CorrectionRemoved, m_colorId);
    return inverse.release();
}

// ---- edit colour ----

CUI_EditColorCommand::CUI_EditColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                           const CM_StylizedColor& colour, AS_DopeSheetId scene)
    : UT_StreamCommand(scene, palettes),
      CUI_ColorCommand(palettes, palette, colour.m_color->GetColorId(), scene), m_style(colour.m_style)
{
    // The whole colour is copied with all it streams, and m_style records which of its versions
    // this edit is about.
    StreamIn(colour.m_color);
}

void CUI_EditColorCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_EditColorCommand::GetReverseCommand() const
{
    // The palette is looked up by colour id, not through m_paletteId.
    CM_Palette* palette = m_list ? m_list->GetPaletteForColor(m_colorId) : nullptr;
    if (!palette)
        return nullptr;
    // The scene's present style is the one Execute will overwrite, so the inverse has to name that
    // style as its source.
    const CM_StylizedColor live(palette->GetColor(m_colorId),
                                m_list->GetPaletteStyleFor(m_scene, palette->GetPaletteId()));
    return new CUI_EditColorCommand(m_list, m_paletteId, live, m_scene);
}

UT_Command* CUI_EditColorCommand::Execute()
{
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    // A non-null inverse shows that the colour's palette was found, which is why the same lookup
    // below is used without a test.
    std::unique_ptr<CM_BaseColorObj> snapshot = inverse ? ColorSnapshot(*this) : nullptr;
    if (!snapshot) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Only palette colours: never the fixed colours GetColor falls back to.
    CM_Palette* palette = m_list->GetPaletteForColor(m_colorId);
    CM_BaseColorObj* live = palette->GetColor(m_colorId);
    const CM_StyleId style = m_list->GetPaletteStyleFor(m_scene, palette->GetPaletteId());
    // The version the snapshot was taken in is written to the style the scene shows now. The two
    // can differ if the scene has changed style since the command was made.
    CopyValues(*live, style, m_style, *snapshot, true);
    Notify(CM_PaletteListData::ColorEdited, m_colorId);
    return inverse.release();
}

// ---- move colour ----

CUI_DragColorCommand::CUI_DragColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, int source,
                                           int target, AS_DopeSheetId scene, CU_ColorListBoxIntrf* listBox)
    : CUI_BaseCommand(palettes, palette, scene), m_source(source), m_target(target), m_moved(-1), m_before(-1)
{
    // Both ids then stay at -1, and Execute refuses a move whose two ids are equal.
    if (!listBox)
        return;
    // The move put the colour at target (target < source), or at target - 1
    // (target > source): it goes back before the colour now at source + 1,
    // respectively at source.
    if (target < source) {
        // This constructor runs after the move. With A B C D E, source 3 and target 1 the box now
        // shows A D B C E: D is read at 1 and E at 4, and dropping D before E restores the order.
        m_moved = listBox->GetColorID(target);
        m_before = listBox->GetColorID(source + 1);
    } else {
        // With A B C D E, source 1 and target 4 the box now shows A C D B E: B is read at 3 and C
        // at 1, so B goes back before C.
        m_moved = listBox->GetColorID(target - 1);
        m_before = listBox->GetColorID(source);
    }
}

// Used for the inverse, where both ids are already known and no list box has to be asked.
CUI_DragColorCommand::CUI_DragColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, int source,
                                           int target, const CM_ColorId_t& colour, const CM_ColorId_t& before,
                                           AS_DopeSheetId scene)
    : CUI_BaseCommand(palettes, palette, scene), m_source(source), m_target(target), m_moved(colour),
      m_before(before)
{
}

void CUI_DragColorCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_DragColorCommand::Execute()
{
    CM_Palette* palette = LivePalette();
    CM_Palette::iterator it = palette ? palette->Find(m_moved) : CM_Palette::iterator();
    // The missing palette is tested first because the iterator is then a default one and must not
    // be compared.
    if (!palette || it == palette->end() || m_moved == m_before) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Where the colour stands now is where the inverse puts it back.
    const CM_ColorId_t next = it + 1 != palette->end() ? (*(it + 1))->GetColorId() : CM_ColorId_t(-1);
    // The neighbour had to be read before this call, as the drop changes what follows the colour.
    // If B moves out of A B C D, next is C; for the last colour it is -1.
    palette->Dropped(m_moved, m_before);
    Notify(CM_PaletteListData::ColorMoved, CM_ColorId_t(), m_source);
    // Source and target change places, and next becomes the id to drop before.
    return new CUI_DragColorCommand(m_list, m_paletteId, m_target, m_source, m_moved, next, m_scene);
}

// ---- palettes ----

CUI_AddPaletteCommand::CUI_AddPaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                             AS_DopeSheetId scene)
    : UT_StreamCommand(scene, palettes), CUI_BaseCommand(palettes, palette, scene), m_index(0)
{
    if (!palettes)
        return;
    const auto& list = palettes->GetPalettes();
    auto it = std::find_if(list.begin(), list.end(), [&](const CM_Palette* p) { return p->GetPaletteId() == palette; });
    // A palette that is not in the list gives the list's size as index, and nothing is streamed
    // for it.
    m_index = static_cast<int32_t>(it - list.begin());
    if (it != list.end())
        StreamIn(*it);
    // Kept with the snapshot because the style choices of the scenes have to return together with
    // the palette.
    m_sceneStyles = palettes->GetSceneStyles();
}

void CUI_AddPaletteCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_AddPaletteCommand::GetReverseCommand() const
{
    return new CUI_RemovePaletteCommand(m_list, m_paletteId, false, m_scene);
}

UT_Command* CUI_AddPaletteCommand::Execute()
{
    std::unique_ptr<CM_Palette> palette = m_list ? PaletteSnapshot(*this) : nullptr;
    if (!palette) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The snapshot stays owned here until Insert accepts it. If Insert refuses, the copy is freed
    // on return, so the list never shares a palette with this function.
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    // Refused (the palette is in the list already): the style choices and
    // the views are brought back all the same.
    if (m_list->Insert(palette.get(), m_index))
        palette.release();
    // Set once the palette is in the list, since the choices refer to its styles.
    m_list->SetSceneStyles(m_sceneStyles);
    Notify(CM_PaletteListData::PaletteAdded);
    return inverse.release();
}

CUI_ClonePaletteCommand::CUI_ClonePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                                 AS_DopeSheetId scene, std::optional<CM_StyleId> shownAfter)
    : CUI_AddPaletteCommand(palettes, palette, scene), m_shownAfter(std::move(shownAfter))
{
}

// Adding a style back is undone by removing a style, so the inverse is the form of
// CUI_RemovePaletteCommand that leaves the palette in place. m_shownAfter goes along because the
// restored palette can no longer tell which style it was copied from.
UT_Command* CUI_ClonePaletteCommand::GetReverseCommand() const
{
    return new CUI_RemovePaletteCommand(m_list, m_paletteId, m_scene, m_shownAfter);
}

UT_Command* CUI_ClonePaletteCommand::Execute()
{
    // The palette as a whole is swapped for a snapshot that still has the style, rather than one
    // style being added to the live palette. Checking the snapshot first keeps the old palette in
    // place when it cannot be read.
    std::unique_ptr<CM_Palette> palette = m_list ? PaletteSnapshot(*this) : nullptr;
    if (!palette) {
        SetChangedNothing(true);
        return nullptr;
    }
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    // Sent before the removal so that observers hear of it while the old palette can still be
    // looked up.
    Notify(CM_PaletteListData::PaletteRemoving);
    // Insert refuses a palette whose id is already in the list, so the old one has to leave first.
    // m_index then puts the snapshot at the remembered position.
    m_list->RemovePalette(m_paletteId);
    if (m_list->Insert(palette.get(), m_index))
        palette.release();
    m_list->SetSceneStyles(m_sceneStyles);
    Notify(CM_PaletteListData::PaletteReplaced);
    return inverse.release();
}

// With style set, just the palette's current style is removed; otherwise the whole palette goes.
CUI_RemovePaletteCommand::CUI_RemovePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                                   bool style, AS_DopeSheetId scene)
    : CUI_BaseCommand(palettes, palette, scene), m_style(style)
{
    // Only the palette knows, and only until it is replaced by a snapshot,
    // which style its current one was copied from: asked now, the answer
    // travels with the redo and undo commands from here on.
    if (CM_Palette* p = style ? LivePalette() : nullptr)
        if (const CM_StyleId* source = p->ClonedFrom(p->GetCurrentStyleId()))
            m_shownAfter = *source;
}

// Used by CUI_ClonePaletteCommand, which already knows the style to show afterwards; this form
// removes a style, never the palette.
CUI_RemovePaletteCommand::CUI_RemovePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                                   AS_DopeSheetId scene, std::optional<CM_StyleId> shownAfter)
    : CUI_BaseCommand(palettes, palette, scene), m_style(true), m_shownAfter(std::move(shownAfter))
{
}

void CUI_RemovePaletteCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_RemovePaletteCommand::GetReverseCommand() const
{
    // Either inverse copies the whole palette in its constructor, so this must be called while the
    // style or palette is still there.
    if (m_style)
        return new CUI_ClonePaletteCommand(m_list, m_paletteId, m_scene, m_shownAfter);
    return new CUI_AddPaletteCommand(m_list, m_paletteId, m_scene);
}

UT_Command* CUI_RemovePaletteCommand::Execute()
{
    CM_Palette* palette = LivePalette();
    // A palette keeps at least one style.
    if (!palette || (m_style && palette->GetNumberOfStyles() < 2)) {
        SetChangedNothing(true);
        return nullptr;
    }
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    if (m_style) {
        // Remembered by id, because SetCurrentType below changes what counts as current.
        const CM_StyleId removed = palette->GetCurrentStyleId();
        // The style to show afterwards is made current first, at the index it
        // will have once the removed one is gone: the scenes that showed the
        // removed style then follow it too.
        if (m_shownAfter && *m_shownAfter != removed && palette->HasStyle(*m_shownAfter)) {
            // With styles S0 to S3, S1 being removed and S3 to be shown, 3 lies above 1 and
            // becomes 2, which is the index of S3 once S1 is gone. A style below the removed one
            // keeps its index.
            const unsigned int at = palette->GetStyleNdx(*m_shownAfter);
            palette->SetCurrentType(at > palette->GetCurrentType() ? at - 1 : at);
        }
        // The style is named by its id, since by now the current index no longer points at it.
        m_list->RemovePaletteClone(palette, removed);
        Notify(CM_PaletteListData::StyleRemoved);
    } else {
        m_list->RemovePalette(m_paletteId);
        Notify(CM_PaletteListData::PaletteRemoved);
    }
    return inverse.release();
}

CUI_RenamePaletteCommand::CUI_RenamePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                                   AS_DopeSheetId scene)
    : CUI_BaseCommand(palettes, palette, scene)
{
    // The command carries the name the palette has at this moment, so it must be created before a
    // rename to be able to undo it.
    if (CM_Palette* p = LivePalette())
        m_name = p->GetName();
}

void CUI_RenamePaletteCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_RenamePaletteCommand::GetReverseCommand() const
{
    return new CUI_RenamePaletteCommand(m_list, m_paletteId, m_scene);
}

UT_Command* CUI_RenamePaletteCommand::Execute()
{
    CM_Palette* palette = LivePalette();
    if (!palette) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The constructor reads the name that is about to be replaced; made after SetName it would
    // hold the new one and undo would have no effect.
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    palette->SetName(m_name);
    Notify(CM_PaletteListData::PaletteRenamed);
    return inverse.release();
}

CUI_RenameFlavourCommand::CUI_RenameFlavourCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                                   AS_DopeSheetId scene)
    : CUI_BaseCommand(palettes, palette, scene), m_index(0)
{
    // Both the index and the name are those of the current style when the command is made, before
    // any renaming.
    if (CM_Palette* p = LivePalette()) {
        m_index = p->GetCurrentType();
        m_name = p->GetStyleName(p->GetCurrentStyleId());
    }
}

void CUI_RenameFlavourCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_RenameFlavourCommand::GetReverseCommand() const
{
    return new CUI_RenameFlavourCommand(m_list, m_paletteId, m_scene);
}

UT_Command* CUI_RenameFlavourCommand::Execute()
{
    CM_Palette* palette = LivePalette();
    // Styles may have been removed since the index was taken: index 2 is refused when two styles
    // remain.
    if (!palette || m_index >= palette->GetNumberOfStyles()) {
        SetChangedNothing(true);
        return nullptr;
    }
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    // SetStyleName is given no style, so the one to rename has to be made current first.
    palette->SetCurrentType(m_index);
    // The scene's own choice is set as well, so that it shows the style that is being renamed.
    m_list->SetPaletteStyleFor(m_scene, m_paletteId, palette->GetCurrentStyleId());
    palette->SetStyleName(m_name);
    Notify(CM_PaletteListData::StyleRenamed);
    return inverse.release();
}

CUI_TypeChangePaletteCommand::CUI_TypeChangePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                                           AS_DopeSheetId scene)
    : CUI_BaseCommand(palettes, palette, scene), m_index(0)
{
    // Holds the style to go back to, so the command has to be made before the switch.
    if (CM_Palette* p = LivePalette())
        m_index = p->GetCurrentType();
}

void CUI_TypeChangePaletteCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_TypeChangePaletteCommand::GetReverseCommand() const
{
    return new CUI_TypeChangePaletteCommand(m_list, m_paletteId, m_scene);
}

UT_Command* CUI_TypeChangePaletteCommand::Execute()
{
    CM_Palette* palette = LivePalette();
    if (!palette || m_index >= palette->GetNumberOfStyles()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Reads the current index before it changes: if style 0 is current and this command switches
    // to 2, the inverse holds 0.
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    palette->SetCurrentType(m_index);
    m_list->SetPaletteStyleFor(m_scene, m_paletteId, palette->GetCurrentStyleId());
    Notify(CM_PaletteListData::StyleChanged);
    return inverse.release();
}

CUI_TintPaletteCommand::CUI_TintPaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                               CM_Palette* state, AS_DopeSheetId scene)
    : UT_StreamCommand(scene, palettes), CUI_BaseCommand(palettes, palette, scene)
{
    // state supplies the values Execute will write. For an undo it is the palette as it was before
    // the tint.
    if (state)
        StreamIn(state);
}

void CUI_TintPaletteCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_TintPaletteCommand::GetReverseCommand() const
{
    CM_Palette* palette = LivePalette();
    // Copies the complete live palette, although Execute will write back just one style of it.
    return palette ? new CUI_TintPaletteCommand(m_list, m_paletteId, palette, m_scene) : nullptr;
}

UT_Command* CUI_TintPaletteCommand::Execute()
{
    CM_Palette* live = LivePalette();
    std::unique_ptr<CM_Palette> stored = live ? PaletteSnapshot(*this) : nullptr;
    // The snapshot's current index picks the style to write, so the live palette must still have a
    // style at that index.
    if (!stored || stored->GetCurrentType() >= live->GetNumberOfStyles()) {
        SetChangedNothing(true);
        return nullptr;
    }
    std::unique_ptr<UT_Command> inverse(GetReverseCommand());
    live->SetCurrentType(stored->GetCurrentType());
    // Styles are matched by index and may have different ids in the two palettes, so each palette
    // is asked for its own id.
    const CM_StyleId target = live->GetCurrentStyleId();
    const CM_StyleId source = stored->GetCurrentStyleId();
    m_list->SetPaletteStyleFor(m_scene, m_paletteId, target);
    // Position by position: a tint changes values, never the order.
    const auto& liveColors = live->GetColors();
    const auto& storedColors = stored->GetColors();
    // If the lists differ in length, the surplus entries of the longer one are left alone.
    for (size_t i = 0; i < liveColors.size() && i < storedColors.size(); ++i) {
        auto* colour = dynamic_cast<CM_Color*>(liveColors[i]);
        const auto* from = dynamic_cast<const CM_Color*>(storedColors[i]);
        // Skips a single entry, for instance a texture, and goes on with the rest; a colour that
        // lacks the source style keeps its live values.
        if (!colour || !from || colour->GetKindOfColor() != 0 || !from->HasStyle(source))
            continue;
        colour->ModifyColor(target, source, *from);
    }
    Notify(CM_PaletteListData::PaletteTinted);
    return inverse.release();
}

// ---- import ----

CUI_ImportPaletteCommand::CUI_ImportPaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                                   AS_DopeSheetId scene, const PL_FileSpec& file)
    : CUI_BaseCommand(palettes, palette, scene), m_file(file)
{
}

void CUI_ImportPaletteCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CUI_ImportPaletteCommand::GetReverseCommand(const std::list<CM_ColorId_t>& added) const
{
    if (added.empty())
        return nullptr;
    // One undo step covers all the imported palettes. Each removal snapshots its palette when it
    // runs, so that its own inverse does not depend on the file.
    auto* group = new UT_ComplexCommand();
    for (const CM_ColorId_t& id : added)
        group->AddCommand(new CUI_RemovePaletteCommand(m_list, id, false, m_scene));
    return group;
}

UT_Command* CUI_ImportPaletteCommand::Execute()
{
    // The palettes in this list belong to this function until Insert accepts them, so every path
    // has to insert or delete each one.
    std::list<CM_Palette*> read;
    if (m_list) {
        // Why nothing came, for the message: a file that adds nothing is
        // never passed over in silence.
        UT_String reason;
        try {
            CM_PaletteFileReader reader(m_file, m_list);
            reader.GetPaletteList(read);
            if (read.empty()) {
                // The first reason that fits is reported, from the most basic to the most
                // specific. A file of zero bytes is thus called empty and not blamed for a wrong
                // signature.
                const QFileInfo info(m_file.GetFilePath().ToQString());
                if (!info.exists())
                    reason = UT_LoadString(UT_String("the file does not exist"), nullptr);
                else if (!info.isReadable() || info.isDir())
                    reason = UT_LoadString(UT_String("the file cannot be read"), nullptr);
                else if (info.size() == 0)
                    reason = UT_LoadString(UT_String("the file is empty"), nullptr);
                else if (reader.GetSignature() != CM_PaletteFileReader::kSignature())
                    reason = UT_LoadString(UT_String("it is not a palette file (its signature is wrong)"), nullptr);
                else if (!reader.IsValid())
                    reason = UT_String(UT_LoadString(UT_String("its version %1 is not supported"), nullptr)
                                           .ToQString()
                                           .arg(reader.GetVersion()));
                else
                    reason = UT_LoadString(UT_String("it holds no palettes"), nullptr);
            }
        } catch (const DB_Exception& e) {
            // A damaged file adds nothing.
            for (CM_Palette* p : read)
                delete p;
            // Without this the loop below would use the deleted palettes, and the warning, which
            // depends on an empty list, would not appear.
            read.clear();
            reason = UT_String(UT_LoadString(UT_String("the file is damaged or cut short (%1)"), nullptr)
                                   .ToQString()
                                   .arg(QString::fromUtf8(e.what())));
        }
        if (read.empty())
            UT_WarningMessage(UT_FormatMessage(UT_LoadString(UT_String("Cannot import palette file %S"), nullptr).c_str(),
                                               m_file.GetName(true).c_str()) +
                              UT_String(": ") + reason);
    }
    std::list<CM_ColorId_t> added;
    // Without m_list nothing was read, so the loop body, which uses it, does not run.
    for (CM_Palette* p : read) {
        // The name is settled before inserting and one palette at a time, so two palettes of the
        // same name within the file are told apart as well.
        p->SetName(m_list->GetUniqueName(p->GetName()));
        if (m_list->Insert(p, static_cast<int>(m_list->GetNumberOfPalettes())))
            added.push_back(p->GetPaletteId());
        else
            delete p;
    }
    if (added.empty()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // One notice serves the whole import and names the last palette added. It is built here
    // because Notify would send m_paletteId instead.
    CM_PaletteListData data(CM_PaletteListData::PaletteAdded, added.back());
    m_list->UpdateAllObserver(nullptr, data);
    // Built after the change, unlike most inverses here, because the ids of the accepted palettes
    // are known only now.
    return GetReverseCommand(added);
}

// ---- update ----

CUI_UpdatePalettesCommand::CUI_UpdatePalettesCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                                     AS_DopeSheetId scene)
    : CUI_BaseCommand(palettes, palette, scene)
{
}

UT_Command* CUI_UpdatePalettesCommand::GetReverseCommand() const
{
    return new CUI_UpdatePalettesCommand(m_list, m_paletteId, m_scene);
}

// Changes no data and just makes the observers refresh. Its inverse is the same command again, so
// undo and redo both refresh the views.
UT_Command* CUI_UpdatePalettesCommand::Execute()
{
    Notify(CM_PaletteListData::PaletteColorsChanged);
    return GetReverseCommand();
}

// ---- favourite pot ----

CUI_EditFavoriteColorCommand::CUI_EditFavoriteColorCommand(CM_FavoriteColorBase* pot, const CM_Rgba& colour,
                                                           const UT_Point& position)
    : m_pot(pot), m_potAlive(pot ? pot->Lifetime() : std::weak_ptr<const void>()), m_color(colour),
      m_position(position)
{
}

UT_Command* CUI_EditFavoriteColorCommand::GetReverseCommand() const
{
    // The pot can disappear while the history still holds this command, so it is reached through
    // LivePot and not through m_pot.
    CM_FavoriteColorBase* pot = LivePot();
    return pot ? new CUI_EditFavoriteColorCommand(pot, pot->GetColor(), pot->GetColorPos()) : nullptr;
}

UT_Command* CUI_EditFavoriteColorCommand::Execute()
{
    CM_FavoriteColorBase* pot = LivePot();
    if (!pot) {
        // The history keeps its other steps: this one just has nothing left to change.
        SetChangedNothing(true);
        return nullptr;
    }
    // Has to read the pot's colour and position before the next two lines replace them.
    UT_Command* inverse = GetReverseCommand();
    pot->InitColor(m_color);
    pot->SetColorPos(m_position);
    // Comes last, so that the pot already has both its new colour and its new position.
    pot->Activated();
    return inverse;
}

// ---- recovery's edit ----

CM_EditColorCommand::CM_EditColorCommand(CM_PaletteList* palettes, const CM_BaseColorObj& colour,
                                         AS_DopeSheetId scene)
    : UT_StreamCommand(scene, palettes), CM_BaseCommand(palettes, scene)
{
    StreamIn(const_cast<CM_BaseColorObj*>(&colour));
}

void CM_EditColorCommand::RestoreContext() { AS_RestoreCommandScene(m_scene); }

UT_Command* CM_EditColorCommand::Execute()
{
    std::unique_ptr<CM_BaseColorObj> snapshot = m_list ? ColorSnapshot(*this) : nullptr;
    // The command stores no colour id of its own; the id comes from the snapshot, and the palette
    // is found through it.
    CM_Palette* palette = snapshot ? m_list->GetPaletteForColor(snapshot->GetColorId()) : nullptr;
    if (!palette) {
        SetChangedNothing(true);
        return nullptr;
    }
    CM_BaseColorObj* live = palette->GetColor(snapshot->GetColorId());
    const CM_StyleId style = m_list->GetPaletteStyleFor(m_scene, palette->GetPaletteId());
    // Copies the live colour before CopyValues overwrites it. The inverse is built only after the
    // palette is found, so the earlier return has nothing to free.
    auto* inverse = new CM_EditColorCommand(m_list, *live, m_scene);
    // Source and target are the same style here, namely the one the scene shows now, since no
    // style was recorded with the snapshot.
    CopyValues(*live, style, style, *snapshot, true);
    CM_PaletteListData data(CM_PaletteListData::ColorEdited, palette->GetPaletteId());
    data.m_secondId = live->GetColorId();
    m_list->UpdateAllObserver(nullptr, data);
    return inverse;
}
