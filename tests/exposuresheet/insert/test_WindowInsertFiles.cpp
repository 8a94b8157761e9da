// File insertion from the exposure-sheet window's slots: the files chosen
// in the real file dialog go through the importer at the cursor; what was
// inserted is one undo step "Insert Files" that undoes and redoes to the
// stored bytes, what failed is listed; the plug-in import puts the cursor
// back and tells every observer; the update slots of the action table.
#include "../DialogTestSupport.h"
#include "../window/SheetWindowFixture.h"
#include "InsertTestImporter.h"
#include "SheetTestApplication.h"
#include "../RecordingVectorizer.h"
#include "sheetcommands/SheetSoundSupport.h"

#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"

#include "core/cache/UT_InstanceFile.h"

#include "bitmap/IMA_Filters.h"
#include "exposuresheet/dialogs/DS_ImportKeyingDlg.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/acquire/UT_TWAIN.h"

#include "bitmap/BM_VZTBitmap.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/sound/SE_SoundBuffer.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "support/RunQueueClock.h"

#include <QComboBox>
#include <QFile>
#include <QMetaMethod>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSlider>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <set>

namespace {

// Keeps messages and annoying messages; ticks "don't show again" when asked.
class Messages : public UT_RecordingMessageHandler {
public:
    // The handler is process-wide and the destructor sets it to null rather than to an earlier
    // one, so only one Messages object should exist at a time. In the fixture it is a member,
    // which gives each test its own empty list of records.
    Messages() { UT_SetMessageHandler(this); }
    ~Messages() override { UT_SetMessageHandler(nullptr); }
    // Keeps the order in which the messages came and leaves the other kinds out, so a test can
    // compare the error lists exactly even when a tip was recorded in between.
    std::vector<std::string> Texts(Kind kind) const
    {
        std::vector<std::string> out;
        for (const Record& r : records)
            if (r.kind == kind)
                out.push_back(r.text.utf8());
        return out;
    }
};

// Bitmaps keep their pixels in the program's cache folder: one per test.
class CacheFolder {
public:
    // The folder member is constructed before this body runs and destroyed after the destructor's
    // body. The override therefore points at an existing folder for as long as it is set.
    CacheFolder() { UT_TempFolder::SetOverride(UT_String(m_dir.path().c_str())); }
    ~CacheFolder() { UT_TempFolder::SetOverride(UT_String()); }

private:
    TestTempDir m_dir;
};

// As a base class, CacheFolder is constructed before SetUp runs, so the override is already in
// place when the first bitmap element is built there. TearDown runs before the override is cleared
// again.
class WindowInsertFiles : public SheetWindowTest, public CacheFolder {
protected:
    void SetUp() override
    {
        // The base has to go first: the scene used on the next lines is the base fixture's.
        SheetWindowTest::SetUp();
        scan = AS_BitmapLevelObj::BuildLevel(UT_String("Scan"), scene->GetNextLevelId());
        scene->AddLevel(scan, false);
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        // A fatal failure in SetUp keeps the test body from running. Path builds every file name
        // from this folder, so nothing after this line makes sense without it.
        ASSERT_TRUE(dir.isValid());
        // The two good images differ in size (12x9 and 10x6) as well as in colour. Swapped or
        // doubled images therefore fail SamePixels at its size check already.
        Magick({"-size", "12x9", "gradient:red-blue", Path("a.png")});
        Magick({"-size", "10x6", "xc:green", Path("b.png")});
        // Both are well-formed pictures made the same way as b.png, so it is not damaged content
        // that makes them fail in the tests below.
        Magick({"-size", "10x6", "xc:white", Path("bad1.png")});
        Magick({"-size", "10x6", "xc:white", Path("bad2.png")});
        // Two layers in one file: a multi-page TIFF.
        Magick({"-size", "8x8", "xc:yellow", "-size", "8x8", "xc:navy", Path("layers.tif")});
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Gives the round trip a name, a reader and a writer for each of the two id counters that
    // insertion can move on. The lambdas hold this and read scan when they are called, so the
    // result must not outlive the fixture, and SetUp must have run. Each call builds a fresh
    // object, so nothing is carried from one round trip to the next.
    UndoRoundTrip Trip()
    {
        std::vector<UndoIdCounter> counters;
        counters.push_back({"level ids", [this] { return static_cast<long long>(scene->GetLastLevelId()); },
                            [this](long long v) { scene->SetLastLevelId(static_cast<int32_t>(v)); }});
        counters.push_back({"drawing ids", [this] { return static_cast<long long>(scan->GetCommon()->GetNextDrawingId()); },
                            [this](long long v) { scan->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v)); }});
        return UndoRoundTrip(*project, counters);
    }
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }
    // Runs a slot with the file dialog answered.
    void RunSlot(const char* slot, const QStringList& names)
    {
        // The answer has to be prepared before the slot is invoked, because the slot runs the
        // dialog itself and comes back only once that is closed. The flag then shows that a file
        // dialog was really met, so a slot that returns early cannot pass unnoticed. The
        // invocation fails by itself when the window has no slot of that name.
        bool answered = false;
        AnswerFileDialog(dir.path(), names, &answered);
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot));
        EXPECT_TRUE(answered);
    }
    BM_Bitmap* PixelsAt(AS_DrawingLevelObj* level, int frame)
    {
        // Null stands for an empty frame, for a drawing that is not a bitmap, and for a bitmap
        // drawing without pixels. Tests use this to check that a frame was left empty. The level
        // itself must not be null.
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(frame));
        auto* art = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetLoadedDrawingObj()) : nullptr;
        return art && art->GetBitmap() ? art->GetBitmap()->GetBitmap(false) : nullptr;
    }
    QImage Image(AS_DrawingLevelObj* level, int frame)
    {
        QImage image;
        // Without pixels the image stays null, and converting a null image gives a null image
        // again. SamePixels then reports a mismatch instead of failing on a missing frame.
        if (BM_Bitmap* pixels = PixelsAt(level, frame))
            BM_Util::Convert(*pixels, image);
        return image.convertToFormat(QImage::Format_RGB888);
    }
    // Both sides of a comparison are brought to RGB888, so alpha and the file's own pixel format
    // play no part, only size and colour.
    static QImage FileImage(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB888); }
    // Same size and the same colour at every pixel.
    static bool SamePixels(const QImage& a, const QImage& b)
    {
        // The size check keeps the coordinates below valid in both images. Two null images have
        // equal sizes, so the null check is what stops two missing pictures from counting as a
        // match.
        if (a.size() != b.size() || a.isNull())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return false;
        return true;
    }

    AS_BitmapLevelObj* scan = nullptr;
    InsertTestImporter importer;
    Messages messages;
    // Holds the files the tests choose in the dialog. The pixel cache lives in CacheFolder's own
    // folder, so the two kinds of file never mix.
    QTemporaryDir dir;
};

} // namespace

