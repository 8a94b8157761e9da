// The general file importer's tables and dialog filters, element creation,
// the scaling of bitmap elements to the camera and the error list.
#include "GeneralImporterSupport.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "scenetools/DC_UpdateElementCommand.h"

#include <QStringList>
#include <qpa/qplatformdialoghelper.h>

#include <gtest/gtest.h>

using namespace general;

namespace {

// An image codec whose list names "jpg" under two labels.
class TwoLabelCodec : public BM_System {
public:
    // Hands out the table itself and not a copy, so a test can change it later and see whether the
    // importer notices.
    FormatTable& Sg_FindGraphicsImporterFormat() override { return table; }
    // The second "jpg" is there on purpose: it leaves "Zeta" without a pattern of its own once
    // repeated patterns are dropped.
    FormatTable table{{"JPEG image", {"jpeg", "jpg"}}, {"PNG image", {"png"}}, {"Zeta", {"jpg"}}};
};

// Puts the test codec in place of the global one for the length of each test.
class Filters : public ImporterTest {
protected:
    // The old pointer is saved in the initializer, before the body overwrites it. The importer
    // belongs to the base class and exists by then, so it must read the codec's table only when
    // first asked.
    Filters() : m_previousCodec(BM_System::m_impl) { BM_System::m_impl = &codec; }
    // The codec dies with the fixture. Without this the global pointer would lead to a destroyed
    // object in the next test.
    ~Filters() override { BM_System::m_impl = m_previousCodec; }

    std::string Filter(int mask)
    {
        UT_String filter;
        importer.GetAllFilterForImport(filter, mask);
        return filter.utf8();
    }

    TwoLabelCodec codec;

private:
    BM_System* m_previousCodec;
};

} // namespace

TEST_F(Filters, TheStringsOfEachMaskAsTheDialogReadsThem)
{
    // Has to be set before the first filter is asked for, because the importer builds its tables
    // once and keeps them.
    gateway.movies = false;
    const struct {
        // One bit for each kind, so kinds can be combined: 0x11 asks for Flash and images
        // together.
        int mask;
        // The single formats are ordered by label with capitals before small letters, which is why
        // "m4a" stands after "Wave".
        std::string filter;
    } cases[] = {
        {0x100, "All Supported Files (*.aif *.aifc *.aiff *.mp3 *.au *.wav *.wave *.m4a );;"
                "Supported Sound Formats (*.aif *.aifc *.aiff *.mp3 *.au *.wav *.wave *.m4a );;"
                "AIFF (*.aif *.aifc *.aiff );;MP3 - mpeg1 layer3 (*.mp3 );;SUN uLaw (*.au );;Wave (*.wav *.wave );;"
                "m4a (*.m4a )"},
        {0x1, "All Supported Files (*.swf );;Flash (*.swf )"},
        // Movies without a media library: the all-files entry alone.
        {0x10000, "All Supported Files ()"},
        // "jpg" only where it comes first; the label left without patterns stays.
        // Layered images come with the images, after them.
        // (the layered images of the built-in reader and the test plug-in among them).
        {0x10, "All Supported Files (*.jpeg *.jpg *.png *.psd *.vzsb );;"
               "Supported Image Formats (*.jpeg *.jpg *.png *.psd *.vzsb );;"
               "JPEG image (*.jpeg *.jpg );;PNG image (*.png );;PSD File (*.psd );;Sketch Bitmaps (*.vzsb );;Zeta ()"},
        // A pattern met under an earlier kind is not repeated under a later one.
        {0x11, "All Supported Files (*.swf *.jpeg *.jpg *.png *.psd *.vzsb );;"
               "Supported Image Formats (*.jpeg *.jpg *.png *.psd *.vzsb );;"
               "Flash (*.swf );;JPEG image (*.jpeg *.jpg );;PNG image (*.png );;PSD File (*.psd );;"
               "Sketch Bitmaps (*.vzsb );;Zeta ()"},
    };
    for (const auto& c : cases) {
        const std::string filter = Filter(c.mask);
        EXPECT_EQ(filter, c.filter) << std::hex << c.mask;
        // Each entry parses into exactly the patterns written between its brackets.
        for (const QString& entry : QString::fromStdString(filter).split(";;")) {
            // Everything after the first opening bracket, less the closing one. The blank before
            // that bracket would give an empty last pattern, so empty parts are skipped below.
            const QString inside = entry.section('(', 1).chopped(1);
            // This is Qt's own parser for file dialog filters, so the check shows what a dialog
            // would really match.
            EXPECT_EQ(QPlatformFileDialogHelper::cleanFilterList(entry),
                      inside.split(' ', Qt::SkipEmptyParts))
                << entry.toStdString();
        }
    }
}

