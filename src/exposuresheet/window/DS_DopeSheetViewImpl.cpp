/*
 * Keeps the window's grid, element list and light-table strip in step with the project and the
 * global cell cursor. CreateDopeSheetView builds the widgets and registers the controller; after
 * that, project and cursor notifications refresh the widgets, while grid events travel the other
 * way and move the cursor or change the project. m_changingGrid is raised around selection and
 * size changes made from code, so that the grid's resulting selection events are not taken for the
 * user's. Queries such as IsSoundColumn read the global cursor, not the grid.
 */
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "sheetcommands/acquire/UT_TWAIN.h"

#include "exposuresheet/elementlist/CVZTListBox.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/lighttable/DS_SLTListBox.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_ButtonBar.h"

#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "core/settings/PR_Preferences.h"
#include "document/colour/CM_Color.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/project/AS_BkgAutoExtention.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DS_RefreshThumbSys.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

namespace {

// The frame counter lives in the application's main window; without the
// application object, any top-level window holding one serves.
QLabel* findPageNumberLabel()
{
    // A main window that is missing or holds no such label also falls through to the search below.
    // The result may be null, and OnUpdateCellIterator tests for that.
    if (MainApplication* app = MainApplication::Instance())
        if (QWidget* main = app->MainWindow())
            if (auto* label = main->findChild<QLabel*>(QStringLiteral("pageNumbering")))
                return label;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* label = top->findChild<QLabel*>(QStringLiteral("pageNumbering")))
            return label;
    return nullptr;
}

// Narrower than IsCellLevelColumn, which accepts media-link and page columns as well.
bool isDrawingColumnKind(int kind)
{
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap;
}

} // namespace

// The label is looked up once, here, so one created later is not picked up. The timer gets its
// interval of one second but is not started by the constructor.
DS_DopeSheetViewImpl::DS_DopeSheetViewImpl()
    : m_pageNumberLabel(findPageNumberLabel()),
      m_thumbnailMgr(std::make_unique<CThumbnailDrawingMgr>()),
      m_refreshThumbSys(std::make_unique<DS_RefreshThumbSys>()),
      m_refreshTimer(new QTimer(this))
{
    m_refreshTimer->setInterval(1000);
}

DS_DopeSheetViewImpl::~DS_DopeSheetViewImpl()
{
    // The timer and the media player are stopped before the thumbnails go, and the controller
    // leaves the colour picker and the global observer lists while its members still exist.
    // Members are destroyed after this body, so nothing outside may still point here when it ends.
    m_refreshTimer->stop();
    StopMediaSoundPlayer();
    m_thumbnailMgr->DestroyAllThumbnails();
    leaveColorPicker();
    UnRegister();
    // The widgets outlive the controller by a moment (the window deletes
    // its children after it): they must not reach what the controller owns.
    if (m_grid) {
        m_grid->RemoveObserver(this);
        m_grid->SetCellSource(nullptr);
        m_grid->SetThumbnailDrawingManager(nullptr);
    }
    if (m_elementList)
        m_elementList->RemoveObserver(this);
    m_window = nullptr;
}

// The project is read from the global pointer at each call and not cached, so a replaced project
// is seen by the next caller. It can be null, as can the scene below.
CAnimationSetObj* DS_DopeSheetViewImpl::project() const { return CAnimationSetObj::s_pAS; }

CDopeSheetObj* DS_DopeSheetViewImpl::GetCurrentDopeSheet() const
{
    CAnimationSetObj* p = project();
    return p ? p->GetCurrentDopeSheet() : nullptr;
}

AS_DopeSheetLevelObj* DS_DopeSheetViewImpl::currentLevel() const
{
    return AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
}

// Returns -1 without a current level, so the column queries can compare kinds without a null test
// of their own.
int DS_DopeSheetViewImpl::currentKind() const
{
    AS_DopeSheetLevelObj* level = currentLevel();
    return level ? level->GetLevelType().Get() : -1;
}

// ---------------------------------------------------------------- creation

void DS_DopeSheetViewImpl::CreateDopeSheetView()
{
    // Needs the window and runs once: an existing grid makes a second call a no-op.
    if (!m_window || m_grid)
        return;
    m_verticalSplitter = new QSplitter(Qt::Vertical, m_window);
    m_verticalSplitter->setObjectName(QStringLiteral("verticalSplitter"));
    m_window->setCentralWidget(m_verticalSplitter);

    // A QSplitter takes its children in the order they are created, so this splitter is pane 0 and
    // the light-table strip made further down is pane 1. The indexes given to setCollapsible,
    // setStretchFactor and setSizes depend on that order.
    m_horizontalSplitter = new QSplitter(Qt::Horizontal, m_verticalSplitter);
    m_horizontalSplitter->setObjectName(QStringLiteral("horizontalSplitter"));
    m_horizontalSplitter->setFrameShape(QFrame::NoFrame);
    m_verticalSplitter->setCollapsible(0, false);

    // The grid starts with one column and a few spare rows; Register below runs InternalUpdate,
    // which fits it to the scene.
    m_grid = new DS_DopeSheetGrid(kExtraRows + 1, 1, m_horizontalSplitter);
    m_gridItem = std::make_unique<DS_DopeSheetGridItem>(m_grid);
    m_gridItem->SetProject(project(), GetCurrentDopeSheet());
    m_grid->SetCellSource(m_gridItem.get());
    // Media links are switched off while the current scene is a template. Without a project they
    // stay enabled.
    m_grid->EnableMediaLink(!(project() && project()->IsCurrDSaTemplate()));
    m_horizontalSplitter->setCollapsible(0, false);
    m_grid->show();

    m_elementList = new CVZTListBox(false, m_grid, m_horizontalSplitter);
    m_horizontalSplitter->setStretchFactor(0, 1);
    m_horizontalSplitter->setStretchFactor(1, 0);
    m_horizontalSplitter->setCollapsible(1, false);
    m_elementList->setVisible(m_showElementList);

    m_lightTableList = new DS_SLTListBox(m_verticalSplitter);
    m_lightTableList->SetDopeSheetView(m_window);
    // Minimum and maximum height get the same value, which fixes the strip at the height of its
    // scroll bar plus kStripExtraHeight. With stretch factors 1 and 0, extra window height goes to
    // the grid's pane.
    const int stripHeight = m_lightTableList->horizontalScrollBar()->sizeHint().height() + kStripExtraHeight;
    m_lightTableList->setMinimumHeight(stripHeight);
    m_lightTableList->setMaximumHeight(stripHeight);
    m_verticalSplitter->setStretchFactor(0, 1);
    m_verticalSplitter->setStretchFactor(1, 0);
    m_verticalSplitter->setCollapsible(1, false);
    m_lightTableList->setVisible(m_showLightTable);

    m_buttonBar = new DS_ButtonBar(m_window);
    m_buttonBar->setMovable(false);

    // A window smaller than the list or the strip gives the grid a size of 0 instead of a negative
    // one.
    const int width = m_window->width();
    m_horizontalSplitter->setSizes({std::max(0, width - kElementListWidth), kElementListWidth});
    const int height = m_window->height();
    m_verticalSplitter->setSizes({std::max(0, height - stripHeight), stripHeight});

    m_thumbnailMgr->Initialize(m_grid);
    m_grid->SetThumbnailDrawingManager(m_thumbnailMgr.get());
    // Register fills the grid and the list at once, so the widgets and the thumbnail manager must
    // exist by now. The controller starts observing the grid and the list just after it, so events
    // raised by this first fill do not come back here.
    Register();
    m_grid->AddObserver(this);
    m_elementList->AddObserver(this);
    m_grid->SetShowNotes(m_showNotes);
}

