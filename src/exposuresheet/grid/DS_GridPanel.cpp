/*
 * Builds the grid widget, its cell item and its thumbnail manager, and keeps all three bound to
 * the open project's current scene. Document notifications end in Refresh, which moves the
 * observer registration when the project has changed and then resets the item and the counts.
 * Selection travels both ways: a change in the grid is copied to the global cell iterator, while
 * moveLevel moves the iterator first and the grid after it, with m_following stopping the echo.
 */
#include "exposuresheet/grid/DS_GridPanel.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"

#include <QVBoxLayout>

DS_GridPanel::DS_GridPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DopeSheetView"));
    m_grid = new DS_DopeSheetGrid(kExtraRows + 1, 0, this);
    m_item = std::make_unique<DS_DopeSheetGridItem>(m_grid);
    m_thumbnails = std::make_unique<CThumbnailDrawingMgr>();
    m_thumbnails->Initialize(m_grid);
    m_grid->SetThumbnailDrawingManager(m_thumbnails.get());
    m_grid->SetCellSource(m_item.get());
    m_grid->AddObserver(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    setFocusProxy(m_grid);
    Refresh();
}

DS_GridPanel::~DS_GridPanel()
{
    // A project that is no longer open has gone with its channel.
    if (m_project && m_project == CAnimationSetObj::s_pAS)
        if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
            proxy->RemoveObserver(this);
    // The members, m_item among them, are destroyed before QWidget deletes its child widgets, so
    // the grid would otherwise outlive its cell source and keep a dangling pointer.
    m_grid->SetCellSource(nullptr);
}

void DS_GridPanel::Install()
{
    VZS_ComponentFactory::Instance().exposureSheet = VZS_ComponentFactory::ExposureSheet{
        [](QWidget* parent) -> CDopeSheetViewInterface* { return new DS_GridPanel(parent); }};
}

void DS_GridPanel::watch(CAnimationSetObj* project)
{
    // Refresh runs on every document notification; this return keeps the panel from registering
    // twice with the same project.
    if (project == m_project)
        return;
    if (m_project && m_project == CAnimationSetObj::s_pAS)
        if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
            proxy->RemoveObserver(this);
    m_project = project;
    if (m_project)
        if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
            proxy->AddObserver(this);
}

void DS_GridPanel::Refresh()
{
    watch(CAnimationSetObj::s_pAS);
    CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    // Thumbnails are dropped only when the scene changes, so an ordinary edit keeps them.
    if (scene != m_scene)
        m_thumbnails->DestroyAllThumbnails();
    m_scene = scene;
    m_item->SetProject(m_project, m_scene);
    AS_SPCompositionOrder* order = m_scene ? m_scene->GetSPCompositionOrder() : nullptr;
    // Without a scene the grid gets no columns.
    const int columns = order ? order->GetVisibleSize(AS_COVisIdx::ColumnGroup) : 0;
    const long frames = m_scene ? m_scene->GetNumberOfVisibleFrames() : 0;
    m_grid->setNumLevels(columns);
    // A scene with 24 visible frames gives 24 + 100 + 1 = 125 rows; without a scene 101 remain.
    m_grid->setNumFrames(static_cast<int>(frames) + kExtraRows + 1);
    m_grid->viewport()->update();
    m_grid->elementHeader()->update();
}

void DS_GridPanel::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData&)
{
    // Any change of the document may change counts, names or cells.
    Refresh();
}

void DS_GridPanel::OnUpdateWebVorlGrid(const DS_WebVorlGridUpdateData& data)
{
    // While moveLevel drives the grid the cursor already holds the new selection, so the change is
    // not copied back.
    if (data.kind != DS_WebVorlGridUpdateData::SelectionChange || !m_scene || m_following)
        return;
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    // The cursor must walk this scene's order before column indices of this grid mean anything to
    // it.
    if (cursor.GetDopeSheet() != m_scene)
        cursor.Initialize(m_scene, m_scene->GetSPCompositionOrder());
    int f0 = -1, c0 = -1, f1 = -1, c1 = -1;
    m_grid->GetCellRange(f0, c0, f1, c1);
    if (f0 < 0 || c0 < 0)
        return;
    cursor.SetSelection(AS_COVisIdx::ColumnGroup, f0, c0, f1, c1);
    if (m_grid->currentFrame() >= 0 && m_grid->currentLevel() >= 0)
        cursor.SetCurrentPos(m_grid->currentFrame(), AS_COVisIdx(AS_COVisIdx::ColumnGroup, m_grid->currentLevel()));
    AS_CellIteratorObserverData changed(AS_CellIteratorObserverData::SelectionChanged);
    changed.m_value = -1;
    cursor.UpdateAllObserver(nullptr, changed);
}

void DS_GridPanel::moveLevel(bool next)
{
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable;
    // The step is tried on a copy, so the early returns below leave the shared cursor as it was.
    AS_DopeSheetCellIterator copy(global);
    if (!(next ? copy.NextLevelUnbounded() : copy.PreviousLevelUnbounded()))
        return;
    const int column = copy.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    if (column < 0)
        return;
    copy.SetSelection(AS_COVisIdx(AS_COVisIdx::ColumnGroup, column));
    global.CopySelection(copy);
    AS_CellIteratorObserverData changed(AS_CellIteratorObserverData::SelectionChanged);
    changed.m_value = -1;
    global.UpdateAllObserver(nullptr, changed);
    // The grid calls below can report selection changes, which would come back through
    // OnUpdateWebVorlGrid.
    m_following = true;
    m_grid->clearSelection();
    // A grid with no current frame (a negative index) lands on row 0.
    m_grid->setCurrentCell(std::max(0, m_grid->currentFrame()), column);
    m_grid->selectLevel(column);
    m_grid->ensureCellVisible(std::max(0, m_grid->currentFrame()), column);
    m_following = false;
}

void DS_GridPanel::NextLevel() { moveLevel(true); }
void DS_GridPanel::PreviousLevel() { moveLevel(false); }
