// Library entries dropped on a scene: templates become elements and cells,
// movies go through the import provider (SWF from memory, others from their
// file), images and sounds become new elements (removed when nothing was
// filled), new elements are placed at the drop position, and the bitmaps
// embedded in a template are written only where the drop chooses.

#include "support/TemplateFileNode.h"
#include "DrawingTestSupport.h"
#include "DocumentTestSupport.h"
#include "SoundTestSupport.h"
#include "support/TempDir.h"

#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/templates/DD_DropTemplateNodeUtil.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/templates/TB_TemplateKinds.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Entry = TestTemplateFileNode;

// A movie item with fixed answers. Its bytes and its file are independent, so a test can give one
// without the other and see which of them a drop uses. The extension is kept as a bare pointer and
// must outlive the item; the tests pass literals.
class Movie : public TB_MovieFileNode {
public:
    Movie(const char* name, std::string bytes, const char* extension, std::string file)
        : TB_MovieFileNode(UT_Id(), UT_String(name)), m_bytes(std::move(bytes)), m_extension(extension),
          m_file(std::move(file))
    {
    }
    // The caller receives a new array of GetSize() bytes and has to free it. An item without bytes
    // gives null, which stands for a movie that cannot be read from memory.
    unsigned char* CloneFileBuffer() const override
    {
        if (m_bytes.empty())
            return nullptr;
        auto* copy = new unsigned char[m_bytes.size()];
        std::memcpy(copy, m_bytes.data(), m_bytes.size());
        return copy;
    }
    unsigned long GetSize() const override { return m_bytes.size(); }
    UT_String GetFileExtension() const override { return UT_String(m_extension); }
    PL_FileSpec GetOrigFile() const override { return PL_FileSpec(UT_String(m_file.c_str())); }

private:
    std::string m_bytes;
    const char* m_extension;
    std::string m_file;
};