void DS_DopeSheetViewImpl::Register()
{
    // The flag keeps a second call from adding the observers twice. Without a project the cursor
    // and the colour editor are still observed, and the display flags keep their current values.
    if (m_registered)
        return;
    m_registered = true;
    CAnimationSetObj* p = project();
    if (p)
        p->GetDopeSheetNotifProxy()->AddObserver(this);
    AS_GlobalCellIteratorObservable.AddObserver(this);
    CM_GlobalColorEditorObservable.AddObserver(this);
    // The project's stored settings go into the members first; the grid setters and
    // DopeSheetShowBmp below then work from those values.
    if (PR_UserColorSettings* settings = p ? p->GetTimelineSettings() : nullptr) {
        m_showTimingAsBar = settings->GetShowTimingAsBar();
        m_showLevelName = settings->GetShowLevelName();
        m_showNotes = settings->GetShowNotes();
        m_showThumbnails = settings->GetShowThumbnail();
    }
    if (m_grid) {
        m_grid->SetShowTimingAsBar(m_showTimingAsBar);
        m_grid->SetShowLevelName(m_showLevelName);
        m_grid->SetShowNotes(m_showNotes);
        m_grid->SetShowThumbnail(m_showThumbnails);
        m_grid->AdjustAllRows();
    }
    // InternalUpdate sets the number of columns and rows, so it has to come before
    // UpdateSelection, which selects cells by column and row.
    InternalUpdate();
    DopeSheetShowBmp(m_showThumbnails);
    UpdateSelection(false);
    ReloadListBox();
}

void DS_DopeSheetViewImpl::UnRegister()
{
    // The destructor calls this without knowing whether Register ever ran; the flag turns that
    // case, and a repeated call, into a no-op.
    if (!m_registered)
        return;
    m_registered = false;
    CM_GlobalColorEditorObservable.RemoveObserver(this);
    AS_GlobalCellIteratorObservable.RemoveObserver(this);
    // The project this controller joined may have been replaced; leave
    // whichever proxy is current, and the one still open.
    if (CAnimationSetObj* p = project())
        p->GetDopeSheetNotifProxy()->RemoveObserver(this);
}

void DS_DopeSheetViewImpl::SetLightTableCtrl(DS_StaticLightTableControl* control)
{
    if (!m_lightTableList)
        return;
    // The list is detached from the project while the control is changed and attached again
    // afterwards, so the second SetAnimationSet runs with the new control in place.
    m_lightTableList->SetAnimationSet(nullptr);
    m_lightTableList->SetLightTableCtrl(control);
    m_lightTableList->SetAnimationSet(project());
}

void DS_DopeSheetViewImpl::SendSelectionToSLT()
{
    if (m_lightTableList)
        m_lightTableList->OnAddDopeSheetSelection();
}

void DS_DopeSheetViewImpl::ResetWidth()
{
    // The stored widths are reset even when there is no grid. With one, AdjustAllCols gives the
    // columns the grid's own width first, and UpdateAllElement then applies the stored width of
    // each visible element.
    if (CAnimationSetObj* p = project())
        if (PR_UserColorSettings* settings = p->GetTimelineSettings())
            settings->ResetColumnWidth();
    if (!m_grid)
        return;
    m_grid->AdjustAllCols();
    // The columns take the widths just stored.
    AS_DopeSheetCellIterator all(AS_GlobalCellIteratorObservable);
    all.BeginVisibleFullIteration(true);
    UpdateAllElement(all);
}

// ---------------------------------------------------------------- queries

bool DS_DopeSheetViewImpl::HasFileImporter() { return DC_AbstractFileImporter::_instance != nullptr; }
bool DS_DopeSheetViewImpl::HasVectorizer() { return UT_ImportProviderAbstract::_instance != nullptr; }
// The media framework and the sound player are judged by the same pointer, so this query and the
// next give the same answer.
bool DS_DopeSheetViewImpl::HasMediaFramework() { return SE_SoundPlayerManagerAbstract::m_impl != nullptr; }
bool DS_DopeSheetViewImpl::HasSoundPlayer() { return SE_SoundPlayerManagerAbstract::m_impl != nullptr; }

bool DS_DopeSheetViewImpl::OnlyOneCellSelected() const
{
    // A single cell means one level and one frame: frames 4 to 4 pass, 4 to 5 do not. A
    // whole-column selection is refused even if its top and bottom frames happen to be equal.
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    return !it.IsEmptySelection() && it.IsOneLevelSelection() && !it.IsWholeLevelsSelection() &&
           it.GetTopFrame() == it.GetBottomFrame();
}

