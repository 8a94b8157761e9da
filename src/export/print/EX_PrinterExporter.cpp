/*
 * Prints a range of frames by rendering them as numbered pictures into a private temporary folder,
 * painting those onto the pages of an intermediate PDF, and passing that PDF on to a file or a
 * print queue. Layout and copies have to be set before PrepareExport, which derives the picture
 * size from them; DoExport then renders, prints and clears the folder. The working folder, the
 * frame range and the configured printer are the state these steps share. The comic-strip
 * exporter's printer settings are copied at the end.
 */
#include "export/print/EX_PrinterExporter.h"

#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/base/UT_Progress.h"
#include "document/project/CAnimationSetObj.h"
#include "export/print/EX_PrintQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace {

// Has three states: unset means the system is searched, a path means that program is used, and an
// empty string behaves as if no converter were installed.
std::optional<QString>& ConverterOverride()
{
    static std::optional<QString> program;
    return program;
}

UT_String Text(const char* key) { return UT_LoadString(UT_String(key), "Localizable"); }

// Coordinates of the cutting lines are whole device pixels.
int Whole(double v) { return int(v); }

QString ProductName()
{
    const UT_ConfigCore* config = UT_CoreConfig::GetInstance();
    return config ? config->BuildProductNameTextForDisplay().ToQString() : QString();
}

// The critical message of a printer that cannot take the job.
void PrintingAborted(const QString& printer)
{
    const UT_String title = UT_String(ProductName()) + UT_String(" - ") + Text("Double-sided printing");
    const UT_String text =
        UT_FormatMessage(Text("Printing aborted! \nThere was an error. \nThe selected printing device (%S) may be invalid or unsupported.").c_str(),
                         UT_String(printer).c_str());
    UT_MessageBox(UT_MessageHandler::kError, title, text, Text("OK"), UT_String(), UT_String());
}

// Qt's PDF engine reports no failed write: a file cut short (a full disk)
// does not end with the end-of-file line the engine writes last.
bool EndsWhole(const QString& pdf)
{
    // The marker is 6 bytes long and the last 16 are read, so the test is cheap for a file of any
    // size. A file that is missing, unreadable or shorter than 16 bytes counts as incomplete.
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16 || !file.seek(file.size() - 16))
        return false;
    return file.read(16).endsWith("%%EOF\n");
}

} // namespace

// ---------------------------------------------------------------- construction

EX_PrinterExporter::EX_PrinterExporter() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Starting geometry in device pixels of the default printer, valid until InitLayout replaces
    // it.
    m_paperRect = m_printer->paperRect(QPrinter::DevicePixel);
    m_pageRect = m_printer->pageRect(QPrinter::DevicePixel);
    m_orientation = m_printer->pageLayout().orientation();
}

// Covers an export that was prepared but never run.
EX_PrinterExporter::~EX_PrinterExporter() { RemoveWorkingFolder(); }

void EX_PrinterExporter::GetFormatsInfo(std::vector<FormatInfo>& formats) const
{
    FormatInfo info;
    info.formatId = kPrintFormat;
    info.name = Text("Print...");
    info.listed = false;
    info.customizable = false;
    info.launchable = false;
    formats.push_back(info);
}

// Call it before PrepareExport, which reads the layout and grid. The page rectangle must be in
// device pixels at the resolution of m_printer, because PrintFolder paints with it unconverted on
// a printer set to that resolution.
void EX_PrinterExporter::InitLayout(Layout layout, int rows, int columns, Decoration decoration, bool printToFile,
                                    QRectF paperRect, QRectF pageRect, QPageLayout::Orientation orientation)
{
    m_layout = layout;
    m_rows = rows;
    m_columns = columns;
    m_decoration = decoration;
    m_printToFile = printToFile;
    m_paperRect = paperRect;
    m_pageRect = pageRect;
    m_orientation = orientation;
}

// Values are stored as given; PrintFolder raises a count below 1 to 1.
void EX_PrinterExporter::SetCopies(int copies, bool collate)
{
    m_copies = copies;
    m_collate = collate;
}

