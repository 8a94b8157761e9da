// The general importer's file-list imports (images, sounds, SWF and movies
// through their makers, captured frames, layered images, vector art one
// element per file) and the vector import run's report.
#include "GeneralImporterSupport.h"
#include "LayeredImageSupport.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "import/plugins/IM_DrawingFactoryImpl.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "sheetcommands/acquire/DC_ImportImageCommand.h"
#include "core/geometry/UT_Measure.h"
#include "render/GR_ImageRenderer.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "support/RunQueueClock.h"

#include <QFile>
#include <QProcess>
#include <QSize>

#include <gtest/gtest.h>

#include <fstream>

using namespace general;

namespace {

// Records the progress calls; cancels from the given pump on.
class RecordedProgress : public ScriptedProgress {
public:
    // The pump number goes straight to the scripted base class. Tests that only read the recorded
    // calls leave it at its default.
    explicit RecordedProgress(int cancelAtPump = -1) : ScriptedProgress(cancelAtPump) {}
    void SetRange(unsigned lower, unsigned upper, unsigned step) override
    {
        // The recorded text is compared literally, so the format of these strings is part of the
        // tests: four files counted in steps of one must give exactly "range 0 4 1".
        calls.push_back("range " + std::to_string(lower) + " " + std::to_string(upper) + " " + std::to_string(step));
    }
    void NextStep() override { calls.push_back("step"); }
    void SetMsg(const UT_String& text) override { calls.push_back("msg " + text.utf8()); }
    void setCaption(const UT_String& text) override { calls.push_back("caption " + text.utf8()); }
    // One list for all four kinds of call, so that a test can check their order against each other
    // and not only that each was made.
    std::vector<std::string> calls;
};

// Checks run on the done state of a round trip.
UndoRoundTripHooks AfterDo(std::function<void()> check)
{
    // Only the check after doing is filled in. The other hooks keep their default state.
    UndoRoundTripHooks hooks;
    hooks.afterDo = std::move(check);
    return hooks;
}

// The order matters. The wide image must come first, since the test expects only the first file to
// be scaled, and the 16 pixel image second. All four count for the progress range even when a
// cancel stops the list early.
std::vector<PL_FileSpec> Images()
{
    return {Spec(Fixture("wide.png")), Spec(Fixture("img_00ff00.png")), Spec(Fixture("img_0000ff.png")),
            Spec(Fixture("img_ffff00.png"))};
}

// Returns 0 for a frame without a drawing, for a drawing that is no bitmap and for a bitmap object
// without pixels. A test can therefore expect 0 to mean that no picture arrived there, without
// checking pointers first.
int BitmapWidth(AS_BitmapLevelObj* level, unsigned frame)
{
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(frame);
    auto* bitmap = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    return bitmap && bitmap->GetBitmap() ? bitmap->GetBitmap()->GetWidth() : 0;
}

} // namespace

