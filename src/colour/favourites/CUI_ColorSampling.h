#pragma once
// The spectrum sampler of the favourite-colour panel: a label showing a
// spectrum image with an indicator on the selected pixel. While the left
// button is held it reports the colour under the pointer as an intermediate
// selection, and on release as the final one; it also answers where a colour
// first occurs in the spectrum and which spectrum colour is closest to one.
//
// With the GUI switch ColorSamplingOption on, a small floating preview of the
// colour follows the pointer while the user drags.

#include "colour/favourites/CUI_ColorPreviewBase.h"

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QTransform>
#include <QWidget>

class QTimeLine;

// The floating colour preview: a borderless window drawing the masked colour
// under its background image, scaled and faded by the sampler's animations.
class CUI_ColorPreview : public QWidget, public CUI_ColorPreviewBase {
    Q_OBJECT
public:
    CUI_ColorPreview(QWidget* parent, const char* name);

    QSize sizeHint() const override;
    void Update() override;
    QSize Size() override { return size(); }

    // What every preview paints with while the animations run.
    static QTransform& PaintTransform();
    static double& PaintOpacity();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CUI_ColorSampling : public QLabel {
    Q_OBJECT
public:
    // 0 final (release), 1 intermediate (drag), 2 advanced.
    enum colorTypeSelected { Final = 0, Intermediate = 1, Advanced = 2 };

    CUI_ColorSampling(QWidget* parent, const char* name);
    ~CUI_ColorSampling() override;

    // Shows the image and takes its size, fixed.
    void SetColorSamplingImage(const QImage& image);
    void SetColorIndicatorImage(const QImage& image);

    QRgb GetSelectedColor() const { return m_selectedColor; }
    QPoint GetSelectedColorPos() const { return m_selectedPos; }
    // A negative point clears the selection without a signal; a transparent
    // or outside point is ignored unless the kind is Advanced; the point is
    // clamped into the image and the kind's signal emitted.
    void SetSelectedColorPos(const QPoint& point, const colorTypeSelected& kind);

    // The pixel at the point, 0 outside the image.
    QRgb GetColor(const QPoint& point) const;
    // The first pixel (rows from the top, each from the left) equal to rgb,
    // alpha included; (-1, -1) when none is.
    QPoint GetFirstPoint(const unsigned int& rgb) const;
    // rgb becomes the spectrum colour closest to it (alpha ignored; the
    // earliest of equally close pixels), whose point is returned.
    QPoint GetClosestColor(unsigned int& rgb, QPoint& point) const;
    void UpdateIndicatorPos();

    const QImage& SamplingImage() const { return m_image; }
    const QImage& IndicatorImage() const { return m_indicator; }
    CUI_ColorPreview* Preview() const { return m_preview; }
    bool IsDragging() const { return m_dragging; }

signals:
    void ColorSelected();
    void AdvancedColorSelected();
    void IntermediateColorSelected();

public slots:
    void showPreview_anim();
    void hidePreview_anim();
    void animationStep(qreal value);
    void animationFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdatePreview();

    QRgb m_selectedColor = 0;
    QPoint m_selectedPos{-1, -1};
    QImage m_image;
    QImage m_indicator;
    bool m_dragging = false;
    bool m_previewEnabled = false;
    QPointer<CUI_ColorPreview> m_preview;
    QTimeLine* m_showAnim = nullptr;
    QTimeLine* m_hideAnim = nullptr;
    bool m_hidePending = false;
    QPoint m_posAtPress{0, 0};
};
