// Sound insertion from the exposure-sheet window: offered on an empty cell
// of a sound element; the sound chosen in the real file dialog goes in at
// the cursor as one step "Insert Files" that undoes and redoes to the
// stored bytes; a failing file is listed and records nothing; with
// thumbnails shown the new sound's waveform is computed under a progress
// window "Computing waveform..." on the exposure-sheet window.
#include "../DialogTestSupport.h"
#include "InsertTestImporter.h"
#include "sheetcommands/SheetSoundSupport.h"

#include "core/base/UT_Progress.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "gui/commands/GUT_CmdUI.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The media framework as sound insertion asks it: started, with a filter.
class SoundMedia : public SE_SoundPlayerManagerAbstract {
public:
    SoundMedia() : m_previous(m_impl) { m_impl = this; }
    ~SoundMedia() override { m_impl = m_previous; }
    bool IsFormatSupported(const UT_String& extension) override { return extension == "wav"; }
    bool MediaInitialize() override { return started; }
    bool GetSoundImportFilter(UT_String& extension, UT_String& filter) override
    {
        extension = UT_String("wav");
        filter = UT_String("Sounds (*.wav)");
        return true;
    }
    bool started = true;

private:
    SE_SoundPlayerManagerAbstract* m_previous;
};

// What a buffer's waveform computation was shown under.
struct WaveformRun {
    std::string caption;
    QWidget* parent = nullptr;
    bool visible = false;
};

// The document tests' buffers, noting the progress window of each waveform computation.
class NotingBuffer : public FakeSoundBuffer {
public:
    NotingBuffer(const UT_SharedPtr<SE_SoundData>& data, std::vector<WaveformRun>& runs)
        : FakeSoundBuffer(data), m_runs(runs)
    {
    }
    void ComputeWaveForm(UT_Progress* progress) override
    {
        WaveformRun run;
        if (auto* window = dynamic_cast<QWidget*>(progress)) {
            run.caption = window->windowTitle().toStdString();
            run.parent = window->parentWidget();
            run.visible = window->isVisible();
        }
        m_runs.push_back(run);
        FakeSoundBuffer::ComputeWaveForm(progress);
    }

private:
    std::vector<WaveformRun>& m_runs;
};

class NotingBuffers : public FakeSoundBufferFactory {
public:
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, const SE_SoundBufferDesc& desc) override
    {
        if (!data)
            return nullptr;
        auto* buffer = new NotingBuffer(data, runs);
        buffer->SetProperties(desc);
        return buffer;
    }
    // A buffer over the whole sound from frame 0, as the document tests' factory makes it.
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int frameRate) override
    {
        std::unique_ptr<SE_SoundBufferIntrf> plain(FakeSoundBufferFactory::Create(data, frameRate));
        if (!plain)
            return nullptr;
        auto* buffer = new NotingBuffer(data, runs);
        buffer->SetProperties(plain->GetProperties());
        return buffer;
    }
    SE_SoundBufferIntrf* Clone(SE_SoundBufferIntrf* buffer) override
    {
        if (!buffer)
            return nullptr;
        auto* copy = new NotingBuffer(buffer->GetSoundData(), runs);
        copy->SetProperties(buffer->GetProperties());
        return copy;
    }
    std::vector<WaveformRun> runs;
};

// Sound elements get grid columns only when the column group takes them.
struct SoundColumns {
    SoundColumns() : saved(UT_Config<UT_ConfigCore>::_boolConfigs)
    {
        UT_Config<UT_ConfigCore>::_boolConfigs[UT_ConfigCore::kBool44] = false;
    }
    ~SoundColumns() { UT_Config<UT_ConfigCore>::_boolConfigs = saved; }
    decltype(UT_Config<UT_ConfigCore>::_boolConfigs) saved;
};

// Keeps the messages shown.
class Shown : public UT_RecordingMessageHandler {
public:
    Shown() { UT_SetMessageHandler(this); }
    ~Shown() override { UT_SetMessageHandler(nullptr); }
};

