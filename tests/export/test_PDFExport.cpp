// The vector PDF of a drawing: page geometry, colours, gradients, lines and
// texts through a recording canvas; the real file through libharu, read back
// with qpdf, pdfinfo and pdftoppm against the software renderer's picture.
#include "render/SoftwareTestSupport.h"

#include "export/EX_Export.h"
#include "export/pdf/PDFExport.h"
#include "export/pdf/PDF_Framework.h"
#include "support/PreferencesTestEnv.h"
#include "vector/text/GR_TextLayer.h"
#include "support/RunQueueClock.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Every call, with the points of the paths between fills.
struct Recorder : PDF_Canvas {
    // The first two numbers are the page size and the other four are the corners of the field's
    // box on the page, in the order NewPage receives them.
    struct Page {
        int w = 0, h = 0, fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
    } page;
    // The colour stays at -1 for a gradient fill, so a test that expects a plain colour cannot
    // pass by accident on a gradient.
    struct Fill {
        QString gradient; // empty: a plain fill
        int r = -1, g = -1, b = -1, a = -1;
        std::vector<std::pair<int, int>> points;
    };
    struct Stroke {
        double width = -1;
        int r = -1, g = -1, b = -1;
    };
    // Reports success without touching the disk, so the file name given to ExportTo is never
    // created.
    bool Open(const QString&) override { return true; }
    void NewPage(int w, int h, int a, int b, int c, int d) override { page = {w, h, a, b, c, d}; }
    bool Close() override { return true; }
    // Colours and width are state, as in PDF itself: the setters store them, and FillLine and
    // StrokeLine copy whatever is current at that moment.
    void SetFillColor(int r, int g, int b, int a) override { fill = {r, g, b, a}; }
    void SetLineColor(int r, int g, int b, int) override { line = {r, g, b}; }
    // A path may consist of several outlines. Starting a new one does not clear the list, so a
    // fill records the points of all outlines since the last EndLine.
    void SetLineStart(int x, int y) override { points.push_back({x, y}); }
    void AddLineSegment(int x, int y) override { points.push_back({x, y}); }
    // Keeps the first pair of coordinates and drops the other four, so positions measured from the
    // recorded points leave those out.
    void AddCubicCurveSegment(int x, int y, int, int, int, int) override { points.push_back({x, y}); }
    void CloseLine() override {}
    // Ends the path, so fills must be recorded before this call; they copy the points for that
    // reason.
    void EndLine() override { points.clear(); }
    void StrokeLine() override { strokes.push_back({width, line[0], line[1], line[2]}); }
    void FillLine() override { fills.push_back({QString(), fill[0], fill[1], fill[2], fill[3], points}); }
    void SetLineWidth(double w) override { width = w; }
    // Only the latest cap and join are kept, not one per stroke, which is enough for drawings with
    // a single line.
    void SetLineCap(int c) override { cap = c; }
    void SetLineJoin(int j) override { join = j; }
    void DefineGradientFill(const QString& name, int kind, const std::vector<PDF_GradientStop>& stops) override
    {
        defined.push_back({name, kind, int(stops.size())});
    }
    // Takes the points like a plain fill but ignores the matrix, so where the gradient lies is not
    // tested through this recorder.
    void FillWithGradient(const QString& name, const float*) override
    {
        Fill f;
        f.gradient = name;
        f.points = points;
        fills.push_back(f);
    }

    struct Defined {
        QString name;
        int kind, stops;
    };
    std::array<int, 4> fill{};
    std::array<int, 3> line{};
    double width = -1;
    int cap = -1, join = -1;
    std::vector<std::pair<int, int>> points;
    std::vector<Fill> fills;
    std::vector<Stroke> strokes;
    std::vector<Defined> defined;
};