TEST_F(ImporterTest, ImagesGoToConsecutiveFramesOnlyTheFirstScaledAndACancelStopsTheList)
{
    RecordedProgress progress(3); // set-up, first file, second file: cancelled there
    // Borrowed pointer: the history owns the command from AddUndo on. It is read only in the check
    // of the done state, while the history still holds the command.
    UT_ComplexCommand* kept = nullptr;
    UndoRoundTrip trip = Trip();
    trip.Run([&] {
        auto command = std::make_unique<UT_ComplexCommand>();
        AS_CellIterator at = Cell(bmp, 0);
        // The result is true although the list is cancelled on the way. What was placed before the
        // cancel stays and can be undone.
        EXPECT_TRUE(importer.ImportImageFile(Images(), at, command.get(), true, &progress, true));
        // Must be taken before release() below, which leaves the unique pointer empty.
        kept = command.get();
        Undo().AddUndo(command.release(), UT_String("Insert Files"));
    }, AfterDo([&] {
        EXPECT_EQ(BitmapWidth(bmp, 0), 1440);
        EXPECT_EQ(BitmapWidth(bmp, 1), 16);
        // The third file was never reached, so its frame is still empty.
        EXPECT_EQ(BitmapWidth(bmp, 2), 0);
        EXPECT_DOUBLE_EQ(bmp->GetPegStaticScaleEW(), 2.0);
        // The scaling's inverses, then the two images'.
        ASSERT_EQ(kept->GetCount(), 3u);
        // The scaling is a compound of its own and counts as a single entry: one for the scaling
        // and one for each of the two images make the three above.
        auto* scaling = dynamic_cast<UT_ComplexCommand*>(kept->GetCommand(0));
        ASSERT_TRUE(scaling);
        EXPECT_EQ(scaling->GetCount(), 3u);
    }));
    // The range covers all four files, but only two names and two steps follow. A step comes after
    // its file's name, and the cancelled third file leaves neither.
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"caption Import", "range 0 4 1", "msg Import", "msg wide.png", "step",
                                        "msg img_00ff00.png", "step"}));
    EXPECT_TRUE(Errors().empty());

    // A file that is no image is named, the others still come in.
    UT_ComplexCommand command;
    // This half has no undo round trip. The command is local and is run by hand at the end.
    AS_CellIterator at = Cell(bmp, 0);
    EXPECT_TRUE(importer.ImportImageFile({Spec(Fixture("tone.wav")), Spec(Fixture("grey.tif"))}, at, &command,
                                         true, nullptr, false));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].utf8(), "Cannot import file tone.wav: its contents are not a .wav image");
    // One entry, for the grey image. The refused sound file adds none, and with the last argument
    // false there is no scaling entry either, unlike the first call.
    EXPECT_EQ(command.GetCount(), 1u);
    // Running the compound takes the image back out. Execute hands back the opposite command,
    // which the caller owns and which nobody needs here.
    delete command.Execute();
}

TEST_F(ImporterTest, OnlyASoundOfMoreThanThirtyMillionBytesAsksAndNoSkipsItSilently)
{
    const struct {
        unsigned long long size;
        // The replies given to the importer's question, in order. The list is empty where no
        // question is expected.
        std::vector<int> answers;
        size_t questions;
        // Tells going on from skipping. The target element takes no sound, so an import that goes
        // ahead always ends in one error, while a file skipped after "No" leaves none.
        size_t errors;
    } cases[] = {
        {30000000ull, {}, 0, 1},  // no question; imported (and fails: no sound element here)
        {30000001ull, {0}, 1, 0}, // "No": skipped without an error
        {30000001ull, {1}, 1, 1}, // "Yes": goes on
        {(1ull << 32) + 5, {0}, 1, 0}, // a 32-bit length would read 5
    };
    for (const auto& c : cases) {
        const std::string path = Temp("big.wav");
        // QFile::copy refuses to overwrite, so the file of the previous round has to go first or
        // the copy below would fail from the second case on.
        QFile::remove(QString::fromStdString(path));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(Fixture("tone.wav")), QString::fromStdString(path)));
        {
            // The inner scope closes the file before the importer opens it. The 64-bit cast keeps
            // the largest size whole: 4294967296 + 5 = 4294967301 bytes.
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.resize(static_cast<qint64>(c.size))); // sparse
        }
        // The messages, the answers and the error list live as long as the fixture. Without these
        // resets the counts of one case would run into the next.
        messages.seen.clear();
        messages.answers = c.answers;
        importer.ClearError();
        UT_ComplexCommand command;
        AS_CellIterator at = Cell(walk, 0);
        importer.ImportSoundFile({Spec(path)}, at, &command, true, nullptr);
        EXPECT_EQ(messages.seen.size(), c.questions) << c.size;
        // The first case asks nothing, so there may be no first message to look at.
        if (!messages.seen.empty()) {
            EXPECT_EQ(messages.seen[0].type, UT_MessageHandler::kInformation);
            EXPECT_EQ(messages.seen[0].title.utf8(), "Import");
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the opening words. The rest of the message is left free.
            EXPECT_EQ(messages.seen[0].text.utf8().rfind("Maximum file size limit reached.", 0), 0u);
        }
        EXPECT_EQ(Errors().size(), c.errors) << c.size;
    }
}

