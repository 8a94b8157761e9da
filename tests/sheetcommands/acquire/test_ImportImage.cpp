// Image import and scanner acquisition: images made by ImageMagick and pages
// scanned by SANE's "test" device go into a bitmap element as new drawings,
// one undo step each run, checked by the stored bytes and by the pixels.
#include "sheetcommands/CellTestSupport.h"
#include "support/ChildProgram.h"
#include "support/TempDir.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "sheetcommands/acquire/DC_ImportImageCommand.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Cells = std::vector<std::string>;

// Runs a tool with arguments; what went wrong when it fails.
bool RunTool(const QString& program, const QStringList& arguments, QString* error = nullptr)
{
    const vztest::ChildResult run = vztest::RunChild(program, arguments);
    // The report is written on failure alone; on success the caller's string stays as it was, and
    // a null pointer is accepted.
    if (!run.Ok() && error)
        *error = QString::fromStdString(run.Report());
    return run.Ok();
}

// ImageMagick's count of differing pixels between two images ("AE").
long long Differences(const std::string& a, const std::string& b)
{
    const vztest::ChildResult run =
        vztest::RunChild("compare", {"-metric", "AE", QString::fromStdString(a), QString::fromStdString(b), "null:"});
    // compare exits with 1 when the images merely differ, so the exit code is not tested here,
    // just whether the run finished.
    if (!run.finished)
        return -1;
    bool ok = false;
    // The metric is printed on stderr, while "null:" discards the difference picture. Text that is
    // not a plain integer, such as an error message, becomes -1, which no caller can mistake for
    // equal images.
    const long long count = QString::fromUtf8(run.err).trimmed().toLongLong(&ok);
    return ok ? count : -1;
}

// Stands in for the scanner connection: every page comes from SANE's test
// device (through scanimage) and is handed to the listener as the device
// delivered it, 8-bit grey or 24-bit colour.
class SaneTestConnection {
public:
    explicit SaneTestConnection(std::string folder) : m_folder(std::move(folder)) {}

    // Scans pages of the picture in the mode ("Gray" or "Color"); the files
    // stay for comparison. False when the device gave no page.
    bool Scan(int pages, const QString& mode, const QString& picture)
    {
        for (int i = 0; i < pages; ++i) {
            // Numbered by the pages held so far, so a second Scan goes on where the first stopped:
            // after three pages the next file is page3.png.
            const QString file = QString::fromStdString(m_folder) + QString("/page%1.png").arg(m_files.size());
            // The -l value moves the left edge of the scanned area by one millimetre per page. An
            // area of 20 by 15 mm at 50 dpi keeps each page to roughly 39 by 30 pixels.
            const vztest::ChildResult run = vztest::RunChild(
                "scanimage",
                {"-d", "test", "--format=png", "--mode", mode, "--test-picture", picture, "--resolution", "50", "-l",
                 QString::number(i), "-x", "20", "-y", "15", "-o", file},
                60000, vztest::ScanimageEnvironment());
            if (!run.Ok()) {
                // The tool's report is recorded as a test failure here, so callers need to check
                // just the result. Pages scanned before the failure stay in the list.
                ADD_FAILURE() << run.Report();
                return false;
            }
            m_files.push_back(file.toStdString());
        }
        return true;
    }

    // Plays one complete run: Start, one AddImage per page in scan order, End. Each bitmap is
    // created for the listener and not kept here; a file that cannot be read arrives as nullptr.
    void Deliver(UT_TWAINListener& listener)
    {
        listener.Start();
        for (const std::string& file : m_files)
            listener.AddImage(Page(file));
        listener.End();
    }

    // Returns a new bitmap that the caller has to take over, or nullptr for an unreadable file.
    static BM_UncompressedBitmap* Page(const std::string& file)
    {
        const QImage image(QString::fromStdString(file));
        if (image.isNull())
            return nullptr;
        BM_UncompressedBitmap* page = nullptr;
        // An 8-bit grey file stays grey; any other format is brought to 24-bit colour. The pixel
        // map is made at the image's size before Convert fills it.
        if (image.format() == QImage::Format_Grayscale8)
            page = new BM_PixelMap<BM_PixelGray8>(image.width(), image.height());
        else
            page = new BM_PixelMap<BM_PixelRgb24>(image.width(), image.height());
        BM_Util::Convert(image, *page);
        return page;
    }