// Copies the settings one by one onto a printer the caller owns. The queue name is passed on for
// native output alone, and the copy count comes from m_copies rather than from the source printer.
void EX_PrinterExporter::GetExportPrinter(QPrinter& target) const
{
    const QPrinter& p = *m_printer;
    if (p.outputFormat() == QPrinter::NativeFormat)
        target.setPrinterName(p.printerName());
    target.setCollateCopies(p.collateCopies());
    target.setOutputFormat(p.outputFormat());
    target.setOutputFileName(p.outputFileName());
    target.setColorMode(p.colorMode());
    target.setDuplex(p.duplex());
    target.setResolution(p.resolution());
    target.setPageLayout(p.pageLayout());
    target.setPageOrder(p.pageOrder());
    target.setPaperSource(p.paperSource());
    target.setPrintRange(p.printRange());
    target.setFromTo(p.fromPage(), p.toPage());
    target.setFullPage(p.fullPage());
    target.setCopyCount(m_copies);
}

// ---------------------------------------------------------------- geometry

QSize EX_PrinterExporter::FrameSize(int layout, int rows, int columns, double paperHeight, int sceneWidth,
                                    int sceneHeight)
{
    // The empty size returned here makes PrepareExport fail before anything is rendered.
    if (sceneWidth <= 0 || sceneHeight <= 0 || paperHeight <= 0)
        return {};
    // Relates the paper's height to the scene's width, then shrinks by layout. With paper height
    // 6000 and a 2000 x 1000 scene the factor is 3: a single page gives 2000 x 1000, a grid of 2
    // by 3 gives 1000 x 500, and a flipbook gives 750 x 375.
    float s = float(paperHeight) / float(sceneWidth);
    switch (layout) {
    case kSinglePage: s /= 3.0f; break;
    // An empty grid counts as one cell rather than dividing by zero.
    case kMultiDrawings: s /= float(std::max(rows, 1) * std::max(columns, 1)); break;
    case kFlipbook: s *= 0.125f; break;
    default: break;
    }
    int width = int(float(sceneWidth) * s);
    int height = int(float(sceneHeight) * s);
    // The longer side is set to the limit and the other follows from the aspect ratio, so the
    // picture is not distorted beyond rounding.
    if (width > kMaxFrameSide || height > kMaxFrameSide) {
        const float r = float(height) / float(width);
        if (height < width) {
            width = kMaxFrameSide;
            height = int(float(kMaxFrameSide) * r);
        } else {
            height = kMaxFrameSide;
            width = int(float(kMaxFrameSide) / r);
        }
    }
    // A very flat scene may round to 0 on one side; raising it to 1 keeps the size from counting
    // as empty.
    return {std::max(width, 1), std::max(height, 1)};
}

// On entry the target matters for its centre alone; its size is replaced by the largest one that
// fits the cell in the source's proportions, less one percent and the inset. A 200 x 100 source in
// a 400 x 300 cell has scale 2 and becomes 396 x 198, or 392 x 194 with an inset of 4. An empty
// source leaves the target untouched.
void EX_PrinterExporter::AdjustCellRect(QRectF& target, const QRectF& cell, const QRectF& source, float inset)
{
    const QPointF centre = target.center();
    if (source.width() <= 0 || source.height() <= 0)
        return;
    const double scale = std::min(cell.width() / source.width(), cell.height() / source.height());
    const double width = source.width() * scale * 0.99 - inset;
    const double height = source.height() * scale * 0.99 - inset;
    // An inset larger than the scaled picture gives size 0, not a negative rectangle.
    target.setSize(QSizeF(std::max(width, 0.0), std::max(height, 0.0)));
    target.moveCenter(centre);
}

// ---------------------------------------------------------------- export

QString EX_PrinterExporter::WorkingFolder() const
{
    return m_workingFolder ? m_workingFolder->path() : QString();
}

// Can be called repeatedly; without a folder it does nothing.
void EX_PrinterExporter::RemoveWorkingFolder()
{
    if (!m_workingFolder)
        return;
    // remove_all deletes links themselves, never what they point to.
    std::error_code error;
    // The overload with an error code reports a failed deletion without throwing, which matters
    // because the destructor runs this too.
    std::filesystem::remove_all(m_workingFolder->path().toStdString(), error);
    // The folder has just been handled here, so the QTemporaryDir must not try to delete it again
    // when it is reset.
    m_workingFolder->setAutoRemove(false);
    m_workingFolder.reset();
}