TEST_F(ImporterTest, SwfAndMovieFilesGoThroughTheirCommandsAndTheirFailuresAreListed)
{
    UT_ComplexCommand command;
    AS_CellIterator at = Cell(walk, 0);
    // True although the second file fails: one good file is enough. The paths need not exist, as
    // the calls end in the test's own recording maker.
    EXPECT_TRUE(importer.ImportFlashFile({Spec("/x/good.swf"), Spec("/x/bad.swf")}, at, &command, true, nullptr));
    ASSERT_EQ(flash.calls.size(), 2u);
    EXPECT_EQ(flash.calls[0].name.utf8(), "good");
    EXPECT_FALSE(flash.calls[0].flag1);
    // The smallest QuickTime files: a file type and an (empty) movie box.
    for (const char* name : {"sound.mov", "bad.mov", "clip.mov"}) {
        // Each file object dies at the end of its round, which closes the file before the import
        // below reads it.
        QFile file(QString::fromStdString(Temp(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is passed because the data contains zero bytes, at the first of which a plain
        // C string would end. The literal is split after \x10 because the following "f" is a hex
        // digit and would otherwise be read as part of the escape.
        file.write(QByteArray("\0\0\0\x10" "ftypqt  \0\0\0\0" "\0\0\0\x08" "moov", 24));
    }
    EXPECT_TRUE(importer.ImportMovieFile({Spec(Temp("sound.mov")), Spec(Temp("bad.mov")), Spec(Temp("clip.mov"))},
                                         at, &command, 40.0f, nullptr, true, true, false));
    ASSERT_EQ(movie.calls.size(), 3u);
    EXPECT_EQ(movie.calls[0].name.utf8(), "sound");
    // The importer takes the rate from the project; the call above does not pass one. The 40 for
    // the alpha scale, in contrast, is handed through unchanged.
    EXPECT_EQ(movie.calls[0].frameRate, project->GetFrameRate());
    EXPECT_FLOAT_EQ(movie.calls[0].alphaScale, 40.0f);
    EXPECT_TRUE(movie.calls[0].flag1);
    EXPECT_FALSE(movie.calls[0].flag2);
    // The same compound collected the Flash and the movie import, so this counts both calls
    // together.
    EXPECT_EQ(command.GetCount(), 3u);
    std::vector<std::string> errors;
    for (const UT_String& e : Errors())
        errors.push_back(e.utf8());
    // The list runs over both calls in the order of the files, the Flash failure first. A failing
    // file does not stop the ones after it.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "The file bad.swf is an invalid Flash file or it is protected: the file does not exist",
                          "The media sound could not been imported.",
                          "Cannot import file bad.mov: no pictures or sound could be read from it"}));

    // Nothing installed to read them: each file named, nothing imported.
    UT_FlashImportCommandMaker::_instance = nullptr;
    // The three earlier errors must go first, or the count below would include them.
    importer.ClearError();
    RecordedProgress progress;
    // Compare with the mixed list above: there one good file gave true, here no file comes in and
    // the result is false.
    EXPECT_FALSE(importer.ImportFlashFile({Spec("/x/a.swf")}, at, &command, true, &progress));
    EXPECT_EQ(progress.calls.front(), "caption Importing Flash Movie");
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ImporterTest, ACapturedFrameIsItsOwnStepAndAFailureIsListed)
{
    BM_PixelMap<BM_PixelRgba32> frame(8, 4);
    UndoRoundTrip trip = Trip();
    trip.Run([&] {
        AS_CellIterator at = Cell(bmp, 0);
        // No command is passed, so the importer puts a step of its own into the history. The label
        // below shows it.
        EXPECT_TRUE(importer.ImportImageFromBuffer(frame, at, true, nullptr));
    });
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Camera Capture Import");
    EXPECT_TRUE(Errors().empty());
    const size_t steps = Undo().GetUndoCount();
    AS_CellIterator vector = Cell(walk, 0);
    // The target is not a bitmap element. The result is still true, so a caller learns of the
    // failure only from the error list; the history gets no step.
    EXPECT_TRUE(importer.ImportImageFromBuffer(frame, vector, true, nullptr));
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].utf8(), "Camera Capture Import Failed");
}