    // In scan order, so index i is the file behind the page delivered as number i.
    const std::vector<std::string>& Files() const { return m_files; }

private:
    std::string m_folder;
    std::vector<std::string> m_files;
};

// Bitmaps keep their pixels in the program's cache folder: one per test.
class CacheFolder {
public:
    CacheFolder() { UT_TempFolder::SetOverride(UT_String(m_dir.path().c_str())); }
    // The body runs before m_dir is destroyed, so the override is changed while the folder still
    // exists.
    ~CacheFolder() { UT_TempFolder::SetOverride(UT_String()); }

private:
    TestTempDir m_dir;
};

// The order of the bases matters: CacheFolder is constructed before CellScene and destroyed after
// it, so the override is in force for the whole life of the project and its bitmaps.
class ImportImage : public ::testing::Test, public CacheFolder, public CellScene {
protected:
    ImportImage()
    {
        // Ties the global cell iterator to this scene, because the tests read the cursor position
        // from it after an import.
        AS_GlobalCellIteratorObservable.InitializeOnlyCompOrder(scene, Order());
        scan = AS_BitmapLevelObj::BuildLevel(UT_String("Scan"), scene->GetNextLevelId());
        scene->AddLevel(scan, false);
        // These drawings get no art here. They take the names "1" to "3", so the first imported
        // image becomes "4".
        for (int i = 0; i < 3; ++i)
            scan->CreateDrawing();
        // Drawing "2" is held over frames 1 and 2, which gives the tests an exposure that an
        // insertion must push along whole.
        Lay(scan, 0, {"1", "2", "2", "3"});
        // A vector element serves as the target that an import has to refuse.
        ink = AddNumbered("Ink", 2);
        Lay(ink, 0, {"1", "2"});
        spy.Clear();
    }
    // The output path goes last, and its extension picks the format. A failed tool is reported but
    // does not stop the test; the path is returned even if no file was made.
    std::string Make(const std::string& name, const QStringList& arguments)
    {
        const std::string file = dir.file(name);
        QString error;
        QStringList all = arguments;
        all << QString::fromStdString(file);
        EXPECT_TRUE(RunTool("convert", all, &error)) << error.toStdString();
        return file;
    }
    static DD_DropMode Insert() { return DD_DropMode(DD_DropMode::kInsert); }
    // Gives nullptr at the first missing link: no drawing in the cell, art not loaded, art that is
    // not a bitmap, or no pixels.
    BM_Bitmap* PixelsAt(int frame)
    {
        AS_DopeSheetDrawingObj* drawing = scan->GetDrawing(static_cast<unsigned>(frame));
        auto* art = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetLoadedDrawingObj()) : nullptr;
        return art && art->GetBitmap() ? art->GetBitmap()->GetBitmap(false) : nullptr;
    }

    TestTempDir dir;
    AS_BitmapLevelObj* scan = nullptr;
    AS_VectorGraphicLevelObj* ink = nullptr;
};

TEST_F(ImportImage, AnImageIntoACellWithExposureGoesInFrontAndUndoIsExact)
{
    const std::string png = Make("red.png", {"-size", "24x16", "gradient:red-blue"});
    // The command lives on the stack and the undo manager gets just its address, so it stays the
    // test's own.
    DC_ImportImageCommand import(project.get(), true, At(scan, 1, 1), PL_FileSpec(UT_String(png)), Insert(),
                                 scene->GetDopeSheetId());
    const UndoRoundTrip::Result r = RunCommand(import, {scan}, "Import Image");
    ASSERT_TRUE(r.recorded);
    // The round trip leaves the import applied. The new drawing takes frame 1 and the rest moves
    // back by one: four cells become five, and "2" keeps its two frames.
    EXPECT_EQ(All(scan), (Cells{"1", "4", "2", "2", "3"}));
    BM_Bitmap* pixels = PixelsAt(1);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetWidth(), 24u);
    EXPECT_EQ(pixels->GetHeight(), 16u);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(All(scan), (Cells{"1", "2", "2", "3"}));
    // An id of -1 means not found: undo has to take the drawing out of the element, not just out
    // of its cell.
    EXPECT_EQ(scan->FindDrawing(UT_String("4")).GetId(), -1);
}

