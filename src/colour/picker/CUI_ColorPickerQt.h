#pragma once
// The advanced colour picker's window: a tool window holding an embedded
// colour dialog (Qt's own, no buttons) above our accessory: the colour's name,
// the gradient check box, the linear and radial radios, the preview of the
// whole gradient (CUI_ColorRectView) and the marker bar (CUI_GradientView).
// The accessory, and the dialog's alpha channel, are shown only while the
// listener accepts gradients. Colours the program pushes in never come back
// as picks (the updating flag); the user's closing of the window is reported
// to the controller once per closing.

#include "colour/picker/CUI_ColorPickerCtrl.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QLineEdit;
class QRadioButton;
class CUI_ColorPickerQt;

// The gradient bar (upper two thirds) over the marker strip (lower third).
// Markers are selected, added (at most eight), moved and pulled off with the
// mouse; positions stay within 0.0 and 1.0 and at least two markers remain.
class CUI_GradientView : public QWidget {
    Q_OBJECT
public:
    CUI_GradientView(CUI_ColorPickerQt* parent);
    ~CUI_GradientView() override;

    void setEnabled(bool on);
    bool isViewEnabled() const { return m_enabled; }

    // Position to x (markers) and x to position (the pointer); they differ by
    // one pixel at the right end.
    float getXPos(double position) const;
    double GetPercent(float x) const;
    QRectF BarRect() const { return m_gradRectEditor; }
    QRectF MarkerRect() const { return m_gradRectMarker; }
    bool IsRemoving() const { return m_removing; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void recalcRects();
    void drawOneMarker(QPainter& painter, float x, const QColor& colour, bool selected) const;

    CUI_ColorPickerQt* m_parent;
    bool m_enabled = false;
    QRectF m_gradRectEditor;
    QRectF m_gradRectMarker;
    float m_offset = 6.0f;
    bool m_removing = false;
    CM_GradientData m_tempData;
};

// The whole gradient in its real shape (linear or radial).
class CUI_ColorRectView : public QWidget {
    Q_OBJECT
public:
    CUI_ColorRectView(CUI_ColorPickerQt* parent);
    void setEnabled(bool on);
    bool isViewEnabled() const { return m_enabled; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CUI_ColorPickerQt* m_parent;
    bool m_enabled = false;
};

class CUI_ColorPickerQt : public QWidget, public CUI_ColorPickerInterf {
    Q_OBJECT
public:
    explicit CUI_ColorPickerQt(CUI_ColorPickerCtrl* controller);
    ~CUI_ColorPickerQt() override;

    void ControllerDeleted() override { m_controller = nullptr; }
    void SetCurrentColor(const CM_SingleVersionColor& color, bool gradient) override;
    void Enable(bool on) override;
    void EnableGradientAndName(bool on) override;
    void Show() override;
    void Hide() override;
    // The window stays non-modal: the program goes on while it is open.
    void SetWindowModality(bool) override {}
    void RedrawGradient() override;

    // Forwarded to the controller.
    void SetSelectedMarker(int id);
    void GetSelectedGradientData(CM_GradientData& data) const;
    int GetSelectedMarkerID() const;
    CM_SingleVersionColor* GetGrad();
    int GetColorType() const;
    void OnGradient(bool on);
    // The picked colour, as a plain colour of the stored name, to the
    // controller; nothing while this window pushes a colour itself.
    void NotifyCtrl();

    // The radios and the bar's marker edits: the gradient type from the
    // radios, then the picked colour once more.
    void onGradientTypeChange();

    CUI_ColorPickerCtrl* Controller() const { return m_controller; }
    QColorDialog* ColourDialog() const { return m_dialog; }
    QWidget* Accessory() const { return m_extraPanel; }
    CUI_GradientView* GradientView() const { return m_gradientView; }
    CUI_ColorRectView* ColorRectView() const { return m_colorRectView; }
    QCheckBox* GradientCheck() const { return m_colorType; }
    QRadioButton* LinearRadio() const { return m_linear; }
    QRadioButton* RadialRadio() const { return m_radial; }
    QLineEdit* NameField() const { return m_colorName; }
    CM_Rgba PickedColour() const { return m_picked; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onColorChange(const QColor& colour);
    void onGradientChange();
    void setGradientControlsEnabled(bool on);

    CUI_ColorPickerCtrl* m_controller;
    bool m_updating = false;
    bool m_observing = false;
    CM_Rgba m_picked{0, 0, 0, 255};
    UT_String m_string;

    QColorDialog* m_dialog = nullptr;
    QWidget* m_extraPanel = nullptr;
    CUI_ColorRectView* m_colorRectView = nullptr;
    CUI_GradientView* m_gradientView = nullptr;
    QButtonGroup* m_gradientType = nullptr;
    QRadioButton* m_linear = nullptr;
    QRadioButton* m_radial = nullptr;
    QCheckBox* m_colorType = nullptr;
    QLineEdit* m_colorName = nullptr;
    bool m_wantGradient = false;
};
