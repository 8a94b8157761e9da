#pragma once
// CAnimationSetObj: the open project: its scenes and their order, the
// project palettes, media, pen styles, exposure-sheet colour settings,
// sound files, frame rate and camera size, the undo/redo manager and the
// document channel. One project is open at a time (s_pAS).
//
// Project record (the main file's body, written without a type id):
//   int32 next scene id; the palette list (tagged, 120); the media list;
//   uint32 N and N scenes (tagged, 2) by ascending id; uint32 M and M
//   int32 scene ids in the order; pen styles (tagged, 201); colour
//   settings (tagged, 400); int32 frame rate, camera height, camera width;
//   sound-folder bool (above 58); uint32 F and F pairs of uint32 font
//   number and font name, ascending (above 51).
//
// Loading reads the main file only, and then the drawings exposed at the
// first frame of the first scene: every other drawing file is read when the
// drawing is first used, its font numbers renumbered from the stored table
// then. A store does not read drawing files either: those never read are
// taken to use the fonts of the table read with the project (when that
// table renumbers anything, they are read and renumbered before the store
// writes a file, so the table written has one numbering).
//
// Loading checks the order: every id names a loaded scene exactly once
// and every loaded scene is in it ("Animation Set Corrupted (invalid
// sequence)" otherwise); a file without scenes is refused ("Animation Set
// corrupted (invalid map)").

#include "core/base/AS_DopeSheetId.h"
#include "core/store/CPersistentObjBase.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/colour/CM_ProjectContext.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class AS_ProjectMedia;
class AS_ProjectSounds;
class CAnimationSetObj;
class CDopeSheetObj;
class CM_Palette;
class CM_PaletteList;
class PR_UserColorSettings;
class UT_Id;
class AS_CellIterator;
class UT_UndoRedoManager;

// The document channel of a project. Changes of elements, drawings,
// timing, composition order, scene planning and effects mark the frame
// range of their scene (or of the current scene) out of date first.
class AS_DopeSheetNotifProxy : public AS_DopeSheetObservable {
public:
    // Registers the global cell cursor first, so it is up to date before
    // any view hears of a change, then the installed scene-planning
    // selection.
    explicit AS_DopeSheetNotifProxy(CAnimationSetObj* project);
    ~AS_DopeSheetNotifProxy() override;
    void UpdateAllObserver(AS_DopeSheetObserverInterface* sender, const AS_DopeSheetUpdateData& data) override;
    // The proxy of the open project, or null.
    static AS_DopeSheetNotifProxy* GetInstance();

private:
    CAnimationSetObj* m_project;
    AS_DopeSheetObserverInterface* m_selection = nullptr; // removed again on destruction
};

class CAnimationSetObj : public CPersistentObjBase {
public:
    enum SceneType : int32_t { TemplateScene = 0, ProjectScene = 1 };

    struct DopeSheetNode {
        CDopeSheetObj* m_scene = nullptr;
        bool m_deleted = false;
        bool m_deleteFiles = false;
    };
    using DopeSheetMap = std::map<AS_DopeSheetId, DopeSheetNode>;

    // The open project.
    static CAnimationSetObj* s_pAS;

    CAnimationSetObj();
    CAnimationSetObj(const CAnimationSetObj&) = delete;
    CAnimationSetObj& operator=(const CAnimationSetObj&) = delete;
    ~CAnimationSetObj() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // Makes this the open project (s_pAS, the colour model's project and
    // the current scene of the file writers); null closes it.
    static void SetOpenProject(CAnimationSetObj* project);

    // ---- scenes ----
    AS_DopeSheetId GetNextDopeSheetId() { return m_nextSceneId++; }
    void AddDopeSheet(CDopeSheetObj* scene, int position);
    CDopeSheetObj* DeleteDopeSheet(const AS_DopeSheetId& id, bool deleteFiles);
    void ReorderDopeSheet(unsigned int from, unsigned int to);
    CDopeSheetObj* GetDopeSheet(const AS_DopeSheetId& id) const;
    unsigned int GetDopeSheetPos(const AS_DopeSheetId& id) const;
    void SetCurrentDopeSheet(CDopeSheetObj* scene, SceneType kind);
    void SetCurrentDopeSheet(const AS_DopeSheetId& id);
    CDopeSheetObj* GetCurrentDopeSheet() const { return m_current; }
    // Re-aims a cell iterator at the current scene after a scene change:
    // frames clamped to the scene's range; an iterator of another order
    // keeps its element when the scene shows it (with onlyColumns, only
    // vector, bitmap and sound elements), else goes to index 0.
    void ValidateIterator(AS_CellIterator& it, bool onlyColumns) const;
    bool IsCurrDSaScene() const { return m_currentKind == ProjectScene; }
    bool IsCurrDSaTemplate() const { return m_currentKind == TemplateScene; }
    bool ValidateDopeSheetName(const UT_String& name) const;
    const std::vector<CDopeSheetObj*>& GetDopeSheetOrder() const { return m_order; }
    const DopeSheetMap& GetDopeSheetMap() const { return m_scenes; }

