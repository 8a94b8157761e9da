// The print and PDF layout exporter: frame sizes and cell fitting as
// tables, then real PDF, PostScript and CUPS output read back with qpdf,
// pdfinfo, pdftoppm and Ghostscript.
#include "ExportTestSupport.h"
#include "PrintTestSupport.h"

#include "export/print/EX_PrinterExporter.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using prtest::ColourBox;
using prtest::FrameColour;

// Letter at 72 dots per inch: one device pixel per point, so pdftoppm at 72
// gives the painter's coordinates back.
const QRectF kPaper(0, 0, 612, 792);
// Half an inch of margin on each side: 612 - 72 = 540 and 792 - 72 = 720. The expected positions
// below therefore start at 36.
const QRectF kPage(36, 36, 540, 720);

// Layout and decoration come as plain numbers so that the tables can hold them: layout 0 is one
// picture per page, 1 the grid, 2 the flipbook. Call it before the export starts.
void Configure(EX_PrinterExporter& e, const QString& file, int layout, int rows, int columns, int decoration,
               bool printToFile)
{
    QPrinter* p = e.ExportPrinter();
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(file);
    p->setPageSize(QPageSize(QPageSize::Letter));
    p->setPageOrientation(QPageLayout::Portrait);
    // Has to agree with kPaper and kPage, which are given in device pixels at this resolution.
    p->setResolution(72);
    e.InitLayout(EX_PrinterExporter::Layout(layout), rows, columns, EX_PrinterExporter::Decoration(decoration),
                 printToFile, kPaper, kPage, QPageLayout::Portrait);
}

// The centre and size of a box, compared within two pixels.
void ExpectBox(const QRect& box, QPointF centre, QSizeF size, const char* what)
{
    // An empty box means the colour was not found; stopping here avoids four more failures that
    // say nothing new.
    ASSERT_FALSE(box.isEmpty()) << what;
    const QRectF b(box);
    EXPECT_NEAR(b.center().x() + 0.5, centre.x(), 2.0) << what;
    EXPECT_NEAR(b.center().y() + 0.5, centre.y(), 2.0) << what;
    EXPECT_NEAR(b.width(), size.width(), 2.5) << what;
    EXPECT_NEAR(b.height(), size.height(), 2.5) << what;
}

// GoogleTest builds a new fixture for each test, so the fixed folder name "frames" and the output
// names do not clash between tests.
class PrintFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Pictures(int count)
    {
        prtest::MakePictures(dir.filePath("frames"), count);
        return dir.filePath("frames");
    }
    QString Out(const char* name) { return dir.filePath(name); }
    // Declared before the handler, which keeps its address: members are built in this order and
    // destroyed in reverse.
    extest::Messages messages;
    UT_MsgHandlerSetter handler{&messages};
};

} // namespace

TEST(PrinterExporter, FrameSizeFollowsTheLayoutAndStaysWithin4000)
{
    // The scale is paper width / scene width, divided by 3 for layout 0, by 8 for layout 2 and by
    // the number of cells for layout 1. Fractions are cut, not rounded: 6600 / 640 / 8 gives a
    // height of 618.75, hence 618. A result over 4000 shrinks both sides together, so 5000 x 3750
    // becomes 4000 x 3000.
    struct Row {
        int layout, rows, columns;
        double paper;
        int sceneW, sceneH, w, h;
    } rows[] = {
        {0, 1, 1, 6600, 640, 480, 2200, 1650},   // s = 6600 / 640 / 3
        {2, 1, 1, 40000, 640, 480, 4000, 3000},  // 5000 x 3750 capped on the width
        {2, 1, 1, 6600, 640, 480, 825, 618},     // s = 6600 / 640 / 8
        {1, 2, 3, 6600, 640, 480, 1100, 825},    // s / (rows x columns)
        {0, 1, 1, 40000, 480, 640, 3000, 4000},  // taller than wide: capped on the height
        {1, 0, 0, 1000, 100, 100, 1000, 1000},   // an empty grid counts as one cell
        {3, 1, 1, 500, 100, 50, 500, 250},       // other layouts keep s
    };
    for (const Row& r : rows) {
        const QSize s = EX_PrinterExporter::FrameSize(r.layout, r.rows, r.columns, r.paper, r.sceneW, r.sceneH);
        EXPECT_EQ(s, QSize(r.w, r.h)) << "layout " << r.layout << " paper " << r.paper;
    }
}