bool DS_DopeSheetViewImpl::IsVectorColumn() const { return currentKind() == AS_DopeSheetLevelType::kVectorDrawing; }
bool DS_DopeSheetViewImpl::IsBitmapColumn() const { return currentKind() == AS_DopeSheetLevelType::kBitmap; }
bool DS_DopeSheetViewImpl::IsSoundColumn() const { return currentKind() == AS_DopeSheetLevelType::kSound; }
bool DS_DopeSheetViewImpl::IsMediaColumn() const { return currentKind() == AS_DopeSheetLevelType::kMediaLink; }

bool DS_DopeSheetViewImpl::IsCellLevelColumn() const
{
    const int kind = currentKind();
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPage;
}

bool DS_DopeSheetViewImpl::HasCurrentPageElement() const
{
    return AS_GlobalCellIteratorObservable.GetCurrentPageElement() != nullptr;
}

bool DS_DopeSheetViewImpl::IsClonable() const
{
    // The cast gives null both for a missing current level and for a level of another class, so
    // one test covers both. CanExtendMedia and currentSound rely on the same behaviour.
    auto* level = dynamic_cast<AS_ClonableLevel*>(currentLevel());
    return level && level->IsClonable();
}

bool DS_DopeSheetViewImpl::CanExtendMedia() const
{
    auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(currentLevel());
    if (!media)
        return false;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    const int top = cursor.GetTopFrame();
    // The second argument is a count with both ends included: frames 5 to 8 give 8 - 5 + 1 = 4.
    return media->GetMediaSequenceUnderSeq(top, cursor.GetBottomFrame() - top + 1) != nullptr;
}

namespace {

AS_SoundLevel* currentSound()
{
    // Class and level type must both match; otherwise the callers get null and answer "no sound".
    auto* sound = dynamic_cast<AS_SoundLevel*>(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr());
    return sound && sound->GetLevelType().Get() == AS_DopeSheetLevelType::kSound ? sound : nullptr;
}

} // namespace

// Lip-sync is asked for at the current frame, not for the column as a whole, so the answer can
// change as the cursor moves along one sound column.
bool DS_DopeSheetViewImpl::IsLipSyncActive() const
{
    AS_SoundLevel* sound = currentSound();
    return sound && sound->InLipSyncMode(AS_GlobalCellIteratorObservable.GetCurrentFrame());
}

bool DS_DopeSheetViewImpl::IsLipSyncValid() const
{
    AS_SoundLevel* sound = currentSound();
    return sound && sound->IsLipSyncValid(AS_GlobalCellIteratorObservable.GetCurrentFrame());
}

// A sound is recognised by its name: a cell whose sound has an empty name counts as having none.
// The menu rules for playing, recomputing and selecting rest on this.
bool DS_DopeSheetViewImpl::CellContainsSound() const { return !GetSelectedSoundName().empty(); }

UT_String DS_DopeSheetViewImpl::GetSelectedSoundName() const
{
    UT_String name;
    AS_SoundLevel* sound = currentSound();
    if (!sound || !sound->GetCellName(AS_GlobalCellIteratorObservable.GetCurrentFrame(), name))
        return UT_String();
    return name;
}

bool DS_DopeSheetViewImpl::HasDrawing() const { return AS_GlobalCellIteratorObservable.GetDrawing() != nullptr; }

namespace {

// True when every top level of the selection passes test over the
// selection's frame range (an empty selection passes).
template <class Test>
bool everyTopLevel(Test test)
{
    // Walks a copy, so the global cursor stays where it is. The frame range is read once and used
    // for every column; a missing level is skipped, and the first column that fails ends the walk.
    AS_CellIterator copy(AS_GlobalCellIteratorObservable);
    if (!copy.TopLeft())
        return true;
    const int top = copy.GetTopFrame();
    const int bottom = copy.GetBottomFrame();
    do {
        if (AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr())
            if (!test(*level, top, bottom))
                return false;
    } while (copy.NextTopLevel());
    return true;
}

} // namespace

bool DS_DopeSheetViewImpl::IsEditable() const
{
    return everyTopLevel(
        [](AS_DopeSheetLevelObj& level, int top, int bottom) { return level.IsEditable(top, bottom); });
}

// Differs from IsEditable in two ways: it steps with NextLevel instead of NextTopLevel, and it
// tests the frame span that the iterator itself yields for each level instead of the selection's
// top and bottom frames.
bool DS_DopeSheetViewImpl::SelectionIsEditable() const
{
    AS_CellIterator copy(AS_GlobalCellIteratorObservable);
    if (!copy.TopLeft())
        return true;
    do {
        AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr();
        // In a do-while loop, continue jumps to the condition, so a skipped level still moves on
        // to the next one.
        if (!level || !copy.FirstFrame())
            continue;
        const int first = copy.GetCurrentFrame();
        // The empty loop runs the iterator to its last frame; GetCurrentFrame below then gives the
        // end of the span.
        while (copy.NextFrame()) {
        }
        if (!level->IsEditable(first, copy.GetCurrentFrame()))
            return false;
    } while (copy.NextLevel());
    return true;
}

// One column with content makes this false. An empty selection counts as empty, which is how copy
// and cut come to be disabled without one.
bool DS_DopeSheetViewImpl::IsEmpty() const
{
    return everyTopLevel(
        [](AS_DopeSheetLevelObj& level, int top, int bottom) { return level.IsEmpty(top, bottom); });
}

bool DS_DopeSheetViewImpl::SelectionWithCells() const
{
    return AS_DopeSheetCellIterator(AS_GlobalCellIteratorObservable).SelectionWithCells();
}