TEST_F(ImporterTest, LayeredImagesListRefusedModesAndSizes)
{
    // A document too large for one bitmap: a header alone says so.
    const std::string huge = Temp("huge.psd");
    {
        // Binary mode keeps the bytes as they are on every platform. The block closes the file
        // before the importer reads it.
        std::ofstream out(huge, std::ios::binary);
        const unsigned char header[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3,
                                        0, 0, 0x13, 0x88, 0, 0, 0x13, 0x88, 0, 8, 0, 3};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        // The length of 4 is given explicitly, since a string of zero bytes would otherwise count
        // as empty.
        for (int i = 0; i < 3; ++i)
            out.write("\0\0\0\0", 4);
    }
    UT_ComplexCommand command;
    std::vector<PL_FileSpec> refused;
    AS_CellIterator at = Cell(bmp, 0);
    // False, as neither of the two files comes in.
    EXPECT_FALSE(importer.ImportPhotoshopFile({Spec(layered::Fixture("cmyk.psd")), Spec(huge)}, at, true, true,
                                              &command, refused, false, nullptr));
    // Only the file with the unsupported mode is handed back in this list, so that the caller can
    // bring it in another way. The one that is too large is reported in the text alone.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].GetName(true).utf8(), "cmyk.psd");
    // Both refusals share a single entry, each under its own heading, which is why the text is
    // searched piece by piece.
    ASSERT_EQ(Errors().size(), 1u);
    const std::string text = Errors()[0].utf8();
    const size_t mode = text.find("This PSD mode is not supported. Original layers not preserved\n(Supported modes are "
                                  "8 bit RGB, Grayscale and Multichannel)\n");
    const size_t size = text.find("The following files are of unsupported size:\n");
    // Both positions must be real before they are compared. npos is the largest size_t, so a
    // missing size heading would still pass as coming after the mode heading.
    ASSERT_NE(mode, std::string::npos) << text;
    ASSERT_NE(size, std::string::npos) << text;
    EXPECT_LT(mode, size);
    // Each name is searched from its own heading on, so a mention further up would not count.
    EXPECT_NE(text.find("cmyk.psd", mode), std::string::npos);
    EXPECT_NE(text.find("huge.psd", size), std::string::npos);
}

TEST_F(ImporterTest, LayeredFilesOneElementEachAndRefusedModesComeInFlat)
{
    // Longer than an element name may be here: it is cut after 16 characters, which leaves
    // "a_layered_image_".
    const std::string longName = Temp("a_layered_image_with_a_long_name.psd");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(layered::Fixture("layers_rgb_rle.psd")),
                            QString::fromStdString(longName)));
    // The length before the import is also the index of the first element added, because new ones
    // go to the end of the list.
    const size_t levels = scene->GetLevelList().size();
    UndoRoundTrip trip = Trip();
    trip.Run([&] {
        auto command = std::make_unique<UT_ComplexCommand>();
        AS_CellIterator at = Cell(walk, 0);
        // 50 is the kind under which IsFormatSupported accepts "PSD". The second file has the mode
        // that ImportPhotoshopFile refuses.
        EXPECT_TRUE(importer.AddAndInsertIllustratorFile(50, {Spec(longName), Spec(layered::Fixture("cmyk.psd"))},
                                                         false, command.get(), at, true, nullptr, true, false, true,
                                                         false));
        Undo().AddUndo(command.release(), UT_String("Insert Files"));
    }, AfterDo([&] {
        // The refused mode comes in flat, which the toolkit cannot read
        // either: that file's element is taken back.
        ASSERT_EQ(scene->GetLevelList().size(), levels + 1);
        EXPECT_EQ(scene->GetLevelList()[levels].m_level->GetLevelName().utf8(), "a_layered_image_");
        // One error only: the refusal of the mode is not reported when the flat import is tried,
        // just the failure of that second attempt.
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0].utf8(), "Cannot import file cmyk.psd: this kind of PSD image cannot be decoded");
    }));
}