// A drawing together with its palette, in drawing units. Tests add shapes, then call Export, which
// may be repeated on the same drawing with different palettes.
struct Drawing {
    // Works because pal is declared before palette: members are initialised in the order of
    // declaration, whatever the initialiser list says.
    Drawing() : palette(pal.palette) {}
    const GR_Contour* Rect(double x0, double y0, double x1, double y1, const CM_ColorId_t& id)
    {
        // The ring only outlines the area. Paint then colours the region around the given point,
        // so the centre is used: corners (-1000, -1000) and (-500, -500) give (-750, -750).
        rt::AddRing(art.layer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        return art.Paint(GR_Point2d((x0 + x1) / 2, (y0 + y1) / 2), GR_Color::CreateWith(id));
    }
    Recorder Export(CM_PaletteList* palettes)
    {
        // A new recorder and a new exporter for each call, so the counts in a test belong to one
        // export.
        Recorder r;
        PDFExport pdf;
        pdf.setPaletteList(palettes);
        pdf.setSceneId(0);
        EXPECT_TRUE(pdf.ExportTo(r, &art.drawing, QStringLiteral("x.pdf"), 12.0));
        return r;
    }
    rt::Palettes pal;
    // Points at the palette inside pal and shortens the calls in the tests.
    CM_Palette* palette;
    sw::Art art;
};

TEST(PDFExport, ThePageHoldsTheFieldAndGrowsToTheDrawing)
{
    struct Row {
        double left, bottom; // the drawing's lower left corner
        Recorder::Page page;
    };
    // The field is 5000 by 3750 units on a page of 864 by 648 points, which is 0.1728 points a
    // unit, with edges at 2500 and 1875 from the centre. In the last row the bottom lies 1000
    // units below the field: 648 + 172.8 = 820.8, recorded as 820, and the field's box starts at
    // 172 instead of 0.
    const Row rows[] = {
        {-2000, -1000, {864, 648, 0, 0, 864, 648}},
        // 1000 units past the field's left edge: 172.8 points more.
        {-3500, -1000, {1036, 648, 172, 0, 1036, 648}},
        {-2000, -2875, {864, 820, 0, 172, 864, 820}},
    };
    for (const Row& row : rows) {
        Drawing d;
        const CM_Color* red = rt::AddColour(d.palette, CM_Rgba(255, 0, 0, 255));
        // The upper right corner stays inside the field, so the page can grow only to the left or
        // downwards.
        d.Rect(row.left, row.bottom, 1000, 1000, red->GetColorId());
        const Recorder r = d.Export(&d.pal.list);
        EXPECT_EQ(r.page.w, row.page.w) << row.left;
        EXPECT_EQ(r.page.h, row.page.h) << row.bottom;
        EXPECT_EQ(std::tie(r.page.fx0, r.page.fy0, r.page.fx1, r.page.fy1),
                  std::tie(row.page.fx0, row.page.fy0, row.page.fx1, row.page.fy1))
            << row.left << " " << row.bottom;
        ASSERT_EQ(r.fills.size(), 1u);
        EXPECT_EQ(std::tie(r.fills[0].r, r.fills[0].g, r.fills[0].b), std::make_tuple(255, 0, 0));
    }
}

TEST(PDFExport, ColoursNotFoundAreRedAndTexturesYellow)
{
    Drawing d;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::green);
    auto* texture = new CM_Texture(d.palette->GetCurrentStyleId(), UT_String("grass"), image, true);
    d.palette->AddColor(texture);
    d.Rect(-1000, -1000, -500, -500, texture->GetColorId());
    // An id that was not added to the palette, so looking it up has to fail.
    d.Rect(500, 500, 1000, 1000, CM_ColorId_t(987654321));
    struct Row {
        bool withPalettes;
        std::array<int, 3> texture, unknown;
    };
    // Without a palette list the texture cannot be looked up either, so both squares take the red
    // used for unknown colours.
    for (const Row& row : {Row{true, {255, 255, 0}, {255, 0, 0}}, Row{false, {255, 0, 0}, {255, 0, 0}}}) {
        const Recorder r = d.Export(row.withPalettes ? &d.pal.list : nullptr);
        ASSERT_EQ(r.fills.size(), 2u);
        // The squares are told apart by position, so the order in which they are filled does not
        // matter. The texture's edge at -500 lands at 432 - 86.4 = 345.6, and the other square
        // starts at 432 + 86.4 = 518.4.
        for (const Recorder::Fill& f : r.fills) {
            // The texture square lies left of the origin: page x below 432.
            const bool isTexture = f.points.front().first < 432;
            const auto want = isTexture ? row.texture : row.unknown;
            EXPECT_EQ((std::array<int, 3>{f.r, f.g, f.b}), want) << row.withPalettes << isTexture;
        }
    }
}