class WindowInsertSound : public ::testing::Test, public SoundColumns, public SoundSheet {
protected:
    void SetUp() override
    {
        previousBuffers = SE_SoundBufferFactoryAbstract::m_impl;
        SE_SoundBufferFactoryAbstract::m_impl = &buffers;
        a = AddVector("A");
        Expose(a, a->CreateDrawing(UT_String("1")), 0, 3);
        // The tone already lies on frames 4 to 39.
        ASSERT_GT(Place(4, 40), 0);
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(MakeSoxTone(Path("clip.wav").toStdString(), 1.5, 22050, 660));
        QFile bad(Path("bad.wav"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("RIFF");
        bad.close();
        window = std::make_unique<CDopeSheetView>();
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        SE_SoundBufferFactoryAbstract::m_impl = previousBuffers;
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    DS_DopeSheetViewImpl* Impl() const { return window->GetController(); }
    void SelectCells(AS_DopeSheetLevelObj* level, int frame)
    {
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        const AS_COVisIdx column(AS_COVisIdx::AllGroup, order->GetVisIdxFromIdx(
                                                            AS_COVisIdx::AllGroup, order->GetIdxFromLevelId(level->GetLevelId())));
        cursor.SetSelection(frame, column, frame, column);
        cursor.SetCurrentPos(frame, column);
        Impl()->UpdateSelection(false);
    }
    bool Offered()
    {
        GUT_CmdUI record;
        record.SetEnabled(true);
        window->OnUpdateImportSound(&record);
        return record.IsEnabled();
    }
    void RunSlot(const QStringList& names)
    {
        bool answered = false;
        AnswerFileDialog(dir.path(), names, &answered);
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnImportSound"));
        EXPECT_TRUE(answered);
    }
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }

    NotingBuffers buffers;
    SE_SoundBufferFactoryAbstract* previousBuffers = nullptr;
    SoundMedia media;
    InsertTestImporter importer;
    Shown messages;
    AS_VectorGraphicLevelObj* a = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<CDopeSheetView> window;
};

} // namespace

TEST_F(WindowInsertSound, OfferedOnAnEmptyCellOfASoundElementOnly)
{
    struct Row {
        const char* name;
        bool sound;
        int frame;
        bool offered;
    } const rows[] = {
        {"an empty sound cell", true, 50, true},
        {"before the tone", true, 2, true},
        {"on the tone", true, 10, false},
        {"a drawing element", false, 1, false},
        {"an empty drawing cell", false, 20, false},
    };
    for (const Row& r : rows) {
        SelectCells(r.sound ? static_cast<AS_DopeSheetLevelObj*>(voice) : a, r.frame);
        EXPECT_EQ(Offered(), r.offered) << r.name;
    }
}

TEST_F(WindowInsertSound, ASoundGoesInAtTheCursorAsOneStepWithItsWaveformWhenThumbnailsShow)
{
    for (bool thumbnails : {false, true}) {
        SCOPED_TRACE(thumbnails ? "thumbnails shown" : "no thumbnails");
        Impl()->m_showThumbnails = thumbnails;
        const int frame = thumbnails ? 120 : 60;
        SelectCells(voice, frame);
        ASSERT_TRUE(Offered());
        buffers.runs.clear();
        const UndoRoundTrip::Result r = UndoRoundTrip(*project).Run([&] { RunSlot({"clip.wav"}); });
        ASSERT_TRUE(r.recorded);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
        // The clip, read back from the element: from the cursor's frame, 1.5 s at 24 frames a second.
        AS_DopeSheetSoundCell* cell = voice->GetSoundCellAt(frame);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetStartFrame(), uint32_t(frame));
        EXPECT_EQ(cell->GetStopFrame(), uint32_t(frame + 37));
        EXPECT_EQ(cell->GetSoundBuffer()->GetSoundName().utf8(), "clip.wav");
        EXPECT_EQ(voice->GetSoundCellAt(frame - 1), nullptr);
        // The tone stays where it was.
        EXPECT_EQ(voice->GetSoundCellAt(10)->GetStartFrame(), 4u);
        if (thumbnails) {
            // The waveform of the new sound, under its progress window on the exposure sheet.
            ASSERT_FALSE(buffers.runs.empty());
            EXPECT_EQ(buffers.runs.back().caption, "Computing waveform...");
            EXPECT_EQ(buffers.runs.back().parent, window.get());
            EXPECT_TRUE(buffers.runs.back().visible);
            EXPECT_TRUE(cell->GetSoundBuffer()->IsDisplayable());
        } else {
            for (const WaveformRun& run : buffers.runs)
                EXPECT_NE(run.caption, "Computing waveform...");
        }
    }
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(WindowInsertSound, AFailingSoundRecordsNothingAndIsListed)
{
    SelectCells(voice, 60);
    const size_t steps = Undo().GetUndoCount();
    const UndoRoundTrip::Bytes before = UndoRoundTrip(*project).Store();
    RunSlot({"bad.wav"});
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == before);
    EXPECT_EQ(voice->GetSoundCellAt(60), nullptr);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(),
              "Following errors occurred during insertion:\n1- Cannot import file bad.wav");
}

TEST_F(WindowInsertSound, WithoutTheMediaFrameworkOrAFileNothingHappens)
{
    SelectCells(voice, 60);
    const size_t steps = Undo().GetUndoCount();
    // No file chosen.
    RunSlot({});
    // The media framework does not start: no file dialog either.
    media.started = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnImportSound"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(voice->GetSoundCellAt(60), nullptr);
    // Only the framework that fails to start is worth a word.
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(),
              "Movies and sounds cannot be imported: the media framework could not start.");
}