// MPEG-4 movies are offered and taken as movies beside the framework's table.
TEST_F(Filters, Mpeg4MoviesAreMovies)
{
    // Here the gateway is left as the fixture sets it, so the movie formats are present. The same
    // mask gave only the empty entry above.
    EXPECT_EQ(Filter(0x10000), "All Supported Files (*.avi *.mpg *.mp4 *.moov *.mov *.m4v );;"
                               "Supported Movie Formats (*.avi *.mpg *.mp4 *.moov *.mov *.m4v );;"
                               "AVI (*.avi );;MPEG (*.mpg );;MPEG-4 Movie (*.mp4 );;QuickTime movie (*.moov *.mov );;"
                               "iPod (*.m4v )");
    EXPECT_TRUE(importer.IsFormatSupported(UT_String("MP4"), DC_AbstractFileImporter::kMovie));
    EXPECT_FALSE(importer.IsFormatSupported(UT_String("mp4"), DC_AbstractFileImporter::kImage));
}

TEST_F(Filters, ExtensionsBelongToTheirKindsInAnyCase)
{
    const struct {
        const char* extension;
        // The value 50 is not read as a set of bits. It is 0x32 and contains the image bit 0x10,
        // yet "png" is refused for it. "psd" in turn is listed in the image filter but belongs to
        // 50 and not to 0x10.
        int kind;
        bool supported;
    } cases[] = {
        {"PSD", 50, true},          {"psd", 0x10, false},  {"Wave", 0x100, true}, {"wav", 0x10, false},
        {"MOV", 0x10000, true},     {"swf", 0x1, true},    {"SWF", 0x11111, true}, {"jpg", 0x10, true},
        {"ai", 0x1000, true},       {"vzsk", 0x1000, true}, {"xyz", 0x1000, false}, {"png", 50, false},  {"au", 0x1 | 0x100, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importer.IsFormatSupported(UT_String(c.extension), c.kind), c.supported)
            << c.extension << " " << std::hex << c.kind;
    // The tables are built once: a later change of a source is not seen.
    codec.table.clear();
    // The loop above made the importer build its tables, so the emptied codec list no longer
    // matters.
    EXPECT_TRUE(importer.IsFormatSupported(UT_String("png"), 0x10));
}

TEST_F(ImporterTest, AddElementMakesEachKindUnderItsLabel)
{
    const struct {
        int kind;
        // The kinds 6, 7 and 8 all give level type 7 and have a label of their own. The kinds 0 to
        // 5 keep their number.
        int levelType;
        const char* label;
    } cases[] = {
        {0, 0, "Add new Elements"}, {1, 1, "Add new Elements"}, {2, 2, "Add new Elements"},
        {3, 3, "Add new Elements"}, {4, 4, "Add new Elements"}, {5, 5, "Add new Elements"},
        {6, 7, "Add an Element"},   {7, 7, "Add an Element"},   {8, 7, "Add an Element"},
    };
    for (const auto& c : cases) {
        // Also the index at which the new element is expected.
        const size_t before = scene->GetLevelList().size();
        const size_t undoBefore = Undo().GetUndoCount();
        EXPECT_TRUE(importer.AddElement(1, UT_String("E"), AS_DopeSheetLevelType(c.kind), false, 0, Cell(walk, 0), true,
                                        nullptr, true));
        // Counts the last call only and not a running total, as it is 1 in every round.
        EXPECT_EQ(importer.NumberOfAddedLevels(), 1);
        ASSERT_GT(scene->GetLevelList().size(), before) << c.kind;
        EXPECT_EQ(static_cast<int>(scene->GetLevelList()[before].m_level->GetLevelType()), c.levelType) << c.kind;
        EXPECT_EQ(Undo().GetUndoCount(), undoBefore + 1);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), c.label) << c.kind;
    }
    // With a command the inverse goes into it and nothing into the history.
    UT_ComplexCommand command;
    const size_t undoBefore = Undo().GetUndoCount();
    EXPECT_TRUE(importer.AddElement(2, UT_String("Two"), AS_DopeSheetLevelType(0), false, 0, Cell(walk, 0), true, &command,
                                    true));
    // Two elements are added, yet the command receives a single entry for both.
    EXPECT_EQ(command.GetCount(), 1u);
    EXPECT_EQ(Undo().GetUndoCount(), undoBefore);
}

