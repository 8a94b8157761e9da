#pragma once
// The undoable palette and colour changes. The colour panels change the model
// themselves and record the command that brings the former state back; undo
// runs it (RestoreContext, then Execute), and what Execute returns brings the
// state back again, so every entry flips between undo and redo. Each command
// tells the palette list's observers what it changed (CM_PaletteListData).
//
// Drawing tools below the panels record the same commands: the feather edges
// record each correction they add as a CUI_RemoveCorrectionColorCommand and
// refresh the palette views with a CUI_UpdatePalettesCommand.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_StreamCommand.h"
#include "core/geometry/CM_Rgba.h"
#include "core/geometry/UT_Rect.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/AS_CommandScene.h"

#include <list>
#include <memory>
#include <optional>

class CM_BaseColorObj;
class CM_Palette;

// The colour list box as the move command sees it: the id of the colour
// shown at a row (the non-correction colours of one palette, in palette
// order); the id -1 for row -1 or a row past the end.
class CU_ColorListBoxIntrf {
public:
    virtual ~CU_ColorListBoxIntrf();
    virtual CM_ColorId_t GetColorID(int index) = 0;
};

// A favourite-colour pot as its edit command sees it.
class CM_FavoriteColorBase {
public:
    CM_FavoriteColorBase() = default;
    // A copy is another pot, with a life of its own.
    CM_FavoriteColorBase(const CM_FavoriteColorBase&) {}
    CM_FavoriteColorBase& operator=(const CM_FavoriteColorBase&) { return *this; }
    virtual ~CM_FavoriteColorBase();
    virtual void InitColor(const CM_Rgba& color) = 0;
    virtual CM_Rgba GetColor() const = 0;
    virtual void SetColorPos(const UT_Point& position) = 0;
    virtual UT_Point GetColorPos() const = 0;
    virtual void Activated() = 0;

    // Expires when the pot goes. The pots belong to their panel, the edit
    // steps to the project's history, which outlives the panel: a step
    // reaches its pot only while this has not expired.
    std::weak_ptr<const void> Lifetime() const { return m_alive; }

private:
    std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
};

// What every palette command keeps: the list (not owned), the palette and
// the scene current when the command was made.
class CUI_BaseCommand {
public:
    CUI_BaseCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, AS_DopeSheetId scene)
        : m_list(palettes), m_paletteId(palette), m_scene(scene) {}

    CM_PaletteList* GetPaletteList() const { return m_list; }
    const CM_ColorId_t& GetPaletteId() const { return m_paletteId; }
    AS_DopeSheetId GetSceneId() const { return m_scene; }

protected:
    CM_Palette* LivePalette() const;
    // Tells the list's observers (no sender excluded).
    void Notify(CM_PaletteListData::PaletteListNotif_t kind, const CM_ColorId_t& colour = CM_ColorId_t(),
                int32_t position = 0) const;

    CM_PaletteList* m_list;
    CM_ColorId_t m_paletteId;
    AS_DopeSheetId m_scene;
};

class CUI_ColorCommand : public CUI_BaseCommand {
public:
    CUI_ColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, const CM_ColorId_t& colour,
                     AS_DopeSheetId scene)
        : CUI_BaseCommand(palettes, palette, scene), m_colorId(colour) {}
    const CM_ColorId_t& GetColorId() const { return m_colorId; }

protected:
    CM_ColorId_t m_colorId;
};

// Puts a colour (a snapshot taken now) back into its palette at the row it
// has now (the palette's size when the palette does not hold it); kind 7
// when notify is set. The inverse removes it again.
class CUI_AddColorCommand : public UT_StreamCommand, public CUI_ColorCommand {
public:
    CUI_AddColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, CM_BaseColorObj* colour,
                        AS_DopeSheetId scene, bool notify = true);
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_Command* GetReverseCommand() const;
    int GetIndex() const { return m_index; }

protected:
    // The snapshot at the recorded row; false (nothing inserted) when the
    // palette is gone or a palette of the list holds the id already.
    bool InsertSnapshot(CM_BaseColorObj*& inserted);

    int32_t m_index;
    bool m_notify;
};

// As the add, for a correction colour: also sets its entry in its original
// colour's corrections again.
class CUI_AddCorrectionColorCommand : public CUI_AddColorCommand {
public:
    CUI_AddCorrectionColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, CM_BaseColorObj* colour,
                                  AS_DopeSheetId scene, bool notify = true);
    UT_Command* Execute() override;
    UT_Command* GetReverseCommand() const;
};