// The return value says whether the selected drawings agree, and locked carries their common
// state. Two locked drawings give true with locked set; one locked and one unlocked give false
// with locked cleared. A selection without drawings returns true with locked false.
bool DS_DopeSheetViewImpl::CheckLockSelection(bool& locked) const
{
    locked = false;
    bool seen = false;
    AS_CellIterator copy(AS_GlobalCellIteratorObservable);
    if (!copy.TopLeft())
        return true;
    const int top = copy.GetTopFrame();
    const int bottom = copy.GetBottomFrame();
    do {
        AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr();
        auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
        if (!drawings || !isDrawingColumnKind(level->GetLevelType().Get()))
            continue;
        for (int frame = top; frame <= bottom; ++frame) {
            AS_DopeSheetDrawingObj* drawing = drawings->GetDrawing(static_cast<unsigned>(frame));
            if (!drawing)
                continue;
            // The first drawing found sets the state to compare with; the first one that differs
            // settles the answer, so the walk stops there.
            if (!seen) {
                seen = true;
                locked = drawing->IsDrawingLocked();
            } else if (drawing->IsDrawingLocked() != locked) {
                locked = false;
                return false;
            }
        }
    } while (copy.NextTopLevel());
    return true;
}

void DS_DopeSheetViewImpl::UpdateSetExposureTo(bool& enable, bool& oneCell) const
{
    enable = false;
    oneCell = false;
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(currentLevel());
    if (!level || !AS_IsDrawingLevelKind(level->GetLevelType().Get()))
        return;
    const int top = AS_GlobalCellIteratorObservable.GetTopFrame();
    // Looks at frames 0 up to the top of the selection, so content before the cursor is enough.
    // With content at frame 0 and the cursor at frame 10, enable is true, while oneCell also needs
    // GetDrawing(10) to return a drawing and a single selected cell.
    enable = !level->IsEmpty(0, top);
    oneCell = enable && level->GetDrawing(static_cast<unsigned>(top)) != nullptr && OnlyOneCellSelected();
}

bool DS_DopeSheetViewImpl::IsFrameDeepCopyEnabled() const
{
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(currentLevel());
    if (!level)
        return false;
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    // The negative test must come first: cast to unsigned, a frame of -1 would turn into a huge
    // frame number.
    if (frame < 0 || level->IsEmpty(frame, frame) || !level->GetDrawing(static_cast<unsigned>(frame)))
        return false;
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_BkgAutoExtention* extension = AS_BkgAutoExtention::GetInstance();
    if (!scene || !extension)
        return false;
    // Page duplication is always on in this product.
    return frame >= extension->GetFirstFrame(scene) && frame <= extension->GetLastFrame(scene);
}

bool DS_DopeSheetViewImpl::IsLastElement() const
{
    // Both numbers count visible columns, so hidden elements play no part: with five visible
    // columns the last index is 4.
    const int index = AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    return index == GetVisibleNumber() - 1;
}

int DS_DopeSheetViewImpl::GetVisibleNumber() const
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    return scene ? scene->GetSPCompositionOrder()->GetVisibleSize(AS_COVisIdx::ColumnGroup) : 0;
}

// Counts the whole composition order, whether the elements are visible or not, unlike
// GetVisibleNumber.
int DS_DopeSheetViewImpl::GetNumberOfElements() const
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    return scene ? scene->GetSPCompositionOrder()->GetSize() : 0;
}

int DS_DopeSheetViewImpl::GetCurrentExposure()
{
    // The cursor is taken by reference, not copied: with a non-empty selection this query really
    // moves the current position to the top-left cell. The overload below then reads the level
    // found there.
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    if (!cursor.IsEmptySelection()) {
        const CSelection topLeft = cursor.GetTopLeft();
        cursor.SetCurrentPos(topLeft.m_frame, topLeft.m_visIdx);
    }
    int start = 0;
    return GetCurrentExposure(cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), cursor.GetCurrentFrame(), start);
}

int DS_DopeSheetViewImpl::GetCurrentExposure(int, int frame, int& start) const
{
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(currentLevel());
    // start is both input and output: it goes to the level as the frame asked about, and the level
    // may change it. For a column that holds no drawings it stays equal to frame and the exposure
    // is 0.
    start = frame;
    if (!level || !AS_IsDrawingLevelKind(level->GetLevelType().Get()))
        return 0;
    return level->GetCurrentExposure(start);
}

UT_String DS_DopeSheetViewImpl::GetLevelAnnotation() const
{
    AS_DopeSheetLevelObj* level = currentLevel();
    return level ? level->GetAnnotation() : UT_String();
}

UT_String DS_DopeSheetViewImpl::GetCellAnnotation(int column, int frame) const
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!scene || frame < 0)
        return UT_String();
    AS_DopeSheetLevelObj* level =
        scene->GetSPCompositionOrder()->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, column);
    // Cell notes are read from drawing levels; another kind of column, or no level at that
    // position, gives an empty text.
    if (auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level))
        return drawings->GetCellAnnotation(frame);
    return UT_String();
}

void DS_DopeSheetViewImpl::BuildNextLevelName(UT_String& name) const
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    CAnimationSetObj* p = project();
    // Without a scene or a project, name keeps what the caller put in it.
    if (scene && p)
        name = scene->UniqLevelName(p->Get_AnimationSet_Name());
}

// ---------------------------------------------------------------- grid events

