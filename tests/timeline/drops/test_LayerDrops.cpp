// Drops on the layers side: outside files imported on the next pass of the
// event loop where they were dropped, as one "Insert Files" step that an
// edit made meanwhile never joins; unreadable files named and skipped;
// elements and library files placed by the row and the below flag; a link
// drop of elements changes nothing; a drop inside the timeline's own drag
// leaves the drag's mark alone.

#include "timeline/drops/DropTestSupport.h"
#include "timeline/edits/EditFixture.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/templates/AS_NodeMap.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/templates/TB_TemplateNode.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const PL_Keyboard::Flags kNone(0);

// Internal index of the first element named name; -1 when none.
int IndexOfName(EditFixture& f, const std::string& name)
{
    for (int i = 0; i < f.Order()->GetSize(); ++i)
        if (f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8() == name)
            return i;
    return -1;
}

std::unique_ptr<TL_DDDragObject> OutsideFiles(const std::vector<std::string>& paths)
{
    auto* files = new DD_DragExternalFileDescriptor();
    for (const std::string& p : paths)
        files->m_paths.emplace_back(p.c_str());
    auto payload = std::make_unique<DD_DragObject>(new DD_DragObjectDataList, files, nullptr, 0);
    return std::make_unique<TL_DDDragObject>(std::move(payload), nullptr);
}

// A library entry that keeps an image file.
class ImageNode : public TB_TemplateNode {
public:
    ImageNode(const UT_Id& id, std::string path) : TB_TemplateNode(id, UT_String("Sky")), m_path(std::move(path)) {}
    UT_String GetFileExtension() const override { return UT_String("png"); }
    PL_FileSpec GetOrigFile() const override { return PL_FileSpec(UT_String(m_path.c_str())); }

private:
    std::string m_path;
};

class LayerDrops : public ::testing::Test {
protected:
    void SetUp() override
    {
        // New elements bring the scene's cameras to the project's frame size: let them have it already.
        f.project->SettingsChanged(f.project->GetFrameRate(), 640, 480);
        for (const char* name : {"sky.png", "hills.png"})
            ASSERT_TRUE(WritePng(dir.file(name)));
    }
    // Drops outside files below (or at) a row and waits for their import.
    void DropFiles(const std::vector<std::string>& paths, int row, bool below)
    {
        std::unique_ptr<TL_DDDragObject> drag = OutsideFiles(paths);
        DD_DropMode mode;
        mode.SetCopy(true);
        f.binding.ExternalMoveOnLayer(*drag, mode, row, kNone, false, below);
        EXPECT_TRUE(importer.calls.empty()) << "imported while the drop event ran";
        EXPECT_TRUE(f.binding.GetPendingExtFileDrop().pending);
        EXPECT_FALSE(f.Undo().IsUndoMarkOpen()) << "no mark waits open across the event loop";
        VZ_WAIT_TRUE(!f.binding.GetPendingExtFileDrop().pending);
    }

    CacheFolder cache;
    TestTempDir dir;
    RecordingImporter importer;
    EditFixture f;
};

} // namespace

// Two image files dropped below row 3 (the sound S) become two image
// elements right after S, one "Insert Files" step imported after the drop.
TEST_F(LayerDrops, FilesBelowRowThreeGoAfterItsElementAsOneStep)
{
    ASSERT_EQ(f.binding.GetVisibleLayerList()[3], f.Index(f.sound));
    f.Step([&] { DropFiles({dir.file("sky.png"), dir.file("hills.png")}, 3, true); }, "Insert Files",
           f.LevelIdCounter());
    EXPECT_EQ(importer.calls, (std::vector<std::string>{"image sky.png", "image hills.png"}));
    EXPECT_EQ(f.Order()->GetSize(), 11);
    const int sound = f.Index(f.sound);
    EXPECT_EQ(sound, 3);
    std::vector<int> made{IndexOfName(f, "sky.png"), IndexOfName(f, "hills.png")};
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<int>{4, 5}));
    EXPECT_EQ(f.binding.GetInternalSelection().GetNumberOfLayers(), 0);
}

