#pragma once
// The pen-style editor: the project's pen list with a sample of every pen, a
// larger sample of the current pen, the minimum, maximum and smoothing as
// sliders and fields, the tip shape, and buttons that add and remove pens.
// It edits a working copy of the current pen; every change of a listed pen,
// every addition, removal and renaming is an undoable pen command on the
// project's undo manager, whose notifications the editor follows. A slider
// drag is one undo step (its first move); a typed value commits once, on
// Return or when its field is left.

#include "core/base/AS_DopeSheetId.h"
#include "drawtools/pens/CPenStyleEditorIntr.h"
#include "gui/panels/GUT_PropertyPanel.h"
#include "vector/graphics/CPenStyle.h"

#include <QPointer>
#include <QWidget>

class CAnimationSetObj;
class CPenSizeListBox;
class DT_DrawingToolManager;
class GTL_ShapeComboBox;
class QAbstractButton;
class QLineEdit;
class QSlider;
class UT_Command;
class UT_UndoRedoManager;

// The sample of the current pen, 75 by 75.
class CPenStyleEditorView : public QWidget {
    Q_OBJECT
public:
    CPenStyleEditorView(QWidget* parent, const char* name);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CPenStyleEditorDlg : public GUT_PropertyPanel,
                           public GR_PenStyleObserverInterface,
                           public CPenStyleEditorIntr {
    Q_OBJECT
public:
    // The slider phase a pen edit carries as its status.
    enum SliderPhase : int { kIdle = 0, kFirstMove = 1, kLaterMove = 2, kRelease = 3 };

    CPenStyleEditorDlg(QWidget* parent, const char* name);
    ~CPenStyleEditorDlg() override;

    void FinishCreate() override;
    void Refresh() override {}
    void SetWorkingDoc(TUI_DocumentInterface* doc) override;
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;
    void OnAddCommandExecute(const CPenStyle& pen, int index) override;
    void OnDeleteCommandExecute(int index) override;

    // Where the editor reads the current drawing tool (none by default).
    void SetDrawingToolManager(DT_DrawingToolManager* manager);

    const CPenStyle& WorkingCopy() const { return m_working; }
    int CurrentRow() const { return m_currentRow; }
    bool LineStyleMode() const { return m_lineStyle; }
    int Phase() const { return m_phase; }
    CPenSizeListBox* ListBox() const { return m_listBox; }

    // The name a new pen gets in list: wanted, made unique ignoring case.
    static UT_String UniqueName(const CPenStyleList& list, const UT_String& wanted);

public slots:
    void EndMinSliderEdit();
    void EndMaxSliderEdit();
    void EndSmoothSliderEdit();
    void OnMinSliderEdit(int value);
    void OnMaxSliderEdit(int value);
    void OnSmoothSliderEdit(int value);
    void OnMinEdit(QString text);
    void OnMaxEdit(QString text);
    void OnSmoothEdit(QString text);
    void OnSelChange();
    void OnNewPen();
    void OnDeletePen();
    void OnDrawingToolChanged();
    void OnBrushShapeChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChangeMin(int value);
    void ChangeMax(int value);
    void DoEditWithCommand(bool sliderMove, bool final);
    void Notify();
    void ChangeCurrentPos();
    void RefreshUI();
    // Reads the field's text when the user changed it since it was shown.
    void commitField(QLineEdit* field);
    void sliderStep(QSlider* slider, int value, void (CPenStyleEditorDlg::*apply)(int));
    void sliderEnd(QSlider* slider, void (CPenStyleEditorDlg::*apply)(int));
    void setSmoothing(int value);
    void execute(UT_Command& command, const char* label);
    AS_DopeSheetId sceneId() const;
    static CPenStyle* currentPen();

    CPenStyleList* m_list = nullptr;
    UT_UndoRedoManager* m_undo = nullptr;
    CAnimationSetObj* m_project = nullptr;
    CPenStyle m_working;
    int m_currentRow = -1;
    bool m_lineStyle = false;
    int m_phase = kIdle;
    bool m_registered = false;
    QPointer<DT_DrawingToolManager> m_tools;

    QAbstractButton* m_addButton = nullptr;
    QAbstractButton* m_removeButton = nullptr;
    CPenSizeListBox* m_listBox = nullptr;
    CPenStyleEditorView* m_preview = nullptr;
    GTL_ShapeComboBox* m_shapeCombo = nullptr;
    QSlider* m_minSlider = nullptr;
    QSlider* m_maxSlider = nullptr;
    QSlider* m_smoothSlider = nullptr;
    QLineEdit* m_minLineEdit = nullptr;
    QLineEdit* m_maxLineEdit = nullptr;
    QLineEdit* m_smoothLineEdit = nullptr;
};
