#pragma once
// CDopeSheetObj: one scene of the project: its elements in exposure-sheet
// order, its scene-planning composition order, its cameras, name,
// background colour and visibility, and the folder ("Scene-%03d" in the
// project folder) that holds its files. The project owns its scenes.
//
// Stored record (type 2):
//   int32 element count E, E elements as tagged objects, int32 scene id,
//   name, background colour as bytes red, blue, green, alpha (above 37),
//   visible bool (above 28), the scene-planning order (type 4; up to 52 a
//   count of orders of which the second is kept), int32 last element id
//   given, int32 id of the current camera.
//
// Storing into a file purges the deleted elements (their files are deleted
// when they asked for it); a single-stream store keeps them in the record.

#include "core/base/AS_DopeSheetId.h"
#include "core/store/CPersistentObjBase.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "core/geometry/VS_RGBA.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/elements/AS_LevelIds.h"

#include <map>
#include <vector>

class AS_DopeSheetLevelObj;
class CM_PaletteList;
class CPersistentStore;

// One end of a cell selection. Equal when frame and visible index are
// (the group is not compared). Stored as int32 frame, index, group.
class CSelection {
public:
    CSelection() = default;
    CSelection(int32_t frame, const AS_COVisIdx& index) : m_frame(frame), m_visIdx(index) {}

    bool operator==(const CSelection& other) const
    {
        return m_frame == other.m_frame && m_visIdx.GetIndex() == other.m_visIdx.GetIndex();
    }

    int32_t m_frame = 0;
    AS_COVisIdx m_visIdx{AS_COVisIdx::AllGroup, 0};
};

CPersistentStore& operator<<(CPersistentStore& store, const CSelection& selection);
CPersistentStore& operator>>(CPersistentStore& store, CSelection& selection);

class CDopeSheetObj : public CPersistentObjBase, public AS_CompositionOrderScene {
public:
    struct LevelListElem {
        AS_DopeSheetLevelObj* m_level = nullptr;
        bool m_deleted = false;
        bool m_deleteFiles = false;
    };
    using LevelList = std::vector<LevelListElem>;

    // The frames a scene holds: the exposure sheet's rows and the frame
    // commands' limit. Cells from a payload never reach past it.
    static constexpr long kMaxFrames = 100000;

