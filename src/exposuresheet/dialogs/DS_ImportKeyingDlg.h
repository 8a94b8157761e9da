/*
 * Holds the state of an interactive keying preview: a list of images with a current index, one set
 * of working settings (effect, colour space, key colour, limits, intensity) and a list of stored
 * passes. The slots take input from the controls and the eye dropper, while the private helpers
 * divide the work into loading, keying and display. The shown pixmap and the current image are
 * kept as separate members, and loaded previews are looked up by image index in a bounded cache.
 * Results leave through two reference parameters instead of a signal.
 */
#pragma once
// Import with keying: the user picks image files, steps through them in a
// zoomable preview and builds keying passes (chroma on a picked colour, or
// luma), each keyed by IMA_Filters::filterKeying. The caller reads the
// images and passes after Exec() and keys the files itself. Loaded previews
// live in the dialog's own pixmap cache, so other users of the
// application-wide cache keep their entries and never get ours.

#include "bitmap/IMA_Filters.h"
#include "core/platform/PL_FileSpecs.h"
#include "gui/forms/CUI_EyeDropper.h"
#include "gui/forms/UI_DialogController.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTransform>

#include <list>
#include <vector>

class GUT_WaitCursorInterface;
class QCheckBox;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class UI_ColorLabel;
class UT_Progress;

class DS_ImportKeyingDlg : public UI_DialogController {
    Q_OBJECT
public:
    struct PixmapInfo {
        PL_FileSpec file;
        int index = 0;
    };
    // A default-constructed pass is not the dialog's starting state: its limits and intensity are
    // 0 and its keyColor is an invalid QColor, whereas the dialog starts with 5, 20, 1 and white.
    // Code that builds a pass therefore has to set the fields it relies on.
    struct KeyingParameters {
        IMA_Filters::t_EffectFilter effect = IMA_Filters::eNoEffect;
        IMA_Filters::t_ColorSpace colorSpace = IMA_Filters::eNone;
        QColor keyColor;
        double minimum = 0, maximum = 0, intensity = 0;
        bool lumaCorrection = false;
    };

    explicit DS_ImportKeyingDlg(QWidget* parent);
    ~DS_ImportKeyingDlg() override;

    void LaunchBrowser();
    void GetPixmapInfoAndKeyingParameters(std::vector<PixmapInfo>& images, std::list<KeyingParameters>& passes);
    // Static, so a caller can load a file without a dialog; the image comes back through the first
    // parameter and the outcome through the return value.
    static bool LoadFile(QImage& image, const PL_FileSpec& file, GUT_WaitCursorInterface* cursor);
    QImage ApplyKeying(const QImage& source, bool forceCheckerboard, bool noMatte, UT_Progress* progress);

