// Inserting outside files as elements through an importer double that
// reads images with the landed codec and sounds with the sound files.
#include "SheetSoundSupport.h"
#include "support/UndoRoundTrip.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/base/UT_Progress.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DC_DrawingNoteCommands.h"
#include "sheetcommands/DC_InsertFileCommand.h"
#include "sheetcommands/DC_SoundCommands.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Images (png, tiff) become one bitmap drawing at the iterator's frame;
// sounds (wav, aiff) go through DC_ImportSoundFile.
class FakeImporter : public DC_AbstractFileImporter {
public:
    // Constructing the double registers it as the one importer reachable through _instance, and
    // destroying it clears that pointer. Two alive at once would overwrite each other, and
    // whichever died first would leave the other unregistered.
    FakeImporter() { _instance = this; }
    ~FakeImporter() override { _instance = nullptr; }

    bool IsFormatSupported(const UT_String& extension, int kind) override
    {
        // Lowercasing first makes the match ignore case, so "PNG" and "png" both count as images.
        // The kinds are tested one by one, and a kind not listed here is answered with false.
        const std::string e = QString::fromStdString(extension.utf8()).toLower().toStdString();
        if (kind == kImage)
            return e == "png" || e == "tif" || e == "tiff";
        if (kind == kSound)
            return e == "wav" || e == "aiff";
        if (kind == kMovie)
            return e == "mov";
        return false;
    }
    bool ImportImageFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, UT_ComplexCommand*,
                         bool, UT_Progress*, bool) override
    {
        // Counted before loading, so a file that fails to load still raises the number that the
        // tests compare.
        ++imports;
        std::unique_ptr<BM_Bitmap> image(BM_System::GetInstance()->Load(files.at(0), 0, false));
        AS_DrawingLevelObj* level = iterator.GetCurrentBitmapLevelPtr();
        // A file that does not load and an iterator without a bitmap element end the same way: one
        // queued error, the hook run, and false returned with nothing drawn.
        if (!image || !level) {
            AddError(UT_FormatMessage(UT_String("Cannot import file %S").c_str(), files[0].GetDisplayName().c_str()));
            return AfterImport(false);
        }
        widths.push_back(image->GetWidth());
        const DopeSheetDrawingId id = level->CreateDrawing();
        // Ownership of the loaded image leaves the unique_ptr here through release(), so this
        // function no longer frees it after it has been wrapped.
        level->GetDrawing(id)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(image.release())));
        const int frame = iterator.GetCurrentFrame();
        // The cells are made up to one past the frame before one of them is assigned. At the
        // fixture's frame 3 the argument is 4, and the next call then points frame 3 at the new
        // drawing.
        level->CreateCells(0, false, frame + 1);
        level->SetCellDrawingId(id, static_cast<unsigned>(frame), 1);
        return AfterImport(true);
    }
    bool ImportSoundFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, UT_ComplexCommand* command,
                         bool notify, UT_Progress*) override
    {
        ++imports;
        UT_Command* undo = DC_ImportSoundFile(CAnimationSetObj::s_pAS, notify, iterator, files.at(0),
                                              iterator.GetDopeSheet()->GetDopeSheetId());
        // A null undo command is how a failed sound import shows itself. On success the command
        // goes into the caller's complex command, so undoing that command also undoes the sound;
        // images add nothing to it.
        if (!undo) {
            AddError(UT_FormatMessage(UT_String("Cannot import file %S").c_str(), files[0].GetDisplayName().c_str()));
            return AfterImport(false);
        }
        command->AddCommand(undo);
        return AfterImport(true);
    }
    bool ImportFlashFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    // A movie notes its name on the iterator's element, undone by the
    // importer's own command.
    bool ImportMovieFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, UT_ComplexCommand* command,
                         float alphaScale, UT_Progress*, bool, bool, bool) override
    {
        // Recorded before the element check, so the list holds the scale of each call, including
        // one that finds no element.
        alphaScales.push_back(alphaScale);
        AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
        if (!level)
            return false;
        // The note command is a local that runs at once. What outlives it is the result of
        // Execute(), which is handed to the caller's command so that the note is undone with the
        // whole insertion.
        DC_ModifyElementNoteCommand note(CAnimationSetObj::s_pAS, files.at(0).GetDisplayName(), level->GetLevelId(),
                                         iterator.GetDopeSheet()->GetDopeSheetId());
        command->AddCommand(note.Execute());
        return true;
    }

    // Passes the result through unchanged after running the optional hook with the attempts so
    // far. Image and sound imports end here on success and on failure, while movies do not, which
    // lets a test act between two files.
    bool AfterImport(bool ok)
    {
        if (afterImport)
            afterImport(imports);
        return ok;
    }

    // Attempts at images and sounds, failed ones included. Movies are seen through alphaScales
    // instead.
    int imports = 0;
    // Filled only when an image loaded and had an element to go to, so its order is the order of
    // successful reads.
    std::vector<unsigned> widths;
    std::vector<float> alphaScales;
    std::function<void(int)> afterImport;
};

