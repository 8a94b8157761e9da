/*
 * Runs the function editor: it loads the curve of the selected level into the graph, keeps
 * sliders, scroll bars and side controls in step with it, and turns finished edits into undoable
 * commands. Loading goes from InitForLevel or OnCurveChanged through an Init call of
 * CFunctionSpecEditor to ResetForCurrent. Edits change the live function in place, so ApplyChanges
 * compares it with the backup, puts the backup into the model, hands the edit to a command and
 * takes a new backup. Notifications lead back to a reload, except while m_applying is set. When
 * the model changes by other means, the backup has to be renewed before the next apply.
 */
#include "panels/editor/CFunctionEditor2.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/shortcuts/GUT_ResourceXml.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/C3DFunctionAdapter.h"
#include "panels/controls/CCurveSelectors.h"
#include "panels/controls/CProjectionReshape.h"
#include "panels/controls/CToolsDlg.h"
#include "panels/curves/CRuler.h"
#include "panels/curves/CViewArea.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"
#include "render/VZSAppRenderInterface.h"
#include "scenetools/DC_UpdateCameraCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <numbers>
#include <vector>

namespace {

using Notif = AS_DopeSheetUpdateData;
using Tools = SUI_FECommon::enFEDTools_t;

const UT_String kPrefGroup("Scene");
const UT_String kPrefSyncFrame("SyncFrame");

// Gives the bytes an object would have when stored, so two functions can be compared by content.
// The inner block ends the store before the buffer is read, so whatever its destructor still
// writes is included.
std::vector<unsigned char> StoredBytes(const CPersistentObjBase* object)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store.StoreObject(object);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

bool IsAngleKind(enSPFunctionType kind)
{
    return kind == kSPRotationAngle || kind == kSPSkewingAngle || kind == kSPFieldOfView;
}

} // namespace

// The side widgets may be null, hence the tests before each connect. If window is not an
// SUI_FunctionEditorWnd, m_window is null and titles and tool groups are left alone. Observers are
// not added here; AddObservers does that in a separate call.
CFunctionEditor2::CFunctionEditor2(CAnimationSetObj* project, SPO_SettingsMgr* settings, QWidget* window,
                                   CToolsDlg* tools, CCurvePickerDlg* picker, CCurveTypeDlg* curveType,
                                   CReshapeDlg* reshape, CProjectionDlg* projection, QCheckBox* syncBox,
                                   QCheckBox* constantBox, CValuesDlg* values, C1DValuesDlg* values1D)
    : QWidget(window), m_project(project), m_settings(settings),
      m_window(dynamic_cast<SUI_FunctionEditorWnd*>(window)), m_tools(tools), m_picker(picker),
      m_constantBox(constantBox), m_syncBox(syncBox), m_reshape(reshape), m_values(values), m_curveType(curveType),
      m_projection(projection), m_values1D(values1D)
{
    setFocusPolicy(Qt::StrongFocus);
    m_frameAtLoad = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    m_syncFrame = PR_Preferences::LoadUserPref(kPrefGroup, kPrefSyncFrame, 1) != 0;
    if (m_syncBox)
        m_syncBox->setChecked(m_syncFrame);

    if (m_tools)
        connect(m_tools, &CToolsDlg::ToolBtnClicked, this, &CFunctionEditor2::OnToolBtnClicked);
    if (m_picker)
        connect(m_picker, &CCurvePickerDlg::CurveSelected, this,
                qOverload<enSPFunctionType>(&CFunctionEditor2::OnCurveChanged));
    if (m_curveType) {
        // activated is emitted for a choice by the user and not when code selects an entry, so
        // loading a curve does not come back as a type change.
        connect(m_curveType, qOverload<int>(&QComboBox::activated), this, &CFunctionEditor2::OnCurveTypeChanged);
        m_curveType->setWhatsThis(GUT_HelpString(QStringLiteral("IDS_WHATSTHIS_F1DE_CURVETYPE")));
    }
    if (m_reshape)
        m_reshape->setWhatsThis(GUT_HelpString(QStringLiteral("IDS_WHATSTHIS_F1DE_RESHAPE")));
    if (m_projection)
        connect(m_projection, &CProjectionDlg::pressed, this, &CFunctionEditor2::OnProjectionChanged);
    if (m_reshape)
        connect(m_reshape, &CReshapeDlg::ReshapeClicked, this, &CFunctionEditor2::OnReshapeClicked);
    if (m_values)
        connect(m_values, &CValuesDlg::ValuesChanged, this, &CFunctionEditor2::OnValuesChanged);
    if (m_values1D)
        connect(m_values1D, &C1DValuesDlg::ValuesChanged, this, &CFunctionEditor2::On1DValuesChanged);
    if (m_constantBox)
        connect(m_constantBox, &QCheckBox::clicked, this, &CFunctionEditor2::OnCheckBoxConstantKeyframe);
    if (m_syncBox)
        connect(m_syncBox, &QCheckBox::clicked, this, &CFunctionEditor2::OnCheckBoxSyncFrame);

    InitLayout();
    UI_DialogController::LoadToolTips(this);
    m_graph->SetWindowPosition(0, 0, 10, 10);
    m_graph->AdjustWindowPosition();
    InitForLevel(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr());
}

CFunctionEditor2::~CFunctionEditor2()
{
    RemoveObservers();
    // The base class deletes the adapter after this destructor body has run and does not touch the
    // graph, so the graph lets go of it here.
    m_graph->SetAdapter(nullptr);
    PR_Preferences::StoreUserPref(kPrefGroup, kPrefSyncFrame, m_syncFrame ? 1 : 0);
}

