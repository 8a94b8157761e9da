// File insertion from the exposure-sheet window's slots: the files chosen
// in the real file dialog go through the importer at the cursor; what was
// inserted is one undo step "Insert Files" that undoes and redoes to the
// stored bytes, what failed is listed; the plug-in import puts the cursor
// back and tells every observer; the update slots of the action table.
#include "../DialogTestSupport.h"
#include "../window/SheetWindowFixture.h"
#include "InsertTestImporter.h"

#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"

#include "core/cache/UT_InstanceFile.h"

#include "bitmap/BM_VZTBitmap.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/sound/SE_SoundBuffer.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QFile>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <set>

namespace {

// Keeps messages and annoying messages; ticks "don't show again" when asked.
class Messages : public UT_RecordingMessageHandler {
public:
    Messages() { UT_SetMessageHandler(this); }
    ~Messages() override { UT_SetMessageHandler(nullptr); }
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
    CacheFolder() { UT_TempFolder::SetOverride(UT_String(m_dir.path().c_str())); }
    ~CacheFolder() { UT_TempFolder::SetOverride(UT_String()); }

private:
    TestTempDir m_dir;
};

class WindowInsertFiles : public SheetWindowTest, public CacheFolder {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        scan = AS_BitmapLevelObj::BuildLevel(UT_String("Scan"), scene->GetNextLevelId());
        scene->AddLevel(scan, false);
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        ASSERT_TRUE(dir.isValid());
        Magick({"-size", "12x9", "gradient:red-blue", Path("a.png")});
        Magick({"-size", "10x6", "xc:green", Path("b.png")});
        Magick({"-size", "10x6", "xc:white", Path("bad1.png")});
        Magick({"-size", "10x6", "xc:white", Path("bad2.png")});
        // Two layers in one file: a multi-page TIFF.
        Magick({"-size", "8x8", "xc:yellow", "-size", "8x8", "xc:navy", Path("layers.tif")});
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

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
        bool answered = false;
        AnswerFileDialog(dir.path(), names, &answered);
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot));
        EXPECT_TRUE(answered);
    }
    BM_Bitmap* PixelsAt(AS_DrawingLevelObj* level, int frame)
    {
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(frame));
        auto* art = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetLoadedDrawingObj()) : nullptr;
        return art && art->GetBitmap() ? art->GetBitmap()->GetBitmap(false) : nullptr;
    }
    QImage Image(AS_DrawingLevelObj* level, int frame)
    {
        QImage image;
        if (BM_Bitmap* pixels = PixelsAt(level, frame))
            BM_Util::Convert(*pixels, image);
        return image.convertToFormat(QImage::Format_RGB888);
    }
    static QImage FileImage(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB888); }
    // Same size and the same colour at every pixel.
    static bool SamePixels(const QImage& a, const QImage& b)
    {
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
    QTemporaryDir dir;
};

} // namespace