namespace {

// The media framework as far as movie insertion asks it: started, with a filter.
class MovieMedia : public SE_SoundPlayerManagerAbstract {
public:
    // The earlier implementation is read in the initialiser, before the body replaces it, and the
    // destructor puts it back. Nested instances must therefore end in the reverse order of their
    // creation, which scoped locals do.
    MovieMedia() : m_previous(m_impl) { m_impl = this; }
    ~MovieMedia() override { m_impl = m_previous; }
    bool IsFormatSupported(const UT_String&) override { return true; }
    bool MediaInitialize() override { return true; }
    bool GetMovieImportFilter(UT_String& extension, UT_String& filter) override
    {
        extension = UT_String("mov");
        // The filter covers mp4 as well as mov because the movie test chooses a file called
        // clip.mp4.
        filter = UT_String("Movies (*.mov *.mp4)");
        return true;
    }

private:
    SE_SoundPlayerManagerAbstract* m_previous;
};

} // namespace

TEST_F(WindowInsertFiles, UpdateSlotsFollowTheColumnAndTheSelection)
{
    MakeWindow();
    // Without a vectoriser, a media framework or a scanner their commands
    // are disabled whatever the selection.
    for (const char* slot :
         {"OnUpdateVectorizeBitmapLevel", "OnUpdateImportMovie", "OnUpdateTWAINAcquireAndVectorize"}) {
        SelectCells(scan, 1, 1);
        GUT_CmdUI record;
        // Preset to enabled, so a slot that does not touch the record fails here instead of
        // passing by chance.
        record.SetEnabled(true);
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot, Q_ARG(GUT_CmdUI*, &record)));
        EXPECT_FALSE(record.IsEnabled()) << slot;
    }
    // These objects are created only after the first loop, since their mere existence changes what
    // the slots answer. The vectoriser is never referred to again in this test; it only has to be
    // alive.
    MovieMedia media;
    RecordingImportProvider vectorizer;
    // A scanner can be reached (no session is made by an update slot).
    struct Scanner {
        // The maker returns null, which is enough because an update slot needs to know only that a
        // scanner could be reached. The destructor installs an empty maker, so later tests find no
        // scanner again.
        Scanner() { UT_TWAIN::InstallMaker([]() -> UT_TWAIN* { return nullptr; }); }
        ~Scanner() { UT_TWAIN::InstallMaker({}); }
    } scanner;
    // The columns name the element's kind and whether one cell or several are selected; each row's
    // four answers are matched by position with the selections in the loop below.
    struct Row {
        const char* slot;
        bool bitmapOne, bitmapMany, vectorOne, vectorMany;
    } const rows[] = {
        {"OnUpdateDopeSheetImportImages", true, false, false, false},
        {"OnUpdateTWAINAcquire", true, false, false, false},
        {"OnUpdateImportMovie", true, true, false, false},
        {"OnUpdateVectorizeBitmapLevel", true, true, false, false},
        {"OnUpdateImportFromPlugin", false, false, true, false},
        {"OnUpdateImportAndVectorizeTextureOnly", false, false, true, false},
        {"OnUpdateTWAINAcquireAndVectorize", false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        const bool expected[] = {row.bitmapOne, row.bitmapMany, row.vectorOne, row.vectorMany};
        // The second number is how many frames the selection extends beyond frame 1: 0 selects
        // frame 1 alone and 3 selects frames 1 to 4. The order must stay that of the expected
        // array, as both are read with the same index.
        const std::pair<AS_DopeSheetLevelObj*, int> selections[] = {{scan, 0}, {scan, 3}, {a, 0}, {a, 3}};
        for (int i = 0; i < 4; ++i) {
            SelectCells(selections[i].first, 1, 1 + selections[i].second);
            GUT_CmdUI record;
            // Preset to the opposite of the expected answer, so the slot has to write the record
            // in every case, whether it enables or disables.
            record.SetEnabled(!expected[i]);
            ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), row.slot, Q_ARG(GUT_CmdUI*, &record)));
            EXPECT_EQ(record.IsEnabled(), expected[i]) << i;
        }
    }
    // The source chooser's update slot leaves the record alone.
    GUT_CmdUI record;
    record.SetEnabled(false);
    window->OnUpdateTWAINSelectSource(&record);
    EXPECT_FALSE(record.IsEnabled());
}