void CFunctionEditor2::InitLayout()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_layout->addLayout(grid);
    m_layout->addSpacing(0);

    m_graph = CViewArea::CreateWithRuler(this);
    m_ruler = m_graph->GetRuler();
    // Set before the first level is loaded, so that setupConversion can pass the units on to the
    // graph.
    SetGraph(m_graph);
    grid->addWidget(m_graph, 0, 0);

    auto* hBox = new QHBoxLayout;
    hBox->setContentsMargins(0, 0, 0, 0);
    hBox->setSpacing(0);
    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    m_hScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_hSlider = new QSlider(Qt::Horizontal, this);
    m_hSlider->setFixedWidth(100);
    hBox->addWidget(m_hScroll);
    hBox->addWidget(m_hSlider);
    grid->addLayout(hBox, 1, 0);

    auto* vBox = new QVBoxLayout;
    vBox->setContentsMargins(0, 0, 0, 0);
    vBox->setSpacing(0);
    m_vScroll = new QScrollBar(Qt::Vertical, this);
    m_vScroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_vSlider = new QSlider(Qt::Vertical, this);
    m_vSlider->setFixedHeight(100);
    vBox->addWidget(m_vScroll);
    vBox->addWidget(m_vSlider);
    grid->addLayout(vBox, 0, 1);

    auto* corner = new QLabel(this);
    corner->setObjectName(QStringLiteral("magnifier"));
    corner->setPixmap(RM_RenderResource::RM_LoadPixmap(UT_String("icons/magnifier.png")));
    grid->addWidget(corner, 1, 1);

    connect(m_graph, &CViewArea::ViewAreaSelChanged, this, &CFunctionEditor2::OnViewAreaSelChanged);
    connect(m_graph, &CViewArea::ViewAreaExpand, this, &CFunctionEditor2::OnViewAreaExpand);
    connect(m_hScroll, &QScrollBar::valueChanged, this, &CFunctionEditor2::OnHScrollBarValueChanged);
    connect(m_vScroll, &QScrollBar::valueChanged, this, &CFunctionEditor2::OnVScrollBarValueChanged);
    connect(m_hSlider, &QSlider::valueChanged, this, &CFunctionEditor2::OnHSliderValueChanged);
    connect(m_vSlider, &QSlider::valueChanged, this, &CFunctionEditor2::OnVSliderValueChanged);
}

// m_observing pairs this with RemoveObservers: repeated calls of either do nothing, so the editor
// is registered once at a time.
void CFunctionEditor2::AddObservers()
{
    if (m_observing)
        return;
    if (m_project)
        if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
            proxy->AddObserver(this);
    AS_GlobalCellIteratorObservable.AddObserver(this);
    m_observing = true;
}

void CFunctionEditor2::RemoveObservers()
{
    if (!m_observing)
        return;
    // The pointers are compared before m_project is dereferenced, so a project that is no longer
    // CAnimationSetObj::s_pAS, and may be gone, is left alone.
    if (m_project && m_project == CAnimationSetObj::s_pAS)
        if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
            proxy->RemoveObserver(this);
    AS_GlobalCellIteratorObservable.RemoveObserver(this);
    m_observing = false;
}

void CFunctionEditor2::ApplyWindowTitle(const UT_String& title)
{
    if (m_window)
        m_window->setWindowTitle(title.ToQString());
}

// ---------------------------------------------------------------- loading

void CFunctionEditor2::InitForLevel(AS_DopeSheetLevelObj* level)
{
    // Compared before SetLevel stores the new level. When the same peg is given again, its adapter
    // and backup are normally kept and just the graph and controls are refreshed, so callers that
    // need a new backup call BackupFunction afterwards.
    const bool changed = level != GetLevel();
    SetLevel(level);
    AS_PegLevelBase* peg = PegBehaviour(level);
    AS_CameraLevelObj* camera = Camera(level);
    if (peg) {
        const bool proportional = peg->GetProportionalScaling();
        if (m_picker)
            m_picker->EnableCurvePicker(true, level->GetLevelType() == 3 ? 2 : 3, proportional);
        m_startFrame = peg->GetStartFrame();
        m_defaultDuration = 0;
        // With proportional scaling there is no separate vertical curve to show, so a remembered
        // vertical scale turns into the horizontal one, even if the level is the same and just the
        // setting has changed.
        if (proportional && m_lastKind == kSPScaleNS) {
            InitForScaling(true);
            m_lastKind = kSPScaleEW;
        } else if (changed) {
            switch (static_cast<int>(m_lastKind)) {
            case kSPScaleNS: InitForScaling(false); break;
            case kSPScaleEW: InitForScaling(true); break;
            case kSPRotationAngle: InitForRotation(); break;
            case kSPSkewingAngle: InitForSkewing(); break;
            case kSPVelocity: InitForVelocity(); break;
            case kSPPivotPoint: InitForPivotPath(); break;
            // Also taken after a camera was shown, as a peg has no field of view.
            default: InitForMotion(); break;
            }
        }
    } else if (camera) {
        if (m_picker)
            m_picker->EnableCurvePicker(true, 1, false);
        m_startFrame = camera->GetStartFrame();
        // The duration serves as the window width when the curve has no keys; ResetForCurrent
        // raises it to at least 10 frames.
        m_defaultDuration = camera->IsConstantFOV() ? 0 : camera->GetDuration();
        InitForFOV();
    } else {
        if (m_picker)
            m_picker->EnableCurvePicker(false, 0, false);
        m_startFrame = 0;
        m_defaultDuration = 10;
        InitForEmpty();
    }
    ResetForCurrent(changed, changed);
}