    // Read access for the caller and for checks.
    int CurrentIndex() const { return m_currentIndex; }
    // This and CurrentImage return references to members, so what they show changes as the dialog
    // moves on. Copy the value to keep it; Qt shares the pixels, so the copy is cheap.
    const QPixmap& ShownPixmap() const { return m_shownPixmap; }
    const QImage& CurrentImage() const { return m_currentImage; }
    QColor KeyColor() const { return m_keyColor; }
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    double Intensity() const { return m_intensity; }
    bool IsDragging() const { return m_dragging; }
    bool IsReduced() const { return m_reduced; }
    // Null once the eye dropper has been destroyed, because m_eyeDropper is a QPointer; test the
    // result before using it.
    CUI_EyeDropper* EyeDropper() const { return m_eyeDropper; }
    int CachedPixmapCount() const { return int(m_pixmapCache.count()); }
    // Drops a cached preview, as an eviction would.
    void EvictCachedPixmap(int index) { m_pixmapCache.remove(index); }
    // The cache's limit in kilobytes.
    static int CacheLimitKB();

public slots:
    void FitInView();
    void OnEffectFilterIntensityChanged();
    // Take care when connecting by member pointer: the default argument does not apply there, and
    // a signal carrying an int index would be converted to forceRefresh, so that index 0 gives
    // false and index 2 gives true.
    void OnKeyingTypeChanged(bool forceRefresh = false);
    void OnEffectChange(bool refresh = true);
    void OnUseMatte();
    void OnLumaCorrection();
    void OnHideDamier();
    void OnMinimumChanged(int value);
    void OnMaximumChanged(int value);
    void OnBrowse();
    void OnZoomInPreview();
    void OnZoomOutPreview();
    void OnPreviousImage();
    void OnNextImage();
    void OnSaveKeyingParameters();
    void ColorPicked();
    // The two overloads mean that a connection by member pointer has to name the one it wants, for
    // example with qOverload<QRgb>.
    void OnColorChanged(QRgb color);
    void OnColorChanged(const QColor& color);
    void OnColorSelected(QRgb color);
    void ManageColorPicking();
    void SliderPressed();
    void SliderReleased();

private:
    void Init();
    void UpdateCurrentBitmap(int index);
    void UpdateWithSavedKeying();
    void RefreshImageWithKeying(bool restoreTransform);
    void UpdatePreview(bool fit);
    void EnableKeying(bool enabled, bool refresh);
    void UpdateControls();
    void ConnectEyeDropper();
    void DisconnectEyeDropper();
    void RemovePreviewItem();
    // The bool tells a hit from a miss, and the pixmap comes back by reference, so callers never
    // hold a pointer into the cache that a later eviction would leave dangling.
    bool CachedPixmap(int index, QPixmap& pixmap) const;
    void CachePixmap(int index, const QPixmap& pixmap);

    std::vector<PixmapInfo> m_images;
    std::list<KeyingParameters> m_passes;
    std::vector<PL_FileSpec> m_files;
    // A scene owns the items added to it, and this raw pointer is not cleared when the scene
    // deletes the item, so it has to be reset together with the item.
    QGraphicsPixmapItem* m_previewItem = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QPixmap m_shownPixmap;
    QImage m_currentImage;
    QPixmap m_savedPixmap;
    QImage m_savedImage;
    QTransform m_savedTransform;
    // Starts at 0 even while m_images is empty, so check the list before indexing with it.
    int m_currentIndex = 0;
    bool m_dragging = false;
    bool m_reduced = false;
    IMA_Filters::t_EffectFilter m_effect = IMA_Filters::eNoEffect;
    IMA_Filters::t_ColorSpace m_colorSpace = IMA_Filters::eNone;
    QColor m_keyColor = Qt::white;
    QImage m_checkerboard;
    double m_minimum = 5.0;
    double m_maximum = 20.0;
    double m_intensity = 1.0;
    bool m_lumaCorrection = false;
    bool m_useMatte = false;
    bool m_showCheckerboard = true;
    int m_kindBeforePicking = 0;
    QPointer<CUI_EyeDropper> m_eyeDropper;
    // Loaded previews by image index, cost in kilobytes, bounded by CacheLimitKB.
    QCache<int, QPixmap> m_pixmapCache;

    UI_ColorLabel* m_pickedColour = nullptr;
    QToolButton* m_pickButton = nullptr;
    QComboBox* m_intensityCombo = nullptr;
    QComboBox* m_kindCombo = nullptr;
    QComboBox* m_effectCombo = nullptr;
    QCheckBox* m_matteBox = nullptr;
    QCheckBox* m_lumaBox = nullptr;
    QCheckBox* m_damierBox = nullptr;
    QSlider* m_minimumSlider = nullptr;
    QSlider* m_maximumSlider = nullptr;
    QLabel* m_lblMinimum = nullptr;
    QLabel* m_lblIntensity = nullptr;
    QLabel* m_lblMaximum = nullptr;
    QGraphicsView* m_view = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_applyAllButton = nullptr;
    QPushButton* m_zoomInButton = nullptr;
    QPushButton* m_zoomOutButton = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QLineEdit* m_filesText = nullptr;
    QLabel* m_lblCurrentImage = nullptr;
    QLabel* m_lblImageTitle = nullptr;
};
