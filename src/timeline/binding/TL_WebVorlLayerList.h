#pragma once
// The timeline's picture of the current scene: one layer per entry of the
// scene-planning composition order (internal indices), the rows the panel
// shows (visible indices), the selection kept in step with the global cell
// cursor, and the frame extents. Notifications only mark it; the rebuild
// runs once at the next Update (the tracks view asks before it paints),
// refreshing the layers of surviving levels in place.
//
// The edits, menus, drops, colours and navigation are added by the deriving
// pieces; until then this class stays abstract in those operations.

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_LevelIds.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "timeline/layers/TL_LayerList.h"

#include <QObject>

#include <map>
#include <vector>

class AS_CompositionOrder;
class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class CAnimationSetObj;
class SPO_SettingsMgr;
class SP_ScenePlanningToolManager;
class TL_Track;

class TL_WebVorlLayerList : public QObject,
                            public TL_LayerList,
                            public AS_CellIteratorObserverInterface,
                            public AS_DopeSheetObserverInterface {
    Q_OBJECT
public:
    TL_WebVorlLayerList();
    ~TL_WebVorlLayerList() override;

    // ---- connection and notification ----
    // Null set: unregisters from the previous project and cursor.
    void ConnectToDataSet(CAnimationSetObj* set, AS_CellIteratorObservable* cursor, SPO_SettingsMgr* settings);
    void MarkForUpdate(bool quiet) override;
    void MarkForUpdate(const DopeSheetLevelId& level);
    bool IsMarkedForUpdate() const { return m_mark; }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    // Every document notification, from the timeline.
    void OnUpdateDopeSheet(const AS_DopeSheetUpdateData& data);
    // Pointer input and tool tips call this first: a pending rebuild runs now,
    // so that no layer of a deleted level is read.
    void UpdateBeforeInput();
    // How many rebuilds ran (each Update with the mark set).
    int GetRebuildCount() const { return m_rebuilds; }

    // ---- rebuild ----
    void ClearInternalLayers();
    void ClearVector();

    // ---- scenes ----
    int GetNumberOfScenes() const override;
    UT_String GetSceneName(int index) const override;
    int GetCurrentScene() const override;
    void SetCurrentScene(int index) override;

    // ---- layers ----
    int GetNumberOfLayers() const override { return static_cast<int>(m_visible.size()); }
    TL_Layer* GetLayer(int row) override;
    int GetNumberOfInternalLayers() const { return static_cast<int>(m_layers.size()); }
    TL_Layer* GetInternalLayer(int index) const;
    int FindInternalLayerIndexFromLevelId(const DopeSheetLevelId& level) const;
    int FindInternalSameLevelPreviousLayerIndex(int index) const;
    int FindInternalSameLevelNextLayerIndex(int index) const;
    const std::vector<int>& GetVisibleLayerList() const { return m_visible; }
    const std::vector<DopeSheetLevelId>& GetLevelIds() const { return m_levelIds; }
    // The visible index of an internal one; -1 when hidden.
    int GetVisibleIndex(int internal) const;
    CAnimationSetObj* GetAnimationSet() const { return m_project; }
    AS_CellIteratorObservable* GetCellIterator() const { return m_cursor; }
    void SetSPToolManager(SP_ScenePlanningToolManager* manager) { m_toolManager = manager; }
    bool IsNotifyingCellIterator() const { return m_notifying; }
    bool IsInSoloMode() const override { return m_solo; }
    bool MustDrawSoundWaveforms() const { return m_showSoundWaveforms; }
    // The remembered drop modes: of the drag in progress (0) and the two kept between drops (1, 2).
    const DD_DropMode& GetRememberedDropMode(int which) const { return m_dropModes[which == 1 ? 1 : which == 2 ? 2 : 0]; }
    int GetMaxNumberOfFrames() const override { return 16000; }
    int GetMaxNumberOfLayers() const override { return 10000; }
    // Menu commands reach the binding through the command handler.
    bool ExecuteMenuCommand(int, TL_BasicWindow&) override { return false; }

    // ---- selection (visible indices at the interface, internal inside) ----
    TL_Selection GetInternalSelection() const { return m_selection; }
    TL_Selection GetSelection() const override;
    void SetSelection(const TL_Selection& selection) override;
    virtual void SetInternalSelection(const TL_Selection& selection);
    void DeselectAll();
    virtual void AddChildsToSelection(TL_Selection& selection);
    void SetSelectionWithChilds(const TL_Selection& selection) override;
    bool ChildIsSelected(int row) const override;
    bool IsSelectionComplete() const override;
    void NotifySelectionListeners() override;
    virtual void ReflectCellIteratorSelection();
    void SetSelectionOnIterator(const TL_Selection& selection, AS_CellIterator& cursor, bool useBars,
                                bool setFrames, bool fromFrameZero) const;
    bool GetSelectedLayerRange(AS_COVisIdxCol& out, bool withHiddenChildren, bool currentIfEmpty, bool topOnly,
                               bool allDescendants) const;
    bool GetSelectedIterator(AS_CellIterator& out) const;

    // ---- frames ----
    int GetNumberOfFrames(bool withGhost) const override;
    int GetEffectiveStartFrame() const override;
    int GetEffectiveNumberOfFrames(bool withGhost) const override;
    int GetEffectiveExposureStartFrame() const;
    int GetEffectiveExposureNumberOfFrames(bool withGhost) const;
    int GetSelectionStartFrame() const override;
    // In scene frames over every path: cell ranges as they are, whole layers by their bars.
    int GetSelectionNumberOfFrames() const override;
    bool TestHidedLayer() const override;

public slots:
    void Update() { Update(true); }
    void UpdateNoRestoreSelection() { Update(false); }
    void Update(bool shouldRestoreSelection) override;

protected:
    void setSoloFlag(bool on) { m_solo = on; }
    void setShowSoundWaveforms(bool on) { m_showSoundWaveforms = on; }
    void forgetRememberedChildren() { m_rememberedChildren.clear(); }
    const std::map<DopeSheetLevelId, DopeSheetLevelId>& rememberedChildren() const { return m_rememberedChildren; }
    std::map<DopeSheetLevelId, DopeSheetLevelId>& rememberedChildren() { return m_rememberedChildren; }
    SPO_SettingsMgr* settingsManager() const { return m_settings; }
    SP_ScenePlanningToolManager* toolManager() const { return m_toolManager; }
    // Sends state (level -1) on the cursor channel, this binding as sender.
    void notifyCursor(int state);

private:
    void unregister();
    void rebuild(bool shouldRestoreSelection);
    // Layers whose level left the order forget their level pointers.
    void forgetRemovedLevels();
    void setPegKeySymbols(TL_Track& track, AS_PegLevelBase& peg, AS_CompositionOrder& order, int from) const;
    bool isSelectedInternal(int index) const { return m_selection.IsLayerIncluded(index); }

    AS_CellIteratorObservable* m_cursor = nullptr;
    CAnimationSetObj* m_project = nullptr;
    std::vector<DopeSheetLevelId> m_levelIds;
    std::vector<TL_Layer*> m_layers;
    std::vector<int> m_visible;
    TL_Selection m_selection;
    bool m_showSoundWaveforms = true;
    bool m_solo = false;
    bool m_notifying = false;
    bool m_mark = false;
    int m_rebuilds = 0;
    SPO_SettingsMgr* m_settings = nullptr;
    std::map<DopeSheetLevelId, DopeSheetLevelId> m_rememberedChildren;
    SP_ScenePlanningToolManager* m_toolManager = nullptr;
protected:
    DD_DropMode m_dropModes[3];
};