void DS_DopeSheetViewImpl::OnUpdateWebVorlGrid(const DS_WebVorlGridUpdateData& data)
{
    switch (data.kind) {
    case DS_WebVorlGridUpdateData::SelectionChange:
        // Selection events caused by the controller's own changes are dropped here. Otherwise the
        // clearSelection in UpdateSelection would be read back and overwrite the cursor's
        // selection halfway through the update.
        if (!m_changingGrid)
            SelectionChange();
        break;
    case 7:
        if (m_grid)
            m_grid->setFocus(Qt::OtherFocusReason);
        break;
    case DS_WebVorlGridUpdateData::ChangeColumnSize:
        // For this event data.frame carries the new width. Both values are raised to at least 0
        // before the cast, since -1 would become a very large unsigned number.
        ChangeColWidth(static_cast<unsigned>(std::max(0, data.column.GetIndex())),
                       static_cast<unsigned>(std::max(0, data.frame)));
        break;
    case DS_WebVorlGridUpdateData::ScrollToLevel: {
        CDopeSheetObj* scene = GetCurrentDopeSheet();
        if (!scene || !m_grid)
            break;
        // firstIndex is a position in the composition order, which counts hidden elements too, so
        // it is translated to a visible column. A result outside the grid is ignored.
        const int column = scene->GetSPCompositionOrder()->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, data.firstIndex);
        if (column < 0 || column >= m_grid->numLevels())
            break;
        // The flag keeps the grid's move from reaching SelectionChange, so the global cursor is
        // not changed by this jump.
        m_changingGrid = true;
        m_grid->clearSelection();
        m_grid->setCurrentCell(std::max(0, AS_GlobalCellIteratorObservable.GetCurrentFrame()), column);
        m_changingGrid = false;
        m_grid->ensureCellVisible(std::max(0, AS_GlobalCellIteratorObservable.GetCurrentFrame()), column);
        break;
    }
    case DS_WebVorlGridUpdateData::ImportSound:
        ImportSound(data.name);
        break;
    case DS_WebVorlGridUpdateData::RefreshList:
        UpdateRefreshList(kRefreshScroll, CM_ColorId_t(0));
        break;
    case DS_WebVorlGridUpdateData::GridReOrder:
        DopeSheetGridReorder("Reorder Element", data.firstIndex, data.secondIndex);
        ReloadListBox();
        break;
    case DS_WebVorlGridUpdateData::RenameCell:
        RenameCell(data.name, data.renameExposure);
        break;
    case DS_WebVorlGridUpdateData::LevelVisible:
    case DS_WebVorlGridUpdateData::LevelHide: {
        CDopeSheetObj* scene = GetCurrentDopeSheet();
        // The index is checked against the present order before it is used to fetch the level's
        // id.
        if (!scene || data.firstIndex < 0 || data.firstIndex >= scene->GetSPCompositionOrder()->GetSize())
            break;
        const bool show = data.kind == DS_WebVorlGridUpdateData::LevelVisible;
        HideShowColumn({scene->GetSPCompositionOrder()->GetLevelId(data.firstIndex)}, show,
                       UT_String(show ? tr("Show Element") : tr("Hide Element")));
        break;
    }
    case DS_WebVorlGridUpdateData::ListReOrder:
        DopeSheetListReorder(data.firstIndex, data.secondIndex);
        break;
    case DS_WebVorlGridUpdateData::UpdateDragExposure:
        DragExposureCallBack(data.sourceColumn.GetIndex(), data.sourceFrame, data.column.GetIndex(), data.frame);
        break;
    case DS_WebVorlGridUpdateData::StartDrag:
        StartDrag();
        break;
    case DS_WebVorlGridUpdateData::DropDrag:
        DropDrag(data);
        break;
    default:
        // The cell, element, drag and sound operations answer the other
        // kinds; until they are built here those gestures change nothing.
        break;
    }
}

// ---------------------------------------------------------------- synchronisation

void DS_DopeSheetViewImpl::repaintGrid()
{
    if (m_grid)
        m_grid->viewport()->update();
}

void DS_DopeSheetViewImpl::InternalUpdate()
{
    if (!m_grid)
        return;
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    // The cell source gets the current project and scene before the grid is resized, so cells
    // drawn from here on belong to the right scene.
    if (m_gridItem)
        m_gridItem->SetProject(project(), scene);
    const int n = GetVisibleNumber();
    // Changing the number of columns can disturb the grid's current cell, so it is put back from
    // the cursor. Painting is off in between, and the flag stops the change from being read as a
    // user selection.
    if (m_grid->numLevels() != n) {
        m_changingGrid = true;
        m_grid->setUpdatesEnabled(false);
        m_grid->setNumLevels(n);
        const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        m_grid->setCurrentCell(cursor.GetCurrentFrame(), cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup));
        m_grid->setUpdatesEnabled(true);
        m_changingGrid = false;
    }
    UpdateGrid();
    // Runs after the column count is right, because UpdateOneElement ignores columns the grid does
    // not have yet.
    AS_DopeSheetCellIterator copy(AS_GlobalCellIteratorObservable);
    copy.BeginVisibleFullIteration(true);
    if (!copy.IsEmptySelection())
        UpdateAllElement(copy);
    UpdateRefreshList(kRefreshGeneral, CM_ColorId_t(0));
}

void DS_DopeSheetViewImpl::UpdateGrid()
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!m_grid || !scene)
        return;
    // Rows are added here but not taken away. If CalculateCellRange returns 59, n is 60 and the
    // grid needs at least 60 + kExtraRows rows; a grid that has more keeps them.
    const int n = scene->GetSPCompositionOrder()->CalculateCellRange() + 1;
    if (m_grid->numFrames() < n + kExtraRows) {
        m_changingGrid = true;
        m_grid->setNumFrames(n + kExtraRows);
        m_grid->AdjustAllRows();
        m_changingGrid = false;
    }
}

void DS_DopeSheetViewImpl::AddMissingFrames()
{
    if (!m_grid)
        return;
    m_changingGrid = true;
    // Grows the grid whatever the scene's length is, since the cursor may stand beyond the last
    // used frame, where UpdateGrid would see no need for more rows.
    m_grid->setNumFrames(m_grid->numFrames() + kExtraRows);
    m_grid->AdjustAllRows();
    m_changingGrid = false;
}

void DS_DopeSheetViewImpl::UpdateAllElement(const AS_DopeSheetCellIterator& it)
{
    AS_DopeSheetCellIterator copy(it);
    if (copy.TopLeft()) {
        do {
            UpdateOneElement(copy.GetCurrentLevelPtr());
        } while (copy.NextTopLevel());
    }
    // The scene's id is recorded even when the iterator had no level to walk.
    if (CDopeSheetObj* scene = GetCurrentDopeSheet())
        m_thumbnailSceneId = scene->GetDopeSheetId();
}