// A template holding the cells of one element "Hero" (drawings 1, 2, 1).
class Template : public TB_VorlZaskTemplate {
public:
    explicit Template(UT_String templatePath = UT_String()) : TB_VorlZaskTemplate(UT_Id(), UT_String("Walk")),
                                                             m_path(std::move(templatePath))
    {
    }
    // Builds the payload afresh on each call and hands it over through the unique pointers, so one
    // Template can be dropped more than once. The element itself is a local that goes at the
    // return; what leaves is its properties and one sequence.
    void GetDragLevelList(std::unique_ptr<DD_DragLevelList>& levels,
                          std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                          std::unique_ptr<DD_DragBmpList>& bitmaps, int& version) const override
    {
        std::unique_ptr<AS_VectorGraphicLevelObj> hero(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Hero"), 1));
        for (int v : {1, 2}) {
            const DopeSheetDrawingId id = hero->CreateDrawing(UT_String(std::to_string(v).c_str()));
            auto* d = new FakeVectorDrawing;
            d->value = v;
            hero->GetDrawing(id)->SetDrawingObj(d);
        }
        // Three cells starting at frame 0 show the drawings 1, 2, 1. The repeat matters: a drop
        // has to recognise the label and reuse the drawing instead of making a third one.
        hero->CreateCells(0, false, 3);
        hero->SetCellDrawingId(hero->FindDrawing(UT_String("1")), 0);
        hero->SetCellDrawingId(hero->FindDrawing(UT_String("2")), 1);
        hero->SetCellDrawingId(hero->FindDrawing(UT_String("1")), 2);
        DB_RegisterObjList table;
        levels.reset(new DD_DragLevelList(UT_String("Walk"), 77));
        auto* level = new DD_DragLevel;
        level->SetProperties(hero->CreateLevelProperties(), true);
        level->AddSequence(0, hero->CreateSequence(0, 3, table, DD_DragMode(false), 77, nullptr), true);
        levels->AddLevel(level, true);
        descriptors.reset(new DD_DragLevelDescriptorList);
        // Describes the same content as the level list: one vector level with one sequence, given
        // the same 0 and 3 as the sequence above.
        auto* d = new DD_DragVectorLevelDescriptor(1, true, false);
        d->AddSequence(0, 3);
        descriptors->AddObjectDescriptor(d, true);
        bitmaps.reset(new DD_DragBmpList);
        // The path decides whether the drop unpacks bitmaps: an empty one extracts nothing, a real
        // one makes the drop read that file.
        bitmaps->SetTemplatePath(m_path);
        version = 64;
    }

private:
    UT_String m_path;
};

// Records what the drop asks for and installs itself as the import provider while it lives. The
// destructor sets null, so a drop made before or after it finds no provider.
class Provider : public UT_ImportProviderAbstract {
public:
    Provider() { _instance = this; }
    ~Provider() override { _instance = nullptr; }
    std::shared_ptr<AS_BitmapVectorizer> GetBitmapVectorizer(const AS_CellIterator&, CAnimationSetObj*,
                                                             eVectorizationType, bool) override
    {
        return nullptr;
    }
    bool IsMovieFormatSupported(const UT_String&) override { return true; }
    // Logs the call as "name:bytes", building the text from the size since the buffer need not end
    // in a NUL. The added element and the returned result are set separately, so a failed import
    // can still have touched the scene.
    bool ImportFromBuffer(const UT_String& name, CDopeSheetObj& scene, UT_Progress*, char* bytes,
                          unsigned int size) override
    {
        buffers.push_back(name.utf8() + ":" + std::string(bytes, size));
        if (addElement)
            scene.AddLevel(AS_VectorGraphicLevelObj::BuildLevel(name, scene.GetNextLevelId()), false);
        return succeed;
    }
    UT_Command* ExecuteFlashImportCommand(const unsigned char*, unsigned long, const UT_String&, CDopeSheetObj&,
                                          CAnimationSetObj*, UT_Progress*) override
    {
        return nullptr;
    }
    // Logs path, name, rate and value before it tries the file, so calls for files that do not
    // exist are recorded as well. It returns null on both paths, which lets the tests show that
    // the drop's result does not depend on the command.
    UT_Command* ExecuteMovieClipImportCmd(const PL_FileSpec& file, const UT_String& name, int rate, float value,
                                          CDopeSheetObj& scene, CAnimationSetObj*, UT_Progress*) override
    {
        clips.push_back(file.GetFilePath().utf8() + "|" + name.utf8() + "|" + std::to_string(rate) + "|" +
                        std::to_string(static_cast<int>(value)));
        // A readable clip becomes an element of two cells showing one
        // drawing named after the bytes.
        QFile in(QString::fromStdString(file.GetFilePath().utf8()));
        if (!in.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = in.readAll();
        auto* level = AS_VectorGraphicLevelObj::BuildLevel(name, scene.GetNextLevelId());
        // Naming the drawing after the hex of the bytes makes the file's content readable from the
        // cell names, so two drops can be compared as text.
        const DopeSheetDrawingId drawing = level->CreateDrawing(UT_String(bytes.toHex().constData()));
        level->CreateCells(0, false, 2);
        level->SetCellDrawingId(drawing, 0, 2);
        scene.AddLevel(level, false);
        return nullptr;
    }
    std::vector<std::string> buffers, clips;
    bool succeed = true, addElement = true;
};

// Images become bitmap drawings through the element's own drawing drop.
class BitmapDrop : public AS_TemplateBitmapDrop {
public:
    // Keeps the drop that was installed before and puts it back in the destructor, so nested use
    // ends in the earlier state.
    BitmapDrop() { m_previous = AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(this); }
    ~BitmapDrop() override { AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(m_previous); }
    // Accepts data that starts with "PIX" and refuses the rest with null. The size is tested first
    // so that memcmp does not read past a buffer of fewer than three bytes.
    CPersistentObjBase* CreateBitmapDrawing(const unsigned char* bytes, unsigned long size, const UT_String&) override
    {
        if (size < 3 || std::memcmp(bytes, "PIX", 3) != 0)
            return nullptr;
        return new FakeBitmapDrawing;
    }
    bool DropDrawing(AS_DrawingLevelObj& level, CPersistentObjBase* drawing, int frame, const DD_DropMode& mode,
                     DD_SharedCellsBankList& banks) override
    {
        return level.DropDrawing(drawing, static_cast<unsigned>(frame), mode, banks);
    }

private:
    AS_TemplateBitmapDrop* m_previous = nullptr;
};

class Reader : public TB_TemplateBitmapReader {
public:
    // The two vectors are declared before m_previous and so exist by the time SetInstance makes
    // this reader reachable.
    Reader() : m_previous(SetInstance(this)) {}
    ~Reader() override { SetInstance(m_previous); }
    // Gives the prepared bitmaps whatever the file holds. The recorded path is the evidence the
    // tests use for whether, and for which file, extraction ran.
    bool ReadEmbeddedBitmaps(const PL_FileSpec& file, std::vector<TB_EmbeddedBitmap>& out) override
    {
        read.push_back(file.GetFilePath().utf8());
        out = embedded;
        return true;
    }
    std::vector<TB_EmbeddedBitmap> embedded;
    std::vector<std::string> read;
    TB_TemplateBitmapReader* m_previous;
};

class TemplateDrops : public ::testing::Test {
protected:
    TemplateDrops()
    {
        scene.Initialize(1, UT_String("S"), nullptr);
        scene.AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("X"), scene.GetNextLevelId()), false);
    }
    // Joins the names in composition order with single spaces. A name may itself contain a space,
    // so "X X 2" is the two elements "X" and "X 2".
    std::string Names() const
    {
        std::string out;
        for (const AS_CompositionOrder::Node& n : scene.GetSPCompositionOrder()->GetNodes())
            out += (out.empty() ? "" : " ") + scene.GetLevelPtr(n.m_levelId)->GetLevelName().utf8();
        return out;
    }
    // Drops without a project. Unless told otherwise it overwrites at frame 0.
    bool Drop(const TB_TemplateNode& node, const DD_DragFileDescriptor& descriptor, AS_COVisIdx target,
              bool insertAfter, const DD_DropMode& mode = DD_DropMode(DD_DropMode::kOverwrite), int frame = 0)
    {
        return DD_DropTemplateNodeUtil::DropTemplateToDopeSheet(node, scene, *scene.GetSPCompositionOrder(), nullptr,
                                                                &descriptor, mode, target, frame, insertAfter);
    }