void CFunctionEditor2::OnCurveChanged(enSPFunctionType kind)
{
    if (kind == GetSpec().m_kind)
        return;
    switch (static_cast<int>(kind)) {
    case 0: InitForEmpty(); break;
    case kSPScaleNS: InitForScaling(false); break;
    case kSPScaleEW: InitForScaling(true); break;
    case kSPRotationAngle: InitForRotation(); break;
    case kSPSkewingAngle: InitForSkewing(); break;
    case kSPVelocity: InitForVelocity(); break;
    case kSPMotionPath: InitForMotion(); break;
    case kSPPivotPoint: InitForPivotPath(); break;
    default: break;
    }
    // The frame range is not reset, while the vertical range is, because the new kind may have
    // another unit and scale.
    ResetForCurrent(false, true);
    m_layout->invalidate();
    updateGeometry();
    m_layout->activate();
    if (width() < minimumSizeHint().width())
        resize(minimumSizeHint().width(), height());
}

// Brings graph, tools and side controls in line with the description an Init call has built. The
// order matters: the adapter is set before its keys are read, the window before the sliders follow
// it, and the frame is selected before the controls show the selection. With both flags false no
// new window position is set.
void CFunctionEditor2::ResetForCurrent(bool resetWidth, bool resetHeight)
{
    const enSPFunctionType kind = GetSpec().m_kind;
    // An empty description does not overwrite the remembered kind, so the next peg can open on the
    // curve shown before.
    if (kind != kSPFunctionNone)
        m_lastKind = kind;
    m_frameAtLoad = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    m_current = GetAdapter();
    RefreshWindowName();

    const bool has = m_current != nullptr;
    for (QAbstractSlider* s : {static_cast<QAbstractSlider*>(m_hScroll), static_cast<QAbstractSlider*>(m_vScroll),
                               static_cast<QAbstractSlider*>(m_hSlider), static_cast<QAbstractSlider*>(m_vSlider)})
        s->setEnabled(has);
    if (m_tools) {
        m_tools->EnableButton(SUI_FECommon::kSelect, true);
        m_tools->EnableButton(SUI_FECommon::kToggleGrid, true);
        for (Tools t : {SUI_FECommon::kZoom, SUI_FECommon::kGrabber, SUI_FECommon::kFitToWindow,
                        SUI_FECommon::kLockInTime})
            m_tools->EnableButton(t, has);
        m_tools->EnableButton(SUI_FECommon::kAdd, false);
        m_tools->EnableButton(SUI_FECommon::kDelete, false);
    }
    // m_resetTool works once. Without a curve, zoom and grabber have just been disabled, so the
    // tool must fall back to select.
    if (m_resetTool || !has) {
        m_resetTool = false;
        m_currentTool = SUI_FECommon::kSelect;
    }
    if (m_tools)
        m_tools->ToggleButton(m_currentTool, true);
    m_graph->SetTool(m_currentTool);

    m_graph->InitArea(false);
    m_graph->ActivateHRuler(GetSpec().m_horizontalLabel);
    m_graph->ActivateVRuler(GetSpec().m_verticalLabel);
    m_graph->computeMatrices();
    m_graph->SetNegPosLabel(false, UT_String(), UT_String());
    m_graph->SetPegOffset(0);
    m_graph->SetStartFrame(m_startFrame);
    m_graph->Set1DEditor(Is1DEditor());
    m_graph->SetAdapter(m_current);
    if (m_tools)
        m_tools->ShowButton(SUI_FECommon::kLockInTime, !IsLockButtonHidden());

    // A path newly loaded opens on an axis along which it moves.
    if ((resetWidth || resetHeight) && Is1DEditor())
        m_projectionAxis = changingAxis(m_projectionAxis);
    if (Is1DEditor())
        OnInitDialog1DEditor();
    else
        OnInitDialogFunctionEditor();
    if (kind == kSPMotionPath)
        m_graph->AddPegOffset();
    if (m_picker)
        m_picker->SelectCurve(kind);

    double x, y, w, h, tx, ty;
    m_graph->GetWindowPosition(x, y, w, h);
    m_graph->GetTranslate(tx, ty);
    const bool radians = PR_Preferences::GetInstance()->m_angleUnit == 1;
    if (resetWidth) {
        tx = 0;
        // Key frames count from the level's start, so x is the start frame and the width is the
        // last key's frame plus one: a last key at 47 gives 48 frames. At least 10 are shown.
        x = m_startFrame;
        if (m_current && m_current->GetPointCount() > 0)
            w = m_current->GetPointList().back()->GetFrame() + 1;
        else
            w = m_defaultDuration;
        w = std::max(w, 10.0);
    }
    if (resetHeight) {
        ty = 0;
        y = 0;
        // Initial heights in the displayed unit: a full turn for rotation and skewing, 360 degrees
        // or about 6.28 radians, and 150 degrees or 2 radians for the field of view, which is case
        // 6.
        switch (static_cast<int>(kind)) {
        case kSPScaleNS:
        case kSPScaleEW: h = 5; break;
        case kSPVelocity: h = 100; break;
        case 6: h = radians ? 2 : 150; break;
        case kSPMotionPath:
        case kSPPivotPoint: h = 6; break;
        case kSPRotationAngle:
        case kSPSkewingAngle: h = radians ? 2 * std::numbers::pi : 360; break;
        default: h = 10; break;
        }
        m_graph->m_angleSteps = IsAngleKind(kind) && !radians;
    }
    if (resetWidth || resetHeight) {
        m_graph->SetTranslate(tx, ty);
        m_graph->SetWindowPosition(x, y, w, h);
        if (resetWidth && resetHeight) {
            m_graph->AdjustWindowPosition();
            InitSliders();
            InitScrollbars();
        }
    }

    // This selects the application's current frame and not the one last selected in the graph,
    // which is why applyPeg restores its own selection after a reload.
    selectFrame(m_frameAtLoad);
    OnViewAreaExpand();
    if (Is1DEditor())
        OnSelChanged1DEditor(m_graph->GetSelectionType());
    else
        OnSelChangedFunctionEditor(m_graph->GetSelectionType());
    RefreshControls();
}