TEST_F(WindowInsertFiles, ImagesAreOneStepAtTheCursorAndUndoToTheStoredBytes)
{
    MakeWindow()->show();
    SelectCells(scan, 0, 0);
    // The slot runs inside the round trip, which undoes and redoes the step. The pixels compared
    // afterwards are thus those the redo brought back, not merely those of the first insertion.
    const UndoRoundTrip::Result r = Trip().Run([&] { RunSlot("OnDopeSheetImportImages", {"a.png", "b.png"}); });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    EXPECT_TRUE(importer.layeredCalls.empty());
    EXPECT_TRUE(SamePixels(Image(scan, 0), FileImage(Path("a.png"))));
    EXPECT_TRUE(SamePixels(Image(scan, 1), FileImage(Path("b.png"))));
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(WindowInsertFiles, ImagesAndALayeredFileAreOneStep)
{
    MakeWindow()->show();
    SelectCells(scan, 0, 0);
    // Taken before the insertion so that exactly one more step can be asked for, although two
    // import paths are used for the three files.
    const size_t steps = Undo().GetUndoCount();
    // One step that undoes to the stored bytes (the new element's entry
    // dropped as a save drops it) and redoes to those of the doing.
    const UndoRoundTrip::Result r = Trip().Run(
        [&] {
            RunSlot("OnDopeSheetImportImages", {"a.png", "layers.tif", "b.png"});
            SettleAsReloaded(InsertTestImporter::FindByName(scene, UT_String("layers")));
        },
        Purging(*project, {}));
    ASSERT_TRUE(r.recorded);
    ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    // The layered file went alone to the layered import, the images in order to the cursor.
    EXPECT_EQ(importer.layeredCalls, (std::vector<size_t>{1}));
    EXPECT_TRUE(SamePixels(Image(scan, 0), FileImage(Path("a.png"))));
    // The images b.png and a.png sit on neighbouring frames although the layered file was chosen
    // between them: a file that goes to the layered import uses up no frame at the cursor.
    EXPECT_TRUE(SamePixels(Image(scan, 1), FileImage(Path("b.png"))));
    AS_DopeSheetLevelObj* layers = InsertTestImporter::FindByName(scene, UT_String("layers"));
    ASSERT_NE(layers, nullptr);
    // Loading a multi-page TIFF into a QImage gives its first page, so frame 0 of the new element
    // is compared with the yellow picture.
    EXPECT_TRUE(SamePixels(Image(dynamic_cast<AS_DrawingLevelObj*>(layers), 0), FileImage(Path("layers.tif"))));
    // One undo takes both back, one redo brings both again.
    ASSERT_TRUE(Undo().Undo());
    // Looked up again by name instead of through the pointer above, because the undo takes the
    // element out of the scene.
    EXPECT_EQ(InsertTestImporter::FindByName(scene, UT_String("layers")), nullptr);
    EXPECT_EQ(scan->GetCells().size(), 0u);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_NE(InsertTestImporter::FindByName(scene, UT_String("layers")), nullptr);
    // Two cells, one for each plain image; the layered file's pictures are in their own element
    // and do not count here.
    EXPECT_EQ(scan->GetCells().size(), 2u);
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(WindowInsertFiles, EveryFileFailingRecordsNothingAndListsEachFile)
{
    MakeWindow()->show();
    SelectCells(scan, 0, 0);
    const size_t steps = Undo().GetUndoCount();
    // The whole project is stored before the slot runs, so the comparison below also notices a
    // change that left no undo step behind.
    const UndoRoundTrip::Bytes before = Trip().Store();
    RunSlot("OnDopeSheetImportImages", {"bad1.png", "bad2.png"});
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    // A slot that opened an undo mark and left it open on the way out of a failed import would be
    // caught here; the unchanged step count alone would not show it.
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_TRUE(Trip().Store() == before);
    // Both failures are expected in a single message, numbered from 1 in the order the files were
    // chosen, rather than one message for each file.
    EXPECT_EQ(messages.Texts(UT_RecordingMessageHandler::Kind::Message),
              (std::vector<std::string>{"Following errors occurred during insertion:\n1- Cannot import file bad1.png"
                                        "\n2- Cannot import file bad2.png"}));
}

TEST_F(WindowInsertFiles, APartialFailureKeepsWhatWasInsertedAsOneStep)
{
    MakeWindow()->show();
    SelectCells(scan, 0, 0);
    // The images around the failing file stay inserted, as one step.
    const UndoRoundTrip::Result r =
        Trip().Run([&] { RunSlot("OnDopeSheetImportImages", {"a.png", "bad1.png", "b.png"}); });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    EXPECT_TRUE(SamePixels(Image(scan, 0), FileImage(Path("a.png"))));
    // The second good image is on frame 1, not on frame 2: a file that fails leaves no gap between
    // its neighbours.
    EXPECT_TRUE(SamePixels(Image(scan, 1), FileImage(Path("b.png"))));
    EXPECT_EQ(messages.Texts(UT_RecordingMessageHandler::Kind::Message),
              (std::vector<std::string>{"Following errors occurred during insertion:\n1- Cannot import file bad1.png"}));
    // A failing layered file beside a good image: the image stays, one step.
    messages.records.clear();
    Magick({"-size", "8x8", "xc:red", Path("bad3.tif")});
    // Frame 3 lies beyond frames 0 and 1, which the first insertion filled, so an image found
    // there can only come from the second one.
    SelectCells(scan, 3, 3);
    const UndoRoundTrip::Result again = Trip().Run([&] { RunSlot("OnDopeSheetImportImages", {"b.png", "bad3.tif"}); });
    ASSERT_TRUE(again.recorded);
    EXPECT_TRUE(SamePixels(Image(scan, 3), FileImage(Path("b.png"))));
    EXPECT_EQ(messages.Texts(UT_RecordingMessageHandler::Kind::Message),
              (std::vector<std::string>{"Following errors occurred during insertion:\n1- Cannot import file bad3.tif"}));
}

TEST_F(WindowInsertFiles, PluginImportPutsTheCursorBackTellsEveryObserverAndItsTipCanBeSwitchedOff)
{
    // The choice not to show a tip again outlasts a single message, so it is reset here to make
    // sure the tip appears, and once more at the end for the tests that follow.
    ShowMeAllAnnoyingMessageAgain();
    MakeWindow()->show();
    SelectCells(a, 2, 2);
    {
        // The inner scope closes the file before the slot runs, so its contents are on disk when
        // the import is started.
        QFile art(Path("art.svg"));
        ASSERT_TRUE(art.open(QIODevice::WriteOnly));
        art.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    }
    messages.tickDontShowAgain = true;
    // Selecting cells moves the cursor too, so the spy is emptied after the selection and only
    // what the import causes is recorded.
    spy.Clear();
    const size_t steps = Undo().GetUndoCount();
    std::vector<int> heard;
    int frame = -1, top = -1, bottom = -1;
    const UndoRoundTrip::Result r = Trip().Run(
        [&] {
            RunSlot("OnImportFromPlugin", {"art.svg"});
            // The notifications and the cursor are copied inside the action. The round trip goes
            // on to undo and redo, and values read after it could be the result of those instead
            // of the import.
            heard = spy.cursorStates;
            frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
            top = AS_GlobalCellIteratorObservable.GetTopFrame();
            bottom = AS_GlobalCellIteratorObservable.GetBottomFrame();
            SettleAsReloaded(InsertTestImporter::FindByName(scene, UT_String("art")));
        },
        Purging(*project, {}));
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    EXPECT_NE(InsertTestImporter::FindByName(scene, UT_String("art")), nullptr);
    // The importer moved the cursor seven frames on: it is back where it started.
    EXPECT_EQ(frame, 2);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 2);
    ASSERT_FALSE(heard.empty());
    // Only the last notification is checked: whatever the observers heard while the cursor was
    // away, they must end up being told of the restored selection.
    EXPECT_EQ(heard.back(), AS_CellIteratorObserverData::SelectionChanged);
    const std::string tip = "It is possible to import a Illustrator file while preserving the layers by using "
                            "\"Import File...\" in File menu.";
    EXPECT_EQ(messages.Texts(UT_RecordingMessageHandler::Kind::AnnoyingMessage), (std::vector<std::string>{tip}));
    // Switched off for good: the next import does not show it.
    RunSlot("OnImportFromPlugin", {"art.svg"});
    // The records are not cleared between the two imports, so a total of one means that the second
    // import showed no tip.
    EXPECT_EQ(messages.Texts(UT_RecordingMessageHandler::Kind::AnnoyingMessage).size(), 1u);
    EXPECT_FALSE(UT_ShouldShowThisAnnoyingMessage(UT_String(tip)));
    ShowMeAllAnnoyingMessageAgain();
}

TEST_F(WindowInsertFiles, EveryExposureSheetActionReachesASlotOfTheWindow)
{
    MakeWindow();
    QFile file(QString::fromLatin1(VZ_SOURCE_ROOT "/resources/actions.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::set<std::string> windowSlots;
    // Counting from 0 takes in the methods inherited from base classes, so a slot that the window
    // gets from a base counts as reached.
    for (int i = 0; i < window->metaObject()->methodCount(); ++i) {
        const QMetaMethod method = window->metaObject()->method(i);
        if (method.methodType() == QMetaMethod::Slot)
            windowSlots.insert(method.methodSignature().toStdString());
    }
    // The insertion and acquisition actions all reach the window.
    const std::set<std::string> insertion = {
        "OnDopeSheetImportImages()", "OnDopeSheetImportImagesWithKeying()", "OnImportMovie()", "OnImportFromPlugin()",
        "OnImportAndVectorize()", "OnImportAndVectorizeTextureOnly()", "OnImportAndVectorizeToPanel()",
        "OnTWAINAcquire()", "OnMenuTWAINAcquire()", "OnTWAINAcquireAndVectorize()", "OnTWAINSelectSource()",
        "OnVectorizeBitmapLevel()", "OnImportSound()", "OnGrabberSelectDevice()", "OnGrabberWithoutUI()",
        "OnGrabberWithUI()", "OnTwainMode()", "OnVfwMode()"};
    std::set<std::string> inFile;
    while (!xml.atEnd()) {
        // Every token moves the reader on, but only action elements aimed at DopeSheetView are
        // collected; actions for other targets, such as the application, are passed over.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("action") &&
            xml.attributes().value("target") == QLatin1String("DopeSheetView"))
            inFile.insert(xml.attributes().value("slot").toString().toStdString());
    }
    // The reader also reports its end when it meets malformed XML. Without this check a damaged
    // file would show up as a list of missing actions.
    ASSERT_FALSE(xml.hasError());
    for (const std::string& slot : insertion) {
        EXPECT_TRUE(inFile.count(slot)) << slot << " is not in the actions file";
        EXPECT_TRUE(windowSlots.count(slot)) << slot << " is not a slot of the window";
    }
}

namespace {

// The import options as the user answers them.
class AnsweredOptions : public UT_ImportOptionDlg {
public:
    // The kinds are written to a variable of the caller, because the slot owns the dialog and
    // destroys it. That variable has to live longer than the dialog.
    AnsweredOptions(bool accept, float alpha, int& kinds) : m_accept(accept), m_alpha(alpha), m_kinds(kinds) {}
    void SetEnabled(int kinds) override { m_kinds = kinds; }
    // Returns the prepared answer at once without an event loop, so no modal window waits for
    // input.
    bool ExecOverriden() override { return m_accept; }
    float GetAlphaScale() const override { return m_alpha; }
    bool GetIllustratorLayerPreserve() const override { return false; }
    bool GetPsdLayerPreserve() const override { return false; }
    bool GetIfImageScaled() const override { return false; }

private:
    bool m_accept;
    float m_alpha;
    int& m_kinds;
};

} // namespace

TEST_F(WindowInsertFiles, AMovieGoesInThroughTheOptionsDialogAndCancelInsertsNothing)
{
    MovieMedia media;
    // Half a second of ffmpeg's test pattern; the importer takes its first frame.
    auto ffmpeg = [](const QStringList& args) {
        QProcess p;
        p.start(QStandardPaths::findExecutable("ffmpeg"), QStringList{"-y", "-loglevel", "error"} + args);
        ASSERT_TRUE(vztest::WaitForFinished(p, 60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    // Half a second at 12 frames a second gives 6 frames of 32x24. The yuv444p format keeps the
    // colour at full resolution instead of sharing it between neighbouring pixels.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=12", "-t", "0.5", "-pix_fmt", "yuv444p", Path("clip.mp4")});
    // The expected picture is decoded from the finished clip and not taken from the test pattern,
    // so the losses of the video encoding are the same on both sides of the comparison.
    ffmpeg({"-i", Path("clip.mp4"), "-frames:v", "1", Path("expected.png")});
    int madeFor = -1, kinds = -1;
    bool accept = false;
    // The factory refers to local variables of the test. Changing accept is therefore enough to
    // alter the next dialog's answer, and the factory has to be removed before the test ends.
    UT_ImportOptionDlg::Install([&](int forKinds, QWidget*) -> std::unique_ptr<UT_ImportOptionDlg> {
        madeFor = forKinds;
        return std::make_unique<AnsweredOptions>(accept, 40.0f, kinds);
    });
    MakeWindow()->show();
    SelectCells(scan, 0, 0);
    const size_t steps = Undo().GetUndoCount();
    RunSlot("OnImportMovie", {"clip.mp4"});
    // The cancelled run must have come as far as the options dialog, made for movies. Only then do
    // the empty results below show that cancelling stopped it.
    EXPECT_EQ(madeFor, int(UT_ImportOptionDlg::kMovie));
    EXPECT_TRUE(importer.movieAlphas.empty());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(scan->GetCells().size(), 0u);

    accept = true;
    const UndoRoundTrip::Result r = Trip().Run([&] { RunSlot("OnImportMovie", {"clip.mp4"}); });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    // Exactly one entry: the cancelled run never reached the importer, and redoing the step did
    // not import the movie again.
    EXPECT_EQ(importer.movieAlphas, (std::vector<float>{40.0f}));
    const QImage first = FileImage(Path("expected.png"));
    // Guards the comparison below against an expected picture that was not written or has the
    // wrong size.
    EXPECT_EQ(first.size(), QSize(32, 24));
    EXPECT_TRUE(SamePixels(Image(scan, 0), first));
    UT_ImportOptionDlg::Install({});
}

namespace {

// The keying passes as the import applies them: each output the next input.
QImage KeyedChain(QImage image, const std::vector<DS_ImportKeyingDlg::KeyingParameters>& passes)
{
    // Without passes the input comes back unchanged. A pass that yields no image ends the chain
    // with a null image, which SameArgb never accepts as equal.
    for (const DS_ImportKeyingDlg::KeyingParameters& pass : passes) {
        QImage out;
        IMA_Filters::filterKeying(pass.colorSpace, pass.keyColor, int(pass.minimum), int(pass.maximum), pass.effect,
                                  pass.intensity, false, true, image, out, QImage(), pass.lumaCorrection, nullptr);
        image = out;
        if (image.isNull())
            break;
    }
    return image;
}

// An image as a drawing of it reads back: through a 32-bit pixel map.
QImage AsDrawing(const QImage& image)
{
    // The expected picture takes the same conversions as the stored one, so whatever they round or
    // change is found on both sides and an exact comparison remains possible.
    BM_PixelMap<BM_PixelBgra32> pixels(unsigned(image.width()), unsigned(image.height()));
    BM_Util::Convert(image, pixels);
    QImage back;
    BM_Util::Convert(pixels, back);
    return back.convertToFormat(QImage::Format_ARGB32);
}

// Leaves the format to the caller, unlike the fixture's helper. The callers pass ARGB32 images, so
// transparency is compared too, which is what keying changes.
bool SameArgb(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

TEST_F(WindowInsertFiles, KeyedImagesGoOnePerFrameWithThePassesInOrderAndOnlyIntoABitmapElement)
{
    // Grey pictures with dark and light shapes, so that an erosion and a dilation
    // of the keyed matte give different results in either order.
    Magick({"-size", "24x32", "gradient:white-black", "-rotate", "90", "-fill", "black", "-draw",
            "rectangle 4,4 9,9", Path("k1.png")});
    // The first picture is made at 24x32 and turned by 90 degrees, so both end up 32x24, and a
    // mix-up between them has to show in the pixels.
    Magick({"-size", "32x24", "gradient:white-#404040", "-fill", "white", "-draw", "circle 20,12 24,12",
            Path("k2.png")});
    // Two luma passes over pictures with every grey: the whole range first
    // (light pixels become faint, their colours kept only roughly), then
    // 100..200 dilated twice; the second keys what the first left.
    std::vector<DS_ImportKeyingDlg::KeyingParameters> passes(2);
    passes[0].colorSpace = passes[1].colorSpace = IMA_Filters::eLumaYUV;
    passes[0].keyColor = passes[1].keyColor = QColor(Qt::white);
    passes[0].minimum = 0;
    passes[0].maximum = 255;
    passes[0].effect = IMA_Filters::eNoEffect;
    passes[0].intensity = 1.0;
    passes[1].minimum = 100;
    passes[1].maximum = 200;
    passes[1].effect = IMA_Filters::t_EffectFilter(4);
    passes[1].intensity = 2.0;
    // The order matters for these pictures.
    const std::vector<DS_ImportKeyingDlg::KeyingParameters> reversed = {passes[1], passes[0]};
    // A precondition of the whole test: if both orders gave the same picture, the comparisons
    // further down could not tell whether the passes ran in the order they were entered.
    ASSERT_FALSE(SameArgb(AsDrawing(KeyedChain(QImage(Path("k1.png")), passes)),
                          AsDrawing(KeyedChain(QImage(Path("k1.png")), reversed))));

    // Both dialogs are prepared before the slot is invoked, as the call blocks until they are
    // done. The keying dialog is recognised by its type box, so the answer meant for it cannot go
    // to the file dialog.
    auto drive = [&](const QStringList& names) {
        AnswerFileDialog(dir.path(), names);
        WhenModal<QDialog>(
            [&](QDialog* dialog) {
                auto* kind = dialog->findChild<QComboBox*>("_keyingTypeComboBox");
                auto* effect = dialog->findChild<QComboBox*>("_effectComboBox");
                auto* intensity = dialog->findChild<QComboBox*>("_effectFilterIntensityCB");
                auto* minimum = dialog->findChild<QSlider*>("_minimumSlider");
                auto* maximum = dialog->findChild<QSlider*>("_maximumSlider");
                auto* apply = dialog->findChild<QPushButton*>("_applyAllButton");
                ASSERT_TRUE(kind && effect && intensity && minimum && maximum && apply);
                auto choose = [](QComboBox* combo, int row) {
                    combo->setCurrentIndex(row);
                    // Setting the index from code does not send activated, which Qt keeps for
                    // choices made by the user, so it is sent by hand to reach whatever is
                    // connected to it.
                    emit combo->activated(row);
                };
                for (const DS_ImportKeyingDlg::KeyingParameters& pass : passes) {
                    choose(kind, int(pass.colorSpace));
                    maximum->setValue(int(pass.maximum));
                    minimum->setValue(int(pass.minimum));
                    // Both sliders are read back after both were set. If moving one shifted the
                    // other, or a value was limited, the test stops before a wrong pass is
                    // applied.
                    ASSERT_EQ(minimum->value(), int(pass.minimum));
                    ASSERT_EQ(maximum->value(), int(pass.maximum));
                    choose(effect, int(pass.effect));
                    // Only the two strengths used in this test are covered: 2.0 chooses row 1 and
                    // anything else row 0.
                    choose(intensity, pass.intensity == 2.0 ? 1 : 0);
                    // Each click adds the current settings as a pass, so the passes are entered in
                    // the order of the vector, and the second works on the result of the first.
                    QTest::mouseClick(apply, Qt::LeftButton);
                }
                ASSERT_EQ(kind->currentIndex(), 0);
                QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton(),
                                  Qt::LeftButton);
            },
            [](QDialog* d) { return d->findChild<QWidget*>("_keyingTypeComboBox") != nullptr; });
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnDopeSheetImportImagesWithKeying"));
    };
    // The next-frame action is aimed at the application object, so the test needs this particular
    // class to be running; its counter shows how often the action was called.
    auto* app = qobject_cast<SheetTestApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    MakeWindow()->show();

    // On a drawing element every file is skipped.
    SelectCells(a, 10, 10);
    const size_t steps = Undo().GetUndoCount();
    const UndoRoundTrip::Bytes before = Trip().Store();
    drive({"k1.png", "k2.png"});
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_TRUE(Trip().Store() == before);
    EXPECT_TRUE(importer.buffers.empty());
    // Skipped files do not move the cursor on. The counter belongs to the application object and
    // is not reset here, so 0 also requires that nothing earlier in the process ran the action.
    EXPECT_EQ(app->nextFrames, 0);

    // On the bitmap element: one file per frame from the current one, each its own step.
    SelectCells(scan, 2, 2);
    drive({"k1.png", "k2.png"});
    EXPECT_EQ(importer.buffers, (std::vector<int>{2, 3}));
    EXPECT_EQ(app->nextFrames, 2);
    // The cursor started on frame 2 and moved on once after each of the two files, the last one
    // included, so it rests on frame 4.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 4);
    // Two files make two steps here, whereas a plain insertion joins all its files into one.
    ASSERT_EQ(Undo().GetUndoCount(), steps + 2);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        BM_Bitmap* pixels = PixelsAt(scan, 2 + i);
        ASSERT_NE(pixels, nullptr);
        QImage stored;
        BM_Util::Convert(*pixels, stored);
        // Frame 2 must hold k1.png and frame 3 k2.png, each keyed by the same two passes computed
        // apart from the window.
        const QImage expected = AsDrawing(KeyedChain(QImage(Path(i == 0 ? "k1.png" : "k2.png")), passes));
        EXPECT_TRUE(SameArgb(stored.convertToFormat(QImage::Format_ARGB32), expected));
    }
    // The neighbours on both sides stay empty, including frame 4, where the cursor now stands.
    EXPECT_TRUE(PixelsAt(scan, 1) == nullptr);
    EXPECT_TRUE(PixelsAt(scan, 4) == nullptr);

    // Each file's step undoes to the stored bytes and redoes again.
    SelectCells(scan, 6, 6);
    // A single file is used, so that the round trip covers exactly one step; frame 6 is clear of
    // the frames filled before.
    const UndoRoundTrip::Result r = Trip().Run([&] { drive({"k2.png"}); });
    EXPECT_TRUE(r.recorded);
    // The list still holds 2 and 3 from the earlier run, so only its last entry belongs to this
    // one.
    EXPECT_EQ(importer.buffers.back(), 6);
    EXPECT_TRUE(messages.records.empty());
}

namespace {

// A vectoriser that writes one vector drawing per bitmap it holds (strokes by
// the bitmap's width) into the element it was made over, with the bitmaps'
// timing from frame 0; its step puts that element back as it was.
class WritingVectorize : public RecordingVectorize {
public:
    // The cursor is handed to the recording base and also copied into a member, so the step can
    // still find its element when the command is asked for later.
    WritingVectorize(VectorizeLog& log, const AS_CellIterator& cursor, CAnimationSetObj* project,
                     eVectorizationType type, bool flag)
        : RecordingVectorize(log, cursor, project, type, flag), m_target(cursor)
    {
        madeAtFrame = cursor.GetCurrentFrame();
    }
    UT_Command* VectorizeBmpCommand(UT_Progress* progress, bool flag) override
    {
        // Called for the record it leaves in the log; the command it returns is not used. Without
        // a drawing element under the cursor the result is null, so no step is made.
        RecordingVectorize::VectorizeBmpCommand(progress, flag);
        AS_DrawingLevelObj* level = m_target.GetCurrentDrawingLevelPtr();
        if (!level)
            return nullptr;
        const AS_DopeSheetId scene = m_target.GetDopeSheet()->GetDopeSheetId();
        const std::vector<DopeSheetLevelId> ids{level->GetLevelId()};
        auto* step = new UT_ComplexCommand;
        // This command is built while the element is still as it was found, and its counterpart
        // only after the last drawing was added. The two enclose the direct changes made in the
        // loop, so neither may be moved into or across it.
        step->AddCommand(new DC_AddLevelCommand(GetProject(), false, scene, ids));
        int frame = 0;
        // The drawing's position counts from 1 and the exposure from frame 0. With widths 12 and
        // 10 held for 3 and 2 frames, the first drawing gets 12 strokes, position 1.0 and frames 0
        // to 2; the second gets 10 strokes, position 4.0 and frames 3 to 4.
        for (const BitmapStruct& each : GetBitmapList()) {
            const DopeSheetDrawingId id =
                SheetProject::AddDrawing(level, static_cast<int>(each.bitmap->GetWidth()), frame + 1.0);
            SheetProject::Expose(level, id, static_cast<unsigned>(frame), static_cast<unsigned>(each.exposure));
            frame += each.exposure;
        }
        step->AddCommand(new DC_RemoveLevelCommand(GetProject(), false, scene, ids));
        return step;
    }
    // Static, because the vectoriser has already been deleted when the test reads it; -1 means
    // that none has been made.
    static inline int madeAtFrame = -1;

private:
    AS_CellIterator m_target;
};

class WritingProvider : public RecordingImportProvider {
public:
    IM_BmpVectorize* CreateBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                        eVectorizationType type, bool flag) override
    {
        madeType = type;
        madeFlag = flag;
        // The caller takes over the new object. It writes to the provider's log by reference, so
        // the provider must outlive it. The type is kept above as a plain number and converted
        // here to the enumeration the base class expects.
        return new WritingVectorize(log, cursor, project, BM_BmpVectorizeBase::eVectorizationType(type), flag);
    }
    int madeType = -1;
    bool madeFlag = false;
};

} // namespace

TEST_F(WindowInsertFiles, ABitmapElementBecomesANewVectorElementAsOneStep)
{
    WritingProvider provider;
    MakeWindow()->show();
    // The scan holds a.png on frames 0-2 and b.png on frames 3-4.
    SelectCells(scan, 0, 0);
    RunSlot("OnDopeSheetImportImages", {"a.png", "b.png"});
    ASSERT_NE(PixelsAt(scan, 1), nullptr);
    const DopeSheetDrawingId first = scan->GetCells()[0].GetDrawingId();
    // Both ids are read before the cells are exposed anew: spreading the first drawing over frames
    // 0 to 2 replaces the cell on frame 1, from which the second id comes.
    const DopeSheetDrawingId second = scan->GetCells()[1].GetDrawingId();
    Expose(scan, first, 0, 3);
    Expose(scan, second, 3, 2);
    ASSERT_EQ(scan->GetCells().size(), 5u);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // Noted beforehand, since the new element is expected to take this very place and push the
    // scan one further.
    const int scanPlace = order->GetIdxFromLevelId(scan->GetLevelId());
    // From any frame of the element: the vectoriser reads it from frame 0.
    SelectCells(scan, 3, 3);
    const UndoRoundTrip::Result r = Trip().Run(
        [&] {
            ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnVectorizeBitmapLevel"));
            SettleAsReloaded(scene->GetLevelPtr(order->GetLevelId(scanPlace)));
        },
        Purging(*project, {}));
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Bitmap Vectorization Import");
    EXPECT_EQ(provider.madeType, int(UT_ImportProviderAbstract::eWithTexture));
    EXPECT_TRUE(provider.madeFlag);
    EXPECT_EQ(WritingVectorize::madeAtFrame, 0);
    ASSERT_EQ(provider.log.runs.size(), 1u); // redo replays the step, it does not convert again
    EXPECT_EQ(provider.log.runs[0].bitmaps, 2u);
    // Every vectoriser that was made has been deleted again, so the window does not keep the one
    // it asked for.
    EXPECT_EQ(provider.log.made, provider.log.deleted);
    // Read back: a new vector element "Drawing" in the scan's place, the scan behind it,
    // one drawing per bitmap with the scan's timing.
    auto* made = dynamic_cast<AS_VectorGraphicLevelObj*>(scene->GetLevelPtr(order->GetLevelId(scanPlace)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLevelName().utf8(), "Drawing");
    EXPECT_EQ(order->GetIdxFromLevelId(scan->GetLevelId()), scanPlace + 1);
    std::vector<DopeSheetDrawingId> cells;
    for (const auto& cell : made->GetCells())
        cells.push_back(cell.GetDrawingId());
    ASSERT_EQ(cells.size(), scan->GetCells().size());
    // The new element has drawing ids of its own, so the pattern of changes is compared instead of
    // the ids. The scan shows one drawing on frames 0 to 2 and another on 3 and 4: equal to the
    // previous cell at 1, 2 and 4, different at 3.
    for (size_t f = 1; f < cells.size(); ++f)
        EXPECT_EQ(cells[f] == cells[f - 1], scan->GetCells()[f].GetDrawingId() == scan->GetCells()[f - 1].GetDrawingId())
            << f;
    // The scan must keep its pixels, as vectorising adds an element and does not replace the
    // source.
    EXPECT_NE(PixelsAt(scan, 0), nullptr);
}

TEST_F(WindowInsertFiles, TextureVectorisingTakesOneImageWithFixedSettings)
{
    RecordingImportProvider provider;
    MakeWindow()->show();
    SelectCells(a, 1, 1);
    struct Row {
        const char* slot;
        bool flag;
    } const rows[] = {{"OnImportAndVectorizeTextureOnly", false}, {"OnImportAndVectorizeToPanel", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        // A fresh log for each row, so the counts below refer to one run and not to the sum of
        // both.
        provider.log = VectorizeLog();
        RunSlot(row.slot, {"a.png"});
        ASSERT_EQ(provider.log.imports.size(), 1u);
        EXPECT_EQ(provider.log.imports[0].files, (std::vector<std::string>{"a.png"}));
        EXPECT_EQ(provider.log.imports[0].threshold, 0);
        EXPECT_EQ(provider.log.imports[0].filter, 0u);
        EXPECT_EQ(provider.log.imports[0].type, 1);
        ASSERT_EQ(provider.log.runs.size(), 1u);
        // The two slots share all the settings checked above; this flag is where they are expected
        // to differ.
        EXPECT_EQ(provider.log.runs[0].flag, row.flag);
        EXPECT_TRUE(provider.log.runs[0].progress);
        EXPECT_EQ(provider.log.made, provider.log.deleted);
    }
    // A file that does not load is not vectorised.
    provider.log = VectorizeLog();
    {
        // The name ends in .png but the contents are plain text, so the file can be chosen in the
        // dialog and fails only when it is loaded.
        QFile broken(Path("broken.png"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not an image");
    }
    RunSlot("OnImportAndVectorizeTextureOnly", {"broken.png"});
    // The import is still attempted and logged once, while the empty list of runs shows that it
    // stopped before any vectorising.
    EXPECT_EQ(provider.log.imports.size(), 1u);
    EXPECT_TRUE(provider.log.runs.empty());
}
