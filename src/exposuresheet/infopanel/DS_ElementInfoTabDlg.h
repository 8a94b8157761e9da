#pragma once
// DS_ElementInfoTabDlg: the small cell panel that follows the exposure-sheet
// cursor. On a selection in the current drawing-type element it shows the
// element's name, the frames a relabel covers, the exposed drawing's name
// (editable), a slider over the element's drawing names and a 128 x 128
// preview. Typing a name or moving the slider makes the cells expose that
// drawing, one undo step "Rename Cell" per edit or per slider drag. Built
// from "forms/DS_ElementInfoTabDlg.ui" by the widget factory.

#include "core/strings/UT_String.h"
#include "document/drawings/AS_DrawingKey.h"
#include "gui/panels/GUT_PropertyPanel.h"

#include <cstdint>
#include <memory>
#include <vector>

class AS_DopeSheetDrawingObj;
class AS_DrawingLevelObj;
class CAnimationSetObj;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;
class SR_BitMapCanvasQImage;
class SR_BitMapRenderer;
class UT_Command;

class DS_ElementInfoTabDlg : public GUT_PropertyPanel {
    Q_OBJECT
public:
    static constexpr int kPreviewSize = 128;
    static constexpr int kPreviewPeriodMs = 2000;

    DS_ElementInfoTabDlg(QWidget* parent, const char* name);
    ~DS_ElementInfoTabDlg() override;

    void FinishCreate() override;
    void Refresh() override { Refresh(true); }
    void RefreshForFrameChange() override;
    void SetWorkingDoc(TUI_DocumentInterface* doc) override;
    // full: forget the shown element, drawing and names first.
    void Refresh(bool full);

    // What the panel holds (tests).
    const std::vector<UT_String>& GetNames() const { return m_names; }
    int GetCellCount() const { return m_cellCount; }
    const UT_String& GetCurrentName() const { return m_currentName; }
    int GetRenderCount() const { return m_renderCount; }
    QTimer* GetPreviewTimer() const { return m_timer; }

public slots:
    void UpdatePreview();
    void OnFrameSliderPressed();
    void OnFrameSliderReleased();
    void OnFrameSliderChange(int value);
    void OnNameChange();
    void OnShowStateChanged(int state);

private:
    bool isSelectionValid(AS_DrawingLevelObj*& level, AS_DopeSheetDrawingObj*& drawing);
    void enable();
    void buildDrawingNames();
    void updateEdit();
    // Makes the covered cells expose the drawing of that name; record adds
    // the undo step (the one kept since a drag began, when there is one).
    void notify(bool record, const UT_String& name);

    CAnimationSetObj* m_project = nullptr;
    QSlider* m_slider = nullptr;
    QLineEdit* m_drawingName = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_frameNb = nullptr;
    QLabel* m_elementName = nullptr;
    QCheckBox* m_showPreview = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<SR_BitMapCanvasQImage> m_canvas;
    std::unique_ptr<SR_BitMapRenderer> m_renderer;
    bool m_relabelling = false;
    std::vector<UT_String> m_names;
    AS_DrawingLevelObj* m_level = nullptr;
    AS_DopeSheetDrawingObj* m_drawing = nullptr;
    std::unique_ptr<UT_Command> m_pendingUndo;
    bool m_controlsEnabled = true;
    bool m_sliderDown = false;
    int m_cellCount = 0;
    UT_String m_currentName;
    uint64_t m_renderedStamp;
    AS_DrawingKey m_renderedKey;
    int m_renderCount = 0;
};