// Returns the given axis if the path moves along it, otherwise the first other permitted axis
// along which it does. The given one also comes back if the path stands still, is missing or has
// fewer than two keys. In this numbering 1 is x, 2 is z and 0 is y, unlike the path axis of
// CFunctionSpecEditor, where 0 is east-west.
int CFunctionEditor2::changingAxis(int axis) const
{
    auto* adapter = dynamic_cast<C3DFunctionAdapter*>(m_current);
    C3DFunction* path = adapter ? adapter->Path() : nullptr;
    if (!path || m_current->GetPointCount() < 2)
        return axis;
    const double first = m_current->GetPointList().front()->GetFrame();
    const double last = m_current->GetPointList().back()->GetFrame();
    const bool motion = GetSpec().m_kind == kSPMotionPath;
    auto along = [](const C3DPoint& p, int projection) { return projection == 1 ? p.x : projection == 2 ? p.z : p.y; };
    // The keys and every frame between them (a few thousand at most).
    const double step = std::max(1.0, (last - first) / 4096.0);
    // Comparing just the end points would miss a path that goes out and comes back. Up to 4096
    // frames the step is one frame; a path over 8192 frames is sampled at every second one.
    auto changes = [&](int projection) {
        const double v0 = along(path->ValueAt(first), projection);
        // The half step of slack keeps the final sample when rounding has pushed f just past the
        // last frame, and min brings it back to that frame.
        for (double f = first; f <= last + step / 2; f += step)
            if (std::abs(along(path->ValueAt(std::min(f, last)), projection) - v0) > 1e-9)
                return true;
        return false;
    };
    if (changes(axis))
        return axis;
    for (int candidate : {1, 0, 2})
        if ((candidate != 2 || motion) && candidate != axis && changes(candidate))
            return candidate;
    return axis;
}

void CFunctionEditor2::OpenOnChangingCurve()
{
    if (!m_current)
        return;
    if (Is1DEditor()) {
        const int axis = changingAxis(m_projectionAxis);
        if (axis != m_projectionAxis)
            ReflectProjection(axis);
    }
    OnToolBtnClicked(SUI_FECommon::kFitToWindow);
}

// An absolute frame selected in the graph: its key when it has one.
void CFunctionEditor2::selectFrame(int absoluteFrame)
{
    // Keys are held relative to the level's start: with a start frame of 5, frame 12 looks for a
    // key at 7. If several keys match, the last in the list wins; if none does, the frame itself
    // is selected.
    int key = -1;
    if (m_current) {
        const int relative = absoluteFrame - m_startFrame;
        for (const CFunctionPoint* p : m_current->GetPointList())
            if (static_cast<int>(p->GetFrame()) == relative)
                key = p->GetPointNumber();
    }
    if (key >= 0)
        m_graph->SelectKeyPoint(key);
    else
        m_graph->SelectFrame(absoluteFrame);
}

void CFunctionEditor2::showGroup(enToolsGroup group, bool show)
{
    if (m_window)
        m_window->ShowTool(group, show);
}

void CFunctionEditor2::OnInitDialogFunctionEditor()
{
    if (m_tools)
        m_tools->SetIs1DEditor(false);
    showGroup(kToolBar, true);
    showGroup(kCurvePicker, true);
    showGroup(kProjection, false);
    if (m_values1D)
        m_values1D->hide();
    RefreshReshapeButtons();
    showGroup(kReshape, true);
    if (m_values) {
        m_values->show();
        // The first loop starts at eValue and the second at eFrame, so the frame field is cleared
        // with the others but not disabled here.
        for (int f = CValuesDlg::eValue; f <= CValuesDlg::eAngle2; ++f)
            m_values->EnableField(static_cast<CValuesDlg::enFields_t>(f), false);
        for (int f = CValuesDlg::eFrame; f <= CValuesDlg::eAngle2; ++f)
            m_values->SetField(static_cast<CValuesDlg::enFields_t>(f), 0, true);
    }
    showGroup(kCurveType, true);
    if (m_constantBox)
        m_constantBox->setChecked(false);
    if (m_window)
        m_window->UpdateFrameValue(0, 0);
    if (m_curveType) {
        const CCurveTypeFlags& f = GetCurveTypeFlags();
        m_curveType->EnableCurveType(f.enabled, f.interpolation, f.spline, f.velocity);
        if (f.enabled)
            if (auto* adapter = dynamic_cast<CFunctionAdapterBase*>(m_current))
                m_curveType->SelectCurveType(adapter->GetCurveType());
    }
}

void CFunctionEditor2::OnInitDialog1DEditor()
{
    if (m_tools)
        m_tools->SetIs1DEditor(true);
    showGroup(kToolBar, true);
    showGroup(kCurvePicker, true);
    showGroup(kReshape, false);
    if (m_values)
        m_values->hide();
    showGroup(kCurveType, false);
    showGroup(kProjection, true);
    if (m_values1D)
        m_values1D->show();
    if (m_projection) {
        // Front-back is offered for a motion path alone. When a pivot path is loaded while
        // projection 2 is set, the axis falls back to 0, so that it is one the control offers; the
        // branch below does the same without a control.
        const bool motion = GetSpec().m_kind == kSPMotionPath;
        m_projection->EnableProjection(CProjectionDlg::eFrontBack, motion);
        if (!motion && m_projectionAxis == 2)
            m_projectionAxis = 0;
    } else if (GetSpec().m_kind != kSPMotionPath && m_projectionAxis == 2) {
        m_projectionAxis = 0;
    }
    ReflectProjection(m_projectionAxis);
}

// ---------------------------------------------------------------- apply

bool CFunctionEditor2::selectedKeyIsLast() const
{
    // Key numbers start at 0, so the last of 5 keys is number 4. The count is tested first because
    // without keys the difference is -1, which could equal the negative number of an empty
    // selection.
    return m_current && m_current->GetPointCount() > 0 &&
           m_graph->GetPointNumber() == m_current->GetPointCount() - 1;
}