// Counts steps; cancels once asked to.
class CancellingProgress : public UT_Progress {
public:
    void SetRange(unsigned lower, unsigned upper, unsigned step) override
    {
        m_lower = lower;
        m_upper = upper;
        m_step = step;
    }
    unsigned GetLower() const override { return m_lower; }
    unsigned GetUpper() const override { return m_upper; }
    unsigned GetStep() const override { return m_step; }
    // Only counts the calls. The position stays where SetPos put it, so steps tells how many files
    // were advanced over.
    void NextStep() override { ++steps; }
    // Nothing in this class sets the flag; a test flips cancel while the command is running and
    // the command sees it when it next asks.
    bool Cancelled() const override { return cancel; }
    void SetPos(unsigned pos) override { m_pos = pos; }
    unsigned GetPos() const override { return m_pos; }
    void PeekAndPump() override {}
    void SetMsg(const UT_String& text) override { messages.push_back(text.utf8()); }
    void setCaption(const UT_String& text) override { caption = text.utf8(); }
    void Show() override {}
    void Hide() override {}

    bool cancel = false;
    int steps = 0;
    std::vector<std::string> messages;
    std::string caption;

private:
    unsigned m_lower = 0, m_upper = 0, m_step = 0, m_pos = 0;
};

// Fixture with two vector columns, target in front of last. The importer and message recorder are
// members, so they are in place before the constructor body runs and go away with each test.
// Insert builds a command, RunInsert sends it through undo, and Ids with Added tell which elements
// are new.
class InsertFiles : public ::testing::Test, public SoundSheet {
protected:
    InsertFiles()
    {
        target = AddVector("Target");
        last = AddVector("Last");
        order = scene->GetSPCompositionOrder();
        // The target in front of the last column.
        order->ReorderLevel(Index(target->GetLevelId()), Index(last->GetLevelId()), true);
        // Drops the notifications caused by building the columns, so that spy.records holds what
        // the test itself triggers.
        spy.Clear();
    }
    // A lower index stands further in front, which is why the tests use EXPECT_LT for "in front
    // of" and EXPECT_GT for "behind".
    int Index(const DopeSheetLevelId& id) const { return order->GetIdxFromLevelId(id); }
    PL_FileSpec Image(const std::string& name, int width)
    {
        const std::string path = env.file(name);
        // The name may contain a folder, as in "x/sun.tiff", which has to exist before the image
        // is written.
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(MakeMagickImage(path, width, 4)) << name;
        return PL_FileSpec(UT_String(path.c_str()));
    }
    // The content fits no format, so such a file only gets through on its extension. "clip.mov"
    // works because the movie double reads nothing but the display name.
    PL_FileSpec Plain(const std::string& name)
    {
        WriteFileBytes(env.file(name), "not a file we know");
        return PL_FileSpec(UT_String(env.file(name).c_str()));
    }
    UndoRoundTrip Trip()
    {
        return UndoRoundTrip(*project, {{"level ids", [this] { return static_cast<long long>(scene->GetLastLevelId()); },
                                         [this](long long v) { scene->SetLastLevelId(static_cast<int32_t>(v)); }}});
    }
    std::unique_ptr<DC_InsertFileCommand> Insert(AS_DopeSheetLevelObj* at, std::vector<PL_FileSpec> files,
                                                 bool inFront = true, UT_Progress* progress = nullptr,
                                                 bool parentToStart = false)
    {
        // The cursor is placed at frame 3 of the given column, the frame the sound test expects
        // its cell to start at. Building the command inserts nothing yet; that happens on
        // execution.
        AS_CellIterator it = Cursor(scene, at, 3);
        return std::make_unique<DC_InsertFileCommand>(project.get(), true, it, scene->GetDopeSheetId(), files, inFront,
                                                      parentToStart, 60.0f, false, progress);
    }
    // The elements added since, front first.
    std::vector<AS_DopeSheetLevelObj*> Added(const std::vector<DopeSheetLevelId>& before) const
    {
        // New elements are found by id against a list taken earlier, so the caller must call Ids()
        // before inserting. The pointers belong to the scene and hold only while those elements
        // are in it.
        std::vector<AS_DopeSheetLevelObj*> out;
        for (int i = 0; i < order->GetSize(); ++i)
            if (std::find(before.begin(), before.end(), order->GetLevelId(i)) == before.end())
                out.push_back(order->GetLevelPtr(static_cast<unsigned>(i)));
        return out;
    }
    // The insertion as one undo step through the round-trip harness.
    UndoRoundTrip::Result RunInsert(std::unique_ptr<DC_InsertFileCommand> insert, const UndoRoundTripHooks& hooks)
    {
        // Taken outside the lambda, so that it describes the columns before the step. The command
        // stays owned by the parameter, which lives until Run returns, so passing the raw pointer
        // is enough.
        const std::vector<DopeSheetLevelId> before = Ids();
        return Trip().Run([&] {
            Undo().ExecuteCommand(insert.get(), UT_String("Insert Files"));
            for (AS_DopeSheetLevelObj* made : Added(before))
                SettleAsReloaded(made);
        }, Purging(*project, hooks));
    }
    // A copy in front-to-back order, so comparing two of them checks both which elements exist and
    // how they are ordered.
    std::vector<DopeSheetLevelId> Ids() const
    {
        std::vector<DopeSheetLevelId> ids;
        for (int i = 0; i < order->GetSize(); ++i)
            ids.push_back(order->GetLevelId(i));
        return ids;
    }