TEST_F(ImportImage, TheImportSelectsItsCellAndTellsTheViews)
{
    const std::string png = Make("a.png", {"-size", "8x8", "xc:green"});
    DC_ImportImageCommand import(project.get(), true, At(scan, 2, 2), PL_FileSpec(UT_String(png)), Insert(),
                                 scene->GetDopeSheetId());
    // Run without the undo manager, so the inverse comes straight back and the test has to own it.
    std::unique_ptr<UT_Command> inverse(import.Execute());
    ASSERT_NE(inverse, nullptr);
    // Whole lists are compared, so a repeated or additional notification fails the test as well as
    // a missing one.
    EXPECT_EQ(spy.cursorStates, std::vector<int>{AS_CellIteratorObserverData::FrameMoved});
    EXPECT_EQ(spy.kinds, std::vector<int>{AS_DopeSheetUpdateData::TimingChanged});
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsOneCellSelection());
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 2);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelId(), scan->GetLevelId());
    // Silent, it changes the model alone.
    spy.Clear();
    DC_ImportImageCommand silent(project.get(), false, At(scan, 0, 0), PL_FileSpec(UT_String(png)), Insert(),
                                 scene->GetDopeSheetId());
    std::unique_ptr<UT_Command> second(silent.Execute());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(spy.kinds.empty());
    EXPECT_TRUE(spy.cursorStates.empty());
    // The silent import went into frame 0, yet the cursor still stands at frame 2, where the first
    // import left it.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 2);
}

TEST_F(ImportImage, NothingIsImportedOutsideABitmapElementOrFromAnUnreadableFile)
{
    const std::string png = Make("b.png", {"-size", "8x8", "xc:blue"});
    const std::string damaged = dir.file("damaged.png");
    {
        // The block closes the file, so its bytes are on disk before the import reads it.
        QFile file(QString::fromStdString(damaged));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file begins with the PNG signature, so a look at the first bytes would accept it;
        // the refusal has to come from reading the image itself.
        file.write("\x89PNG\r\n\x1a\n not really an image");
    }
    const QByteArray before = Stored();
    struct Case {
        const char* what;
        AS_DopeSheetLevelObj* level;
        std::string file;
        // Chooses the constructor that takes a bitmap instead of a path; the file entry is then
        // ignored.
        bool handed;
    };
    for (const Case& c : {Case{"vector element, file", ink, png, false},
                          Case{"vector element, handed bitmap", ink, "", true},
                          Case{"damaged file", scan, damaged, false},
                          Case{"missing file", scan, dir.file("none.png"), false}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DC_ImportImageCommand> import;
        if (c.handed)
            import = std::make_unique<DC_ImportImageCommand>(
                project.get(), true, At(c.level, 0, 0),
                new BM_VZTBitmap(new BM_PixelMap<BM_PixelRgb24>(4, 4)), Insert(), scene->GetDopeSheetId());
        else
            import = std::make_unique<DC_ImportImageCommand>(project.get(), true, At(c.level, 0, 0),
                                                             PL_FileSpec(UT_String(c.file)), Insert(),
                                                             scene->GetDopeSheetId());
        // A refusal shows in two ways: the manager returns false, and the command itself reports
        // that it changed nothing.
        EXPECT_FALSE(Undo().ExecuteCommand(import.get(), UT_String("Import Image")));
        EXPECT_TRUE(import->ChangedNothing());
    }
    // Compared once after the loop, so a change left behind by any of the four cases would show
    // here.
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(spy.kinds.empty());
    // A handed bitmap the command never ran with goes with the command.
    DC_ImportImageCommand unused(project.get(), true, At(scan, 0, 0),
                                 new BM_VZTBitmap(new BM_PixelMap<BM_PixelRgb24>(4, 4)), Insert(),
                                 scene->GetDopeSheetId());
}

TEST_F(ImportImage, ImagesReadBackFromTheSavedProjectEqualTheirSources)
{
    struct Source {
        const char* name;
        QStringList arguments;
    };
    // The three sizes all differ, so a drawing saved under another one's name could not pass the
    // pixel comparison. PNG colour type 0 is greyscale, which has the last file stored as true
    // grey rather than RGB.
    const std::vector<Source> sources = {
        {"colour.png", {"-size", "31x17", "gradient:red-blue", "-depth", "8"}},
        {"colour.tif", {"-size", "13x9", "gradient:yellow-green", "-depth", "8"}},
        {"grey.png", {"-size", "19x11", "gradient:black-white", "-colorspace", "Gray", "-depth", "8",
                      "-define", "png:color-type=0"}},
    };
    std::vector<std::string> files;
    for (size_t i = 0; i < sources.size(); ++i) {
        files.push_back(Make(sources[i].name, sources[i].arguments));
        // Source i goes in at frame i and pushes the older cells back, so the earlier imports stay
        // put: the column ends as "4", "5", "6", "1", "2", "2", "3".
        DC_ImportImageCommand import(project.get(), true, At(scan, static_cast<int>(i), static_cast<int>(i)),
                                     PL_FileSpec(UT_String(files.back())), Insert(), scene->GetDopeSheetId());
        ASSERT_TRUE(Undo().ExecuteCommand(&import, UT_String("Import Image"))) << sources[i].name;
    }
    const std::string folder = dir.file("Saved.vzpd");
    // Fetched before the project is stored and executed afterwards; the saved files are looked for
    // once both steps have succeeded.
    SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    ASSERT_TRUE(CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder)), project.get()));
    ASSERT_TRUE(log->Execute());
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i].name);
        // Whatever the format of the source, the saved drawing is expected as a .tga file named
        // after the drawing.
        const std::string name = scan->GetDrawing(static_cast<unsigned>(i))->GetName().utf8() + ".tga";
        std::string saved;
        for (QDirIterator it(QString::fromStdString(folder), QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            // Matching from "/Bitmap/" onwards leaves open how deep the folder lies, but passes
            // over files of the same name in other folders. The walk does not stop at a match, so
            // the last one found counts.
            if (path.endsWith("/Bitmap/" + QString::fromStdString(name)))
                saved = path.toStdString();
        }
        ASSERT_FALSE(saved.empty()) << name;
        // Must be exactly 0; the -1 of a failed comparison does not pass either.
        EXPECT_EQ(Differences(files[i], saved), 0);
    }
}