// The live function (or path) of the kind edited.
void CFunctionEditor2::liveFunction(CFunctionBase*& live, C3DFunction*& livePath) const
{
    // At most one of the two outputs is set, as a kind is either a function or a path. Both stay
    // null for the empty kind and for a level of the wrong type.
    live = nullptr;
    livePath = nullptr;
    AS_PegLevelBase* peg = PegBehaviour(GetLevel());
    switch (static_cast<int>(GetSpec().m_kind)) {
    case kSPScaleNS: live = peg ? peg->GetPegScaleNS() : nullptr; break;
    case kSPScaleEW: live = peg ? peg->GetPegScaleEW() : nullptr; break;
    case kSPRotationAngle: live = peg ? peg->GetPegRotationAngle() : nullptr; break;
    case kSPSkewingAngle: live = peg ? peg->GetPegSkewingAngle() : nullptr; break;
    case kSPVelocity: live = peg ? peg->GetPegVelocity() : nullptr; break;
    case kSPMotionPath: livePath = peg ? peg->GetPegMotionPath() : nullptr; break;
    case kSPPivotPoint: livePath = peg ? peg->GetPegPivotPoint() : nullptr; break;
    case 6:
        if (AS_CameraLevelObj* camera = Camera(GetLevel()))
            live = camera->GetFOVFunction();
        break;
    default: break;
    }
}

// Whether the live function stores exactly as its backup: then there is
// nothing to apply (a click on a key, a drag that came back).
bool CFunctionEditor2::unchangedSinceBackup() const
{
    CFunctionBase* live = nullptr;
    C3DFunction* livePath = nullptr;
    liveFunction(live, livePath);
    if (live && GetBackupFunction())
        return StoredBytes(live) == StoredBytes(GetBackupFunction());
    if (livePath && GetBackupPath())
        return StoredBytes(livePath) == StoredBytes(GetBackupPath());
    // Without a pair to compare the answer is false, so an apply goes ahead instead of being
    // dropped.
    return false;
}

// Call this when an edit is finished and the live function already holds the new values. An
// unchanged function adds no undo step and sends no notification. The new backup is taken with
// deleteOld false, as applying an edit has already emptied the slot.
void CFunctionEditor2::ApplyChanges(bool checkLastKey)
{
    const enSPFunctionType kind = GetSpec().m_kind;
    if (unchangedSinceBackup()) {
        m_graph->Refresh();
        return;
    }
    if (kind == kSPFieldOfView)
        applyCamera();
    else if (kind != kSPFunctionNone)
        applyPeg(checkLastKey);
    else
        return;
    BackupFunction(false);
    UpdateFunctionObservers();
    m_graph->Refresh();
}

// Makes the edit one undo step. The live function was edited in place, so the old one is first put
// back and the edited one passed to the command; executing it then goes from old to new, and its
// reverse can lead back to the true previous state.
void CFunctionEditor2::applyPeg(bool checkLastKey)
{
    AS_PegLevelBase* peg = PegBehaviour(GetLevel());
    CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    if (!peg || !scene)
        return;
    const enSPFunctionType kind = GetSpec().m_kind;
    using Cmd = DC_UpdatePegCommand;
    Cmd::stPegData_t data;
    Cmd::enPegDataType dataKind = Cmd::ePegUnassigned;
    // Swap: the model takes the backup back, the backup slot the edited function.
    auto swap1D = [&](CFunctionBase* live, void (AS_PegLevelBase::*set)(CFunctionBase*)) {
        (peg->*set)(ExchangeBackupFunction(live));
        data.function = live;
    };
    auto swapPath = [&](C3DFunction* live, void (AS_PegLevelBase::*set)(C3DFunction*)) {
        (peg->*set)(ExchangeBackupPath(live));
        data.path = live;
    };
    switch (static_cast<int>(kind)) {
    case kSPScaleNS:
        swap1D(peg->GetPegScaleNS(), &AS_PegLevelBase::SetPegScaleNS);
        dataKind = Cmd::ePegScaleNSFunction;
        break;
    case kSPScaleEW:
        swap1D(peg->GetPegScaleEW(), &AS_PegLevelBase::SetPegScaleEW);
        data.flag1 = peg->GetProportionalScaling();
        dataKind = Cmd::ePegScaleEWFunction;
        break;
    case kSPRotationAngle:
        swap1D(peg->GetPegRotationAngle(), &AS_PegLevelBase::SetPegRotationAngle);
        dataKind = Cmd::ePegRotationFunction;
        break;
    case kSPSkewingAngle:
        swap1D(peg->GetPegSkewingAngle(), &AS_PegLevelBase::SetPegSkewingAngle);
        dataKind = Cmd::ePegSkewFunction;
        break;
    case kSPVelocity:
        swap1D(peg->GetPegVelocity(), &AS_PegLevelBase::SetPegVelocity);
        dataKind = Cmd::ePegVelocityFunction;
        break;
    case kSPPivotPoint:
        swapPath(peg->GetPegPivotPoint(), &AS_PegLevelBase::SetPegPivotPoint);
        dataKind = Cmd::ePegPivotPath;
        break;
    case kSPMotionPath:
        swapPath(peg->GetPegMotionPath(), &AS_PegLevelBase::SetPegMotionPath);
        dataKind = Cmd::ePegMotionPath;
        break;
    default: return;
    }
    // noSnap ends up false in one case: checkLastKey is set and the selected key is not the last,
    // such as key 2 of 5.
    data.noSnap = !checkLastKey || selectedKeyIsLast();

    // The edited function now belongs to the command; the slot must not name it.
    if (data.function)
        ExchangeBackupFunction(nullptr);
    if (data.path)
        ExchangeBackupPath(nullptr);

    // Read before the command runs, because the reload further down selects the application's
    // current frame and replaces what was selected in the graph.
    const int selectedAbsolute = m_graph->GetAbsoluteFrameNumber();
    const int selectedRelative = m_graph->GetRelativeFrameNumber();
    const bool keySelected = m_graph->GetPointNumber() >= 0;
    bool lockedKey = false;
    if (keySelected && data.path)
        if (auto* adapter = dynamic_cast<C3DFunctionAdapter*>(m_current))
            lockedKey = adapter->GetLockedInTime(static_cast<short>(m_graph->GetPointNumber()));

    Cmd command(m_project, peg->GetLevelId(), dataKind, data, scene->GetDopeSheetId());
    const UT_String label = command.GetLabel();
    auto* complex = new UT_ComplexCommand;
    // Notifications sent while the command runs could reload the editor and exchange its adapter
    // and backup in the middle of the apply; m_applying makes both observer methods return at
    // once.
    m_applying = true;
    // Run directly and not through the undo manager, so that its reverse and the start and
    // duration fix below can be joined into a single undo entry.
    UT_Command* reverse = command.Execute();
    m_applying = false;
    if (reverse)
        complex->AddCommand(reverse);
    m_applying = true;
    UT_Command* fix = Cmd::fixPegStartNDuration(peg, selectedRelative, m_project);
    m_applying = false;
    if (fix)
        complex->AddCommand(fix);
    if (complex->IsEmpty())
        delete complex;
    else
        m_project->GetUndoRedoManager()->AddUndo(complex, label);

    // A path is reloaded when no key is selected or the selected one is locked in time; afterwards
    // the frame read earlier is selected again, on its key if it has one.
    if (data.path && (!keySelected || lockedKey)) {
        InitForLevel(GetLevel());
        selectFrame(selectedAbsolute);
    }
    if (C3DFunction* path = peg->GetPegMotionPath())
        path->MakeDirty();
}