TEST(PrinterExporter, AdjustCellRectKeepsTheAspectAt99PercentCentred)
{
    // The source is scaled to fit, reduced to 99%, and then loses the inset once from each side
    // length. In the last row 40 x 30 fits as 100 x 75, becomes 99 x 74.25 and, less 2, 97 x
    // 72.25; centring in 100 x 200 gives x = 1.5 and y = 63.875.
    struct Row {
        QRectF cell, source;
        float inset;
        QRectF expected;
    } rows[] = {
        // A square in a landscape cell stays square, 99% of the cell height.
        {{0, 0, 200, 100}, {0, 0, 50, 50}, 0, {50.5, 0.5, 99, 99}},
        {{10, 20, 400, 300}, {0, 0, 40, 30}, 0, {12, 21.5, 396, 297}},
        {{0, 0, 100, 200}, {0, 0, 40, 30}, 2, {1.5, 63.875, 97, 72.25}},
    };
    for (const Row& r : rows) {
        QRectF target = r.cell;
        EX_PrinterExporter::AdjustCellRect(target, r.cell, r.source, r.inset);
        EXPECT_NEAR(target.x(), r.expected.x(), 1e-3);
        EXPECT_NEAR(target.y(), r.expected.y(), 1e-3);
        EXPECT_NEAR(target.width(), r.expected.width(), 1e-3);
        EXPECT_NEAR(target.height(), r.expected.height(), 1e-3);
    }
}

TEST(PrinterExporter, OffersOneUnlistedPrintFormat)
{
    EX_PrinterExporter e;
    std::vector<EX_ExporterBase::FormatInfo> formats;
    e.GetFormatsInfo(formats);
    // Asserted, because the checks below index the first entry.
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].formatId, 123456u);
    EXPECT_TRUE(formats[0].extension.empty());
    EXPECT_FALSE(formats[0].customizable || formats[0].launchable);
    EXPECT_EQ(e.GetSpportedPostExportOperations(), 0);
}

TEST_F(PrintFolder, OnePagePerFrameCentredAt99PercentWithOrWithoutOutlines)
{
    struct Row {
        bool printToFile;
        int decoration;
    } rows[] = {{false, 0}, {true, 0}, {false, 1}};
    const QString frames = Pictures(3);
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "to file " << r.printToFile << " outline " << r.decoration);
        // Each row writes its own file, so a row cannot pass on the output of the one before.
        const QString pdf = Out(r.decoration ? "outline.pdf" : r.printToFile ? "file.pdf" : "single.pdf");
        EX_PrinterExporter e;
        Configure(e, pdf, 0, 1, 1, r.decoration, r.printToFile);
        ASSERT_TRUE(e.PrintFolder(frames, nullptr));
        EXPECT_TRUE(prtest::QpdfAccepts(pdf));
        ASSERT_EQ(prtest::PdfPages(pdf), 3);
        const std::vector<QImage> pages = prtest::RenderPdf(pdf, 72);
        ASSERT_EQ(pages.size(), 3u);
        // 95% of the page when printing to a file, anchored at its top left.
        const double W = r.printToFile ? 540 * 0.95 : 540, H = r.printToFile ? 720 * 0.95 : 720;
        // The pictures are 4:3, so the width decides: 540 / 40 = 13.5 against 720 / 30 = 24. The
        // frame is then 534.6 x 400.95 around (306, 396). Printing to a file gives 513 / 40 =
        // 12.825 and the centre (292.5, 378).
        const double scale = std::min(W / 40, H / 30);
        for (int i = 0; i < 3; ++i) {
            ExpectBox(ColourBox(pages[i], FrameColour(i)), {36 + W / 2, 36 + H / 2},
                      {40 * scale * 0.99, 30 * scale * 0.99}, "frame");
            // An outline one pixel wide around 534 x 401 has about 1870 dark pixels, so 1500
            // leaves room for gaps and blending. Without an outline a few stray dark pixels are
            // tolerated.
            const int dark = prtest::DarkPixels(pages[i], pages[i].rect());
            if (r.decoration)
                EXPECT_GT(dark, 1500) << "the outline around the picture";
            else
                EXPECT_LT(dark, 20);
        }
    }
}