TEST(PDFExport, OneGradientIsDefinedOnceAndFilledTwice)
{
    Drawing d;
    const CM_Rgba end(0, 0, 255, 255);
    const CM_Color* g = rt::AddColour(d.palette, CM_Rgba(255, 0, 0, 255), CM_Color::RadialGradient, &end);
    // Two separate squares with the same colour id: the definition is shared, but each square is
    // filled by itself.
    d.Rect(-1000, -1000, -500, -500, g->GetColorId());
    d.Rect(500, 500, 1000, 1000, g->GetColorId());
    const Recorder r = d.Export(&d.pal.list);
    ASSERT_EQ(r.defined.size(), 1u);
    // The gradient's name is the colour id as text, which is what lets the second square find the
    // definition made for the first.
    EXPECT_EQ(r.defined[0].name, g->GetColorId().AsString().ToQString());
    EXPECT_EQ(r.defined[0].name.size(), 16);
    EXPECT_EQ(r.defined[0].kind, 1);
    // One stop for the start colour and one for the end colour.
    EXPECT_EQ(r.defined[0].stops, 2);
    ASSERT_EQ(r.fills.size(), 2u);
    EXPECT_EQ(r.fills[0].gradient, r.defined[0].name);
    EXPECT_EQ(r.fills[1].gradient, r.defined[0].name);
}

TEST(PDFExport, PencilLinesAreTwiceTheirThicknessWide)
{
    struct Row {
        GR_LineStyle::LineType type;
        float thickness;
        // The width expected on the page in points; -1 marks a line that must not be drawn.
        double width;
    };
    // The thickness is half the width, as on screen: 10 units each side are
    // 3.456 points; a thin pencil line keeps its fraction of a point; a
    // hairline is one point.
    for (const Row& row : {Row{GR_LineStyle::ThickLine, 10.0f, 3.456}, Row{GR_LineStyle::ThickLine, 40.0f, 13.824},
                           Row{GR_LineStyle::ThickLine, 2.5f, 0.864}, Row{GR_LineStyle::Hairline, 10.0f, 1.0},
                           Row{GR_LineStyle::ThinLine, 10.0f, -1.0}}) {
        Drawing d;
        const CM_Color* blue = rt::AddColour(d.palette, CM_Rgba(0, 0, 255, 255));
        d.art.Line({{-100, 0}, {100, 30}}, GR_LineStyle(row.type, blue->GetColorId(), row.thickness, true));
        const Recorder r = d.Export(&d.pal.list);
        // The comparison is made on the table's marker, not on a measured width, and skips the
        // checks below, which need a stroke.
        if (row.width < 0) {
            EXPECT_TRUE(r.strokes.empty()) << "a thin line is not drawn";
            continue;
        }
        ASSERT_EQ(r.strokes.size(), 1u) << int(row.type);
        // The line type decides how the thickness counts. At 40 units a thick line is 2 x 40 x
        // 0.1728 = 13.824 points and at 2.5 units 0.864, while the hairline stays at 1 although
        // its row has a thickness of 10.
        EXPECT_NEAR(r.strokes[0].width, row.width, 1e-9) << int(row.type) << " " << row.thickness;
        EXPECT_EQ((std::array<int, 3>{r.strokes[0].r, r.strokes[0].g, r.strokes[0].b}),
                  (std::array<int, 3>{0, 0, 255}));
        // In PDF the value 1 means round for both the line cap and the line join.
        EXPECT_EQ(std::tie(r.cap, r.join), std::make_tuple(1, 1));
    }
}