bool EX_PrinterExporter::PrepareExport(unsigned long, const PL_FileSpec&, const AS_SceneExportIterator& range,
                                       VL_DrawingView* view, Settings settings, UT_Dialog*, int)
{
    // Kept because PrintFile later needs the frame count for the progress range.
    m_range = range;
    RemoveWorkingFolder();
    // A folder of our own per export, readable by this user only (0700):
    // nobody else's files are in it and nobody else can plant any.
    QString base = UT_CoreConfig::GetConfig(UT_ConfigCore::kString2_TemporaryFolder).ToQString();
    // An unset or uncreatable configured folder falls back to the system's temporary folder.
    if (base.isEmpty() || !QDir().mkpath(base))
        base = QDir::tempPath();
    auto folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("TempPrintingWorkingFolder-XXXXXX")));
    // The pictures get their own subfolder so that pages.pdf, written beside it, is not picked up
    // when the pictures are listed.
    if (!folder->isValid() || !QDir(folder->path()).mkdir(QStringLiteral("frames")))
        return false;
    // From here the member owns the folder. A later failure in this method leaves it in place
    // until the next PrepareExport, DoExport or the destructor removes it.
    m_workingFolder = std::move(folder);

    CAnimationSetObj* project = m_range.GetAnimationSet();
    if (!project)
        return false;
    // The height is asked of m_printer itself, not taken from the m_paperRect stored by
    // InitLayout.
    const QSize size = FrameSize(m_layout, m_rows, m_columns, m_printer->paperRect(QPrinter::DevicePixel).height(),
                                 project->GetCameraWidth(), project->GetCameraHeight());
    if (size.isEmpty())
        return false;
    const PL_FileSpec output(UT_String(QDir(WorkingFolder()).filePath(QStringLiteral("frames/output"))));
    try {
        return m_renderer.PrepareExport(EX_QuickTimeExporter::kImageSequence, output, m_range, view, settings,
                                        size.width(), size.height());
    } catch (const std::exception&) {
        return false;
    }
}

// Printing starts after the renderer reports success. Standard exceptions end in a plain false,
// anything else thrown also shows a message, and both paths still reach the removal of the folder
// below.
bool EX_PrinterExporter::DoExport(UT_Progress* progress, UT_String* report, const int& postExportOperations)
{
    bool printed = false;
    try {
        if (WorkingFolder().isEmpty())
            return false;
        if (m_renderer.DoExport(progress, report, postExportOperations))
            printed = PrintFile(progress);
    } catch (const std::exception&) {
        printed = false;
    } catch (...) {
        UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), Text("The pages could not be printed: an unexpected error stopped the export."),
                      UT_String(), UT_String(), UT_String());
        printed = false;
    }
    // Gone after a failure too: nothing of a stopped export lingers.
    RemoveWorkingFolder();
    return printed;
}

// ---------------------------------------------------------------- printing

bool EX_PrinterExporter::PrintFile(UT_Progress* progress)
{
    if (WorkingFolder().isEmpty())
        return false;
    return PrintFolder(QDir(WorkingFolder()).filePath(QStringLiteral("frames")), progress, m_range.GetTotalNbOfFrames());
}