    DrawingEnvironment env;
    CDopeSheetObj scene;
};

// With -1 and insertAfter true the new element lands at the end of the order; 0 refers to the
// first element, the fixture's "X".
AS_COVisIdx All(int i) { return AS_COVisIdx(AS_COVisIdx::AllGroup, i); }

} // namespace

TEST_F(TemplateDrops, ATemplateAppendsItsElementsAndCells)
{
    Template walk;
    DD_DragTemplateFileDescriptor descriptor;
    // Dropped at frame 2, the three cells take the frames 2, 3 and 4, which makes five cells with
    // the two before them. Frames 2 and 4 both carry label 1 and must therefore share one drawing
    // id.
    ASSERT_TRUE(Drop(walk, descriptor, All(-1), true, DD_DropMode(DD_DropMode::kInsert), 2));
    EXPECT_EQ(Names(), "X Hero");
    auto* hero = static_cast<AS_DrawingLevelObj*>(
        scene.GetLevelPtr(scene.GetSPCompositionOrder()->GetLevelId(1)));
    EXPECT_EQ(hero->GetCommon()->GetDrawingCount(), 2u) << "labels 1, 2, 1 give two drawings";
    EXPECT_EQ(hero->GetCellDrawingId(2), hero->GetCellDrawingId(4));
    EXPECT_EQ(hero->GetCells().size(), 5u) << "written over, from frame 2";
    // Not a template: nothing.
    Entry image("sky", "PIX", "png");
    DD_SharedCellsBankList banks;
    EXPECT_FALSE(DD_DropTemplateNodeUtil::DropTemplateSequence(&image, scene, *scene.GetSPCompositionOrder(), nullptr,
                                                               true, All(-1), 0, true, banks, DD_DropMode()));
    EXPECT_EQ(Names(), "X Hero");
}

