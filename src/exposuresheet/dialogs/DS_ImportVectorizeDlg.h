#pragma once
// Import and vectorise: the user sets the vectorisation type (black and
// white, or with texture), a pre-filter and a threshold, previews the result
// on the first chosen image (or on a given bitmap, as after a scan) and, in
// file mode, chooses the files. The caller reads the settings after Exec()
// and builds the vectoriser itself. The last accepted settings open the next
// dialog, for the life of the process.

#include "core/platform/PL_FileSpecs.h"
#include "gui/forms/UI_DialogController.h"

#include <QPixmap>
#include <QPointer>

#include <memory>
#include <vector>

class BM_Bitmap;
class QButtonGroup;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class DS_ImportVectorizeDlg : public UI_DialogController {
    Q_OBJECT
public:
    // Without file selection the dialog works on a duplicate of bitmap
    // (none when null) and hides the file controls.
    DS_ImportVectorizeDlg(QWidget* parent, bool withFileSelection, const BM_Bitmap* bitmap);
    ~DS_ImportVectorizeDlg() override;

    // The spin box's percentage on 0-255: x 2.55, truncated (100 gives 254).
    unsigned char GetThreshold() const;
    // 1 with texture, 0 black and white (the vectoriser's numbering).
    int GetVectorizeType() const;
    // The pre-filter flags of the chosen filter button.
    unsigned int GetFilter() const;
    std::vector<PL_FileSpec> GetFilesList() const { return m_files; }

    // The filter flags of a filter button id (1 for none or an unknown id).
    static unsigned int FilterFlags(int buttonId);

    // Read access for checks.
    const BM_Bitmap* GetBitmap() const { return m_bitmap.get(); }
    bool IsPreviewUpToDate() const { return m_previewUpToDate; }
    QGraphicsPixmapItem* PreviewItem() const { return m_previewItem; }

    // The last accepted settings: threshold percentage, type and filter ids.
    static unsigned char s_lastThreshold;
    static int s_lastVectorizeType;
    static int s_lastFilter;

public slots:
    void Accept() override;
    void OnParametersChange();
    void OnSpinBoxValueChanged(int value);
    void OnToggleAutoRefresh(int state);
    void OnPressPreviewBtn();
    void OnUpdatePreview();
    void OnNewPrevew(QPixmap previewPixmap);
    void OnZoomInPreview();
    void OnZoomOutPreview();
    void OnBrowse();
    void OnUpdateFinished();
    void UpdateGuiControlState();

private:
    QButtonGroup* m_filterButtons = nullptr;
    QSpinBox* m_thresholdEdit = nullptr;
    QButtonGroup* m_typeButtons = nullptr;
    QGroupBox* m_filesGroup = nullptr;
    QLineEdit* m_filesText = nullptr;
    QPushButton* m_browseButton = nullptr;
    std::vector<PL_FileSpec> m_files;
    QPointer<QGraphicsView> m_view;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsPixmapItem* m_previewItem = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_zoomInButton = nullptr;
    QPushButton* m_zoomOutButton = nullptr;
    QPushButton* m_okButton = nullptr;
    bool m_previewUpToDate = false;
    std::unique_ptr<BM_Bitmap> m_bitmap;
};
