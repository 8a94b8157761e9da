/*
 * Keeps a panel in step with the global cell cursor and with the open project. The cursor is
 * observed for the panel's whole life, the project only between Initialize calls. Document changes
 * that may affect the selection are replayed as a cursor selection change, so they share one path
 * with real cursor moves.
 */
#include "gui/panels/GUT_PropertyPanel.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/panels/TUI_DocumentInterface.h"

namespace {
// Gives null when there is no document or the document has no project, so Initialize can attach
// and detach without checking either.
AS_DopeSheetObservable* NotifierOf(TUI_DocumentInterface* doc)
{
    CAnimationSetObj* project = doc ? doc->GetAnimationSet() : nullptr;
    return project ? project->GetDopeSheetNotifProxy() : nullptr;
}
}  // namespace

GUT_PropertyPanel::GUT_PropertyPanel(QWidget* parent, const char* name) : GUT_BasePanelDlg(parent, name)
{
    AS_GlobalCellIteratorObservable.AddObserver(this);
}

GUT_PropertyPanel::~GUT_PropertyPanel() { AS_GlobalCellIteratorObservable.RemoveObserver(this); }

void GUT_PropertyPanel::Initialize(TUI_DocumentInterface* doc)
{
    // The old notifier is found through m_doc, so this must come before m_doc changes, and the old
    // document and its project must still exist here.
    if (AS_DopeSheetObservable* old = NotifierOf(m_doc))
        old->RemoveObserver(this);
    m_doc = doc;
    // m_doc is already the new document, so GetWorkingDoc agrees with the argument inside the
    // override.
    SetWorkingDoc(doc);
    if (AS_DopeSheetObservable* now = NotifierOf(doc))
        now->AddObserver(this);
}

void GUT_PropertyPanel::UpdateForCurrentSelection()
{
    // Goes through the virtual handler, so a subclass that overrides OnUpdateCellIterator sees
    // this as well.
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    OnUpdateCellIterator(data);
}

void GUT_PropertyPanel::showEvent(QShowEvent* event)
{
    // Makes up for the notifications dropped while the panel was hidden.
    Refresh();
    GUT_BasePanelDlg::showEvent(event);
}

void GUT_PropertyPanel::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    if (!isVisible())
        return;
    switch (data.m_state) {
    case AS_CellIteratorObserverData::FrameMoved:
    case AS_CellIteratorObserverData::SelectionChanged:
    case AS_CellIteratorObserverData::SceneReset:
    case AS_CellIteratorObserverData::PlaybackStopped:
        Refresh();
        break;
    // During playback only the frame-dependent part is re-read; the full refresh comes with
    // PlaybackStopped.
    case AS_CellIteratorObserverData::PlaybackTick:
    case AS_CellIteratorObserverData::PlaybackStep:
        RefreshForFrameChange();
        break;
    default:
        break;
    }
}

void GUT_PropertyPanel::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    using D = AS_DopeSheetUpdateData;
    // CurrentSceneChanging announces a switch still under way; the panel waits for
    // CurrentSceneChanged.
    if (!isVisible() || data.m_kind == D::CurrentSceneChanging)
        return;
    const int kind = data.m_kind;
    switch (data.m_category) {
    case D::SceneCategory:
        if (kind == D::SceneAdded || kind == D::SceneRemoved || kind == D::CurrentSceneChanged)
            UpdateForCurrentSelection();
        break;
    case D::LevelCategory:
        // Other level changes are ignored, except a rename of the level under the cursor. The null
        // test there keeps a notification without a level from matching a cursor that has none.
        if (kind == D::LevelRemovedRefresh || kind == D::LevelsAdded || kind == D::LevelsCreated)
            UpdateForCurrentSelection();
        else if (kind == D::LevelRenamed && data.m_level &&
                 data.m_level == AS_GlobalCellIteratorObservable.GetCurrentLevelPtr())
            Refresh();
        break;
    case D::DrawingLevelCategory:
    case D::TimingCategory:
    case D::PreferencesCategory:
    case D::EffectCategory:
        Refresh();
        break;
    case D::ScenePlanningCategory:
        if (kind == D::SplinePointRemoved)
            UpdateForCurrentSelection();
        else
            Refresh();
        break;
    default:
        break;
    }
}