// Can print a folder of pictures without PrepareExport. The total merely scales the progress
// display; at 0 or less the number of pictures found is used.
bool EX_PrinterExporter::PrintFolder(const QString& folder, UT_Progress* progress, int total)
{
    // The pages go into a PDF of our own first; the intermediate file lives
    // beside the pictures (or in a folder of its own when none is under way).
    std::unique_ptr<QTemporaryDir> scratch;
    QString pagesFolder = WorkingFolder();
    if (pagesFolder.isEmpty()) {
        // The pointer is declared at function level so that this folder, and the PDF in it, lasts
        // until the function returns and is then deleted on whichever path it leaves.
        scratch = std::make_unique<QTemporaryDir>();
        if (!scratch->isValid())
            return false;
        pagesFolder = scratch->path();
    }
    const QString pdf = QDir(pagesFolder).filePath(QStringLiteral("pages.pdf"));

    // The pictures in frame order: the renderer numbers them with leading zeros.
    QStringList pictures;
    // Sorting by name equals frame order as long as the numbers have the same number of digits.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Each entry is mapped to the .png of the same base name, so "a0001.txt" beside
        // "a0001.png" yields the same path twice; the contains() test below keeps one.
        const QString path = QDir(entry.path()).filePath(entry.completeBaseName() + QStringLiteral(".png"));
        const QFileInfo picture(path);
        if (!picture.isFile() || !picture.isReadable())
            continue;
        QImageReader reader(path);
        if (reader.canRead() && !pictures.contains(path))
            pictures.push_back(path);
    }

    // In full-page mode the origin is the paper's corner, so the offset of m_pageRect supplies the
    // margins. This has to come before GetExportPrinter, which copies the page layout.
    m_printer->setFullPage(true);
    m_printer->setPageOrientation(m_orientation);
    QPrinter local(QPrinter::HighResolution);
    GetExportPrinter(local);
    // Read now, because the file name is replaced by the intermediate PDF a few lines below. An
    // empty target later means the print queue.
    const QString target = local.outputFileName();
    // The export printer's own name: the copy drops a queue that went away.
    const QString printerName = m_printer->outputFormat() == QPrinter::NativeFormat ? m_printer->printerName() : QString();
    // Collated copies are painted into the PDF, others are left to the queue. Three copies of two
    // pages give a six-page PDF sent once when collated, or a two-page PDF sent with a count of 3
    // when not.
    const int copiesAsked = m_collate ? 1 : std::max(m_copies, 1);
    local.setCopyCount(copiesAsked);
    local.setOutputFileName(pdf);
    local.setOutputFormat(QPrinter::PdfFormat);
    // Resolution and layout are set once more after the change of format, so that the pixel
    // coordinates of m_pageRect keep their scale.
    local.setResolution(m_printer->resolution());
    local.setPageLayout(m_printer->pageLayout());
    local.setFullPage(true);

    QPainter painter;
    if (!painter.begin(&local)) {
        PrintingAborted(printerName);
        return false;
    }

    const double X = m_pageRect.x(), Y = m_pageRect.y();
    double W = m_pageRect.width(), H = m_pageRect.height();
    // X and Y stay, so the printed area shrinks towards its top left corner: a width of 4000
    // becomes 3800.
    if (m_printToFile) {
        W *= 0.95;
        H *= 0.95;
    }
    const int rows = std::max(m_rows, 1), columns = std::max(m_columns, 1);
    QRectF cell;
    double stripW = 0, stripH = 0;
    switch (m_layout) {
    case kMultiDrawings: cell = QRectF(X, Y, W / columns, H / rows); break;
    case kFlipbook:
        // A flipbook page has two columns of four strips, and the picture takes the right part of
        // its strip. With X = 0 and W = 4000 the picture cell runs from 950 to 1900 within a strip
        // 2000 wide, leaving the left part for the frame number.
        stripW = W * 0.95 * 0.25;
        stripH = H * 0.25;
        cell = QRectF(X + stripW, Y, stripW, stripH);
        painter.setFont(QFont(QStringLiteral("Arial"), 10));
        break;
    default: cell = QRectF(X, Y, W, H); break;
    }
    QPen cutPen(Qt::black, kCutLineWidth, Qt::CustomDashLine);
    // Dash lengths count in pen widths, and the pattern needs an even number of entries: dash,
    // gap, dash, gap and so on.
    cutPen.setDashPattern({60, 20, 20, 20, 20, 20});
    const QPen borderPen;

    if (progress) {
        progress->PeekAndPump();
        progress->SetRange(0, unsigned(total > 0 ? total : pictures.size()), 1);
    }
    auto cancelled = [progress] { return progress && progress->Cancelled(); };

    const int copies = m_collate ? std::max(m_copies, 1) : 1;
    bool stopped = false;
    for (int copy = 0; copy < copies && !stopped; ++copy) {
        // Counters restart for each copy, so every collated copy begins on a new page with frame
        // number 1. j is the row and k the column.
        int counter = 0, j = 0, k = 0;
        // Starts as true so that the first picture is treated as the first on its page and the
        // flipbook's page lines are drawn.
        bool pageFull = true;
        for (int index = 0; index < pictures.size(); ++index) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            QImage image(pictures[index]);
            // A picture that cannot be decoded takes up no cell, no frame number and no progress
            // step.
            if (image.isNull())
                continue;
            ++counter;
            const QRectF source(image.rect());
            QRectF target = cell;
            const bool firstOnPage = pageFull;
            pageFull = false;
            switch (m_layout) {
            case kMultiDrawings:
                // k was advanced after the previous picture, so the wrap to the next row happens
                // here. In a 2 by 2 grid the cells run (0,0), (0,1), (1,0), (1,1); the fifth
                // picture finds k = 2, moves j past the last row and starts again at (0,0).
                if (k == columns) {
                    k = 0;
                    if (++j == rows)
                        j = 0;
                }
                target.moveCenter(QPointF(X + cell.width() * (k + 0.5), Y + cell.height() * (j + 0.5)));
                AdjustCellRect(target, cell, source, 0);
                painter.drawImage(target, image, source);
                pageFull = j == rows - 1 && k == columns - 1;
                break;
            case kFlipbook:
                // The middle line and the outer frame belong to the page, so they are drawn once
                // with its first picture.
                if (firstOnPage) {
                    painter.setPen(cutPen);
                    painter.drawLine(Whole(X + W / 2), Whole(Y), Whole(X + W / 2), Whole(Y + H));
                    painter.drawRect(Whole(X), Whole(Y), Whole(W), Whole(H));
                }
                if (k == 2) {
                    k = 0;
                    if (++j == 4)
                        j = 0;
                }
                // Columns step by half the page width, not by stripW. With X = 0 and W = 4000 the
                // centres lie at 1425 and 3425.
                target.moveCenter(QPointF(Whole(stripW / 2 + cell.x() + k * W / 2), Whole(stripH / 2 + cell.y() + j * stripH)));
                // The inset of one cutting line's width keeps the picture clear of the lines
                // around it.
                AdjustCellRect(target, cell, source, float(kCutLineWidth));
                painter.drawImage(target, image, source);
                pageFull = j == 3 && k == 1;
                break;
            default:
                target.moveCenter(QPointF(X + W / 2, Y + H / 2));
                AdjustCellRect(target, cell, source, 0);
                painter.drawImage(target, image, source);
                pageFull = true;
                break;
            }
            // The outline follows the fitted picture, not its cell, which is why it comes after
            // AdjustCellRect.
            if (m_decoration & kOutline) {
                painter.setPen(borderPen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(target);
            }
            if (m_layout == kFlipbook) {
                painter.setPen(borderPen);
                // Moves the number away from the strip's corner by three percent of the strip's
                // height: 30 pixels for H = 4000.
                const double shift = 0.03 * H / 4;
                const QRectF strip(X + k * W / 2 + shift, Y + j * H / 4 + shift, W / 2, H / 4);
                painter.drawText(strip, Qt::AlignLeft | Qt::AlignTop, QString::number(counter));
                // The line below a row is drawn with the row's first picture, hence once. The
                // fourth row needs none, as the outer frame closes it, and rows that were not
                // started get no line.
                if (k == 0 && j < 3) {
                    painter.setPen(cutPen);
                    const int y = Whole(Y + (j + 1) * H / 4);
                    painter.drawLine(Whole(X), y, Whole(X + W), y);
                }
            }
            if (m_layout == kMultiDrawings || m_layout == kFlipbook)
                ++k;
            if (progress)
                progress->NextStep();
            // A page is added when another picture is waiting, so a full last page is not followed
            // by a blank one.
            if (pageFull && index + 1 < pictures.size())
                local.newPage();
        }
        // The next copy starts on a fresh page even if this one ended part-way down.
        if (copy + 1 < copies && !stopped)
            local.newPage();
    }
    if (progress)
        progress->NextStep();
    // Asking again here also catches a cancellation made while the last picture was being drawn.
    if (stopped || cancelled()) {
        // Nothing of a cancelled job reaches the printer or the file.
        painter.end();
        QFile::remove(pdf);
        return false;
    }
    // Ending the painter is what finishes the PDF, so the check of its last bytes must come
    // second.
    if (!painter.end() || !EndsWhole(pdf)) {
        QFile::remove(pdf);
        UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
                      Text("The pages could not be written completely: the disk may be full."), UT_String(),
                      UT_String(), UT_String());
        return false;
    }
    // The media field stays empty, which leaves the paper choice to the queue's default.
    EX_PrintQueue::Job job;
    job.printer = printerName;
    job.file = pdf;
    job.title = ProductName();
    job.copies = copiesAsked;
    job.collate = m_collate;
    switch (m_printer->duplex()) {
    case QPrinter::DuplexLongSide: job.sides = QStringLiteral("two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: job.sides = QStringLiteral("two-sided-short-edge"); break;
    // Any other duplex setting keeps the job's initial "one-sided".
    default: break;
    }
    job.colour = m_printer->colorMode() == QPrinter::Color;
    const bool delivered = Deliver(job, target);
    // Deliver has returned by now, so the file has been copied, converted or submitted and is no
    // longer needed.
    QFile::remove(pdf);
    return delivered;
}