    FakeImporter importer;
    RecordingMessages messages;
    // Declared after messages because it keeps a pointer to it: members are destroyed in reverse
    // order, so the recorder outlives the setter.
    UT_MsgHandlerSetter setter{&messages};
    AS_VectorGraphicLevelObj* target = nullptr;
    AS_VectorGraphicLevelObj* last = nullptr;
    AS_SPCompositionOrder* order = nullptr;
};

TEST_F(InsertFiles, ThreeImagesOnAColumnStandInFrontOfEachOtherNamedAfterTheirFilesAndGoInOneStep)
{
    // 20 characters cut to 16; the same name again is numbered.
    std::vector<PL_FileSpec> files = {Image("abcdefghijklmnop.png", 3), Image("sun.tiff", 5), Image("x/sun.tiff", 7)};
    const std::vector<DopeSheetLevelId> before = Ids();
    std::vector<AS_DopeSheetLevelObj*> made;
    const auto trip = RunInsert(Insert(target, files), UndoRoundTripHooks{[&] {
        made = Added(before);
        // A failed ASSERT inside the lambda leaves only the lambda. It protects the indexing
        // below, while the checks after RunInsert still run.
        ASSERT_EQ(made.size(), 3u);
        // Each in front of the previous file's element: the reverse order of the list, all before the target.
        EXPECT_EQ(made[0]->GetLevelName(), UT_String("sun.tiff 2"));
        EXPECT_EQ(made[1]->GetLevelName(), UT_String("sun.tiff"));
        EXPECT_EQ(made[2]->GetLevelName(), UT_String("abcdefghijklmnop"));
        for (AS_DopeSheetLevelObj* level : made) {
            EXPECT_EQ(level->GetLevelType().Get(), AS_DopeSheetLevelType::kBitmap);
            EXPECT_LT(Index(level->GetLevelId()), Index(target->GetLevelId()));
        }
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelId(), made[0]->GetLevelId()) << "the cursor on the last";
        ASSERT_FALSE(spy.records.empty());
        EXPECT_EQ(spy.records.back().m_kind, Kind::LevelsAdded);
        // One notification names all three new elements, rather than the last one naming just the
        // last file's element.
        EXPECT_EQ(spy.records.back().m_levelIds.size(), 3u);
    }, [&] { EXPECT_EQ(Ids(), before) << "one undo removes all three"; }, nullptr});
    EXPECT_TRUE(trip.recorded);
    EXPECT_EQ(importer.widths, (std::vector<unsigned>{3, 5, 7})) << "read through the codec in list order";
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(InsertFiles, BehindTheLastColumnEachImageLandsBehindThePrevious)
{
    std::vector<PL_FileSpec> files = {Image("one.png", 2), Image("two.png", 2), Image("three.png", 2)};
    const std::vector<DopeSheetLevelId> before = Ids();
    RunInsert(Insert(last, files, false), UndoRoundTripHooks{[&] {
        const std::vector<AS_DopeSheetLevelObj*> made = Added(before);
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(made[0]->GetLevelName(), UT_String("one.png"));
        EXPECT_EQ(made[1]->GetLevelName(), UT_String("two.png"));
        EXPECT_EQ(made[2]->GetLevelName(), UT_String("three.png"));
        // Checking the first is enough: Added lists front to back, so the other two have higher
        // indices still.
        EXPECT_GT(Index(made[0]->GetLevelId()), Index(last->GetLevelId()));
    }, nullptr, nullptr});
}