TEST(PDFExport, TextOutlinesArePlacedByTheTextTransform)
{
    // The leftmost page point of the text's outlines, the text moved by dx units.
    auto leftmost = [](double dx) {
        // Each call builds a new drawing, so the two measurements differ in the translation alone.
        Drawing d;
        const CM_Color* ink = rt::AddColour(d.palette, CM_Rgba(0, 0, 0, 255));
        auto* text = new GR_TextLayer;
        text->setSize(200);
        text->setFillColor(ink->GetColorId().Value());
        text->insertCharacter('H');
        text->setTransform(GR_Matrix2x3::CreateTranslate(GR_Vector2d(dx, 0)));
        auto* node = new GR_TextNode(text);
        EXPECT_TRUE(d.art.drawing.InsertTextNodeAt(UT_NodePosition{0, 0}, *node));
        const Recorder r = d.Export(&d.pal.list);
        // The largest int stands for "no point seen". If the text produced no outlines, it is
        // returned as it is, and the ASSERT below stops the test before it takes part in a
        // subtraction.
        int left = std::numeric_limits<int>::max();
        for (const Recorder::Fill& f : r.fills)
            for (const auto& p : f.points)
                left = std::min(left, p.first);
        // EXPECT, because the lambda returns a value; the check for the largest int is what ends
        // the test.
        EXPECT_FALSE(r.fills.empty()) << "the glyph's outlines";
        return left;
    };
    const int at = leftmost(0), moved = leftmost(1000);
    ASSERT_NE(at, std::numeric_limits<int>::max());
    // 1000 units are 172.8 points. The recorded points are whole numbers, so the difference comes
    // out as 172 or 173, and the tolerance of one point covers both.
    EXPECT_NEAR(moved - at, 172.8, 1.0);
}

// ---- the real file ----