// A target name decides the route: the suffix "ps" in any case goes through the converter, other
// names receive a copy of the PDF, and an empty name sends the job to the queue.
bool EX_PrinterExporter::Deliver(const EX_PrintQueue::Job& job, const QString& target)
{
    const QString& pdf = job.file;
    if (!target.isEmpty()) {
        if (QFileInfo(target).suffix().compare(QStringLiteral("ps"), Qt::CaseInsensitive) == 0) {
            const QString converter = PostScriptConverter();
            if (converter.isEmpty()) {
                UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
                              Text("PostScript files are made with poppler's pdftops, which is not installed."),
                              UT_String(), UT_String(), UT_String());
                return false;
            }
            QProcess process;
            process.start(converter, {pdf, target});
            // Waits without a time limit. The call also returns false when the converter cannot be
            // started, so that case shares the clean-up of a crash or a non-zero exit code.
            if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
                QFile::remove(target);
                UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
                              Text("The PostScript file could not be written."), UT_String(), UT_String(), UT_String());
                return false;
            }
            return true;
        }
        QFile in(pdf);
        // Writes to a temporary file that takes the target's place in commit().
        QSaveFile out(target);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        const QByteArray bytes = in.readAll();
        // Every byte written and flushed before the copy replaces the old
        // file; a failure leaves that file as it was.
        if (in.error() != QFileDevice::NoError || out.write(bytes) != bytes.size() || !out.flush() ||
            out.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        return out.commit();
    }
    QString error;
    // Job id 0 stands for failure, and the message then names the printer.
    if (EX_PrintQueue::Submit(job, &error) != 0)
        return true;
    PrintingAborted(job.printer);
    return false;
}