    // ---- properties ----
    void Set_AnimationSet_Name(const UT_String& name) { m_name = name; }
    const UT_String& Get_AnimationSet_Name() const { return m_name; }
    const PL_FileSpec& GetRootDirectory() const { return m_root; }
    void SetRootDirectory(const PL_FileSpec& folder);
    bool CreateDirectories() const;
    int GetFrameRate() const { return m_frameRate <= 0 ? 1 : m_frameRate; }
    int GetCameraWidth() const { return m_cameraWidth; }
    int GetCameraHeight() const { return m_cameraHeight; }
    void SettingsChanged(int frameRate, int width, int height);
    void ResetCameraSize();
    int GetLoadedVersion() const { return m_loadedVersion; }
    bool GetSoundFolderFlag() const { return m_soundFolder; }
    void SetSoundFolderFlag(bool on) { m_soundFolder = on; }
    void SetOpenedFileExtension(const UT_String& ext) { m_openedExtension = ext; }
    // Opened from a project file of the comic sibling product ("kvp", any case):
    // some version-58 records of such projects differ.
    bool IsSiblingProductProject() const;
    void SetModified(bool on) { m_modified = on; }

    CM_PaletteList* GetMainPaletteList() const { return m_palettes.get(); }
    CM_PaletteList* GetCurrentPaletteList() const;
    CM_Palette* CreateDefaultPalette();
    CM_Palette* AddDefaultColor();
    CPersistentObjBase* GetPenStyles() const { return m_penStyles.get(); }
    void CreateDefaultPenStyles();
    PR_UserColorSettings* GetTimelineSettings() const { return m_colorSettings.get(); }
    UT_UndoRedoManager* GetUndoRedoManager() const { return m_undo.get(); }
    AS_DopeSheetNotifProxy* GetDopeSheetNotifProxy() const { return m_proxy.get(); }
    AS_ProjectMedia* GetMediaManager() const { return m_media.get(); }
    AS_ProjectSounds* GetSoundFileManager() const { return m_sounds.get(); }
    void* FindTemplateNode(const UT_Id& id) const;

    bool IsSomethingModified() const;
    void SaveWasSuccessfull();
    void InitializeEmptyAnim(const UT_String& sceneName);

private:
    // The colour model's view of the open project.
    class Context : public CM_ProjectContext {
    public:
        explicit Context(CAnimationSetObj& project) : m_project(project) {}
        UT_String GetRootDirectory() const override;
        AS_DopeSheetId GetCurrentSceneId() const override;
        AS_DopeSheetObservable* GetDopeSheetNotifProxy() const override;
        AS_DopeSheetId GetSceneId(const CDopeSheetObj* scene) const override;

    private:
        CAnimationSetObj& m_project;
    };

    void purgeDeletedScenes();

    Context m_context{*this};
    AS_DopeSheetId m_nextSceneId = 1;
    DopeSheetMap m_scenes;
    std::vector<CDopeSheetObj*> m_order;
    CDopeSheetObj* m_current = nullptr;
    SceneType m_currentKind = ProjectScene;
    UT_String m_name;
    PL_FileSpec m_root;
    std::unique_ptr<CM_PaletteList> m_palettes;
    std::unique_ptr<CPersistentObjBase> m_penStyles;
    std::unique_ptr<PR_UserColorSettings> m_colorSettings;
    std::unique_ptr<UT_UndoRedoManager> m_undo;
    bool m_modified = false;
    std::unique_ptr<AS_ProjectMedia> m_media;
    std::unique_ptr<AS_ProjectSounds> m_sounds;
    int32_t m_frameRate = 12;
    int32_t m_cameraHeight = 375;
    int32_t m_cameraWidth = 500;
    int32_t m_loadedVersion = 64;
    bool m_soundFolder = true;
    UT_String m_openedExtension;
    std::unique_ptr<AS_DopeSheetNotifProxy> m_proxy;
    // The font table read with the project: the numbers (as renumbered)
    // that drawing files not read since may use, and the renumbering those
    // files still owe (null when every number stands).
    std::set<unsigned int> m_storedFonts;
    std::shared_ptr<const std::map<unsigned int, unsigned int>> m_fontRenumber;
};