// Takes the colour out of its palette (kind 3 follows, the panel only
// re-selects). The inverse adds it back, as it is now, at its row.
class CUI_RemoveColorCommand : public UT_StreamCommand, public CUI_ColorCommand {
public:
    CUI_RemoveColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, const CM_ColorId_t& colour,
                           AS_DopeSheetId scene = AS_CurrentCommandScene(), bool notify = true);
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_Command* GetReverseCommand() const;

protected:
    bool m_notify;
};

// Takes a correction colour out of its palette and its entry out of its
// original colour's corrections (kind 4 follows). The inverse puts both back.
class CUI_RemoveCorrectionColorCommand : public CUI_RemoveColorCommand {
public:
    CUI_RemoveCorrectionColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                     const CM_ColorId_t& colour, AS_DopeSheetId scene = AS_CurrentCommandScene(),
                                     bool notify = true);
    UT_Command* Execute() override;
    UT_Command* GetReverseCommand() const;
};

// Gives the live colour back the values of a snapshot: all versions of a
// texture, the recorded style's version of a colour into the version the
// scene shows; the name too (kind 2).
class CUI_EditColorCommand : public UT_StreamCommand, public CUI_ColorCommand {
public:
    CUI_EditColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, const CM_StylizedColor& colour,
                         AS_DopeSheetId scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_Command* GetReverseCommand() const;

private:
    CM_StyleId m_style;
};

// Moves a colour back to where it was before a move in the colour list box.
// The list box is asked once, when the command is made just after the move:
// the command keeps the moved colour's id and the id of the colour to put it
// before, so undoing works on its own palette whatever the list box shows
// later. Kind 0 carries the source row.
class CUI_DragColorCommand : public UT_Command, public CUI_BaseCommand {
public:
    // The list box has moved the colour at source so that it stands before
    // the colour that was at target.
    CUI_DragColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, int source, int target,
                         AS_DopeSheetId scene, CU_ColorListBoxIntrf* listBox);
    // Moves colour before the colour of id before (to the end for -1).
    CUI_DragColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, int source, int target,
                         const CM_ColorId_t& colour, const CM_ColorId_t& before, AS_DopeSheetId scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override { return 500; }

    const CM_ColorId_t& GetMovedColor() const { return m_moved; }
    const CM_ColorId_t& GetBeforeColor() const { return m_before; }

private:
    int32_t m_source;
    int32_t m_target;
    CM_ColorId_t m_moved;
    CM_ColorId_t m_before;
};

// Puts a whole palette (snapshot) back at its place in the list, with every
// scene's style choice as it is now (kind 8).
class CUI_AddPaletteCommand : public UT_StreamCommand, public CUI_BaseCommand {
public:
    CUI_AddPaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, AS_DopeSheetId scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_Command* GetReverseCommand() const;

protected:
    int32_t m_index;
    CM_PaletteList::SceneStyles m_sceneStyles;
};

// Replaces the live palette by its snapshot and every scene's style choice
// by the recorded ones (kinds 9, then 6): the undo of a style deletion.
class CUI_ClonePaletteCommand : public CUI_AddPaletteCommand {
public:
    // shownAfter: the style its inverse (removing the current style) makes
    // current, when that is known.
    CUI_ClonePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, AS_DopeSheetId scene,
                            std::optional<CM_StyleId> shownAfter = std::nullopt);
    UT_Command* Execute() override;
    UT_Command* GetReverseCommand() const;

private:
    std::optional<CM_StyleId> m_shownAfter;
};

// Removes the whole palette (kind 10) or only its current style (kind 12).
class CUI_RemovePaletteCommand : public UT_Command, public CUI_BaseCommand {
public:
    // A style removal recorded right after a duplication makes current
    // again the style the copy was made from.
    CUI_RemovePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, bool style,
                             AS_DopeSheetId scene = AS_CurrentCommandScene());
    // Removes the current style and makes shownAfter current, when given
    // and still in the palette.
    CUI_RemovePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, AS_DopeSheetId scene,
                             std::optional<CM_StyleId> shownAfter);
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override { return 500; }
    UT_Command* GetReverseCommand() const;
    bool IsStyle() const { return m_style; }