TEST_F(TemplateDrops, EmbeddedBitmapsGoOnlyIntoTheExtractionFolderUnderGeneratedNames)
{
    TestTempDir dir;
    const std::string templ = dir.file("walk.vzt");
    WriteText(templ, "template");
    // The extraction folder is static and outlasts the test, so the last line sets it back to an
    // empty path.
    TB_VorlZaskTemplate::SetExtractionFolder(PL_FileSpec(UT_String(dir.file("extracted").c_str())));
    Reader reader;
    // The labels try a climb out of the folder, an absolute path and a name without an extension.
    // They may serve as keys of the result, but must not shape the path written.
    reader.embedded = {{UT_String("../../outside.png"), {'P', 'N', 'G'}},
                       {UT_String("/tmp/evil/x.tga"), {'T', 'G', 'A'}},
                       {UT_String("plain"), {'R'}}};
    {
        Template noPath;
        DD_DragTemplateFileDescriptor descriptor;
        ASSERT_TRUE(Drop(noPath, descriptor, All(-1), true));
        EXPECT_TRUE(reader.read.empty()) << "an empty template path extracts nothing";
    }
    DD_DragBmpList bitmaps;
    TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(UT_String(templ.c_str())), bitmaps);
    ASSERT_EQ(reader.read, std::vector<std::string>{templ});
    const auto written = bitmaps.GetBitmapPathList();
    ASSERT_EQ(written.size(), 3u);
    const std::string folder = dir.file("extracted") + "/";
    // Each path has to begin with the folder, and the search for ".." starts behind it so that the
    // folder's own path cannot disturb the check.
    for (const auto& [label, path] : written) {
        EXPECT_EQ(path.utf8().rfind(folder, 0), 0u) << path.utf8();
        EXPECT_EQ(path.utf8().find("..", folder.size()), std::string::npos);
        EXPECT_EQ(path.utf8().substr(folder.size(), 4), "tbm_");
    }
    // The result is keyed by the label exactly as the template gave it, which is how a generated
    // file name is matched to its bitmap again.
    EXPECT_EQ(ReadText(written.at(UT_String("../../outside.png")).utf8()), "PNG");
    EXPECT_EQ(ReadText(written.at(UT_String("plain")).utf8()), "R");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("outside.png"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil/x.tga")));

    // Through the drop: a template naming its file extracts before the cells land.
    reader.read.clear();
    Template withPath{UT_String(templ.c_str())};
    DD_DragTemplateFileDescriptor descriptor;
    ASSERT_TRUE(Drop(withPath, descriptor, All(-1), true));
    EXPECT_EQ(reader.read, std::vector<std::string>{templ});
    // A folder is no template file.
    reader.read.clear();
    TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(UT_String(dir.path().c_str())), bitmaps);
    EXPECT_TRUE(reader.read.empty());
    TB_VorlZaskTemplate::SetExtractionFolder(PL_FileSpec());
}