TEST_F(WindowInsertFiles, UpdateSlotsFollowTheColumnAndTheSelection)
{
    MakeWindow();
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
        const std::pair<AS_DopeSheetLevelObj*, int> selections[] = {{scan, 0}, {scan, 3}, {a, 0}, {a, 3}};
        for (int i = 0; i < 4; ++i) {
            SelectCells(selections[i].first, 1, 1 + selections[i].second);
            GUT_CmdUI record;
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
    const size_t steps = Undo().GetUndoCount();
    RunSlot("OnDopeSheetImportImages", {"a.png", "layers.tif", "b.png"});
    ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    // The layered file went alone to the layered import, the images in order to the cursor.
    EXPECT_EQ(importer.layeredCalls, (std::vector<size_t>{1}));
    EXPECT_TRUE(SamePixels(Image(scan, 0), FileImage(Path("a.png"))));
    EXPECT_TRUE(SamePixels(Image(scan, 1), FileImage(Path("b.png"))));
    AS_DopeSheetLevelObj* layers = InsertTestImporter::FindByName(scene, UT_String("layers"));
    ASSERT_NE(layers, nullptr);
    EXPECT_TRUE(SamePixels(Image(dynamic_cast<AS_DrawingLevelObj*>(layers), 0), FileImage(Path("layers.tif"))));
    // One undo takes both back, one redo brings both again.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(InsertTestImporter::FindByName(scene, UT_String("layers")), nullptr);
    EXPECT_EQ(scan->GetCells().size(), 0u);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_NE(InsertTestImporter::FindByName(scene, UT_String("layers")), nullptr);
    EXPECT_EQ(scan->GetCells().size(), 2u);
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(WindowInsertFiles, EveryFileFailingRecordsNothingAndListsEachFile)
{
    MakeWindow()->show();
    SelectCells(scan, 0, 0);
    const size_t steps = Undo().GetUndoCount();
    const UndoRoundTrip::Bytes before = Trip().Store();
    RunSlot("OnDopeSheetImportImages", {"bad1.png", "bad2.png"});
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_TRUE(Trip().Store() == before);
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
    EXPECT_TRUE(SamePixels(Image(scan, 1), FileImage(Path("b.png"))));
    EXPECT_EQ(messages.Texts(UT_RecordingMessageHandler::Kind::Message),
              (std::vector<std::string>{"Following errors occurred during insertion:\n1- Cannot import file bad1.png"}));
    // A failing layered file beside a good image: the image stays, one step.
    messages.records.clear();
    Magick({"-size", "8x8", "xc:red", Path("bad3.tif")});
    SelectCells(scan, 3, 3);
    const UndoRoundTrip::Result again = Trip().Run([&] { RunSlot("OnDopeSheetImportImages", {"b.png", "bad3.tif"}); });
    ASSERT_TRUE(again.recorded);
    EXPECT_TRUE(SamePixels(Image(scan, 3), FileImage(Path("b.png"))));
    EXPECT_EQ(messages.Texts(UT_RecordingMessageHandler::Kind::Message),
              (std::vector<std::string>{"Following errors occurred during insertion:\n1- Cannot import file bad3.tif"}));
}

TEST_F(WindowInsertFiles, PluginImportPutsTheCursorBackTellsEveryObserverAndItsTipCanBeSwitchedOff)
{
    ShowMeAllAnnoyingMessageAgain();
    MakeWindow()->show();
    SelectCells(a, 2, 2);
    {
        QFile art(Path("art.svg"));
        ASSERT_TRUE(art.open(QIODevice::WriteOnly));
        art.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    }
    messages.tickDontShowAgain = true;
    spy.Clear();
    const size_t steps = Undo().GetUndoCount();
    RunSlot("OnImportFromPlugin", {"art.svg"});
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    EXPECT_NE(InsertTestImporter::FindByName(scene, UT_String("art")), nullptr);
    // The importer moved the cursor seven frames on: it is back where it started.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 2);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetTopFrame(), 2);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetBottomFrame(), 2);
    ASSERT_FALSE(spy.cursorStates.empty());
    EXPECT_EQ(spy.cursorStates.back(), AS_CellIteratorObserverData::SelectionChanged);
    const std::string tip = "It is possible to import a Illustrator file while preserving the layers by using "
                            "\"Import File...\" in File menu.";
    EXPECT_EQ(messages.Texts(UT_RecordingMessageHandler::Kind::AnnoyingMessage), (std::vector<std::string>{tip}));
    // Switched off for good: the next import does not show it.
    RunSlot("OnImportFromPlugin", {"art.svg"});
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
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("action") &&
            xml.attributes().value("target") == QLatin1String("DopeSheetView"))
            inFile.insert(xml.attributes().value("slot").toString().toStdString());
    }
    ASSERT_FALSE(xml.hasError());
    for (const std::string& slot : insertion) {
        EXPECT_TRUE(inFile.count(slot)) << slot << " is not in the actions file";
        EXPECT_TRUE(windowSlots.count(slot)) << slot << " is not a slot of the window";
    }
}

namespace {

// The media framework as far as movie insertion asks it: started, with a filter.
class MovieMedia : public SE_SoundPlayerManagerAbstract {
public:
    MovieMedia() : m_previous(m_impl) { m_impl = this; }
    ~MovieMedia() override { m_impl = m_previous; }
    bool IsFormatSupported(const UT_String&) override { return true; }
    bool MediaInitialize() override { return true; }
    bool GetMovieImportFilter(UT_String& extension, UT_String& filter) override
    {
        extension = UT_String("mov");
        filter = UT_String("Movies (*.mov *.mp4)");
        return true;
    }

private:
    SE_SoundPlayerManagerAbstract* m_previous;
};

// The import options as the user answers them.
class AnsweredOptions : public UT_ImportOptionDlg {
public:
    AnsweredOptions(bool accept, float alpha, int& kinds) : m_accept(accept), m_alpha(alpha), m_kinds(kinds) {}
    void SetEnabled(int kinds) override { m_kinds = kinds; }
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
    importer.movieFrame = PL_FileSpec(UT_String(Path("a.png")));
    {
        // The importer reads the movie as its first frame; the file only has to be chosen.
        QFile clip(Path("clip.mp4"));
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        clip.write("movie");
    }
    int madeFor = -1, kinds = -1;
    bool accept = false;
    UT_ImportOptionDlg::Install([&](int forKinds, QWidget*) -> std::unique_ptr<UT_ImportOptionDlg> {
        madeFor = forKinds;
        return std::make_unique<AnsweredOptions>(accept, 40.0f, kinds);
    });
    MakeWindow()->show();
    SelectCells(scan, 0, 0);
    const size_t steps = Undo().GetUndoCount();
    RunSlot("OnImportMovie", {"clip.mp4"});
    EXPECT_EQ(madeFor, int(UT_ImportOptionDlg::kMovie));
    EXPECT_TRUE(importer.movieAlphas.empty());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(scan->GetCells().size(), 0u);

    accept = true;
    const UndoRoundTrip::Result r = Trip().Run([&] { RunSlot("OnImportMovie", {"clip.mp4"}); });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    EXPECT_EQ(importer.movieAlphas, (std::vector<float>{40.0f}));
    EXPECT_TRUE(SamePixels(Image(scan, 0), FileImage(Path("a.png"))));
    UT_ImportOptionDlg::Install({});
}