void CFunctionEditor2::applyCamera()
{
    AS_CameraLevelObj* camera = Camera(GetLevel());
    CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    if (!camera || !scene)
        return;
    CFunctionBase* edited = camera->GetFOVFunction();
    CFunctionBase* backup = GetBackupFunction();
    const auto& editedKeys = edited->GetPointList();
    // Keys count from the camera's start, so a first key away from 0 means the start has moved.
    // Keys 5 to 20 move the start by 5 and give a duration of 20 - 5 + 1 = 16; with a first key at
    // 0, a last key moved from 20 to 24 gives 25.
    const bool startMoved = editedKeys.empty() || editedKeys.front()->GetFrame() != 0;
    const bool durationChanged = !startMoved && backup && !backup->GetPointList().empty() &&
                                 editedKeys.back()->GetFrame() != backup->GetPointList().back()->GetFrame();
    // The camera gets its previous curve back; the edited one leaves the slot.
    camera->GetFOVFunctionBox()->Set(ExchangeBackupFunction(nullptr));

    using Cmd = DC_UpdateCameraCommand;
    Cmd::stCAMERA_DATA_t data;
    UT_UndoRedoManager* manager = m_project->GetUndoRedoManager();
    const UT_String label = Cmd::GetLabel(Cmd::eCameraFOV);
    if (startMoved || durationChanged) {
        // editedKeys refers into the edited function, so first and last are copied out before that
        // function is deleted.
        const double first = editedKeys.empty() ? 0 : editedKeys.front()->GetFrame();
        const double last = editedKeys.empty() ? 0 : editedKeys.back()->GetFrame();
        data.startFrame = camera->GetStartFrame() + static_cast<int>(first);
        data.duration = editedKeys.empty() ? 0 : static_cast<int>(last - first + 1);
        data.constantFOV = false;
        data.flag2 = startMoved;
        // This command carries a start and a duration but no curve, so nothing takes the edited
        // function over and it is deleted here. In the other branch it goes to the command through
        // data.function.
        delete edited;
        Cmd command(m_project, camera->GetLevelId(), Cmd::eCameraStartAndDuration, data, scene->GetDopeSheetId());
        manager->ExecuteCommand(&command, label);
    } else {
        data.constantFOV = camera->IsConstantFOV();
        data.value = camera->GetFOV();
        data.function = edited;
        Cmd command(m_project, camera->GetLevelId(), Cmd::eCameraFOV, data, scene->GetDopeSheetId());
        manager->ExecuteCommand(&command, label);
    }
}

// Renews the backup from the model. deleteOld is for changes made by other means, such as an undo,
// and drops the old copy even if there is no live function to replace it. With a stale backup,
// unchangedSinceBackup would compare against an older state and the next apply would put that
// state back into the model.
void CFunctionEditor2::BackupFunction(bool deleteOld)
{
    const enSPFunctionType kind = GetSpec().m_kind;
    const bool path = kind == kSPMotionPath || kind == kSPPivotPoint;
    if (deleteOld) {
        if (path)
            delete ExchangeBackupPath(nullptr);
        else
            delete ExchangeBackupFunction(nullptr);
    }
    AS_PegLevelBase* peg = PegBehaviour(GetLevel());
    CFunctionBase* live = nullptr;
    C3DFunction* livePath = nullptr;
    switch (static_cast<int>(kind)) {
    case kSPScaleNS: live = peg ? peg->GetPegScaleNS() : nullptr; break;
    case kSPScaleEW: live = peg ? peg->GetPegScaleEW() : nullptr; break;
    case kSPRotationAngle: live = peg ? peg->GetPegRotationAngle() : nullptr; break;
    case kSPSkewingAngle: live = peg ? peg->GetPegSkewingAngle() : nullptr; break;
    case kSPVelocity: live = peg ? peg->GetPegVelocity() : nullptr; break;
    case kSPMotionPath: livePath = peg ? peg->GetPegMotionPath() : nullptr; break;
    case kSPPivotPoint: livePath = peg ? peg->GetPegPivotPoint() : nullptr; break;
    case 6:
        if (AS_CameraLevelObj* camera = Camera(GetLevel()))
            live = camera->GetFOVFunction();
        break;
    default: return;
    }
    // An apply has emptied the slot (its object went to the model or to a
    // command); what a reload put there since is the slot's own.
    if (path) {
        if (livePath)
            delete ExchangeBackupPath(livePath->Duplicate(true));
    } else if (live) {
        // The exchange returns the old copy, so the delete frees that one and not the new
        // duplicate; if the slot was empty, deleting null does nothing.
        delete ExchangeBackupFunction(live->Duplicate(true));
    }
}