TEST_F(InsertFiles, OnlyUnsupportedFilesInsertNothingAndLeaveNoStep)
{
    std::unique_ptr<DC_InsertFileCommand> insert = Insert(target, {Plain("notes.txt"), Plain("clip.xyz")});
    const QByteArray before = Stored();
    // The undo count and the stored bytes are both taken before execution, so the test notices a
    // leftover step as well as a changed document.
    const size_t steps = Undo().GetUndoCount();
    EXPECT_FALSE(Undo().ExecuteCommand(insert.get(), UT_String("Insert Files")));
    EXPECT_TRUE(insert->ChangedNothing());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(Stored(), before);
    // Neither "txt" nor "xyz" is accepted by IsFormatSupported, so no import method is reached and
    // no error gets queued.
    EXPECT_EQ(importer.imports, 0);
    EXPECT_TRUE(messages.texts.empty()) << "unsupported files are skipped without a message";
}

TEST_F(InsertFiles, ASoundWhoseImportFailsLeavesNoEmptyElementAndItsErrorIsShownOnce)
{
    const std::string aiff = env.file("voice.aiff");
    // A real tone with a supported extension, so this file is attempted and not skipped; the
    // failure comes from DC_ImportSoundFile returning null.
    ASSERT_TRUE(MakeSoxTone(aiff, 1.0));
    const std::string broken = env.file("broken.png");
    // The hex escape stops at P, which is no hex digit, so the file begins with byte 0x89 and then
    // "PNG", followed by text that cannot be decoded as an image.
    WriteFileBytes(broken, "\x89PNG but not really");
    std::vector<PL_FileSpec> files = {PL_FileSpec(UT_String(aiff.c_str())), PL_FileSpec(UT_String(broken.c_str()))};
    const std::vector<DopeSheetLevelId> before = Ids();
    const QByteArray stored = Stored();
    std::unique_ptr<DC_InsertFileCommand> insert = Insert(target, files);
    EXPECT_EQ(insert->Execute(), nullptr);
    EXPECT_TRUE(insert->ChangedNothing());
    EXPECT_EQ(Ids(), before) << "no empty sound or bitmap element stays";
    // The failed sound does not stop the insertion; the image after it is still tried.
    EXPECT_EQ(importer.imports, 2);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Following errors occurred during insertion:\n1- Cannot import file voice.aiff"
                                 "\n2- Cannot import file broken.png");
    // The queue is emptied once shown, otherwise the next insertion would report these two errors
    // again.
    EXPECT_TRUE(importer.GetErrors().empty());
}

TEST_F(InsertFiles, AWaveSoundGetsASoundElementAtTheFrame)
{
    std::vector<PL_FileSpec> files = {toneFile, Image("pic.png", 2)};
    const std::vector<DopeSheetLevelId> before = Ids();
    RunInsert(Insert(target, files), UndoRoundTripHooks{[&] {
        const std::vector<AS_DopeSheetLevelObj*> made = Added(before);
        ASSERT_EQ(made.size(), 2u);
        // The image goes in front of the sound, so the sound is expected at index 1, but either
        // place is accepted. If neither is a sound, the cast of made[0] gives null and the ASSERT
        // below stops the lambda.
        auto* sound = dynamic_cast<AS_SoundLevel*>(made[1]->GetLevelType().Get() == AS_DopeSheetLevelType::kSound
                                                       ? made[1]
                                                       : made[0]);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetLevelName(), UT_String("tone.wav"));
        ASSERT_EQ(sound->GetCells().size(), 1u);
        EXPECT_EQ(sound->GetCells()[0].GetStartFrame(), 3u);
    }, nullptr, nullptr});
}