void DS_DopeSheetViewImpl::UpdateOneElement(AS_DopeSheetLevelObj* level)
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    CAnimationSetObj* p = project();
    if (!level || !scene || !m_grid || !p)
        return;
    const int column =
        scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::ColumnGroup, level->GetLevelId()).GetIndex();
    // An element without a visible column, or one the grid has not made room for yet, is skipped.
    if (column < 0 || column >= m_grid->numLevels())
        return;
    if (PR_UserColorSettings* settings = p->GetTimelineSettings()) {
        const int width = settings->GetColumnWidth(*level);
        // The width is set when it differs from the grid's, which spares columns that are already
        // right a needless resize.
        if (width != m_grid->columnWidth(column))
            m_grid->setColumnWidth(column, width);
    }
    repaintGrid();
    if (QWidget* header = m_grid->elementHeader())
        header->update();
}

void DS_DopeSheetViewImpl::UpdateSelection(bool ensureVisible)
{
    if (!m_grid)
        return;
    ++m_selectionUpdates;
    m_lastSelectionForced = ensureVisible;
    const AS_DopeSheetCellIterator copy(AS_GlobalCellIteratorObservable);
    // This is the direction from the cursor to the grid, the reverse of SelectionChange. The flag
    // stays up from clearing the selection to setting the current cell, so the states in between
    // are not written back to the cursor.
    m_changingGrid = true;
    m_grid->clearSelection();
    if (!copy.IsEmptySelection()) {
        if (copy.IsWholeLevelsSelection()) {
            // The grid holds one rectangle: the whole columns from the
            // leftmost selected element to the rightmost.
            m_grid->selectCells(0, copy.GetLeftIdx().GetIndex(), m_grid->numFrames() - 1,
                                copy.GetRightIdx().GetIndex());
        } else {
            m_grid->selectCells(copy.GetTopFrame(), copy.GetLeftIdx().GetIndex(), copy.GetBottomFrame(),
                                copy.GetRightIdx().GetIndex());
        }
    }
    const int column = copy.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    if (column < 0) {
        // Without a current column the grid's current cell is cleared. The scroll positions are
        // saved and restored around that, so the view does not jump.
        const int x = m_grid->horizontalScrollBar()->value();
        const int y = m_grid->verticalScrollBar()->value();
        m_grid->setCurrentCell(-1, -1);
        m_grid->horizontalScrollBar()->setValue(x);
        m_grid->verticalScrollBar()->setValue(y);
    } else {
        m_grid->setCurrentCell(copy.GetCurrentFrame(), column);
        if (ensureVisible)
            m_grid->ensureCellVisible(copy.GetCurrentFrame(), column);
    }
    m_changingGrid = false;
    repaintGrid();
}

void DS_DopeSheetViewImpl::SelectionChange()
{
    if (!m_grid)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    m_grid->GetCellRange(top, left, bottom, right);
    // Keeps the upper bound at 0 or more, as std::clamp requires a lower bound that does not
    // exceed the upper one. With three visible columns last is 2, so column 5 becomes 2 and column
    // -1 becomes 0.
    const int last = std::max(0, GetVisibleNumber() - 1);
    auto frameOf = [](int f) { return std::max(0, f); };
    auto columnOf = [last](int c) { return std::clamp(c, 0, last); };
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // Whole columns are passed as a list of columns, not as a frame rectangle. UpdateSelection
    // tells the two forms apart through IsWholeLevelsSelection and then selects from row 0 to the
    // last row.
    if (m_grid->isLevelSelected(columnOf(left), true)) {
        AS_COVisIdxCol columns;
        for (int c = columnOf(left); c <= columnOf(right); ++c)
            columns.emplace_back(AS_COVisIdx::ColumnGroup, c);
        cursor.SetSelection(columns);
    } else {
        cursor.SetSelection(AS_COVisIdx::ColumnGroup, frameOf(top), columnOf(left), frameOf(bottom), columnOf(right));
    }
    // The current cell need not be a corner of the selection, so it is set separately. The
    // observers are told once both are in place.
    cursor.SetCurrentPos(frameOf(m_grid->currentFrame()), AS_COVisIdx(AS_COVisIdx::ColumnGroup, columnOf(m_grid->currentLevel())));
    notifyCursor();
}

void DS_DopeSheetViewImpl::notifyCursor()
{
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(this, data);
}

void DS_DopeSheetViewImpl::ReloadListBox()
{
    if (!m_elementList)
        return;
    // Clearing the list loses its scroll position and current row, so both are noted first.
    const int scroll = m_elementList->verticalScrollBar()->value();
    const int current = m_elementList->currentRow();
    m_elementList->clear();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (scene) {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        // Goes from the highest index down, so the last element of the order heads the list: with
        // three elements the indexes come as 2, 1, 0. Hidden elements are listed with their state;
        // elements that have no place among the columns are left out.
        for (int i = order->GetSize() - 1; i >= 0; --i) {
            const DopeSheetLevelId id = order->GetLevelId(i);
            if (!order->IsSupportVisible(AS_COVisIdx::ColumnGroup, id))
                continue;
            AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
            m_elementList->AddElement(i, level ? level->GetDecoratedLevelName() : UT_String(), order->IsLevelVisible(i));
        }
    }
    m_elementList->verticalScrollBar()->setValue(scroll);
    // The row is restored by number, provided the list is still long enough, so after a reorder it
    // may hold a different element.
    if (current >= 0 && current < m_elementList->count())
        m_elementList->setCurrentRow(current);
}

