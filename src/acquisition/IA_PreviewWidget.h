#pragma once
// The live picture of the capture panel: the last frame from the device run
// through the frame filters (colour adjustment, or chroma/luma keying with an
// effect on the matte), scaled to the widget, the light-table reference laid
// over it by `blend`, painted centred on white. Grey with an optional message
// when there is no picture.
//
// Rebuilding is lazy: a new frame or any filter change only marks the picture
// stale; the next paint filters once. Frames wider than the picture are scaled
// down before filtering so keying runs at display resolution; narrower ones
// are filtered at their own size and enlarged after. Frames arriving while a
// capture runs or a popup (menu, list) is open are dropped, and each rebuild
// emits RemoveQueuedCaptureEvent so the window can drop the frames queued
// behind it.
//
// FilterCapturedImage gives the frame to import with the same keying
// settings, never scaled, blended or colour-adjusted.
//
// While a threshold slider is dragged the window suspends the effect on the
// matte (SetForceStopEffectFilter): the choice is held, not lost, however
// often suspension is asked, and a choice made meanwhile is the one restored.
// The import always uses the chosen effect.
//
// GUI thread only.

#include "bitmap/IMA_Filters.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

class IA_PreviewWidget : public QWidget {
    Q_OBJECT
public:
    enum t_aspectRatio { eKeepAspectRatio = 0, eKeepAspectRatioByExpanding = 1, eIgnoreAspectRatio = 2 };
    // The display modes: colour adjustment, or keying.
    enum { eDisplayColorAdjust = 2, eDisplayKeying = 3 };

    explicit IA_PreviewWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    void setColorSpace(IMA_Filters::t_ColorSpace space);
    void setEffectFilter(IMA_Filters::t_EffectFilter effect);
    void setEffectFilterIntensity(double intensity);
    void SetForceStopEffectFilter(bool stop);
    void setChromaKeyColor(const QColor& colour);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setMatte(bool matte);
    void setLumaCorrection(bool on);
    // true hides the background (keyed pixels stay transparent, on white).
    void setBackground(bool hide);
    void setShowOnionSkin(bool show);
    // Takes effect with the next rebuild.
    void setOnionSkinAspectRatio(t_aspectRatio mode);
    void setBlend(double amount);
    // Set by the capture window while the key colour is picked: the picture
    // is the frame unfiltered, and each rebuild is announced by ImageChanged.
    void setEyeDropperMode(bool on);

    // The frame to import: keyed with the current settings for colour spaces
    // 1 to 3, the image itself for 0.
    QImage FilterCapturedImage(const QImage& image);
    // Empties the picture (frame := image, normally null).
    void ClearPreview(const QImage& image);
    // The frame through the filters: for the display (scaled, light table)
    // or, with forDisplay false, for import.
    QImage applyFilters(const QImage& frame, bool forDisplay);

    // Read-only views of the state.
    IMA_Filters::t_ColorSpace colorSpace() const { return m_colorSpace; }
    IMA_Filters::t_EffectFilter effectFilter() const { return m_effectFilter; }
    bool effectFilterSuspended() const { return m_effectSuspended; }
    int displayMode() const { return m_displayMode; }
    double effectFilterIntensity() const { return m_intensity; }
    QColor chromaKeyColor() const { return m_keyColor; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    bool matte() const { return m_matte; }
    bool lumaCorrection() const { return m_lumaCorrection; }
    bool backgroundHidden() const { return m_hideBackground; }
    bool showOnionSkin() const { return m_showOnionSkin; }
    t_aspectRatio onionSkinAspectRatio() const { return m_aspectMode; }
    double blendAmount() const { return m_blend; }
    bool eyeDropperMode() const { return m_eyeDropper; }
    bool isCapturing() const { return m_capturing; }
    bool isStale() const { return m_stale; }
    QString message() const { return m_message; }
    const QImage& frame() const { return m_frame; }
    const QImage& referenceImage() const { return m_reference; }
    const QImage& checkerboard() const { return m_checkerboard; }
    const QImage& displayImage() const { return m_displayImage; }
    const QPixmap& displayPixmap() const { return m_displayPixmap; }
    QPoint displayPosition() const { return m_displayPos; }
    QSize displaySize() const { return m_displaySize; }

public slots:
    void setImage(QImage frame);
    void setBackgroundImage(QImage image);
    void setMessage(QString text, bool clearImage);
    void setMessage(QString text);
    void restoreDefaultValues();

signals:
    void ImageChanged(QPixmap* pixmap, QPoint position, QSize size);
    void RemoveQueuedCaptureEvent();

protected slots:
    void captureBegin();
    void captureEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void recalculatePixmap();
    void recalculateDisplayCoordAndSize();
    void filterChanged();
    void repaintDisplay();
    // The effect the user chose, suspended or not.
    IMA_Filters::t_EffectFilter chosenEffect() const;

    QImage m_frame;
    QImage m_reference;
    QImage m_displayImage;
    QImage m_checkerboard;
    QPixmap m_displayPixmap;
    QPoint m_displayPos{0, 0};
    QSize m_displaySize{-1, -1};
    QSize m_lastFrameSize{-1, -1};
    QSize m_lastReferenceSize{-1, -1};
    int m_displayMode = eDisplayColorAdjust;
    IMA_Filters::t_ColorSpace m_colorSpace = IMA_Filters::eNone;
    IMA_Filters::t_EffectFilter m_effectFilter = IMA_Filters::eNoEffect;
    IMA_Filters::t_EffectFilter m_suspendedEffect = IMA_Filters::eNoEffect;
    bool m_effectSuspended = false;
    double m_intensity = 1.0;
    QColor m_keyColor{Qt::white};
    double m_minimum = 5.0;
    double m_maximum = 20.0;
    bool m_matte = false;
    bool m_lumaCorrection = false;
    bool m_hideBackground = true;
    bool m_showOnionSkin = false;
    t_aspectRatio m_aspectMode = eKeepAspectRatio;
    double m_blend = 0.5;
    double m_colorThreshold = 1.0;
    double m_colorGamma = 1.0;
    QString m_message;
    bool m_stale = true;
    bool m_capturing = false;
    bool m_eyeDropper = false;
    // The last paint showed the empty (grey) picture.
    bool m_paintedEmpty = true;
};