TEST_F(ImporterTest, VectorArtOneElementPerFileAndAFailingFileLeavesNothing)
{
    // The two names agree in their first 16 characters, "a_vector_drawing". Cut to that length
    // they would be the same, so the importer has to tell the elements apart itself.
    const std::string first = Temp("a_vector_drawing_named_at_length.ai");
    const std::string second = Temp("a_vector_drawing_named_at_length_too.ai");
    for (const std::string& path : {first, second})
        ASSERT_TRUE(QFile::copy(QString(VZ_TEST_DATA) + "/vectorart/ai8_shapes.ai", QString::fromStdString(path)));
    const size_t levels = scene->GetLevelList().size();
    UndoRoundTrip trip = Trip();
    trip.Run([&] {
        // The test passes no command, so the importer makes the history step itself, under the
        // label checked below.
        EXPECT_TRUE(importer.AddAndInsertVectorArtFile(DC_AbstractFileImporter::kVectorArt, {Spec(first), Spec(second)},
                                                       false, nullptr, false, true, false));
    }, AfterDo([&] {
        ASSERT_EQ(scene->GetLevelList().size(), levels + 2);
        const std::string a = scene->GetLevelList()[levels].m_level->GetLevelName().utf8();
        const std::string b = scene->GetLevelList()[levels + 1].m_level->GetLevelName().utf8();
        // Only the common beginning is fixed. How the second name is made different is left open;
        // the test asks just that the two differ.
        EXPECT_EQ(a.substr(0, 16), "a_vector_drawing");
        EXPECT_EQ(b.substr(0, 16), "a_vector_drawing");
        EXPECT_NE(a, b);
    }));
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");

    // A file the reader cannot read: its element is taken back, the history
    // and the stored bytes stay as they were.
    const std::string damaged = Temp("damaged.ai");
    {
        std::ofstream out(damaged);
        out << "%!PS-Adobe-3.0\n%%Creator: nothing useful\n";
    }
    // Taken after the round trip, so the comparisons below are against the scene as that left it.
    const QByteArray before = Live();
    const size_t steps = Undo().GetUndoCount();
    // The failed import makes an element before the reader gives up, and that uses up an id. The
    // counter has to be remembered to be put back for the byte comparison.
    const auto lastId = scene->GetLastLevelId();
    importer.ClearError();
    EXPECT_FALSE(importer.AddAndInsertVectorArtFile(DC_AbstractFileImporter::kVectorArt, {Spec(damaged)}, false,
                                                    nullptr, false, true, false));
    // Ids may only advance, as after any undo: compared with the counter put back.
    EXPECT_GT(scene->GetLastLevelId(), lastId);
    scene->SetLastLevelId(lastId);
    EXPECT_EQ(Live(), before);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    // The wording comes from the reading of the file and is not fixed here, only that something is
    // reported.
    EXPECT_FALSE(Errors().empty());

    // An extension no importer lists: named, nothing made.
    importer.ClearError();
    UT_ComplexCommand command;
    AS_CellIterator at = Cell(walk, 0);
    // The file is never created. The extension alone decides, before anything is opened.
    EXPECT_FALSE(importer.AddAndInsertIllustratorFile(0x1000, {Spec(Temp("drawing.xyz"))}, false, &command, at, true,
                                                      nullptr, true, false, true, false));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].utf8(), "Cannot import file drawing.xyz: files named .xyz are not of this kind");
    // This time the id counter is not put back first: no element was made, not even for a moment.
    EXPECT_EQ(Live(), before);
}