TEST_F(ImportImage, ThreeScannedPagesFillFramesFiveToSevenAsOneUndoStep)
{
    // Frames 4 to 6 now hold "1", "2", "3", while frames 0 to 3 keep the fixture's cells. The
    // pages go in at frame 5, in front of "2".
    Lay(scan, 4, {"1", "2", "3"});
    SaneTestConnection scanner(dir.path());
    ASSERT_TRUE(scanner.Scan(3, "Color", "Color pattern"));
    // The listener moves this iterator as pages arrive, and the test reads it afterwards, so it is
    // a named variable that outlives the listener.
    AS_CellIterator at = At(scan, 5, 5);
    const AS_DopeSheetId sceneId = scene->GetDopeSheetId();
    DC_TWAINAcquireImageCommandCreator listener(project.get(), true, at, Insert(), sceneId);
    EXPECT_FALSE(listener.Wants8bitGrayScale());
    // The whole run from Start to End is one action for the harness, so three pages have to come
    // out as a single undo step.
    const UndoRoundTrip::Result r = Trip({scan}).Run([&] { scanner.Deliver(listener); });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Import Image");
    // One frame further per page: 5 + 3 = 8, the frame just behind the last page.
    EXPECT_EQ(at.GetCurrentFrame(), 8);
    // Frame 4 is untouched, the pages fill 5 to 7, and "2" and "3" move from 5 and 6 to 8 and 9.
    EXPECT_EQ(Names(scan, 4, 6), (Cells{"1", "4", "5", "6", "2", "3"}));
    for (int frame = 5; frame <= 7; ++frame) {
        BM_Bitmap* pixels = PixelsAt(frame);
        ASSERT_NE(pixels, nullptr) << frame;
        const QImage source(QString::fromStdString(scanner.Files()[static_cast<size_t>(frame - 5)]));
        QImage stored;
        BM_Util::Convert(*pixels, stored);
        // Both sides are brought to RGB888 first, because QImage's comparison also takes the pixel
        // format into account.
        EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB888), source.convertToFormat(QImage::Format_RGB888))
            << frame;
    }
    // A single undo has to remove all three pages and their drawings.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Names(scan, 4, 3), (Cells{"1", "2", "3"}));
    for (const char* gone : {"4", "5", "6"})
        EXPECT_EQ(scan->FindDrawing(UT_String(gone)).GetId(), -1) << gone;
}

