#pragma once
// Prints a range of frames on paper, or lays them out into a PDF or
// PostScript file. Two stages: every frame is rendered as a PNG picture into
// a private working folder by the movie exporter's image-sequence format,
// then the pictures are laid out on pages (one per page, a grid, or a
// flipbook sheet of eight numbered strips between cutting lines).
//
// The pages are always painted into a PDF in the working folder first and
// only then delivered (moved to the PDF file, converted to PostScript, or
// handed to the print queue): a cancelled export delivers nothing.
//   constructor -> (dialog: printer settings, InitLayout, SetCopies)
//               -> PrepareExport -> DoExport -> destructor.

#include "export/EX_ExporterBase.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/print/EX_PrintQueue.h"

#include <QPageLayout>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class QTemporaryDir;

class EX_PrinterExporter : public EX_ExporterBase {
public:
    enum Layout : int { kSinglePage = 0, kMultiDrawings = 1, kFlipbook = 2, kBooklet = 3 };
    enum Decoration : int { kNoDecoration = 0, kOutline = 1 };
    static constexpr unsigned long kPrintFormat = 123456;
    static constexpr int kMaxFrameSide = 4000;
    // The cut-line pen: width and dash pattern in pen widths.
    static constexpr int kCutLineWidth = 2;

    EX_PrinterExporter();
    ~EX_PrinterExporter() override;

    // ---- EX_ExporterBase ----
    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override;
    int GetSpportedPostExportOperations() const override { return 0; }
    bool PrepareExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                       VL_DrawingView* view, Settings settings, UT_Dialog* settingsDialog,
                       int postExportOperations) override;
    bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOperations) override;
    using EX_ExporterBase::DoExport;

    void InitLayout(Layout layout, int rows, int columns, Decoration decoration, bool printToFile, QRectF paperRect,
                    QRectF pageRect, QPageLayout::Orientation orientation);
    void SetCopies(int copies, bool collate);

    // The printer the dialog configures (high resolution); owned.
    QPrinter* ExportPrinter() const { return m_printer.get(); }
    // Copies the export printer's settings, then the exporter's copies.
    void GetExportPrinter(QPrinter& target) const;

    // Fits source's aspect into cell at 99%, less inset on each side, centred.
    static void AdjustCellRect(QRectF& target, const QRectF& cell, const QRectF& source, float inset);
    // The size frames are rendered at for a layout on paper of that height.
    static QSize FrameSize(int layout, int rows, int columns, double paperHeight, int sceneWidth, int sceneHeight);

    // Lays out the rendered pictures and delivers the pages.
    bool PrintFile(UT_Progress* progress);
    // The same for the PNG pictures of any folder, in name order; total is
    // the progress range (0: the number of entries).
    bool PrintFolder(const QString& folder, UT_Progress* progress, int total = 0);

    // The working folder of the export under way; empty outside one.
    QString WorkingFolder() const;

    // The PostScript converter (poppler's pdftops) looked for on the PATH;
    // tests may name another program or none.
    static QString PostScriptConverter();
    static void SetPostScriptConverterForTests(const QString* program);

    Layout GetLayout() const { return m_layout; }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    int Copies() const { return m_copies; }
    bool Collate() const { return m_collate; }
    int GetDecoration() const { return m_decoration; }
    bool PrintToFile() const { return m_printToFile; }
    QRectF PaperRect() const { return m_paperRect; }
    QRectF PageRect() const { return m_pageRect; }
    QPageLayout::Orientation Orientation() const { return m_orientation; }

private:
    bool Deliver(const EX_PrintQueue::Job& job, const QString& target);
    void RemoveWorkingFolder();

    EX_QuickTimeExporter m_renderer;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QTemporaryDir> m_workingFolder;
    AS_SceneExportIterator m_range;
    Layout m_layout = kSinglePage;
    int m_rows = 1;
    int m_columns = 1;
    bool m_collate = false;
    int m_copies = 1;
    int m_decoration = kNoDecoration;
    bool m_printToFile = false;
    QRectF m_paperRect;
    QRectF m_pageRect;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
};

// The booklet printer and the image series. It offers only the image
// series (kComicStripImages): every frame of the range as a numbered JPEG
// picture named after the chosen file ("My comic0001.jpg", ...). Booklets
// are not offered, so the print dialog prints none.
class EX_ComicStripExporter : public EX_ExporterBase {
public:
    static constexpr unsigned long kBookletLandscape = 1029;
    static constexpr unsigned long kBookletPortrait = 1031;
    static constexpr unsigned long kComicStripImages = 516;
    // The pictures' codec and spatial quality (0x400 lossless): 90 %.
    static constexpr uint32_t kPictureCodec = EX_FourCC("jpeg");
    static constexpr uint32_t kPictureQuality = 0x3A0;

    EX_ComicStripExporter();
    ~EX_ComicStripExporter() override;
    // Copies the print dialog's printer settings into its own printer.
    virtual void SetExportPrinter(QPrinter* source);
    QPrinter& Printer() { return *m_printer; }

    // ---- EX_ExporterBase: the image series ----
    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override;
    int GetSpportedPostExportOperations() const override { return 0; }
    // Only kComicStripImages; the settings, dialog and operations play no part.
    bool PrepareExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                       VL_DrawingView* view, Settings settings, UT_Dialog* settingsDialog,
                       int postExportOperations) override;
    bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOperations) override;
    using EX_ExporterBase::DoExport;
    // The chosen name must lie in a folder that takes files (a warning
    // otherwise), and pictures of an earlier series under that name are
    // replaced only when the user says so.
    bool CanUseFileNameFor(unsigned long format, const UT_String& path) override;

    // The existing pictures a series named after file would replace.
    static QStringList ExistingPictures(const PL_FileSpec& file);

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<EX_QuickTimeExporter> m_renderer;
};
