#pragma once
// The palettes of a project, the three fixed colours, and which style each
// scene shows for each palette. Every colour id seen in a scene is resolved
// here (GetColor).

#include "core/base/AS_DopeSheetId.h"
#include "core/store/CPersistentStore.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteListObserver.h"

#include <list>
#include <map>
#include <memory>
#include <vector>

using CM_PaletteListObservable = OB_Observable<CM_PaletteListObserverInterface, const CM_PaletteListData,
                                               &CM_PaletteListObserverInterface::OnUpdatePaletteList>;

// The list is itself the observable of the palette channel, and follows the
// document channel of the project that holds it.
class CM_PaletteList : public CPersistentObjBase,
                       public AS_DopeSheetObserverInterface,
                       public CM_PaletteListObservable {
public:
    typedef std::map<CM_ColorId_t, CM_StyleId> PaletteStyles;        // palette id -> style
    typedef std::map<AS_DopeSheetId, PaletteStyles> SceneStyles;       // scene -> its styles

    // Scene notifications the list follows (the document channel's kinds).
    enum SceneNotif { SceneAdded = 0, SceneRemoving = 1, CurrentSceneChanged = 5 };

    explicit CM_PaletteList(bool undoableRecovery = true);
    CM_PaletteList(const CM_PaletteList&) = delete;
    CM_PaletteList& operator=(const CM_PaletteList&) = delete;
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    ~CM_PaletteList() override;

    // ---- palettes ----
    const std::vector<CM_Palette*>& GetPalettes() const { return m_palettes; }
    unsigned int GetNumberOfPalettes() const { return static_cast<unsigned int>(m_palettes.size()); }
    // Null past the end.
    CM_Palette* GetPalette(unsigned int index) const;
    CM_Palette* GetPalette(const CM_ColorId_t& id) const;
    CM_Palette* GetPaletteByName(const UT_String& name) const;
    bool DoesNameExist(const UT_String& name) const;
    CM_Palette* GetPaletteForColor(const CM_ColorId_t& id) const;
    bool WhereIsColor(const CM_ColorId_t& id, CM_Palette*& palette, int& index) const;
    unsigned int GetNumberOfVisiblePalettes() const;
    CM_Palette* GetNextVisiblePalette(unsigned int position) const;
    UT_String GetUniqueName(const UT_String& name) const;
    // False, changing nothing, when a palette of that id is in the list.
    // Takes the palette over otherwise.
    bool Insert(CM_Palette* palette, int index);
    CM_Palette* CreateNewPalette(const UT_String& name, const UT_String& styleName);
    CM_Palette* CreateCopy(const CM_Palette& palette);
    CM_Palette* AddDefaultColor();
    CM_Palette* CreateDefaultPalette();
    CM_Palette* CreateTemplateDefaultPalette();
    // Deletes the palette; nothing happens for an unknown id.
    void RemovePalette(const CM_ColorId_t& id);
    // Takes the palette out without deleting it (the caller owns it).
    CM_Palette* DetachPalette(const CM_ColorId_t& id);
    void RemovePaletteClone(CM_Palette* palette, const CM_StyleId& style);

    // ---- colours ----
    // The colour and style to draw an id with in a scene (see the source).
    CM_StylizedColor GetColor(AS_DopeSheetId scene, const CM_ColorId_t& id) const;
    // The palette colour of the id as the scene (or the removed scene) shows
    // it; a null colour otherwise. Never a fixed colour.
    CM_StylizedColor GetRealColor(AS_DopeSheetId scene, const CM_ColorId_t& id) const;
    // Ids of the plain colours of that value; a new "Auto" colour in the
    // first palette when none matches. Empty when the list has no palette.
    std::vector<CM_ColorId_t> GetOrAddColor(AS_DopeSheetId scene, const CM_Rgba& rgba);
    // One of the three fixed colours ("NoColor" for any other id).
    CM_StylizedColor GetBaseColor(const CM_ColorId_t& id) const;
    const CM_StyleId& GetBaseStyleId() const { return m_baseStyle; }

    // ---- per-scene styles ----
    void SetPaletteStyleFor(AS_DopeSheetId scene, const CM_ColorId_t& palette, const CM_StyleId& style);
    // The scene's style for the palette; the palette's current style when
    // the scene has no entry for it (a fresh id for an unknown palette).
    CM_StyleId GetPaletteStyleFor(AS_DopeSheetId scene, const CM_ColorId_t& palette) const;
    void AddNewScene(AS_DopeSheetId scene);
    void RemoveScene(AS_DopeSheetId scene);
    void CurrentSceneChange(AS_DopeSheetId scene);
    void OnAddNewPalette(const CM_Palette* palette);
    void OnRemovePaletteStyle(const CM_Palette* palette, const CM_StyleId& style);
    void CheckIntegrity(const std::list<AS_DopeSheetId>& scenes);
    // The document channel: scene added (0), removing (1), current scene
    // changed (5); other kinds are ignored.
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnSceneNotification(int kind, AS_DopeSheetId scene);
    const SceneStyles& GetSceneStyles() const { return m_sceneStyles; }
    // Every scene's style choices at once (undo gives back a recorded copy).
    void SetSceneStyles(const SceneStyles& styles) { m_sceneStyles = styles; }
    const SceneStyles& GetRemovedSceneStyles() const { return m_removedSceneStyles; }
    const PaletteStyles& GetLegacyStyles() const { return m_legacyStyles; }

    // ---- flags ----
    bool GetRecoveryFlag() const { return m_recovery; }
    bool SetAutomaticColorUpdate(bool on)
    {
        const bool old = m_automaticUpdate;
        m_automaticUpdate = on;
        return old;
    }
    bool GetAutomaticColorUpdate() const { return m_automaticUpdate; }
    bool IsUndoableRecovery() const { return m_undoableRecovery; }
    void SetCurrentPalette(int index) { m_currentPalette = index; }
    int GetCurrentPalette() const { return m_currentPalette; }
    void ClearModifiedFlag(bool on);

private:
    CM_Palette* DefaultPaletteFor(bool byName);
    void RegisterWithProject();

    std::vector<CM_Palette*> m_palettes;
    std::vector<std::unique_ptr<CM_Color>> m_fixedColors;
    std::unique_ptr<CM_ColorMap> m_baseColors;
    CM_StyleId m_baseStyle;
    bool m_recovery = true;
    bool m_automaticUpdate = false;
    bool m_undoableRecovery;
    int m_currentPalette = 0;
    SceneStyles m_sceneStyles;
    SceneStyles m_removedSceneStyles;
    PaletteStyles m_legacyStyles;
    // The notification proxy the list registered with, if any.
    AS_DopeSheetObservable* m_registeredWith = nullptr;
};