TEST_F(TemplateDrops, ImagesBecomeBitmapElementsOrLeaveNothing)
{
    DD_DragImageFileDescriptor descriptor;
    // These bytes do not start with "PIX", so this entry fails twice for different reasons: first
    // no bitmap drop is installed, then the installed one refuses the data. Both times the new
    // element has to be taken out again.
    Entry junk("junk", "????", "png");
    EXPECT_FALSE(Drop(junk, descriptor, All(0), false)) << "without a bitmap drop nothing fills";
    EXPECT_EQ(Names(), "X");

    BitmapDrop bitmaps;
    EXPECT_FALSE(Drop(junk, descriptor, All(0), false));
    EXPECT_EQ(Names(), "X");
    // The entry has the name of the element already in the scene, so the new one must become "X
    // 2". Dropped at frame 3, its drawing is looked up at that frame below.
    Entry sky("X", "PIX...", "png");
    ASSERT_TRUE(Drop(sky, descriptor, All(0), false, DD_DropMode(DD_DropMode::kOverwrite), 3));
    EXPECT_EQ(Names(), "X X 2") << "named after the entry, unique, placed after the target";
    auto* made = dynamic_cast<AS_BitmapLevelObj*>(scene.GetLevelPtr(scene.GetSPCompositionOrder()->GetLevelId(1)));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetDrawing(3u), nullptr);
}

TEST_F(TemplateDrops, SoundsBecomeSoundElements)
{
    SoundEnvironment sounds;
    DD_DragSoundFileDescriptor descriptor;
    Entry tone("beep", MakeToneWav(8000, 1, 0.5), "wav");
    ASSERT_TRUE(Drop(tone, descriptor, All(-1), true, DD_DropMode(DD_DropMode::kOverwrite), 4));
    EXPECT_EQ(Names(), "X beep");
    auto* sound = dynamic_cast<AS_SoundLevel*>(scene.GetLevelPtr(scene.GetSPCompositionOrder()->GetLevelId(1)));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->GetCells().size(), 1u);
    // The clip starts at the frame of the drop, 4, and not at the start of the scene.
    EXPECT_EQ(sound->GetCells()[0].GetStartFrame(), 4u);
    // An entry without bytes fails after its element was made, so this checks the removal and not
    // just the result.
    Entry silent("none", "", "wav");
    EXPECT_FALSE(Drop(silent, descriptor, All(-1), true));
    EXPECT_EQ(Names(), "X beep") << "a sound that fills nothing is removed again";
}

TEST_F(TemplateDrops, MoviesGoThroughTheImportProvider)
{
    DD_DragMovieFileDescriptor descriptor;
    // The upper-case extension must still choose the route through memory. The path is never
    // opened by this provider on that route; the log shows the bytes of the item itself.
    Movie swf("intro", "FWS-bytes", "SWF", "/lib/intro.swf");
    EXPECT_FALSE(Drop(swf, descriptor, All(-1), true)) << "no provider, no import";
    Provider provider;
    ASSERT_TRUE(Drop(swf, descriptor, All(-1), true));
    EXPECT_EQ(provider.buffers, std::vector<std::string>{"intro:FWS-bytes"});
    provider.succeed = false;
    EXPECT_FALSE(Drop(swf, descriptor, All(-1), true));
    // The provider would succeed here, so the false comes from the item: with no bytes its
    // CloneFileBuffer gives null.
    Movie empty("void", "", "swf", "/lib/void.swf");
    provider.succeed = true;
    EXPECT_FALSE(Drop(empty, descriptor, All(-1), true)) << "no bytes";

    CAnimationSetObj project;
    // The open project is a static pointer to this local, so it has to be cleared before the test
    // returns.
    CAnimationSetObj::SetOpenProject(&project);
    // The item is called "walk" and its file "walk cycle.mov"; the log expects "walk cycle", so
    // the element is named after the file. The last two fields are the rate 12 and the value 100.
    Movie clip("walk", "", "mov", "/lib/walk cycle.mov");
    EXPECT_TRUE(Drop(clip, descriptor, All(-1), true)) << "true whatever the import command does";
    EXPECT_EQ(provider.clips, std::vector<std::string>{"/lib/walk cycle.mov|walk cycle|12|100"});
    CAnimationSetObj::SetOpenProject(nullptr);
    Entry notAMovie("n", "x", "mov");
    UT_ImportOptionDlg::ImportPars options;
    EXPECT_FALSE(DD_DropTemplateNodeUtil::DropMovieSequence(&notAMovie, options, scene));
}