TEST_F(PrintFolder, GridOfTwoRowsAndThreeColumnsFillsPagesRowByRow)
{
    const QString pdf = Out("grid.pdf");
    EX_PrinterExporter e;
    Configure(e, pdf, 1, 2, 3, 0, false);
    ASSERT_TRUE(e.PrintFolder(Pictures(7), nullptr));
    EXPECT_TRUE(prtest::QpdfAccepts(pdf));
    const std::vector<QImage> pages = prtest::RenderPdf(pdf, 72);
    ASSERT_EQ(pages.size(), 2u);
    // Cells are 180 x 360 and the width decides again: the scale is 4.5 and a picture measures
    // 178.2 x 133.65.
    const double cw = 540.0 / 3, ch = 720.0 / 2, scale = std::min(cw / 40, ch / 30);
    for (int i = 0; i < 7; ++i) {
        // Cells fill from left to right, then down. Frame index 4 is row 1, column 1, centred at
        // (306, 576); index 6 starts page two at (126, 216).
        const int cellIndex = i % 6, j = cellIndex / 3, k = cellIndex % 3;
        SCOPED_TRACE(::testing::Message() << "frame " << i + 1);
        ExpectBox(ColourBox(pages[i / 6], FrameColour(i)), {36 + cw * (k + 0.5), 36 + ch * (j + 0.5)},
                  {40 * scale * 0.99, 30 * scale * 0.99}, "cell");
        // With two pages, 1 - i / 6 is the other one: a frame must not be printed on both.
        EXPECT_TRUE(ColourBox(pages[1 - i / 6], FrameColour(i)).isEmpty());
    }
}