TEST_F(ImportImage, AGreyPageArrivesAsRgbWithTheSamePixels)
{
    SaneTestConnection scanner(dir.path());
    ASSERT_TRUE(scanner.Scan(1, "Gray", "Grid"));
    // A separate copy for the comparison; Deliver reads the file again and gives the listener a
    // bitmap of its own.
    std::unique_ptr<BM_UncompressedBitmap> page(SaneTestConnection::Page(scanner.Files()[0]));
    ASSERT_NE(page, nullptr);
    // The test means something only if the page really starts as 8-bit grey.
    ASSERT_EQ(page->GetPixelFormat(), BM_PixelGray8::kFormat);
    AS_CellIterator at = At(scan, 0, 0);
    const AS_DopeSheetId sceneId = scene->GetDopeSheetId();
    DC_TWAINAcquireImageCommandCreator listener(project.get(), true, at, Insert(), sceneId);
    scanner.Deliver(listener);
    BM_Bitmap* pixels = PixelsAt(0);
    ASSERT_NE(pixels, nullptr);
    // This check makes the cast below valid, and the two size checks keep the loop within both
    // bitmaps.
    ASSERT_EQ(pixels->GetPixelFormat(), BM_PixelRgb24::kFormat);
    ASSERT_EQ(pixels->GetWidth(), page->GetWidth());
    ASSERT_EQ(pixels->GetHeight(), page->GetHeight());
    auto& rgb = static_cast<BM_PixelMap<BM_PixelRgb24>&>(*pixels);
    bool dark = false, light = false;
    for (unsigned y = 0; y < page->GetHeight(); ++y)
        for (unsigned x = 0; x < page->GetWidth(); ++x) {
            // A grey pixel is one byte, and each of the three colour bytes at the same position
            // must equal it; a grey of 100 has to arrive as 100, 100, 100.
            const unsigned char grey = *page->GetPixelAddressAt(x, y);
            const unsigned char* p = rgb.GetPixelAddressAt(x, y);
            ASSERT_EQ(p[0], grey) << x << "," << y;
            ASSERT_EQ(p[1], grey);
            ASSERT_EQ(p[2], grey);
            // Collected over the whole page: a uniform page could match pixel by pixel and still
            // prove little, so both a value below 64 and one above 192 must occur.
            dark |= grey < 64;
            light |= grey > 192;
        }
    EXPECT_TRUE(dark && light) << "the grid has both inks";
}

TEST_F(ImportImage, ARunThatImportsNoPageLeavesNoUndoStep)
{
    // A step that is recorded but never run. Its label on top of the stack shows later whether
    // anything was added above it.
    Undo().AddUndo(new DC_ImportImageCommand(project.get(), false, At(scan, 0, 0), PL_FileSpec(), Insert(),
                                             scene->GetDopeSheetId()),
                   UT_String("Earlier"));
    const size_t steps = Undo().GetUndoCount();
    const QByteArray before = Stored();
    const AS_DopeSheetId sceneId = scene->GetDopeSheetId();
    {
        AS_CellIterator at = At(scan, 0, 0);
        DC_TWAINAcquireImageCommandCreator listener(project.get(), true, at, Insert(), sceneId);
        // A run without a single page, as when scanning is cancelled before the first one.
        listener.Start();
        listener.End();
        EXPECT_FALSE(listener.HasAdded());
    }
    {
        // Pages into a vector element are refused one by one.
        AS_CellIterator at = At(ink, 0, 0);
        DC_TWAINAcquireImageCommandCreator listener(project.get(), true, at, Insert(), sceneId);
        listener.Start();
        listener.AddImage(new BM_PixelMap<BM_PixelGray8>(5, 5));
        // A null page is what Page returns for an unreadable file; the listener has to get past it
        // and still finish the run.
        listener.AddImage(nullptr);
        listener.End();
        // Refused pages do not advance the cursor, unlike the accepted ones, which move it one
        // frame each.
        EXPECT_EQ(at.GetCurrentFrame(), 0);
    }
    // Checked after both runs: End must not leave an undo mark open even though no page was taken.
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    // The count and the label together show that the earlier step is neither joined by a new one
    // nor replaced.
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Earlier");
    EXPECT_EQ(Stored(), before);
}

} // namespace