TEST_F(ImporterTest, TheVectorRunListsAtMostFortyLinesAndOnlyUnsupportedFilesReturnFalse)
{
    const struct {
        int failingVectorArt;
        int unsupported;
        // Messages and unsupported files share one limit of 40. With 38 failing drawings there is
        // room for 40 - 38 = 2 of the 5 files. With 41 the difference is -1 and counts as none.
        int listed;
        // Set as soon as something had to be left out: 45 files against 40 lines are cut, 2 files
        // are complete.
        bool ellipsis;
    } cases[] = {
        {0, 2, 2, false},
        {0, 45, 40, true},
        {38, 5, 2, true},
        // More messages than the limit: no room for any file, never a negative count.
        {41, 1, 0, true},
    };
    for (const auto& c : cases) {
        std::vector<PL_FileSpec> files;
        for (int i = 0; i < c.failingVectorArt; ++i) {
            const std::string path = Temp("broken" + std::to_string(i) + ".ai");
            // The stream is a temporary and closes at the end of the statement, so the text is on
            // disk before the import starts.
            std::ofstream(path) << "not a drawing " << i << "\n";
            files.push_back(Spec(path));
        }
        // These files are not created, as their extension is enough to refuse them.
        for (int i = 0; i < c.unsupported; ++i)
            files.push_back(Spec(Temp("file" + std::to_string(i) + ".xyz")));
        UT_String errors;
        // False in all cases, since no file of the list comes in. In the next test two good files
        // make the result true in spite of an unsupported one.
        EXPECT_FALSE(IM_DrawingFactoryImpl::ImportDrawingsFromList(Cell(walk, 0), files, project.get(), errors, false,
                                                                   nullptr));
        const std::string text = errors.utf8();
        size_t lines = 0;
        // Each search starts one past the last hit, or it would find the same one for ever. The
        // phrase belongs to the unsupported files, so the messages of the broken drawings are not
        // counted.
        for (size_t at = text.find("is of an unsupported file format."); at != std::string::npos;
             at = text.find("is of an unsupported file format.", at + 1))
            ++lines;
        EXPECT_EQ(lines, static_cast<size_t>(c.listed)) << c.failingVectorArt << " " << c.unsupported;
        // The size is checked first because the subtraction would wrap around for a text shorter
        // than three characters.
        EXPECT_EQ(text.size() >= 3 && text.substr(text.size() - 3) == "...", c.ellipsis) << text.substr(0, 200);
        // With broken drawings in the list their messages come first, so the beginning is known
        // only without them.
        if (c.failingVectorArt == 0) {
            EXPECT_EQ(text.rfind("\nThe file " + Temp("file0.xyz") + " is of an unsupported file format.\n", 0), 0u);
        }
    }
}

TEST_F(ImporterTest, TheVectorRunReportsInOrderUnderItsHeadings)
{
    // The PDF file goes to the plug-in through the vector-art reader, the
    // sketch straight to the plug-in; both warn of an unsupported feature.
    const std::string pdf = Temp("doc.pdf");
    std::ofstream(pdf) << "%PDF-1.4\npage P\nstroke 0 0 100 100\nendpage\nwarn 1\n";
    const std::string sketch = Temp("warned.vzsk");
    std::ofstream(sketch) << "page P\nstroke 0 0 100 100\nendpage\nwarn 1\n";
    UT_String errors;
    // The files are given as sketch, unsupported, PDF but reported as PDF, sketch, unsupported.
    // The report is grouped by kind and does not follow the list.
    EXPECT_TRUE(IM_DrawingFactoryImpl::ImportDrawingsFromList(
        Cell(walk, 0), {Spec(sketch), Spec(Temp("x.xyz")), Spec(pdf)}, project.get(), errors, false, nullptr));
    const std::string text = errors.utf8();
    const size_t pdfHeading = text.find("PDF and Illustrator files reported the following messages:\n");
    const size_t sketchHeading = text.find(sketch + ":\n");
    const size_t unsupported = text.find("\nThe file " + Temp("x.xyz") + " is of an unsupported file format.\n");
    // Being 0 also proves that the heading was found, so it needs no check against npos like the
    // other two.
    EXPECT_EQ(pdfHeading, 0u) << text;
    ASSERT_NE(sketchHeading, std::string::npos) << text;
    ASSERT_NE(unsupported, std::string::npos) << text;
    EXPECT_LT(pdfHeading, sketchHeading);
    EXPECT_LT(sketchHeading, unsupported);
    EXPECT_EQ(text.substr(text.size() - 1), "\n") << "complete: no ellipsis";
}