// An edit made between the drop and its import stays a step of its own:
// undo takes back only the files, which still land after the element they
// were dropped below although the rows moved meanwhile.
TEST_F(LayerDrops, AnEditMadeMeanwhileIsNotSwallowed)
{
    std::unique_ptr<TL_DDDragObject> drag = OutsideFiles({dir.file("sky.png"), dir.file("hills.png")});
    DD_DropMode mode;
    mode.SetCopy(true);
    f.Select({0}, 0);
    f.binding.ExternalMoveOnLayer(*drag, mode, 3, kNone, false, true);
    // Meanwhile: a new peg at the front moves every row down.
    f.binding.AddPegElement();
    ASSERT_EQ(f.UndoLabel(), "Add new Elements");
    const int size = f.Order()->GetSize();
    ASSERT_EQ(size, 10);
    ASSERT_TRUE(f.binding.GetPendingExtFileDrop().pending);
    // From here the import is the one step: undo leaves the new peg.
    f.Step([&] { VZ_WAIT_TRUE(!f.binding.GetPendingExtFileDrop().pending); }, "Insert Files", f.LevelIdCounter());
    const int sound = f.Index(f.sound);
    EXPECT_EQ(sound, 4);
    std::vector<int> made{IndexOfName(f, "sky.png"), IndexOfName(f, "hills.png")};
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<int>{sound + 1, sound + 2}));
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(f.UndoLabel(), "Add new Elements");
    EXPECT_EQ(IndexOfName(f, "sky.png"), -1);
}

// A missing file and an unreadable one are named under the insertion
// heading; the readable file still comes in; the error list is left empty.
TEST_F(LayerDrops, UnreadableFilesAreNamedAndTheOthersImport)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    const std::string missing = dir.file("gone.png");
    const std::string folder = dir.file("folder.png");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    f.Step([&] { DropFiles({missing, dir.file("sky.png"), folder}, 3, true); }, "Insert Files",
           f.LevelIdCounter());
    EXPECT_EQ(importer.calls, (std::vector<std::string>{"image sky.png"}));
    EXPECT_NE(IndexOfName(f, "sky.png"), -1);
    ASSERT_EQ(messages.records.size(), 1u);
    const std::string text = messages.records[0].text.utf8();
    EXPECT_EQ(text.rfind("Following errors occurred during insertion:", 0), 0u) << text;
    EXPECT_NE(text.find("Cannot import file " + missing), std::string::npos) << text;
    EXPECT_NE(text.find("Cannot import file " + folder), std::string::npos) << text;
    EXPECT_TRUE(importer.GetErrors().empty());

    // Nothing readable: nothing recorded, the names still reported.
    messages.records.clear();
    importer.calls.clear();
    f.NoStep([&] { DropFiles({missing}, 3, true); });
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_NE(messages.records[0].text.utf8().find(missing), std::string::npos);
}