void CFunctionEditor2::UpdateFunctionObservers()
{
    if (!m_project)
        return;
    AS_DopeSheetUpdateData data = GetSpec().m_updateData;
    if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
        proxy->UpdateAllObserver(this, data);
}

void CFunctionEditor2::OnUndo()
{
    if (!m_project)
        return;
    m_project->GetUndoRedoManager()->Undo();
    m_graph->Refresh();
    // The undo has changed the model, so the backup is taken again; otherwise the undone change
    // would count as an edit at the next apply.
    BackupFunction(true);
}

void CFunctionEditor2::OnRedo()
{
    if (!m_project)
        return;
    m_project->GetUndoRedoManager()->Redo();
    m_graph->Refresh();
    BackupFunction(true);
}

// ---------------------------------------------------------------- notifications

void CFunctionEditor2::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (m_applying || data.m_kind == Notif::CurrentSceneChanging)
        return;
    // InitForLevel with the same level can leave the old backup in place, so it is renewed
    // afterwards.
    auto reloadSame = [this] {
        AS_DopeSheetLevelObj* level = GetLevel();
        InitForLevel(level);
        BackupFunction(true);
        m_graph->Refresh();
        RefreshControls();
    };
    switch (data.m_category) {
    case Notif::SceneCategory:
        if (data.m_kind == Notif::SceneRemoving || data.m_kind == Notif::CurrentSceneChanged)
            InitForLevel(nullptr);
        break;
    case Notif::LevelCategory:
        // A rename changes just the title. When levels are added or removed the current level is
        // asked for again, as the one held may no longer exist.
        if (data.m_kind == Notif::LevelRenamed)
            RefreshWindowName();
        else if (data.m_kind == Notif::LevelRemovedRefresh || data.m_kind == Notif::LevelsAdded ||
                 data.m_kind == Notif::LevelsCreated)
            InitForLevel(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr());
        break;
    case Notif::TimingCategory: reloadSame(); break;
    case Notif::ScenePlanningCategory:
        // Changes of other levels do not concern the curve shown. The second test keeps a
        // notification without a level from matching an empty editor.
        if (data.m_level != GetLevel() || !GetLevel())
            break;
        // The range test depends on the order of the enumerators from CameraFOVChanged to
        // SplinePointRemoved; a kind inserted between them also causes a reload with a new backup.
        if (data.m_kind == Notif::PegChanged ||
            (data.m_kind >= Notif::CameraFOVChanged && data.m_kind <= Notif::SplinePointRemoved))
            reloadSame();
        else if (data.m_kind == Notif::CameraChanged)
            InitForLevel(GetLevel());
        break;
    case Notif::PreferencesCategory: m_graph->Refresh(); break;
    default: break;
    }
}

void CFunctionEditor2::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    if (m_applying)
        return;
    if (data.m_state == AS_CellIteratorObserverData::SelectionChanged)
        InitForLevel(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr());
}

// ---------------------------------------------------------------- sync

void CFunctionEditor2::SyncFrame()
{
    if (!m_syncFrame || !m_current)
        return;
    if (VZSAppRenderInterface* app = VZSAppRenderInterface::GetInstance())
        if (app->InPlayback())
            return;
    const int frame = m_graph->GetAbsoluteFrameNumber();
    // A negative frame cannot be made current and one equal to the current frame needs no move, so
    // neither causes a notification.
    if (frame < 0 || frame == AS_GlobalCellIteratorObservable.GetCurrentFrame())
        return;
    // Frame and selection are both moved before the observers are told, so that they read the new
    // position.
    AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
    AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(this, data);
}

void CFunctionEditor2::OnCheckBoxSyncFrame()
{
    if (m_syncBox)
        m_syncFrame = m_syncBox->isChecked();
    SyncFrame();
}

// ---------------------------------------------------------------- tools and side widgets

// ---------------------------------------------------------------- navigation

void CFunctionEditor2::OnHScrollBarValueChanged(int value)
{
    double x, y, w, h, tx, ty;
    m_graph->GetWindowPosition(x, y, w, h);
    m_graph->GetTranslate(tx, ty);
    // The bar counts thousandths of the window width with the sign turned: for 48 frames, a value
    // of 250 gives a translation of -12. OnViewAreaExpand does the reverse.
    m_graph->SetTranslate(0.001 * w * -value, ty);
}

void CFunctionEditor2::OnVScrollBarValueChanged(int value)
{
    double x, y, w, h, tx, ty;
    m_graph->GetWindowPosition(x, y, w, h);
    m_graph->GetTranslate(tx, ty);
    // Here the sign is kept: for a height of 360, a value of 250 gives 90.
    m_graph->SetTranslate(tx, 0.001 * h * value);
}

void CFunctionEditor2::OnHSliderValueChanged(int value)
{
    // Sliders count thousandths, so 1000 is scale 1 and 0 would make a scale of zero. A new
    // QSlider has a range starting at 0 until InitSliders sets 100 to 2000.
    if (value <= 0)
        return;
    double sx, sy;
    m_graph->GetScale(sx, sy);
    m_graph->SetScale(value * 0.001, sy);
}

void CFunctionEditor2::OnVSliderValueChanged(int value)
{
    if (value <= 0)
        return;
    double sx, sy;
    m_graph->GetScale(sx, sy);
    m_graph->SetScale(sx, value * 0.001);
}

