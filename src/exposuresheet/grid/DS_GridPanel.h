#pragma once
// The exposure-sheet panel of the running program: the grid of the open
// project's current scene, with its cell item and drawing thumbnails. It
// follows the document channel (counts, scene changes, repaints) and copies
// the grid's selection to the shared cursor; the application hosts it in its
// "Exposure Sheet" workspace window through the component factory.

#include "app/editors/VZS_EditorInterfaces.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"

#include <QWidget>

#include <memory>

class CAnimationSetObj;
class CDopeSheetObj;
class CThumbnailDrawingMgr;
class DS_DopeSheetGrid;
class DS_DopeSheetGridItem;

class DS_GridPanel : public QWidget,
                     public CDopeSheetViewInterface,
                     public AS_DopeSheetObserverInterface,
                     public DS_WebVorlGridObserverInterface {
    Q_OBJECT
public:
    // Rows after the scene's last frame (the last frame index + 1 + this), where
    // exposures can be extended.
    static constexpr int kExtraRows = 100;

    explicit DS_GridPanel(QWidget* parent = nullptr);
    ~DS_GridPanel() override;

    // Installs the panel as the program's exposure-sheet component.
    static void Install();

    DS_DopeSheetGrid* GetGrid() const { return m_grid; }
    DS_DopeSheetGridItem* GetItem() const { return m_item.get(); }
    CThumbnailDrawingMgr* GetThumbnails() const { return m_thumbnails.get(); }
    CDopeSheetObj* GetScene() const { return m_scene; }
    // Rebinds to the open project's current scene and sets the grid's counts.
    void Refresh();

    // CDopeSheetViewInterface
    QWidget* widget() override { return this; }
    // The next (previous) visible element becomes current, selected whole.
    void NextLevel() override;
    void PreviousLevel() override;
    // The light table strip is not part of this panel.
    void SetLightTableCtrl(DS_StaticLightTableControl*) override {}

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateWebVorlGrid(const DS_WebVorlGridUpdateData& data) override;

private:
    void moveLevel(bool next);
    void watch(CAnimationSetObj* project);

    DS_DopeSheetGrid* m_grid = nullptr;
    std::unique_ptr<DS_DopeSheetGridItem> m_item;
    std::unique_ptr<CThumbnailDrawingMgr> m_thumbnails;
    CAnimationSetObj* m_project = nullptr;
    CDopeSheetObj* m_scene = nullptr;
    // Set while the panel moves the grid after the cursor (no copy back).
    bool m_following = false;
};