// A movie item of a library never saved holds its bytes only in memory: its
// drop reads a private copy of them and gives what the stored item gives.
TEST_F(TemplateDrops, AMovieHeldOnlyInMemoryDropsAsTheSameMovieStoredOnDisk)
{
    Provider provider;
    CAnimationSetObj project;
    CAnimationSetObj::SetOpenProject(&project);
    // The literal is split because "\x01c" would be read as one longer hex escape. The length is
    // given since a NUL sits inside: 4 + 1 + 1 + 4 bytes make 10.
    const std::string bytes("moov\x00\x01" "clip", 10);
    // Drops into a fresh scene each time and writes the element and cell names as text, so nothing
    // from the first drop can affect the second.
    const auto dropped = [&](const Movie& movie) {
        CDopeSheetObj target;
        target.Initialize(2, UT_String("T"), nullptr);
        UT_ImportOptionDlg::ImportPars options;
        options.m_value = 100.0f;
        EXPECT_TRUE(DD_DropTemplateNodeUtil::DropMovieSequence(&movie, options, target));
        std::string out;
        for (const AS_CompositionOrder::Node& n : target.GetSPCompositionOrder()->GetNodes()) {
            const auto* level = dynamic_cast<const AS_DrawingLevelObj*>(target.GetLevelPtr(n.m_levelId));
            out += level->GetLevelName().utf8() + ":";
            for (unsigned frame = 0; frame < level->GetCellCount(); ++frame)
                out += " " + level->GetCellName(frame).utf8();
        }
        return out;
    };
    TestTempDir folder;
    QFile stored(QString::fromStdString(folder.file("walk.mov")));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    ASSERT_EQ(stored.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    stored.close();
    // The item carries no bytes of its own, so the hex in the cell names can come from nowhere but
    // the stored file. Both cells show the one drawing, hence the repeated name.
    const std::string onDisk = dropped(Movie("walk", "", "mov", folder.file("walk.mov")));
    EXPECT_EQ(onDisk, "walk: walk-6d6f6f760001636c6970 walk-6d6f6f760001636c6970");

    // This path cannot be read, so an equal result proves that the bytes came from the data store.
    // The element must still be called "walk", although the provider is given a file at another
    // path.
    Movie held("walk", "", "mov", "/nowhere/walk.mov");
    auto* buffer = new unsigned char[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    const DD_DragDataStore data(buffer, bytes.size());
    held.UpdateDataStore(&data);
    EXPECT_EQ(dropped(held), onDisk);
    ASSERT_EQ(provider.clips.size(), 2u);
    EXPECT_EQ(provider.clips[1].find("/nowhere/"), std::string::npos) << provider.clips[1];
    CAnimationSetObj::SetOpenProject(nullptr);
}

TEST_F(TemplateDrops, MediaObjectsDropTemplatesThroughTheInstalledDrop)
{
    DD_DropTemplateNodeUtil::InstallAsMediaDrop();
    ASSERT_NE(DD_DropTemplateNodeInterface::_instance, nullptr);
    Template walk;
    DD_DragTemplateFileDescriptor descriptor;
    // The interface takes the position as two numbers, group and index, where the helper above
    // passes one AS_COVisIdx. AllGroup, -1, frame 0 and true are the same append as in the direct
    // drop.
    EXPECT_TRUE(DD_DropTemplateNodeInterface::_instance->DropTemplateToDopeSheet(
        walk, scene, *scene.GetSPCompositionOrder(), nullptr, &descriptor, DD_DropMode(DD_DropMode::kOverwrite),
        AS_COVisIdx::AllGroup, -1, 0, true));
    EXPECT_EQ(Names(), "X Hero");
    DD_DropTemplateNodeUtil::UninstallAsMediaDrop();
    EXPECT_EQ(DD_DropTemplateNodeInterface::_instance, nullptr);
}
