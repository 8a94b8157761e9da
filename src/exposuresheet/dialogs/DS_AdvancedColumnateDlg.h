#pragma once
// The advanced cycle: fills the selected column with a run of the element's
// own drawings, from one to another in either direction, each held some
// frames and the last some other number, optionally looped (continuous or
// forward-backward) for a count of loops or of frames, over or into the
// existing cells. On OK it makes the change itself as one undo step
// "Advanced Cycle". Previews of both ends come from the software renderer.

#include "document/drawings/AS_CellIterator.h"
#include "document/media/AS_MediaName.h"
#include "gui/forms/UI_DialogController.h"

#include <memory>
#include <vector>

class AS_NamedCellLevelInterface;
class CAnimationSetObj;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class SR_BitMapCanvasQImage;
class SR_BitMapRenderer;
class UI_OKCancelButtons;
class VS_FrameRenderer;

class DS_AdvancedColumnateDlg : public UI_DialogController {
    Q_OBJECT
public:
    // The column and first frame are those of cells now; later cursor moves
    // do not reach the dialog.
    DS_AdvancedColumnateDlg(const AS_CellIterator& cells, CAnimationSetObj* project, QWidget* parent);
    ~DS_AdvancedColumnateDlg() override;

    // What OK would fill, as last computed.
    unsigned GetExposeEach() const { return m_exposeEach; }
    unsigned GetExposeLast() const { return m_exposeLast; }
    int GetFrameCount() const { return m_frameCount; }
    bool GetForwardBackward() const { return m_forwardBackward; }
    const std::vector<AS_MediaName>& GetNames() const { return m_names; }

    // The global name index helpers over every entry's names in order.
    unsigned GetNameCount() const;
    unsigned GetMedia(unsigned index) const;
    unsigned GetOffsetInMedia(unsigned index) const;
    unsigned GetMediaOffset(unsigned media) const;

public slots:
    void OnFromNameChanged();
    void OnToNameChanged();
    void OnExposeEachChanged();
    void OnExposeLastChanged();
    void OnLoopModeChanged(int newMode);
    void OnFrameCountChanged();
    void OnLoopCountChanged();
    void OnFromSliderValueChanged(int value);
    void OnToSliderValueChanged(int value);
    void Accept() override;

private:
    struct Side {
        QLabel* preview = nullptr;
        QSlider* slider = nullptr;
        QLabel* media = nullptr;
        QLineEdit* name = nullptr;
    };
    void SetUpSlider(Side& side);
    void SliderMoved(Side& side, int value);
    void NameTyped(Side& side);
    void Preview(QLabel* label, unsigned index);
    void UpdateCounts();
    UT_String NameAt(unsigned index) const;
    void EnableAll(bool on);

    bool m_loopCountSet = false;
    int m_loopCount = 0;
    bool m_frameCountSet = false;
    int m_frameCount = 1;
    std::unique_ptr<SR_BitMapCanvasQImage> m_canvas;
    std::unique_ptr<SR_BitMapRenderer> m_adaptor;
    std::unique_ptr<VS_FrameRenderer> m_frameRenderer;
    std::vector<AS_MediaName> m_names;
    AS_CellIterator m_cells;
    AS_NamedCellLevelInterface* m_level = nullptr;
    CAnimationSetObj* m_project;
    unsigned m_exposeEach = 1;
    unsigned m_exposeLast = 1;
    unsigned m_endMedia = 0, m_startMedia = 0, m_endOffset = 0, m_startOffset = 0;
    bool m_forwardBackward = false;
    int m_typing = 0;

    Side m_from, m_to;
    QLineEdit* m_exposeEachEdit = nullptr;
    QLineEdit* m_exposeLastEdit = nullptr;
    QGroupBox* m_loopsBox = nullptr;
    QButtonGroup* m_loops = nullptr;
    QGroupBox* m_whereBox = nullptr;
    QButtonGroup* m_where = nullptr;
    QLineEdit* m_loopCountEdit = nullptr;
    QLineEdit* m_frameCountEdit = nullptr;
    UI_OKCancelButtons* m_buttons = nullptr;
};