    CDopeSheetObj();
    CDopeSheetObj(const CDopeSheetObj&) = delete;
    CDopeSheetObj& operator=(const CDopeSheetObj&) = delete;
    ~CDopeSheetObj() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // ---- identity and properties ----
    void Initialize(const AS_DopeSheetId& id, const UT_String& name, CM_PaletteList* palettes);
    const AS_DopeSheetId& GetDopeSheetId() const { return m_id; }
    void Rename(const UT_String& name) { m_name = name; }
    const UT_String& GetName() const { return m_name; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    VS_RGBA GetBackgroundColor() const { return m_background; }
    void SetBackgroundColor(VS_RGBA color) { m_background = color; }
    CM_PaletteList* GetPalList() const { return m_palettes; }
    AS_SPCompositionOrder* GetSPCompositionOrder() const { return m_order; }
    AS_DopeSheetLevelObj* GetCurrentCamera() const { return m_currentCamera; }
    void SetCurrentCamera(AS_DopeSheetLevelObj* camera) { m_currentCamera = camera; }
    AS_DopeSheetLevelObj* GetDefaultCamera() const { return m_defaultCamera; }
    DopeSheetLevelId GetNextLevelId();
    int32_t GetLastLevelId() const { return m_lastLevelId; }
    // Undo checks put the counter back to compare stored scenes.
    void SetLastLevelId(int32_t id) { m_lastLevelId = id; }
    // Drops the entries deleted elements keep until the next save, as the save does.
    void PurgeDeletedLevels() { purgeDeleted(); }
    // Takes elements that were only ever temporary out of the scene at once:
    // no entry stays behind for a save to purge, and no file is touched.
    void DiscardLevels(const std::vector<DopeSheetLevelId>& ids);

    // ---- folders ----
    // The project folder plus "Scene-%03d" with the scene id.
    PL_FileSpec GetRootDir() const;
    void SetRootDir(const PL_FileSpec& projectFolder);
    // The core configuration's project folders inside the scene folder, in
    // list order; false at the first one that cannot be made.
    bool CreateDirectories() const;
    // Every element deletes its files; the scene folder's deletion is queued.
    void DeleteAllFiles();

    // ---- elements ----
    bool AddLevel(AS_DopeSheetLevelObj* level, bool noteLevel);
    int DeleteLevel(const DopeSheetLevelId& id, bool deleteFiles);
    DopeSheetLevelId CloneLevel(DopeSheetLevelId source, DopeSheetLevelId newId, bool withFiles);
    DopeSheetLevelId DuplicateLevel(DopeSheetLevelId source, DopeSheetLevelId newId, bool withFiles);
    AS_DopeSheetLevelObj* FindCloneBrotherLevel(const DopeSheetLevelId& id,
                                                std::vector<DopeSheetLevelId>::const_iterator first,
                                                std::vector<DopeSheetLevelId>::const_iterator last) const;
    AS_DopeSheetLevelObj* GetLevelPtr(const DopeSheetLevelId& id) const override;
    AS_DopeSheetLevelObj* GetLevelPtr(const AS_CommonLevelId& id) const;
    bool IsLevelIdExist(const DopeSheetLevelId& id) const { return GetLevelPtr(id) != nullptr; }
    AS_DopeSheetLevelObj* FindCamera(const DopeSheetLevelId& id) const;
    bool CheckLevelName(const UT_String& name) const;
    UT_String UniqLevelName(const UT_String& name) const;
    bool CanDeleteLevelList(const std::vector<DopeSheetLevelId>& ids) const;
    int GetNumberOfLevel() const { return static_cast<int>(m_levels.size()); }
    const LevelList& GetLevelList() const { return m_levels; }
    long GetNumberOfVisibleFrames() const;
    int GetDSMaxRange() const;
    void InvalidateFrameRange();
    void PurgeForDelete();
    void ClearModifiedFlag(bool clear);
    void UpdateCameraSettings(unsigned int width, unsigned int height);
    bool IsBackgroundExtensionLevel(const DopeSheetLevelId& id) const override;

    // ---- default elements ----
    AS_DopeSheetLevelObj* AddDefaultCamera(int width, int height);
    // Deletes the default camera (an undo that made the scene current made
    // one the scene did not have before); a current camera that was it
    // becomes none. The last level id is the caller's to put back.
    void RemoveDefaultCamera();
    void AddDefaultLevelsForNewScene(int width, int height);
    void AddDefaultLevels(int width, int height);

private:
    // Peg-based elements take the scene-planning order; the rest through
    // the project services.
    void attachLevel(AS_DopeSheetLevelObj* level);
    void purgeDeleted();
    int countLevels(bool (*test)(int32_t kind)) const;

    LevelList m_levels;
    std::map<DopeSheetLevelId, AS_DopeSheetLevelObj*> m_levelMap;
    int32_t m_lastLevelId = 2000;
    AS_DopeSheetId m_id = -1;
    UT_String m_name;
    bool m_visible = true;
    AS_SPCompositionOrder* m_order = nullptr;
    PL_FileSpec m_projectFolder;
    AS_DopeSheetLevelObj* m_currentCamera = nullptr;
    AS_DopeSheetLevelObj* m_defaultCamera = nullptr;
    CM_PaletteList* m_palettes = nullptr;
    VS_RGBA m_background;
    // The id the current camera was stored under; a default camera made
    // again after a load takes it back when no element holds it.
    DopeSheetLevelId m_storedCameraId;
};