void DS_DopeSheetViewImpl::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    // Nothing is rebuilt for this kind; that work is done on CurrentSceneChanged.
    if (data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanging)
        return;
    switch (data.m_category) {
    case AS_DopeSheetUpdateData::SceneCategory:
        UpdateForDopeSheet(data);
        break;
    case AS_DopeSheetUpdateData::LevelCategory:
        UpdateForLevel(data);
        break;
    case AS_DopeSheetUpdateData::DrawingLevelCategory:
        UpdateForDrawingLevel(data);
        // Returns without the repaint at the end: UpdateForDrawingLevel repaints by itself for the
        // kinds it handles, and the kinds it ignores cost nothing.
        return;
    case AS_DopeSheetUpdateData::TimingCategory: {
        const AS_CellIterator* at = data.m_cellIterator;
        if (data.m_kind == AS_DopeSheetUpdateData::TimingChanged) {
            // Rows are added first, so that a current frame beyond the old end has a row to go to
            // in setCurrentCell.
            UpdateGrid();
            if (at && m_grid) {
                m_changingGrid = true;
                m_grid->setCurrentCell(at->GetCurrentFrame(), at->GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup));
                m_changingGrid = false;
            }
            if (at)
                UpdateAllElement(AS_DopeSheetCellIterator(*at));
            UpdateSelection(false);
            if (m_grid)
                m_grid->AdjustAllCols();
            // The stored widths win over the default the grid just took.
            AS_DopeSheetCellIterator all(AS_GlobalCellIteratorObservable);
            all.BeginVisibleFullIteration(true);
            UpdateAllElement(all);
        } else if (data.m_kind == AS_DopeSheetUpdateData::CellsRemoved) {
            if (at)
                UpdateAllElement(AS_DopeSheetCellIterator(*at));
            UpdateSelection(false);
        } else if (data.m_kind == AS_DopeSheetUpdateData::CellNoteChanged) {
            UpdateSelection(false);
        }
        break;
    }
    case AS_DopeSheetUpdateData::CompositionOrderCategory:
        // The columns and the list are rebuilt at once, while the selection is left to the
        // window's deferred update.
        InternalUpdate();
        ReloadListBox();
        if (m_window)
            m_window->UpdateSelection_deferred(true);
        break;
    case AS_DopeSheetUpdateData::AnimSettingsCategory:
    case AS_DopeSheetUpdateData::PreferencesCategory:
        InternalUpdate();
        break;
    default:
        break;
    }
    repaintGrid();
}

void DS_DopeSheetViewImpl::UpdateForDopeSheet(const AS_DopeSheetUpdateData& data)
{
    switch (data.m_kind) {
    case AS_DopeSheetUpdateData::CurrentSceneChanged:
        // Pending thumbnail refreshes are dropped before InternalUpdate asks for a new refresh
        // list for the scene now current.
        m_refreshThumbSys->ClearAll();
        // A colour being picked belonged to an element of the scene left.
        leaveColorPicker();
        [[fallthrough]];
    case AS_DopeSheetUpdateData::SceneRemoved:
        InternalUpdate();
        ReloadListBox();
        UpdateSelection(false);
        break;
    // While the scene is going away the pending refreshes and the list are emptied; the rebuild
    // waits for SceneRemoved.
    case AS_DopeSheetUpdateData::SceneRemoving:
        m_refreshThumbSys->ClearAll();
        if (m_elementList)
            m_elementList->clear();
        break;
    default:
        break;
    }
    // Checked again after each scene event, because the scene now current may or may not be a
    // template.
    if (m_grid)
        m_grid->EnableMediaLink(!(project() && project()->IsCurrDSaTemplate()));
}

void DS_DopeSheetViewImpl::UpdateForLevel(const AS_DopeSheetUpdateData& data)
{
    // Changes to levels of a scene that is not on show are ignored, as are notifications that name
    // no scene.
    if (!data.m_scene || data.m_scene != GetCurrentDopeSheet())
        return;
    switch (data.m_kind) {
    case AS_DopeSheetUpdateData::LevelRemovedRefresh:
        ReloadListBox();
        InternalUpdate();
        UpdateSelection(false);
        break;
    case AS_DopeSheetUpdateData::LevelRenamed:
        UpdateOneElement(data.m_level);
        ReloadListBox();
        break;
    case AS_DopeSheetUpdateData::LevelNoteChanged:
        if (data.m_level)
            UpdateOneElement(data.m_level);
        break;
    case AS_DopeSheetUpdateData::LevelLipSyncChanged:
        UpdateOneElement(data.m_level);
        break;
    case AS_DopeSheetUpdateData::LevelsAdded:
    case AS_DopeSheetUpdateData::LevelsCreated:
        // The new columns must exist before UpdateSelection can make one current and scroll it
        // into view. This is the one call in the update handlers here that asks for scrolling
        // directly.
        InternalUpdate();
        UpdateSelection(true);
        ReloadListBox();
        break;
    case AS_DopeSheetUpdateData::LevelsRemoved:
        if (m_grid) {
            m_changingGrid = true;
            // Shortens the grid by the number of removed ids, down to 0 at the least: five columns
            // and two ids leave three. The full rebuild comes with LevelRemovedRefresh.
            m_grid->setNumLevels(std::max(0, m_grid->numLevels() - static_cast<int>(data.m_levelIds.size())));
            m_changingGrid = false;
        }
        if (m_elementList)
            m_elementList->clear();
        break;
    default:
        break;
    }
}

void DS_DopeSheetViewImpl::UpdateForDrawingLevel(const AS_DopeSheetUpdateData& data)
{
    switch (data.m_kind) {
    // These four kinds change nothing in the grid or its thumbnails; the remaining kinds refresh
    // the thumbnails and the selection.
    case AS_DopeSheetUpdateData::DrawingCleared:
    case AS_DopeSheetUpdateData::DrawingRemoved:
    case AS_DopeSheetUpdateData::DrawingAdded:
    case AS_DopeSheetUpdateData::DrawingRemoving:
        return;
    default:
        UpdateRefreshList(kRefreshGeneral, CM_ColorId_t(0));
        UpdateSelection(false);
        repaintGrid();
    }
}