private:
    bool m_style;
    std::optional<CM_StyleId> m_shownAfter;
};

// Gives the palette the name it has now (kind 5).
class CUI_RenamePaletteCommand : public UT_Command, public CUI_BaseCommand {
public:
    CUI_RenamePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, AS_DopeSheetId scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override { return 500; }
    UT_Command* GetReverseCommand() const;

private:
    UT_String m_name;
};

// Makes the style current now current again, for the scene too, under the
// name it has now (kind 11).
class CUI_RenameFlavourCommand : public UT_Command, public CUI_BaseCommand {
public:
    CUI_RenameFlavourCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, AS_DopeSheetId scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override { return 500; }
    UT_Command* GetReverseCommand() const;

private:
    UT_String m_name;
    uint32_t m_index;
};

// Makes the style current now current again, for the scene too (kind 13).
class CUI_TypeChangePaletteCommand : public UT_Command, public CUI_BaseCommand {
public:
    CUI_TypeChangePaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, AS_DopeSheetId scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override { return 500; }
    UT_Command* GetReverseCommand() const;

private:
    uint32_t m_index;
};

// Gives the live palette's colours the values of the given palette's current
// style (a copy taken before a tint) in its own current style; textures are
// left alone (kind 14).
class CUI_TintPaletteCommand : public UT_StreamCommand, public CUI_BaseCommand {
public:
    CUI_TintPaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, CM_Palette* state,
                           AS_DopeSheetId scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_Command* GetReverseCommand() const;
};

// Reads a palette file and appends its palettes under unique names (kind 8
// with the last one). Executed by the panel, which records the inverse (one
// whole-palette removal per palette added); no inverse when nothing was
// added (unreadable or foreign file, no palettes).
class CUI_ImportPaletteCommand : public UT_Command, public CUI_BaseCommand {
public:
    CUI_ImportPaletteCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, AS_DopeSheetId scene,
                             const PL_FileSpec& file);
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override { return 500; }
    UT_Command* GetReverseCommand(const std::list<CM_ColorId_t>& added) const;

private:
    PL_FileSpec m_file;
};

// The update command of a step that changed palettes: tells the palette
// views that the palette's colours changed (kind 7), after undo and after
// redo alike (it is its own inverse).
class CUI_UpdatePalettesCommand : public UT_Command, public CUI_BaseCommand {
public:
    CUI_UpdatePalettesCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                              AS_DopeSheetId scene = AS_CurrentCommandScene());
    UT_Command* Execute() override;
    size_t GetSize() const override { return 500; }
    UT_Command* GetReverseCommand() const;
};

// Gives a favourite-colour pot a colour and a position. Once the pot is
// gone (its panel closed or rebuilt) the command changes nothing and has no
// inverse.
class CUI_EditFavoriteColorCommand : public UT_Command {
public:
    CUI_EditFavoriteColorCommand(CM_FavoriteColorBase* pot, const CM_Rgba& colour, const UT_Point& position);
    UT_Command* Execute() override;
    void RestoreContext() override {}
    size_t GetSize() const override { return 500; }
    // Null once the pot is gone.
    UT_Command* GetReverseCommand() const;
    // The pot while it lives, else null.
    CM_FavoriteColorBase* LivePot() const { return m_potAlive.expired() ? nullptr : m_pot; }

private:
    CM_FavoriteColorBase* m_pot;
    std::weak_ptr<const void> m_potAlive;
    CM_Rgba m_color;
    UT_Point m_position;
};

// The list and the scene, for the commands of colour recovery.
class CM_BaseCommand {
public:
    CM_BaseCommand() : m_list(nullptr), m_scene(-1) {}
    CM_BaseCommand(CM_PaletteList* palettes, AS_DopeSheetId scene) : m_list(palettes), m_scene(scene) {}
    CM_PaletteList* GetPaletteList() const { return m_list; }
    AS_DopeSheetId GetSceneId() const { return m_scene; }

protected:
    CM_PaletteList* m_list;
    AS_DopeSheetId m_scene;
};

// Gives a colour, found by its id in the list, the values of a snapshot in
// the style the scene shows (all versions of a texture); kind 2 when a
// palette holds it.
class CM_EditColorCommand : public UT_StreamCommand, public CM_BaseCommand {
public:
    CM_EditColorCommand(CM_PaletteList* palettes, const CM_BaseColorObj& colour, AS_DopeSheetId scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
};