QString EX_PrinterExporter::PostScriptConverter()
{
    if (ConverterOverride())
        return *ConverterOverride();
    return QStandardPaths::findExecutable(QStringLiteral("pdftops"));
}

// Null brings back the search; a pointer to an empty string plays the case of a missing converter.
void EX_PrinterExporter::SetPostScriptConverterForTests(const QString* program)
{
    if (program)
        ConverterOverride() = *program;
    else
        ConverterOverride().reset();
}

// ---------------------------------------------------------------- booklets

EX_ComicStripExporter::EX_ComicStripExporter() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

// Defined where QPrinter is a complete type, which deleting it through the unique_ptr requires.
EX_ComicStripExporter::~EX_ComicStripExporter() = default;

// Takes over values and keeps no reference to the source; null leaves the current settings alone.
// Page size and orientation are copied separately, so the source's margins are not carried over.
void EX_ComicStripExporter::SetExportPrinter(QPrinter* source)
{
    if (!source)
        return;
    QPrinter& p = *m_printer;
    p.setPageSize(source->pageLayout().pageSize());
    p.setFullPage(source->fullPage());
    p.setCopyCount(source->copyCount());
    p.setPrinterName(source->printerName());
    p.setOutputFormat(source->outputFormat());
    p.setOutputFileName(source->outputFileName());
    p.setColorMode(source->colorMode());
    p.setDuplex(source->duplex());
    p.setPageOrientation(source->pageLayout().orientation());
    p.setPageOrder(source->pageOrder());
    p.setPaperSource(source->paperSource());
    p.setPrintRange(source->printRange());
    p.setResolution(source->resolution());
    p.setFromTo(source->fromPage(), source->toPage());
}