TEST_F(InsertFiles, CancellingAfterTheSecondOfFourKeepsTwoAsOneStep)
{
    CancellingProgress progress;
    // After a.png the hook gets 1 and cancel stays false; after b.png it gets 2 and cancel becomes
    // true. The command then stops before c.png, keeping the two elements already made.
    importer.afterImport = [&](int done) { progress.cancel = done == 2; };
    std::vector<PL_FileSpec> files = {Image("a.png", 2), Image("b.png", 2), Image("c.png", 2), Image("d.png", 2)};
    const std::vector<DopeSheetLevelId> before = Ids();
    RunInsert(Insert(target, files, true, &progress), UndoRoundTripHooks{[&] {
        EXPECT_EQ(Added(before).size(), 2u);
    }, [&] { EXPECT_EQ(Ids(), before); }, nullptr});
    EXPECT_EQ(importer.imports, 2);
    EXPECT_EQ(progress.steps, 2);
    EXPECT_EQ(progress.caption, "Insert Files");
    // The first file's name is the second message, index 1. With fewer messages at() throws and
    // the test fails instead of reading past the end.
    EXPECT_EQ(progress.messages.at(1), "a.png");
}

TEST_F(InsertFiles, MoviesAreUndoneByTheirImportersCommandsAndImagesCanHangUnderTheStartElement)
{
    std::vector<PL_FileSpec> files = {Plain("clip.mov"), Image("child.png", 2)};
    const std::vector<DopeSheetLevelId> before = Ids();
    RunInsert(Insert(target, files, true, nullptr, true), UndoRoundTripHooks{[&] {
        EXPECT_EQ(target->GetAnnotation(), UT_String("clip.mov")) << "the movie went through its importer";
        const std::vector<AS_DopeSheetLevelObj*> made = Added(before);
        // Two files but one new element: the movie only wrote its name on target, so child.png
        // alone adds a column.
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(order->GetParentIdx(Index(made[0]->GetLevelId())), Index(target->GetLevelId()))
            << "a child of the element current at the start";
    }, [&] { EXPECT_EQ(target->GetAnnotation(), UT_String()); }, nullptr});
    // The 60.0f given to the command in Insert arrives unchanged, and a single entry shows that
    // the movie was imported once.
    EXPECT_EQ(importer.alphaScales, (std::vector<float>{60.0f}));
}

TEST_F(InsertFiles, ElementNamesTakeTheFileNameOnlyWithRefusedCharactersReplacedAndNeverHalfAPair)
{
    // Names are held as UTF-16 because the limit of 16 counts code units, not characters. An emoji
    // takes two: 15 letters plus a pair make 17 and lose the pair, while 14 letters plus a pair
    // make exactly 16 and keep it.
    struct Case {
        std::u16string name;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"plain.png", u"plain.png"},
        {u"abcdefghijklmnopqrst", u"abcdefghijklmnop"},
        {u"a:b*c?d.png", u"a_b_c_d.png"},
        // A pair at units 16 and 17: the cut goes before it.
        {u"abcdefghijklmno\U0001F600.png", u"abcdefghijklmno"},
        {u"abcdefghijklmn\U0001F600.png", u"abcdefghijklmn\U0001F600"},
    };
    for (const Case& c : cases) {
        // The folder part checks that only the file name is used: its slashes must not turn up in
        // the result, not even as underscores.
        UT_String path("/tmp/folder/");
        path.append(reinterpret_cast<const unsigned short*>(c.name.data()), c.name.size());
        const UT_String got = DC_InsertFileCommand::ElementNameFor(PL_FileSpec(path));
        EXPECT_EQ(got, UT_String(reinterpret_cast<const unsigned short*>(c.expected.data()), c.expected.size()))
            << got.utf8();
    }
}

TEST_F(InsertFiles, TheErrorWarningNumbersEachMessage)
{
    EXPECT_EQ(DC_AbstractFileImporter::FormatErrors(UT_String("Heading:"), {UT_String("one"), UT_String("two")}),
              UT_String("Heading:\n1- one\n2- two"));
    // The importer has no queued errors here, so the heading alone must not bring up a message.
    importer.ShowError(UT_String("Nothing"));
    EXPECT_TRUE(messages.texts.empty()) << "no warning without messages";
    // Without an importer nothing is inserted.
    DC_AbstractFileImporter::_instance = nullptr;
    // The image is valid and its format supported, so the missing importer is the only reason for
    // a null result.
    std::unique_ptr<DC_InsertFileCommand> insert = Insert(target, {Image("q.png", 2)});
    EXPECT_EQ(insert->Execute(), nullptr);
    EXPECT_TRUE(insert->ChangedNothing());
    // Puts the fixture's importer back, since it is still alive and registers itself only in its
    // constructor.
    DC_AbstractFileImporter::_instance = &importer;
}

} // namespace