QString Tool(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    // Error output is merged into the result, so a failing check can print what the program
    // complained about.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    vztest::WaitForFinished(p, 60000);
    // The exit code is optional and is read after the wait, when the process has ended.
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

TEST(PDFExport, TheFileIsCleanAndLooksLikeTheRenderedDrawing)
{
    ASSERT_TRUE(PDF_Framework::initFramework()) << PDF_Framework::lastError().toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.pdf");

    // The renderer's picture: 432 x 324 pixels for the camera field (36 dpi
    // of the 12-inch page), origin in the middle, y up.
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    auto across = [](sw::Soft& s) {
        // Device coordinates are asked for between Begin and End. The result is the width in
        // pixels of the 5000 units of the camera field.
        s.Begin();
        const double x = s.Device({2500, 0}).x - s.Device({-2500, 0}).x;
        s.End();
        return x;
    };
    // The first renderer is there to be measured. Its width at scale 1 gives the factor for the
    // second: if the field measured 216 pixels, the factor would be 432 / 216 = 2. The ASSERT
    // confirms that the field then fills the picture.
    sw::Soft probe(&renderer, 432, 324, 1.0);
    sw::Soft soft(&renderer, 432, 324, 432.0 / across(probe));
    ASSERT_NEAR(across(soft), 432.0, 0.5);

    sw::Art art;
    const CM_Color* red = soft.pal.Add(CM_Rgba(220, 30, 30, 255));
    const CM_Rgba end(30, 30, 220, 255);
    const CM_Color* grad = rt::AddColour(soft.pal.palette, CM_Rgba(250, 250, 40, 255), CM_Color::LinearGradient, &end);
    // Fills only: lines have their own test.
    art.Square(-1000, 0, 700, red->GetColorId());
    art.Square(1000, 300, 800, grad->GetColorId());
    const CM_Rgba rim(250, 250, 250, 255);
    const CM_Color* radial = rt::AddColour(soft.pal.palette, CM_Rgba(20, 120, 20, 255), CM_Color::RadialGradient, &rim);
    art.Square(0, -1200, 500, radial->GetColorId());

    soft.Begin();
    soft.Draw(art.layer);
    soft.End();
    // Copied, so the picture no longer depends on the canvas.
    const QImage rendered = soft.canvas.GetImage()->copy();

    PDFExport pdf;
    pdf.setPaletteList(&soft.pal.list);
    pdf.setSceneId(0);
    ASSERT_TRUE(pdf.ExportJXQ(&art.drawing, path, 12.0));

    int code = -1;
    // The exit code and the sentence are both checked: the code shows that qpdf found no errors,
    // the sentence that it looked through the streams as well.
    const QString check = Tool("qpdf", {"--check", path}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
    EXPECT_TRUE(check.contains("No syntax or stream encoding errors")) << check.toStdString();
    const QString info = Tool("pdfinfo", {"-box", path});
    // 864 by 648 points are 12 by 9 inches, the size asked for with the 12.0 above. The drawing
    // stays inside the field, so the page has not grown.
    EXPECT_TRUE(info.contains(QRegularExpression("MediaBox:\\s+0\\.00\\s+0\\.00\\s+864\\.00\\s+648\\.00")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("ArtBox:\\s+0\\.00\\s+0\\.00\\s+864\\.00\\s+648\\.00")))
        << info.toStdString();

    // At 36 dpi the 12 by 9 inch page becomes 432 by 324 pixels, the size of the rendered picture.
    // With -singlefile no page number is added to the name, so the result is page.png.
    Tool("pdftoppm", {"-r", "36", "-png", "-singlefile", path, dir.filePath("page")});
    const QImage page(dir.filePath("page.png"));
    // Must hold before the loops below, which use one picture's size to read pixels from both. It
    // also catches a missing page.png, which loads as an empty picture.
    ASSERT_EQ(page.size(), rendered.size());
    const double psnr = [&] {
        double sum = 0;
        // Both are brought to the same pixel format, so an alpha channel or a palette in the PNG
        // does not disturb the comparison.
        const QImage a = page.convertToFormat(QImage::Format_RGB32), b = rendered.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                for (int k = 0; k < 3; ++k) {
                    const double d = sw::Channel(a.pixel(x, y), k) - sw::Channel(b.pixel(x, y), k);
                    sum += d * d;
                }
        const double mse = sum / (3.0 * a.width() * a.height());
        // Identical pictures have no error, and the formula would divide by zero, so 99 stands for
        // a perfect match. The limit of 30 dB used below means a mean squared error of about 65,
        // or some 8 levels of 255 a channel.
        return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
    }();
    if (psnr < 30.0) {
        page.save(dir.filePath("a.png"));
        rendered.save(dir.filePath("b.png"));
        // The folder normally disappears with the test. After a poor match it is kept, so the two
        // pictures can be looked at.
        dir.setAutoRemove(false);
    }
    EXPECT_GE(psnr, 30.0) << "pdftoppm against the renderer, pictures in " << dir.path().toStdString();
}

// The darkness summed down one column: a horizontal line's width in pixels.
double ColumnInk(const QImage& image, int x)
{
    // A black pixel counts 1 and a white one 0, with grey in between, so smoothed edges add their
    // share: two black pixels and one of grey 153 give 2.4. The background has to be white.
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        ink += (255.0 - qGray(image.pixel(x, y))) / 255.0;
    return ink;
}

// A pencil line as wide on the page as on screen: the width the content
// stream sets (read by qpdf), and the stroke poppler draws against the
// software renderer's, at 288 dpi (four pixels a point; poppler rounds a
// stroke to whole pixels).
TEST(PDFExport, PencilLinesAreAsWideOnThePageAsOnScreen)
{
    ASSERT_TRUE(PDF_Framework::initFramework()) << PDF_Framework::lastError().toStdString();
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    auto across = [](sw::Soft& s) {
        s.Begin();
        const double x = s.Device({2500, 0}).x - s.Device({-2500, 0}).x;
        s.End();
        return x;
    };
    for (float thickness : {3.0f, 10.0f, 25.0f}) {
        SCOPED_TRACE(thickness);
        QTemporaryDir dir;
        const QString path = dir.filePath("line.pdf");
        // 3456 by 2592 pixels are 12 by 9 inches at 288 dpi, so a pixel here is as large as a
        // pixel of the page drawn by pdftoppm below, and the two ink sums can be compared
        // directly.
        sw::Soft probe(&renderer, 3456, 2592, 1.0);
        sw::Soft soft(&renderer, 3456, 2592, 3456.0 / across(probe));
        ASSERT_NEAR(across(soft), 3456.0, 1.0);
        sw::Art art;
        const CM_Color* ink = soft.pal.Add(CM_Rgba(0, 0, 0, 255));
        art.Line({{-1500, 0}, {1500, 0}}, GR_LineStyle(GR_LineStyle::ThickLine, ink->GetColorId(), thickness, true));
        soft.Begin();
        soft.Draw(art.layer);
        soft.End();
        // Column 1728 is the middle of the picture. The line runs 1500 units to each side of it,
        // so its round ends do not reach this column.
        const double screen = ColumnInk(*soft.canvas.GetImage(), 1728);

        PDFExport pdf;
        pdf.setPaletteList(&soft.pal.list);
        pdf.setSceneId(0);
        ASSERT_TRUE(pdf.ExportJXQ(&art.drawing, path, 12.0));
        int code = -1;
        const QString qdf = dir.filePath("line.qdf");
        // The qdf form writes the content stream uncompressed, which is what allows the search for
        // an operator as plain text.
        Tool("qpdf", {"--qdf", "--object-streams=disable", path, qdf}, &code);
        ASSERT_EQ(code, 0);
        QFile plain(qdf);
        ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
        // In a content stream a number followed by w sets the line width. The first match is
        // enough, as the drawing holds a single line.
        const QRegularExpressionMatch set =
            QRegularExpression("([0-9.]+) w\\s").match(QString::fromLatin1(plain.readAll()));
        ASSERT_TRUE(set.hasMatch()) << "a line width in the content stream";
        // For the three thicknesses the widths are 1.0368, 3.456 and 8.64 points.
        EXPECT_NEAR(set.captured(1).toDouble(), 2.0 * thickness * 0.1728, 1e-3);

        Tool("pdftoppm", {"-r", "288", "-gray", "-png", "-singlefile", path, dir.filePath("page")});
        const QImage page(dir.filePath("page.png"));
        ASSERT_EQ(page.width(), 3456);
        const double printed = ColumnInk(page, 1728);
        // At thickness 10 the line is 3.456 points or about 13.8 pixels wide. The tolerance of one
        // pixel allows for poppler's rounding to whole pixels.
        EXPECT_NEAR(printed, screen, 1.0) << "pixels of ink across the line, page against screen";
    }
}

TEST(PDFExport, WithoutTheLibraryNothingIsWritten)
{
    // Earlier tests in the same process may have loaded the library, and while it stays loaded the
    // failure wanted here could not be seen.
    PDF_Framework::closeFramework();
    QTemporaryDir dir;
    // The first candidate is an absolute path into an empty folder and the second a library name
    // that does not exist, so neither can be loaded.
    EXPECT_FALSE(PDF_Framework::initFramework(QStringList{dir.filePath("libhpdf-2.3.0.so"), "libnothere-0.so"}));
    EXPECT_FALSE(PDF_Framework::frameworkIsValid());
    Drawing d;
    PDFExport pdf;
    EXPECT_FALSE(pdf.ExportJXQ(&d.art.drawing, dir.filePath("x.pdf"), 12.0));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.pdf")));
    // A relative path would be looked for from the working folder: never.
    EXPECT_FALSE(PDF_Framework::initFramework(QStringList{"./libhpdf-2.3.0.so"}));
    // Loads the library again from the default places, so tests that run later in this process
    // find it.
    EXPECT_TRUE(PDF_Framework::initFramework());
}

TEST(PDFExport, AFolderThatRefusesTheFileFails)
{
    // With the library loaded, the failures below can only come from the folder or from the null
    // drawing.
    ASSERT_TRUE(PDF_Framework::initFramework());
    Drawing d;
    PDFExport pdf;
    EXPECT_FALSE(pdf.ExportJXQ(&d.art.drawing, "/nonexistent-folder/x.pdf", 12.0));
    EXPECT_FALSE(pdf.ExportJXQ(nullptr, QDir::temp().filePath("vz-null.pdf"), 12.0));
    // The null drawing must be refused before a file is created, even though this folder can be
    // written to.
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath("vz-null.pdf")));
}

TEST(PDFExport, UploadLimitsAreInclusiveAndSixtyFourBit)
{
    struct Row {
        uint64_t bytes;
        int frames, rate;
        bool fits;
    };
    // 7200 frames at 12 a second are exactly 600 seconds. With 7201 frames it is 600.08, which a
    // whole-number division would round down to 600 and let pass. In the fourth row the size cut
    // to 32 bits would be 100 bytes, and its 24 frames last only two seconds, so the size alone
    // must refuse it.
    const Row rows[] = {
        {1073741824ull, 7200, 12, true},         // exactly 1 GiB and 600 s
        {1073741825ull, 7200, 12, false},        // one byte more
        {1073741824ull, 7201, 12, false},        // one frame more
        {4294967296ull + 100, 24, 12, false},    // 4 GiB and more: a 32-bit length would pass it
        {0, 0, 12, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(EX_Export::FitsVideoSharing(r.bytes, r.frames, r.rate), r.fits) << r.bytes << " " << r.frames;
}

} // namespace
