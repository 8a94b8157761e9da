/*
 * Gives panel tests a panel that counts the refresh calls its base class makes, and a document
 * that owns a real project with one scene. A test attaches the panel with Initialize, sends cursor
 * or document notifications, and reads the counters. Document notifications travel through the
 * project's own proxy, so the real observer path runs. Both the project constructor sequence and
 * the destructor touch the process-wide open-project pointer.
 */
#pragma once
// A panel that records what its base made it do, and a working document over
// a real project.

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/panels/GUT_PropertyPanel.h"
#include "gui/panels/TUI_DocumentInterface.h"

#include <memory>
#include <vector>

class RecordingPanel : public GUT_PropertyPanel {
public:
    explicit RecordingPanel(QWidget* parent = nullptr) : GUT_PropertyPanel(parent, "recording") {}
    void Refresh() override { ++refreshes; }
    void RefreshForFrameChange() override { ++frameRefreshes; }
    void SetWorkingDoc(TUI_DocumentInterface* doc) override { docs.push_back(doc); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        // Recorded before the base sees it, so a kind is listed even when the base does nothing
        // with it. Without the forwarded call the base would never receive the notification.
        cursorKinds.push_back(data.m_state);
        GUT_PropertyPanel::OnUpdateCellIterator(data);
    }
    // Leaves docs alone, so the list of SetWorkingDoc calls covers the panel's whole life.
    void Clear()
    {
        refreshes = frameRefreshes = 0;
        cursorKinds.clear();
    }

    int refreshes = 0;
    int frameRefreshes = 0;
    std::vector<int> cursorKinds;
    std::vector<TUI_DocumentInterface*> docs;
};

class TestDocument : public TUI_DocumentInterface {
public:
    // withProject false: a document that has no project (yet).
    explicit TestDocument(bool withProject = true)
    {
        if (!withProject)
            return;
        // The new project is the open one only while its scene is built; then the previous pointer
        // returns, so a second document does not displace the first.
        CAnimationSetObj* before = CAnimationSetObj::s_pAS;
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        CAnimationSetObj::SetOpenProject(before);
        scene = project->GetCurrentDopeSheet();
    }
    ~TestDocument() override
    {
        // Runs before the project member is destroyed, so the global pointer never outlives its
        // project.
        if (CAnimationSetObj::s_pAS == project.get())
            CAnimationSetObj::SetOpenProject(nullptr);
    }
    void InitDocument() override {}
    void InitDocument(const PL_FileSpec&) override {}
    CAnimationSetObj* GetAnimationSet() override { return project.get(); }
    const CAnimationSetObj* GetAnimationSet() const override { return project.get(); }
    SPO_SettingsMgr* GetSPOSettingMgr() override { return nullptr; }
    bool DoFileSave(bool, bool) override { return true; }
    bool CanCloseDocument(bool) override { return true; }
    bool IsDocumentDirty() const override { return false; }

    // Needs a document with a project: scene stays null without one.
    AS_VectorGraphicLevelObj* AddVector(const char* name)
    {
        AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene->GetNextLevelId());
        scene->AddLevel(level, false);
        return level;
    }

    // Sends a document notification through the project's own channel.
    void Notify(int category, AS_DopeSheetUpdateData::enNotifKind kind, AS_DopeSheetLevelObj* level = nullptr)
    {
        AS_DopeSheetUpdateData data;
        data.m_scene = scene;
        data.m_level = level;
        data.m_category = category;
        data.m_kind = kind;
        // Only timing notifications carry the iterator.
        if (category == AS_DopeSheetUpdateData::TimingCategory)
            data.m_cellIterator = &AS_GlobalCellIteratorObservable;
        project->GetDopeSheetNotifProxy()->UpdateAllObserver(nullptr, data);
    }

    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
};