TEST_F(ImporterTest, AWideImageIsScaledToTheCameraWithItsThreeInversesInOrder)
{
    UT_ComplexCommand imported;
    AS_CellIterator at = Cell(bmp, 0);
    // The last argument is false, so the image comes in unscaled and the scaling can be looked at
    // by itself.
    ASSERT_TRUE(importer.ImportImageFile({Spec(Fixture("wide.png"))}, at, &imported, true, nullptr, false));
    // Taken between import and scaling: undoing the scaling alone must lead back to these bytes.
    const QByteArray before = StoredAll();
    std::unique_ptr<UT_ComplexCommand> scale(importer.ScaleBitmapLevelToSceneRes(Cell(bmp, 0), project.get()));
    ASSERT_TRUE(scale);
    EXPECT_DOUBLE_EQ(bmp->GetPegStaticScaleEW(), 2.0);
    EXPECT_DOUBLE_EQ(bmp->GetPegStaticScaleNS(), 2.0);
    // Proportional scaling is switched off as part of the operation, which is why it has an
    // inverse too.
    EXPECT_FALSE(bmp->GetProportionalScaling());
    ASSERT_EQ(scale->GetCount(), 3u);
    const DC_UpdateElementCommand::enElementDataType order[] = {DC_UpdateElementCommand::eElementKeepProportions,
                                                                DC_UpdateElementCommand::eElementScaleEW,
                                                                DC_UpdateElementCommand::eElementScaleNS};
    // A cast to a reference throws when the type is wrong, so another kind of command fails the
    // test at once.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<DC_UpdateElementCommand&>(*scale->GetCommand(i)).GetKind(), order[i]);
    // Running the inverses restores the element. The returned opposite command belongs to the
    // caller and is dropped.
    delete scale->Execute();
    EXPECT_EQ(StoredAll(), before);

    // Nothing to scale: a cell without a bitmap, an element of another kind.
    EXPECT_EQ(importer.ScaleBitmapLevelToSceneRes(Cell(bmp, 5), project.get()), nullptr);
    // Null means that there was nothing to do, so a caller must check the result before adding it
    // to a command or the history.
    EXPECT_EQ(importer.ScaleBitmapLevelToSceneRes(Cell(walk, 0), project.get()), nullptr);
}

TEST_F(ImporterTest, ScaleAndOffsetAddsTheOffsetLastAndOnlyOnBitmapElements)
{
    const QByteArray before = StoredAll();
    // No image is imported first: scale and offset come from the arguments and not from the size
    // of a picture.
    std::unique_ptr<UT_ComplexCommand> placed(
        importer.ScaleAndOffsetBitmapLevel(Cell(bmp, 0), project.get(), true, 250, -125, 0.5, 0.25));
    ASSERT_TRUE(placed);
    ASSERT_EQ(placed->GetCount(), 4u);
    // Index 3 is the last of the four, so the offset comes after the three entries for the
    // scaling.
    EXPECT_EQ(dynamic_cast<DC_UpdateElementCommand&>(*placed->GetCommand(3)).GetKind(),
              DC_UpdateElementCommand::eElementOffset);
    EXPECT_DOUBLE_EQ(bmp->GetOffsetEW(), 250);
    EXPECT_DOUBLE_EQ(bmp->GetOffsetNS(), -125);
    EXPECT_DOUBLE_EQ(bmp->GetPegStaticScaleEW(), 0.5);
    EXPECT_DOUBLE_EQ(bmp->GetPegStaticScaleNS(), 0.25);
    delete placed->Execute();
    EXPECT_EQ(StoredAll(), before);
    EXPECT_EQ(importer.ScaleAndOffsetBitmapLevel(Cell(walk, 0), project.get(), true, 1, 1, 1, 1), nullptr);
}

TEST_F(ImporterTest, ShowErrorNumbersTheEntriesAndEmptiesTheList)
{
    // With an empty list there is nothing to show, and the heading alone does not open a message.
    importer.ShowError(UT_String("Heading"));
    EXPECT_TRUE(messages.seen.empty());
    importer.AddError(UT_String("first"));
    importer.AddError(UT_String("second"));
    importer.ShowError(UT_String("Following errors occurred during insertion:"));
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].type, UT_MessageHandler::kWarning);
    // Numbering starts at 1, each entry has its own line, and no line break follows the last one.
    EXPECT_EQ(messages.seen[0].text.utf8(), "Following errors occurred during insertion:\n1- first\n2- second");
    EXPECT_TRUE(Errors().empty());
    // Showing the list emptied it, so a second call adds no message.
    importer.ShowError(UT_String("Heading"));
    EXPECT_EQ(messages.seen.size(), 1u);
}