// A layered image ImageMagick writes, its layers kept: each element's matrix
// puts the layer's picture on its own rectangle of the document, the
// document being as wide as the world.
TEST_F(ImporterTest, EachKeptLayerIsPlacedOnItsOwnRectangle)
{
    const QString dir = QString::fromStdString(Temp(""));
    // The order of the runs counts, as the last one reads the two pictures made before. Its
    // flattened first image is the merged picture of the document; the layers are the full red one
    // and the blue one moved to 30, 20. The brackets need no escaping because no shell is
    // involved.
    for (const QStringList& args :
         {QStringList{"-size", "200x100", "xc:red", "a.png"}, QStringList{"-size", "60x40", "xc:blue", "b.png"},
          QStringList{"(", "a.png", "b.png", "-flatten", ")", "a.png", "(", "b.png", "-repage", "+30+20", ")",
                      "-depth", "8", "layers.psd"}}) {
        QProcess p;
        // The arguments use bare file names, so the process must run in the temporary directory.
        p.setWorkingDirectory(dir);
        p.start("convert", args);
        ASSERT_TRUE(vztest::WaitForFinished(p, 120000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    }
    // The layer sits where it sits in its document whatever the camera's
    // shape: 4:3, wide and square.
    for (const QSize camera : {QSize(720, 540), QSize(1920, 1080), QSize(500, 500)}) {
        SCOPED_TRACE(camera.width());
        project->SettingsChanged(project->GetFrameRate(), camera.width(), camera.height());
        // Counted anew for each camera, because the elements of the previous rounds stay in the
        // scene.
        const size_t levels = scene->GetLevelList().size();
        UT_ComplexCommand command;
        std::vector<PL_FileSpec> refused;
        AS_CellIterator at = Cell(bmp, 0);
        ASSERT_TRUE(importer.ImportPhotoshopFile({Spec(Temp("layers.psd"))}, at, true, true, &command, refused,
                                                 false, nullptr));
        // Two layers, but only one new element: the first layer goes into the element the cell
        // points to, the second gets its own.
        ASSERT_EQ(scene->GetLevelList().size(), levels + 1);
        struct Expected {
            AS_DopeSheetLevelObj* level;
            // Sizes and positions repeat the arguments given to convert above: 200x100 at the
            // origin and 60x40 at 30, 20.
            int width, height, left, top;
        } cases[] = {{bmp, 200, 100, 0, 0}, {scene->GetLevelList()[levels].m_level, 60, 40, 30, 20}};
        // World units per document pixel. With the left edge at -2500 and the document centred
        // this is 5000 / 200 = 25. The small layer must then begin at x = -2500 + 30 x 25 = -1750
        // and y = 1250 - 20 x 25 = 750, and end at -250, -250.
        const double px = UT_COORDINATE_WORLD_SIZE / 200.0;
        for (const Expected& e : cases) {
            SCOPED_TRACE(e.width);
            VS_Matrix m = VS_Matrix::CreateIdentity();
            e.level->GetMatrix(m, 0.0);
            // The rectangle a picture of this size fills before the element's matrix is applied.
            // Two opposite corners are enough to check both position and scale.
            const GR_ImageRenderer::Rect r = GR_ImageRenderer::ImageRect(e.width, e.height);
            const VS_Vector ul = m.TransformVector(r.upperLeft), lr = m.TransformVector(r.lowerRight);
            EXPECT_NEAR(ul.x, -2500 + e.left * px, 0.5);
            // World y grows upwards while the document's rows count downwards, hence the minus.
            // The tolerance of 0.5 units is a fiftieth of a pixel.
            EXPECT_NEAR(ul.y, 1250 - e.top * px, 0.5);
            EXPECT_NEAR(lr.x, -2500 + (e.left + e.width) * px, 0.5);
            EXPECT_NEAR(lr.y, 1250 - (e.top + e.height) * px, 0.5);
        }
    }
}
