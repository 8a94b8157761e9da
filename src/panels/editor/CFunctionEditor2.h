#pragma once
// The function-curve editor: the central widget of its window. It follows
// the current element, peg or camera, shows one of its functions in the
// graph, keeps the scene's current frame in step with the graph's frame and
// turns every finished change of the live function into one undo step.
//
// Ownership at an apply: the live function, the backup slot and the command
// each own exactly one of the two functions at every moment; the slots are
// exchanged, never copied.

#include "app/editors/VZS_EditorInterfaces.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "panels/controls/CValuesDlg.h"
#include "panels/curves/CViewArea.h"
#include "panels/curves/FunctionDescription.h"
#include "panels/curves/SUI_FECommon.h"

#include <functional>

#include <QWidget>

class CAnimationSetObj;
class CCurvePickerDlg;
class CCurveTypeDlg;
class CProjectionDlg;
class CReshapeDlg;
class CRuler;
class CToolsDlg;
class CViewArea;
class QBoxLayout;
class QCheckBox;
class QScrollBar;
class QSlider;
class SPO_SettingsMgr;

class SUI_FunctionEditorWnd;

class CFunctionEditor2 : public QWidget,
                         public CFunctionSpecEditor,
                         public AS_CellIteratorObserverInterface,
                         public AS_DopeSheetObserverInterface,
                         public CFunctionEditor2Interface,
                         public CViewAreaOwner {
    Q_OBJECT
public:
    // The system beep of the editor's refusals; tests put their own hook in.
    // An empty hook restores the default. Returns the previous hook.
    using BeepHook = std::function<void()>;
    static BeepHook SetBeepHook(BeepHook hook);
    static void Beep();

    enum enToolsGroup { kToolBar = 0, kCurvePicker = 1, kCurveType = 2, kReshape = 3, kProjection = 4 };

    CFunctionEditor2(CAnimationSetObj* project, SPO_SettingsMgr* settings, QWidget* window, CToolsDlg* tools,
                     CCurvePickerDlg* picker, CCurveTypeDlg* curveType, CReshapeDlg* reshape,
                     CProjectionDlg* projection, QCheckBox* syncBox, QCheckBox* constantBox, CValuesDlg* values,
                     C1DValuesDlg* values1D);
    ~CFunctionEditor2() override;

    // CFunctionEditor2Interface
    void AddObservers() override;
    void RemoveObservers() override;
    void OnCurveChanged(int functionType) override { OnCurveChanged(static_cast<enSPFunctionType>(functionType)); }

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

    // Turns the difference between the live function and the backup into
    // one undo step. checkLastKey: the last frame is kept unless the
    // selected key is the last one.
    void ApplyChanges(bool checkLastKey);
    void BackupFunction(bool deleteOld);
    void UpdateFunctionObservers();
    void InitForLevel(AS_DopeSheetLevelObj* level);
    void ResetForCurrent(bool resetWidth, bool resetHeight);
    void OnInitDialogFunctionEditor();
    void OnInitDialog1DEditor();
    void SyncFrame();
    void InitScrollbars();
    void InitSliders();
    void RefreshControls();
    // As the editor comes on screen: a motion path shown on an axis along
    // which it never moves goes to an axis along which it does, and the view
    // is fitted to the curve.
    void OpenOnChangingCurve();

    // The graph's selection shown in the fields, the status bar and the buttons.
    void OnSelChangedFunctionEditor(uint selectionType);
    void OnSelChanged1DEditor(uint selectionType);
    void DisplayFunctionEditorValues(int key, CFunctionPoint* point);
    void RefreshReshapeButtons();
    bool GetSegRightMostKeyPointId(short& id);
    bool GetReshapeConstantValue(double& value);
    // Moves the key's handle to (length, angle) in displayed units; both come
    // back as the handle became.
    void MoveControlPoint(int id, C2DPoint* key, double& length, double& angle, bool leftHandle);
    double Distance(const C2DPoint* a, const C2DPoint* b) const;
    double Angle(const C2DPoint* a, const C2DPoint* b) const;
    void AddKeyPoint();
    void DeleteKeyPoint();
    void AddKeyFrame(bool left, bool right);
    void UniformKeyFrame(bool left, bool right);
    void LockInTime(bool& locked);
    void ReflectProjection(int axis);
    int ProjectionAxis() const { return m_projectionAxis; }
    // Added to the stored values of the path axis shown (motion path only).
    double PathAxisOffset() const { return m_pathAxisOffset; }

    // CViewAreaOwner
    void ViewAreaSelectionWillMove(bool move) override;
    void ViewAreaSelectionHasMoved(bool move) override;
    void ViewAreaSelectionEndMove(bool checkLastKey) override;

    CViewArea* GetViewArea() const { return m_graph; }
    QScrollBar* HorizontalScrollBar() const { return m_hScroll; }
    QScrollBar* VerticalScrollBar() const { return m_vScroll; }
    QSlider* HorizontalSlider() const { return m_hSlider; }
    QSlider* VerticalSlider() const { return m_vSlider; }
    CFunctionBase* CurrentFunction() const { return m_current; }
    enSPFunctionType LastKind() const { return m_lastKind; }
    bool IsApplying() const { return m_applying; }
    bool SyncFlag() const { return m_syncFrame; }
    SUI_FECommon::enFEDTools_t CurrentTool() const { return m_currentTool; }
    int DefaultDuration() const { return m_defaultDuration; }

public slots:
    void OnToolBtnClicked(SUI_FECommon::enFEDTools_t tool) override;
    void OnReshapeClicked(int button, bool allSegments);
    void OnValuesChanged(CValuesDlg::enFields_t field, double value);
    void On1DValuesChanged(C1DValuesDlg::enFields_t field, double value);
    void OnCheckBoxConstantKeyframe();
    void OnClear();
    void OnAddRightKeyframe();
    void OnAddLeftKeyframe();
    void OnAddBothKeyframe();
    void OnUniformLeftKeyframe();
    void OnUniformRightKeyframe();
    void OnCurveChanged(enSPFunctionType kind);
    void OnCurveTypeChanged(int index);
    void OnProjectionChanged(int axis);
    void OnHScrollBarValueChanged(int value);
    void OnVScrollBarValueChanged(int value);
    void OnHSliderValueChanged(int value);
    void OnVSliderValueChanged(int value);
    void OnViewAreaSelChanged(uint selectionType);
    void OnViewAreaExpand();
    void OnViewAreaTab();
    void OnCheckBoxSyncFrame();
    void OnUndo();
    void OnRedo();
    void OnResetCanvasTransform();
    void OnResetCanvasCenter();
    void OnResetCanvasZoom();
    void OnCenterOnMouse();
    void OnShowHideGrid();
    void OnCanvasZoomIn();
    void OnCanvasZoomOut();

protected:
    void ApplyWindowTitle(const UT_String& title) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void InitLayout();
    void showGroup(enToolsGroup group, bool show);
    void selectFrame(int absoluteFrame);
    void applyPeg(bool checkLastKey);
    void applyCamera();
    bool selectedKeyIsLast() const;
    double displayedPathValue(double stored) const { return FtoD(m_pathAxisOffset + stored); }
    void show1DKey(CFunctionPoint* key, bool boxFromKey);
    void selectTypedFrame(double typed, bool oneDimensional);
    CFunctionPoint* selectedKey() const;
    void liveFunction(CFunctionBase*& live, C3DFunction*& livePath) const;
    bool unchangedSinceBackup() const;
    int levelIndex() const;
    // The projection axis (0 north-south, 1 east-west, 2 front-back) to show
    // a path on: `axis` while the path changes along it, else the first one
    // that changes; `axis` when none does.
    int changingAxis(int axis) const;

    CAnimationSetObj* m_project;
    SPO_SettingsMgr* m_settings;
    SUI_FunctionEditorWnd* m_window;
    bool m_resetTool = true;
    bool m_applying = false;
    int m_defaultDuration = 10;
    int m_startFrame = 0;
    int m_frameAtLoad = 0;
    bool m_syncFrame = true;
    CFunctionBase* m_current = nullptr;
    CToolsDlg* m_tools;
    CCurvePickerDlg* m_picker;
    CRuler* m_ruler = nullptr;
    QScrollBar* m_hScroll = nullptr;
    QScrollBar* m_vScroll = nullptr;
    QSlider* m_hSlider = nullptr;
    QSlider* m_vSlider = nullptr;
    CViewArea* m_graph = nullptr;
    QCheckBox* m_constantBox;
    QCheckBox* m_syncBox;
    CReshapeDlg* m_reshape;
    CValuesDlg* m_values;
    CCurveTypeDlg* m_curveType;
    CProjectionDlg* m_projection;
    C1DValuesDlg* m_values1D;
    bool m_spaceHeld = false;
    SUI_FECommon::enFEDTools_t m_currentTool = SUI_FECommon::kSelect;
    SUI_FECommon::enFEDTools_t m_toolBeforeSpace = SUI_FECommon::kSelect;
    int m_projectionAxis = 0;
    double m_pathAxisOffset = 0.0;
    bool m_snapPending = false;
    enSPFunctionType m_lastKind = kSPFunctionNone;
    QBoxLayout* m_layout = nullptr;
    bool m_observing = false;
};