// A file that fails to import is reported under the heading and nothing is recorded.
TEST_F(LayerDrops, AFailedImportIsShownAndRecordsNothing)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    QFile bad(QString::fromStdString(dir.file("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an image");
    bad.close();
    // The element made for the file goes again; only the id counter moved on.
    UndoRoundTrip trip(*f.project);
    const UndoRoundTrip::Bytes before = trip.Store();
    const int32_t lastId = f.scene->GetLastLevelId();
    const size_t steps = f.Undo().GetUndoCount();
    DropFiles({dir.file("bad.png")}, 3, true);
    EXPECT_EQ(f.Undo().GetUndoCount(), steps);
    EXPECT_FALSE(f.Undo().IsUndoMarkOpen());
    f.scene->PurgeDeletedLevels();
    f.scene->SetLastLevelId(lastId);
    EXPECT_TRUE(trip.Store() == before);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_NE(messages.records[0].text.utf8().find("Cannot import file bad.png"), std::string::npos);
    EXPECT_TRUE(importer.GetErrors().empty());
}

// Elements dropped at row 3 take row 3's own index; dropped below it, as a
// child they go under its element.
TEST_F(LayerDrops, ElementsGoToTheRowsOwnIndex)
{
    f.Select({f.Index(f.vector)}, 0);
    std::unique_ptr<TL_DragObject> drag(f.binding.CreateSelectionDragObject(false, false));
    ASSERT_TRUE(drag);
    DD_DropMode mode;
    mode.SetCopy(true);
    const DopeSheetLevelId sound = f.sound->GetLevelId();
    f.Step([&] { f.binding.ExternalMoveOnLayer(*drag, mode, 3, kNone, false, true); }, "Insert Files",
           f.LevelIdCounter());
    ASSERT_EQ(f.Order()->GetSize(), 10);
    EXPECT_EQ(f.Order()->GetLevelId(3) == sound, false);
    EXPECT_EQ(f.Order()->GetIdxFromLevelId(sound), 4);
    EXPECT_NE(dynamic_cast<AS_VectorGraphicLevelObj*>(f.Order()->GetLevelPtr(3u)), nullptr);
    EXPECT_EQ(f.Order()->GetParentIdx(3), -1);
}

// A link drop of elements changes nothing and records nothing, but the
// selection is cleared.
TEST_F(LayerDrops, ALinkDropOfElementsChangesNothing)
{
    f.Select({f.Index(f.vector)}, 0);
    std::unique_ptr<TL_DragObject> drag(f.binding.CreateSelectionDragObject(false, false));
    DD_DropMode mode;
    mode.SetLink(true);
    mode.SetCopy(false);
    f.Select({f.Index(f.vector)}, 0);
    f.NoStep([&] { f.binding.ExternalMoveOnLayer(*drag, mode, 3, kNone, false, false); });
    EXPECT_EQ(f.binding.GetInternalSelection().GetNumberOfLayers(), 0);
}

// Inside the timeline's own drag the drop leaves the drag's mark open for
// the drag to close.
TEST_F(LayerDrops, InsideTheTimelinesDragTheMarkIsTheDrags)
{
    f.Select({f.Index(f.vector)}, 0);
    std::unique_ptr<TL_DragObject> drag(f.binding.CreateSelectionDragObject(false, false));
    DD_DropMode mode;
    mode.SetCopy(true);
    f.Step([&] {
        f.Undo().OpenUndoMark();
        f.binding.ExternalMoveOnLayer(*drag, mode, 3, kNone, false, false);
        EXPECT_TRUE(f.Undo().IsUndoMarkOpen());
        f.Undo().CloseUndoMark(UT_String("Copy"));
    }, "Copy", f.LevelIdCounter());
    EXPECT_EQ(f.Order()->GetSize(), 10);
}

// A library image dropped below row 3 is imported right after row 3's
// element as one "Insert Files" step; the payload keeps its parts.
TEST_F(LayerDrops, ALibraryImageGoesAfterTheRow)
{
    auto* media = dynamic_cast<AS_MediaManager*>(f.project->GetMediaManager());
    ASSERT_NE(media, nullptr);
    const UT_Id id(0x4242);
    ImageNode node(id, dir.file("sky.png"));
    ASSERT_TRUE(media->GetNodeMap().Insert(&node));
    auto* descriptor = new DD_DragImageFileDescriptor();
    auto* file = new DD_DragFile(id, UT_String("Sky"));
    auto payload = std::make_unique<DD_DragObject>(file, descriptor, nullptr, DD_DragObject::kDefaultDataVersion);
    TL_DDDragObject drag(std::move(payload), f.project.get());
    DD_DropMode mode;
    mode.SetCopy(true);
    f.Step([&] { f.binding.ExternalMoveOnLayer(drag, mode, 3, kNone, false, true); }, "Insert Files",
           f.LevelIdCounter());
    EXPECT_EQ(importer.calls, (std::vector<std::string>{"image sky.png"}));
    EXPECT_EQ(IndexOfName(f, "sky.png"), 4);
    EXPECT_EQ(drag.GetNativeDragObject()->GetDragDataObject(), file);
    EXPECT_EQ(drag.GetNativeDragObject()->GetDragObjectDescriptor(), descriptor);
    media->GetNodeMap().Remove(id);
}