TEST_F(PrintFolder, FlipbookPrintsEightNumberedStripsBetweenCuttingLines)
{
    const QString pdf = Out("flipbook.pdf");
    EX_PrinterExporter e;
    Configure(e, pdf, 2, 1, 1, 0, false);
    ASSERT_TRUE(e.PrintFolder(Pictures(9), nullptr));
    EXPECT_TRUE(prtest::QpdfAccepts(pdf));
    const std::vector<QImage> pages = prtest::RenderPdf(pdf, 72);
    ASSERT_EQ(pages.size(), 2u);
    // A picture gets a quarter of 95% of the page width and a quarter of its height, 128.25 x 180.
    // The scale is 3.20625, and after the 99% and the inset of 2 it measures about 125 x 93.2.
    const double W = 540, H = 720, w = W * 0.95 * 0.25, h = H * 0.25;
    const double scale = std::min(w / 40, h / 30);
    const QSizeF size(40 * scale * 0.99 - 2, 30 * scale * 0.99 - 2);
    for (int i = 0; i < 9; ++i) {
        // Eight strips to a page, two in a row. The left column has its picture centred at x =
        // 228, the right one at x = 498; the first row is centred at y = 126 and each further row
        // lies 180 lower.
        const int strip = i % 8, j = strip / 2, k = strip % 2;
        SCOPED_TRACE(::testing::Message() << "strip " << i + 1);
        // The picture sits in the right half of its strip: the left is for binding.
        ExpectBox(ColourBox(pages[i / 8], FrameColour(i)),
                  {double(int(w / 2 + 36 + w + k * W / 2)), double(int(h / 2 + 36 + j * h))}, size, "picture");
        // The number at the strip's top-left corner.
        const QRect number(int(36 + k * W / 2 + 0.03 * h), int(36 + j * h + 0.03 * h), 30, 16);
        // Counts ink in a 30 x 16 box, at (41, 41) for the first strip. This shows that something
        // is printed there, not which digits.
        EXPECT_GT(prtest::DarkPixels(pages[i / 8], number), 5);
    }
    // Page two: strip 9 alone, no number beside it.
    EXPECT_EQ(prtest::DarkPixels(pages[1], QRect(int(36 + W / 2 + 0.03 * h), int(36 + 0.03 * h), 30, 16)), 0);

    // Dashed: a cutting line has ink and gaps along it.
    auto dashed = [](const QImage& page, bool vertical, int at, int from, int to) {
        int ink = 0, gap = 0;
        for (int t = from; t < to; ++t) {
            bool dark = false;
            // Looks one pixel to either side as well, because rendering can place a thin line next
            // to its computed position.
            for (int d = -1; d <= 1; ++d)
                dark |= prtest::Dark(vertical ? page.pixel(at + d, t) : page.pixel(t, at + d));
            (dark ? ink : gap) += 1;
        }
        // Both limits are needed: a solid line fails for lack of gaps, an empty stretch for lack
        // of ink. From 40 to 300 that means more than 86 inked and more than 26 blank positions.
        return ink > (to - from) / 3 && gap > (to - from) / 10;
    };
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(::testing::Message() << "page " << p + 1);
        EXPECT_TRUE(dashed(pages[p], true, int(36 + W / 2), 40, 750)) << "centre line";
        EXPECT_TRUE(dashed(pages[p], false, 36, 40, 570)) << "outline, top";
        EXPECT_TRUE(dashed(pages[p], true, 36, 40, 750)) << "outline, left";
        EXPECT_TRUE(dashed(pages[p], false, 36 + 720, 40, 570)) << "outline, bottom";
        // The line under row 0 on both pages; rows 1 and 2 only on the full page.
        EXPECT_TRUE(dashed(pages[p], false, int(36 + H / 4), 40, 300));
        // These lines lie at y = 396 and y = 576. Page two has a single strip in row 0, so they
        // must be absent there, which the comparison with p == 0 demands.
        for (int row = 2; row <= 3; ++row)
            EXPECT_EQ(dashed(pages[p], false, int(36 + row * H / 4), 40, 300), p == 0) << "line under row " << row - 1;
    }
}

TEST_F(PrintFolder, CollatedCopiesRepeatTheWholeSequence)
{
    // Collated, the exporter writes the pages of all copies itself: 3 copies of 2 frames make 6
    // pages. Uncollated, the file holds the sequence once, whatever the number of copies.
    struct Row {
        bool collate;
        std::vector<int> order;
    } rows[] = {{true, {0, 1, 0, 1, 0, 1}}, {false, {0, 1}}};
    const QString frames = Pictures(2);
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "collate " << r.collate);
        const QString pdf = Out(r.collate ? "collated.pdf" : "plain.pdf");
        EX_PrinterExporter e;
        Configure(e, pdf, 0, 1, 1, 0, true);
        e.SetCopies(3, r.collate);
        ASSERT_TRUE(e.PrintFolder(frames, nullptr));
        // Half the usual resolution is enough, as only the presence of a colour is checked and not
        // its position.
        const std::vector<QImage> pages = prtest::RenderPdf(pdf, 36);
        // Also keeps the index into r.order in range.
        ASSERT_EQ(pages.size(), r.order.size());
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_FALSE(ColourBox(pages[p], FrameColour(r.order[p])).isEmpty()) << "page " << p + 1;
    }
}