void DS_DopeSheetViewImpl::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // Frames count from 0 inside and from 1 on the label: frame 0 with a maximum range of 59 shows
    // as "1 / 60".
    if (m_pageNumberLabel)
        m_pageNumberLabel->setText(QString::number(cursor.GetCurrentFrame() + 1) + QStringLiteral(" / ") +
                                   QString::number(cursor.GetMaxVisibleRange() + 1));
    const int kind = data.m_state;
    if (kind == AS_CellIteratorObserverData::FrameMoved)
        InternalUpdate();
    // A playback step updates the selection at once and leaves, skipping the deferred update and
    // the check for missing rows.
    if (kind == AS_CellIteratorObserverData::PlaybackStep) {
        UpdateSelection(false);
        repaintGrid();
        return;
    }
    if (kind == AS_CellIteratorObserverData::PlaybackStopped && m_grid) {
        UpdateSelection(false);
        m_changingGrid = true;
        m_grid->setCurrentCell(cursor.GetCurrentFrame(), cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup));
        m_changingGrid = false;
        repaintGrid();
    }
    // The other kinds, including the SelectionChanged sent by notifyCursor, go through the
    // window's deferred update instead of changing the grid on the spot.
    if (kind != AS_CellIteratorObserverData::FrameMoved && kind != AS_CellIteratorObserverData::PlaybackTick &&
        m_window)
        m_window->UpdateSelection_deferred(false);
    // The cursor reaching the last row: more rows below it.
    if (m_grid && cursor.GetCurrentFrame() >= m_grid->numFrames() - 1)
        AddMissingFrames();
    // A tick has updated the label and added rows if needed by now; it leaves out the repaint.
    if (kind == AS_CellIteratorObserverData::PlaybackTick)
        return;
    repaintGrid();
}

// ---------------------------------------------------------------- display toggles

void DS_DopeSheetViewImpl::DopeSheetShowLevelName()
{
    // The new state is stored in the project's settings as well as in the member, which is where
    // Register reads it back. DopeSheetExposureWithText follows the same pattern.
    m_showLevelName = !m_showLevelName;
    if (CAnimationSetObj* p = project())
        if (PR_UserColorSettings* settings = p->GetTimelineSettings())
            settings->SetShowLevelName(m_showLevelName);
    if (m_grid)
        m_grid->SetShowLevelName(m_showLevelName);
    InternalUpdate();
    repaintGrid();
}

void DS_DopeSheetViewImpl::DopeSheetExposureWithText()
{
    m_showTimingAsBar = !m_showTimingAsBar;
    if (CAnimationSetObj* p = project())
        if (PR_UserColorSettings* settings = p->GetTimelineSettings())
            settings->SetShowTimingAsBar(m_showTimingAsBar);
    if (m_grid)
        m_grid->SetShowTimingAsBar(m_showTimingAsBar);
    InternalUpdate();
    repaintGrid();
}

void DS_DopeSheetViewImpl::DefaultElementColor()
{
    CAnimationSetObj* p = project();
    AS_DopeSheetLevelObj* level = currentLevel();
    PR_UserColorSettings* settings = p ? p->GetTimelineSettings() : nullptr;
    if (!level || !settings)
        return;
    const int kind = level->GetLevelType().Get();
    const int colour = PR_Preferences::GetInstance()->GetLevelTypeColor(kind);
    // Passing through uint32_t keeps a negative int from being sign-extended: -1 becomes
    // 0xFFFFFFFF, not a 64-bit value with the upper half filled.
    PR_UserColorSettings::ColumnSettings s =
        PR_UserColorSettings::GetColorFromColorRef(static_cast<unsigned long long>(static_cast<uint32_t>(colour)));
    // The element's whole settings are replaced, width included, so a column the user has resized
    // goes back to 100 along with its colour.
    s.m_width = 100;
    settings->SetSettingForLevelObj(*level, s);
    UpdateOneElement(level);
    p->GetDopeSheetNotifProxy()->NotifyPreferences(this);
}

void DS_DopeSheetViewImpl::ChangeColorUI()
{
    CAnimationSetObj* p = project();
    AS_DopeSheetLevelObj* level = currentLevel();
    UI_SharedColorPicker* picker = UI_SharedColorPicker::GetInstance();
    if (!p || !level || !picker)
        return;
    const PR_UserColorSettings::ColumnSettings s = p->GetTimelineSettings()->GetSettingForLevelObj(*level);
    // The picker works on a full colour object, so the stored red, green and blue are wrapped as a
    // solid colour with a single opaque marker at position 0.
    CM_SingleVersionColor colour(UT_String(), CM_Color::Solid, 0, false);
    colour.GetColor().AddColorMarker(colour.GetStyle(), CM_GradientData(0.0, CM_Rgba(s.m_red, s.m_green, s.m_blue, 255)));
    picker->SetListener(this, colour, false);
    // Remembers that the picker may hold a pointer to this controller. leaveColorPicker needs it
    // on a scene change and in the destructor, where a pointer left behind would outlive the
    // object.
    m_pickerListening = true;
    picker->Show();
}

void DS_DopeSheetViewImpl::OnColorPickerChange(const CM_SingleVersionColor& color)
{
    CAnimationSetObj* p = project();
    AS_DopeSheetLevelObj* level = currentLevel();
    PR_UserColorSettings* settings = p ? p->GetTimelineSettings() : nullptr;
    if (!level || !settings)
        return;
    // The stored settings are read first and just the three colour parts replaced, so the column
    // keeps its width. The picker's alpha is not stored.
    PR_UserColorSettings::ColumnSettings s = settings->GetSettingForLevelObj(*level);
    const CM_Rgba rgba = color.GetColor().GetColor(color.GetStyle());
    s.m_red = rgba.r;
    s.m_green = rgba.g;
    s.m_blue = rgba.b;
    settings->SetSettingForLevelObj(*level, s);
    p->GetDopeSheetNotifProxy()->NotifyPreferences(this);
    repaintGrid();
}

void DS_DopeSheetViewImpl::leaveColorPicker()
{
    if (!m_pickerListening)
        return;
    m_pickerListening = false;
    if (UI_SharedColorPicker* picker = UI_SharedColorPicker::GetInstance())
        if (picker->GetListener() == this)
            picker->SetListener(nullptr, false);
}

void DS_DopeSheetViewImpl::ChangeColWidth(unsigned column, unsigned width)
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    CAnimationSetObj* p = project();
    if (!scene || !p)
        return;
    // The grid reports a visible position, while the width is stored for the level, so it stays
    // with the element when the columns are reordered. The grid itself is not touched, because
    // this call answers its own resize event.
    AS_DopeSheetLevelObj* level =
        scene->GetSPCompositionOrder()->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, static_cast<int>(column));
    if (level)
        p->GetTimelineSettings()->SetColumnWidth(*level, static_cast<int>(width));
}
