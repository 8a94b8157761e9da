#pragma once
// The print dialog (forms/ExportPrinterDlg.ui): the printer or a PDF or
// PostScript file, page set-up, copies and collation, what to print (the
// project, the current scene in scene planning or drawing mode, the current
// element) and which frames, and the page layout with an optional border.
// It owns the printer exporter, configures it on OK, remembers every choice
// in the "ExportToPrinter" preferences and builds the frame iterator.
// The copies, range, type, layout and decoration groups may be missing from
// a form: whatever uses their widgets is skipped then.

#include "core/platform/PL_FileSpecs.h"
#include "export/EX_ExporterBase.h"
#include "export/print/EX_PrinterExporter.h"
#include "gui/forms/UI_DialogController.h"

#include <QPageLayout>
#include <QPrinter>
#include <QRectF>

#include <functional>
#include <vector>

class AS_SceneExportIterator;
class CAnimationSetObj;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class EX_ExportPrinterDlg : public UI_DialogController {
    Q_OBJECT
public:
    static constexpr const char* kGroup = "ExportToPrinter";

    // What the dialog reads of the open document; frames numbered from 0.
    struct DocumentState {
        int lastVisibleFrame = 0;
        bool freePlaybackRange = false;
        int playbackStart = 0;
        int playbackEnd = 0;
        bool singleCellSelection = true; // one cell or none selected
        bool templateScene = false;
        int currentFrame = 0;
    };
    using DocumentStateSource = std::function<DocumentState(CAnimationSetObj*)>;
    // The working document's state by default; tests install their own.
    static void SetDocumentStateSource(DocumentStateSource source);
    static DocumentState ReadDocumentState(CAnimationSetObj* project);
    // Deletes an output file about to be replaced (tests may refuse).
    static void SetFileRemover(std::function<bool(const QString&)> remover);

    // How the frames to print are chosen (what GetIterator sets up).
    struct IteratorChoice {
        bool wholeProject = false;
        bool scenePlanning = false;
        bool currentElement = false;
        int first = -1;
        int last = -1;
        int dataType = 0;
        bool operator==(const IteratorChoice&) const = default;
    };

    EX_ExportPrinterDlg(CAnimationSetObj* project, const std::vector<EX_ExporterBase*>& exporters, QWidget* parent);
    ~EX_ExportPrinterDlg() override;

    void GetIterator(AS_SceneExportIterator& iterator) const;
    IteratorChoice GetIteratorChoice() const;
    EX_ExporterBase* GetExporter();
    EX_PrinterExporter* GetPrinterExporter() const { return m_exporter; }
    bool IsBookletExport() const { return m_booklet; }
    unsigned long GetComicStripExportFormatInfo() const { return m_comicStripFormat; }
    PL_FileSpec GetFileSpec() const { return m_file; }
    bool SetComicStripExporter(unsigned long formatId);

    int RangeStart() const { return m_rangeStart; }
    int RangeEnd() const { return m_rangeEnd; }
    QRectF CapturedPageRect() const { return m_pageRect; }
    QRectF CapturedPaperRect() const { return m_paperRect; }

public slots:
    void Accept() override;
    void ChangePrinter(const QString& name);
    void SetNumCopies(int copies);
    void printToFileChanged(int state);
    void asPdfChanged(int state);
    void SetUpPrinter();
    void UpdateExportInterface();
    void UpdateLayoutInterface();
    void rangeFromChanged();
    void rangeToChanged();
    void filenameChanged();
    void OnBrowse();
    void collateChanged(int state);
    void individDrawingsChanged(int state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadPreferences();
    void SavePreferences();
    void initRange();
    void validateRange();
    static void GetPrinterList(QStringList& names);
    void SetUserPath();
    void CapturePrinterGeometry();
    bool BookletOffered() const;
    int CheckedId(const QButtonGroup* group) const;
    void Select(QButtonGroup* group, int id);

    CAnimationSetObj* m_project = nullptr;
    EX_PrinterExporter* m_exporter = nullptr;
    std::vector<EX_ExporterBase*> m_exporters;
    EX_ExporterBase* m_comicStripExporter = nullptr;
    unsigned long m_comicStripFormat = 0;
    bool m_booklet = false;
    int m_layoutId = 0;
    int m_rangeStart = 0;
    int m_rangeEnd = 0;
    int m_exportType = 0;
    int m_rangeId = 0;
    bool m_singleSelection = true;
    int m_savedLayoutId = -1;
    bool m_individualDrawings = false;
    DocumentState m_state;

    QButtonGroup* m_layoutGroup = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QButtonGroup* m_rangeGroup = nullptr;

    QGroupBox* m_printerBox = nullptr;
    QGroupBox* m_copiesBox = nullptr;
    QGroupBox* m_decorationBox = nullptr;
    QComboBox* m_printerList = nullptr;
    QSpinBox* m_numCopies = nullptr;
    QCheckBox* m_collate = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_frameRange = nullptr;
    QRadioButton* m_selection = nullptr;
    QRadioButton* m_freeRange = nullptr;
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_columns = nullptr;
    QRadioButton* m_singlePage = nullptr;
    QRadioButton* m_multiDrawings = nullptr;
    QRadioButton* m_flipbook = nullptr;
    QRadioButton* m_bookletButton = nullptr;

    PL_FileSpec m_file;

    QPushButton* m_browse = nullptr;
    QPushButton* m_pageProps = nullptr;
    QCheckBox* m_printToFile = nullptr;
    QCheckBox* m_asPdf = nullptr;
    QLineEdit* m_filename = nullptr;
    QCheckBox* m_individDrawingsOnly = nullptr;
    QCheckBox* m_keyFramesOnly = nullptr;
    QAbstractButton* m_sceneBorder = nullptr;
    QLabel* m_collateImage = nullptr;

    int m_pdfOrPostScript = 0; // 1 PDF, 2 PostScript, 0 until the box changes
    int m_savedOutputFormat = QPrinter::NativeFormat;

    QRectF m_pageRect;
    QRectF m_paperRect;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
};