TEST_F(PrintFolder, CancellingWhilePagesArePaintedWritesNothing)
{
    const QString pdf = Out("cancelled.pdf");
    EX_PrinterExporter e;
    Configure(e, pdf, 0, 1, 1, 0, true);
    // The cancel comes partway through, with pictures still left of the five.
    extest::Progress progress(2);
    EXPECT_FALSE(e.PrintFolder(Pictures(5), &progress));
    // A cancelled run must not leave a partial file under the chosen name either.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintFolder, PostScriptRendersWithGhostscriptLikeThePdf)
{
    const QString frames = Pictures(2);
    EX_PrinterExporter a, b;
    Configure(a, Out("layout.pdf"), 1, 1, 2, 1, true);
    // Configure() asks for PDF in both cases; the .ps ending of the file name is what makes the
    // exporter write PostScript.
    Configure(b, Out("layout.ps"), 1, 1, 2, 1, true);
    ASSERT_TRUE(a.PrintFolder(frames, nullptr));
    ASSERT_TRUE(b.PrintFolder(frames, nullptr));
    QFile ps(Out("layout.ps"));
    ASSERT_TRUE(ps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ps.read(4) == "%!PS");
    // Both files go through the same renderer, so differences between renderers do not count as
    // differences between the files.
    const std::vector<QImage> fromPdf = prtest::RenderGhostscript(Out("layout.pdf"), 36);
    const std::vector<QImage> fromPs = prtest::RenderGhostscript(Out("layout.ps"), 36);
    ASSERT_EQ(fromPdf.size(), 1u);
    ASSERT_EQ(fromPs.size(), 1u);
    // The loop below reads both images at the same coordinates, so their sizes have to match
    // first.
    ASSERT_EQ(fromPdf[0].size(), fromPs[0].size());
    int differing = 0;
    for (int y = 0; y < fromPdf[0].height(); ++y)
        for (int x = 0; x < fromPdf[0].width(); ++x)
            differing += !prtest::Near(fromPdf[0].pixel(x, y), QColor(fromPs[0].pixel(x, y)), 16);
    // At most one pixel in 200 may differ: a Letter page at 36 dots per inch has 306 x 396 pixels,
    // which allows about 600.
    EXPECT_LT(differing, fromPdf[0].width() * fromPdf[0].height() / 200);
    // Two blank pages would also match each other; finding both frame colours rules that out.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(ColourBox(fromPs[0], FrameColour(i)).isEmpty());
}

TEST_F(PrintFolder, PostScriptWithoutTheConverterSaysSo)
{
    const QString none;
    // The override takes a pointer, so the string has to live until the nullptr below ends it. The
    // check in between is an EXPECT, since an ASSERT would leave the test with the override still
    // set for later ones.
    EX_PrinterExporter::SetPostScriptConverterForTests(&none);
    EX_PrinterExporter e;
    Configure(e, Out("none.ps"), 0, 1, 1, 0, true);
    EXPECT_FALSE(e.PrintFolder(Pictures(1), nullptr));
    EX_PrinterExporter::SetPostScriptConverterForTests(nullptr);
    EXPECT_FALSE(QFile::exists(Out("none.ps")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("pdftops"), std::string::npos);
}

TEST(PrinterExporterRun, RendersEveryFrameThenRemovesItsWorkingFolder)
{
    extest::TwoScenes scenes;
    QTemporaryDir out;
    const QString pdf = out.filePath("scenes.pdf");
    // A witness for the removal of the working folder: the link made below leads to the directory
    // holding this file, so a removal that followed links would delete it.
    QFile outside(out.filePath("keep.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("kept");
    outside.close();

    // With -1 the progress does not cancel; with 0 it does so from the start. Both rows use the
    // same PDF path, and the file of the first run is still there in the second, so the PDF is
    // checked only after a printed run.
    struct Row {
        int cancelFrom;
        bool printed;
    } rows[] = {{-1, true}, {0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "cancel from " << r.cancelFrom);
        EX_PrinterExporter e;
        Configure(e, pdf, 0, 1, 1, 0, true);
        ASSERT_TRUE(e.PrepareExport(0, PL_FileSpec(), scenes.WholeAnimation(), nullptr,
                                    EX_ExporterBase::kDefaultSettings, nullptr, 0));
        // Kept in a variable because the exporter forgets the path once DoExport() has run.
        const QString folder = e.WorkingFolder();
        ASSERT_FALSE(folder.isEmpty());
        // The rendered frames lie here until printed, so other users must not be able to read or
        // change the folder.
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
        // A link inside the folder goes with it; what it points to stays.
        ASSERT_TRUE(QFile::link(out.path(), QDir(folder).filePath("link")));
        extest::Progress progress(r.cancelFrom);
        EXPECT_EQ(e.DoExport(&progress, nullptr, 0), r.printed);
        // Holds for the cancelled run as well as the printed one.
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(e.WorkingFolder().isEmpty());
        EXPECT_TRUE(QFile::exists(outside.fileName()));
        if (r.printed) {
            EXPECT_TRUE(prtest::QpdfAccepts(pdf));
            EXPECT_EQ(prtest::PdfPages(pdf), scenes.WholeAnimation().GetTotalNbOfFrames());
        }
    }
}

TEST(PrinterExporterCups, CopiesAreAskedOfTheQueueOnlyWithoutCollation)
{
    prtest::PrivateCups cups;
    ASSERT_TRUE(cups.Ready()) << "a private CUPS scheduler with one queue";
    QTemporaryDir dir;
    prtest::MakePictures(dir.filePath("frames"), 2);
    // Copies must be multiplied in one place only. Collated, the job already holds 3 x 2 = 6 pages
    // and asks for one copy; uncollated, it holds 2 pages and asks the queue for 3. Doing both
    // would print nine copies.
    struct Row {
        bool collate;
        int copiesAsked, pages;
    } rows[] = {{true, 1, 6}, {false, 3, 2}};
    int jobs = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "collate " << r.collate);
        EX_PrinterExporter e;
        QPrinter* p = e.ExportPrinter();
        p->setOutputFormat(QPrinter::NativeFormat);
        p->setPrinterName("vzq");
        // Qt keeps the previous printer when it does not know the name, so reading the name back
        // proves that the private queue was found.
        ASSERT_EQ(p->printerName(), QString("vzq"));
        // The rectangles come from the printer, as the queue decides its own resolution and
        // margins; kPaper and kPage hold only at 72 dots per inch.
        e.InitLayout(EX_PrinterExporter::kSinglePage, 1, 1, EX_PrinterExporter::kNoDecoration, false,
                     p->paperRect(QPrinter::DevicePixel), p->pageRect(QPrinter::DevicePixel), QPageLayout::Portrait);
        e.SetCopies(3, r.collate);
        ASSERT_TRUE(e.PrintFolder(dir.filePath("frames"), nullptr));
        prtest::PrivateCups::Job job;
        // The counter picks the job belonging to this row, so the second row does not read the
        // first row's job again.
        ASSERT_TRUE(cups.WaitJob(job, jobs++));
        EXPECT_EQ(prtest::PrivateCups::Copies(job), r.copiesAsked);
        EXPECT_EQ(prtest::PrivateCups::NoCollate(job), !r.collate);
        EXPECT_EQ(prtest::PdfPages(job.pdf), r.pages);
    }
    // A queue that went away after it was chosen: the job is refused and the
    // user told which printer.
    extest::Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    EX_PrinterExporter e;
    e.ExportPrinter()->setOutputFormat(QPrinter::NativeFormat);
    // The name has to be set while the queue still exists, otherwise Qt would not take it; the
    // queue is deleted only afterwards.
    e.ExportPrinter()->setPrinterName("vzq");
    // The -h option sends the request to the private scheduler, so no queue of the system is
    // touched; -x deletes the queue.
    ASSERT_EQ(prtest::Tool("lpadmin", {"-h", cups.Socket(), "-x", "vzq"}).exitCode, 0);
    EXPECT_FALSE(e.PrintFolder(dir.filePath("frames"), nullptr));
    // One message and no more; the assertion also guards the indexing below.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.types[0], UT_MessageHandler::kError);
    EXPECT_NE(messages.shown[0].find("Printing aborted!"), std::string::npos);
    EXPECT_NE(messages.shown[0].find("(vzq)"), std::string::npos);
}