void CFunctionEditor2::InitScrollbars()
{
    int pw = 0, ph = 0;
    double ww = 0, wh = 0, x, y, w, h;
    m_graph->GetPixelStats(pw, ph, ww, wh);
    m_graph->GetWindowPosition(x, y, w, h);
    // Signals are blocked so that setting range and value does not come back through the
    // valueChanged handlers and move the graph.
    signalBlockerHelper<QScrollBar> hb(m_hScroll), vb(m_vScroll);
    m_hScroll->setRange(-1000, 1000);
    m_vScroll->setRange(-1000, 1000);
    m_hScroll->setValue(0);
    m_vScroll->setValue(0);
    // The steps grow with ww / w and the cast drops the fraction: when both are equal, a single
    // step is 62 and a page 125. The test avoids dividing by zero.
    if (w > 0) {
        m_hScroll->setSingleStep(static_cast<int>(62.5 * ww / w));
        m_hScroll->setPageStep(static_cast<int>(125 * ww / w));
    }
    if (h > 0) {
        m_vScroll->setSingleStep(static_cast<int>(62.5 * wh / h));
        m_vScroll->setPageStep(static_cast<int>(125 * wh / h));
    }
}

void CFunctionEditor2::InitSliders()
{
    signalBlockerHelper<QSlider> hs(m_hSlider), vs(m_vSlider);
    for (QSlider* s : {m_hSlider, m_vSlider}) {
        s->setRange(100, 2000);
        s->setValue(1000);
    }
}

void CFunctionEditor2::OnViewAreaExpand()
{
    double x, y, w, h, tx, ty, sx, sy;
    m_graph->GetWindowPosition(x, y, w, h);
    m_graph->GetTranslate(tx, ty);
    m_graph->GetScale(sx, sy);
    // The graph leads here and the controls follow. With signals live, a scale of 1.2345 would
    // become 1234 on the slider and return to the graph as 1.234, so that showing the scale would
    // alter it.
    signalBlockerHelper<QScrollBar> hb(m_hScroll), vb(m_vScroll);
    signalBlockerHelper<QSlider> hs(m_hSlider), vs(m_vSlider);
    if (h != 0)
        m_vScroll->setValue(static_cast<int>(1000 * ty / h));
    if (w != 0)
        m_hScroll->setValue(static_cast<int>(-1000 * tx / w));
    m_vSlider->setValue(static_cast<int>(1000 * sy));
    m_hSlider->setValue(static_cast<int>(1000 * sx));
}

void CFunctionEditor2::OnResetCanvasTransform()
{
    if (m_current)
        OnToolBtnClicked(SUI_FECommon::kFitToWindow);
}

void CFunctionEditor2::OnResetCanvasCenter()
{
    if (m_current) {
        // The graph is moved directly, past the bars and sliders, so OnViewAreaExpand has to
        // follow to bring them to the new state; the zoom methods keep the same order.
        m_graph->ResetCenter();
        OnViewAreaExpand();
    }
}

void CFunctionEditor2::OnResetCanvasZoom()
{
    if (m_current) {
        m_graph->ResetZoom();
        OnViewAreaExpand();
    }
}

void CFunctionEditor2::OnCenterOnMouse()
{
    if (m_current)
        m_graph->CenterOnMouse();
}

void CFunctionEditor2::OnShowHideGrid() { OnToolBtnClicked(SUI_FECommon::kToggleGrid); }

void CFunctionEditor2::OnCanvasZoomIn()
{
    if (m_current) {
        m_graph->Zoom(false, false);
        OnViewAreaExpand();
    }
}

void CFunctionEditor2::OnCanvasZoomOut()
{
    if (m_current) {
        m_graph->Zoom(true, false);
        OnViewAreaExpand();
    }
}

void CFunctionEditor2::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The test is for Ctrl alone, so Ctrl with Shift scrolls. A horizontal delta zooms too when
    // the vertical one is zero.
    if (event->modifiers() == Qt::ControlModifier) {
        const int d = delta.y() != 0 ? delta.y() : delta.x();
        // The zoom methods are called by name at run time, so renaming one stops the zoom without
        // an error from the compiler.
        if (d > 0)
            QMetaObject::invokeMethod(this, "OnCanvasZoomIn");
        else if (d < 0)
            QMetaObject::invokeMethod(this, "OnCanvasZoomOut");
    } else if (delta.y() != 0) {
        // A usual wheel step reports 120, which moves the bar by 120 thousandths, 12 percent of
        // the window height; the bar's own signal then moves the graph.
        m_vScroll->setValue(m_vScroll->value() - delta.y());
    } else {
        m_hScroll->setValue(m_hScroll->value() - delta.x());
    }
    event->accept();
}

void CFunctionEditor2::keyPressEvent(QKeyEvent* event)
{
    // Repeats of a held key are swallowed, so holding Space does not act again; with no curve
    // loaded, every key press is.
    if (event->isAutoRepeat() || !m_current) {
        event->accept();
        return;
    }
    // m_spaceHeld guards the saved tool: a second press without a release would otherwise store
    // the grabber as the tool to return to.
    if (event->key() == Qt::Key_Space && !m_spaceHeld) {
        m_toolBeforeSpace = m_currentTool;
        m_spaceHeld = true;
        OnToolBtnClicked(SUI_FECommon::kGrabber);
    }
    event->ignore();
}

void CFunctionEditor2::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    // Repeated releases were dropped above, so the tool saved at the press comes back once, at the
    // real release.
    if (event->key() == Qt::Key_Space && m_spaceHeld) {
        m_spaceHeld = false;
        OnToolBtnClicked(m_toolBeforeSpace);
        event->accept();
    } else if (event->key() == Qt::Key_Tab) {
        OnViewAreaTab();
        event->accept();
    } else {
        event->ignore();
    }
}
