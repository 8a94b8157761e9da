// Dropping files on a scene: outside files through the general importer (a
// double that records what it is asked), library movies through the import
// provider, library images and templates; where each may be dropped; and
// the media payload creator installed when the library loads.
#include "SheetSoundSupport.h"
#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/base/UT_Progress.h"
#include "core/store/DB_Exception.h"
#include "document/elements/AS_DSLevelModifierAbstract.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/templates/DD_DropTemplateNodeUtil.h"
#include "document/templates/TB_TemplateKinds.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_CreateMediaDragObjImpl.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/dragdrop/DD_DropPathGuard.h"
#include "sheetcommands/dragdrop/DD_FileDragAdapter.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = AS_DopeSheetUpdateData;

std::string Lower(const UT_String& text) { return QString::fromStdString(text.utf8()).toLower().toStdString(); }

// psd is a layered bitmap, ai a drawing-importer file, png and tiff images;
// images are read with the bitmap system into one drawing at the frame.
class RecordingImporter : public DC_AbstractFileImporter {
public:
    // The newest importer takes the global slot, and an importer's end empties it without giving
    // it back to an earlier one. A test that builds a second importer, or empties the slot itself,
    // has to set the slot again if it wants the fixture's importer back.
    RecordingImporter() { _instance = this; }
    ~RecordingImporter() override { _instance = nullptr; }

    bool IsFormatSupported(const UT_String& extension, int kind) override
    {
        if (kind == kSwf)
            return Lower(extension) == "swf";
        // Image support is defined through the image set, so "psd" counts as an image as well as a
        // layered bitmap, while "ai" is in its own set alone and is not supported as an image.
        return kind == kImage && IsFormatInSet(extension, kSetImages);
    }
    bool IsFormatInSet(const UT_String& extension, int set) override
    {
        const std::string e = Lower(extension);
        if (set == kSetLayeredBitmaps)
            return e == "psd";
        if (set == kSetDrawingImporters)
            return e == "ai";
        if (set == kSetImages)
            return e == "png" || e == "tiff" || e == "psd";
        return false;
    }
    // The arguments of one layered import as they arrived, so that a test can check what the drop
    // worked out: the column after clamping, whether that column was taken as an existing target,
    // and the options from the dialog.
    struct Layered {
        int set;
        std::vector<std::string> files;
        bool keepLayers;
        int column;
        bool exists, after, newElements, scaleImages;
    };
    // A layered file becomes one bitmap element (its undo in the command).
    bool AddAndInsertIllustratorFile(int set, const std::vector<PL_FileSpec>& files, bool keepLayers,
                                     UT_ComplexCommand* command, AS_CellIterator& target, bool exists, UT_Progress*,
                                     bool notify, bool after, bool newElements, bool scaleImages) override
    {
        Layered call{set, {}, keepLayers, target.GetLeftIdx().GetIndex(), exists, after, newElements, scaleImages};
        for (const PL_FileSpec& f : files)
            call.files.push_back(f.GetName(true).utf8());
        // Noted before the failure switch is looked at, so a failing import is counted as well.
        // The error goes to the importer's own list, from which the drop is expected to show and
        // clear it.
        layered.push_back(call);
        if (failLayered) {
            AddError(UT_String("Cannot import layers"));
            return false;
        }
        // The element is named after the file without its extension, which is why "layers.psd"
        // shows up as "layers". The last argument is the opposite of after, so a drop with after
        // false lands in front of the target column.
        return AddBitmapElement(1, files.at(0).GetName(false), 0, target, notify, command, !after);
    }
    bool ImportImageFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, UT_ComplexCommand*, bool,
                         UT_Progress*, bool) override
    {
        // Noted first, so the lists tell what was asked for even when the file cannot be loaded or
        // the target is no bitmap element.
        imported.push_back(files.at(0).GetName(true).utf8());
        importedAt.push_back(iterator.GetLeftIdx().GetIndex());
        std::unique_ptr<BM_Bitmap> image(BM_System::GetInstance()->Load(files.at(0), 0, false));
        AS_DrawingLevelObj* level = iterator.GetCurrentBitmapLevelPtr();
        if (!image || !level)
            return false;
        const DopeSheetDrawingId id = level->CreateDrawing();
        // Raw pointers are handed on at each step: the bitmap goes into the wrapper, the wrapper
        // into the drawing object and that into the drawing, so nothing here may delete them.
        level->GetDrawing(id)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(image.release())));
        const int frame = iterator.GetCurrentFrame();
        // The column needs a cell at the target frame before a drawing can be set in it: for a
        // drop at frame 4, frame + 1 asks for five cells, 0 to 4, and then just the last one gets
        // the new drawing.
        level->CreateCells(0, false, frame + 1);
        level->SetCellDrawingId(id, static_cast<unsigned>(frame), 1);
        return true;
    }
    bool ImportSoundFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    // A movie makes one bitmap element of its own, named after it.
    bool ImportFlashFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, UT_ComplexCommand* command,
                         bool, UT_Progress*) override
    {
        imported.push_back(files.at(0).GetName(true).utf8());
        importedAt.push_back(iterator.GetLeftIdx().GetIndex());
        // Adds an element instead of filling the one at the iterator, and passes the command on,
        // so that its undo joins the step of the images dropped with it.
        return AddBitmapElement(1, files.at(0).GetName(false), 0, iterator, false, command, true);
    }
    bool ImportMovieFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, float, UT_Progress*,
                         bool, bool, bool) override
    {
        return false;
    }

    std::vector<Layered> layered;
    std::vector<std::string> imported;
    std::vector<int> importedAt;
    bool failLayered = false;
};

// Answers for the import options dialog. It keeps the argument of every SetEnabled call in order,
// so an empty list proves that no dialog was prepared, and the length tells how many times one
// was. A single value covers a whole drop: 8 for an image, 12 once a layered bitmap is among the
// files.
class OptionsDialog : public UT_ImportOptionDlg {
public:
    void SetEnabled(int kinds) override { enabled.push_back(kinds); }
    bool ExecOverriden() override { return accept; }
    float GetAlphaScale() const override { return alpha; }
    bool GetIllustratorLayerPreserve() const override { return drawingLayers; }
    bool GetPsdLayerPreserve() const override { return bitmapLayers; }
    bool GetIfImageScaled() const override { return scaled; }

    std::vector<int> enabled;
    bool accept = true;
    float alpha = 100.0f;
    bool drawingLayers = false, bitmapLayers = false, scaled = false;
};

class CaptionProgress : public UT_SilentProgress {
public:
    void setCaption(const UT_String& text) override { caption = text.utf8(); }
    void Show() override { ++shown; }
    std::string caption;
    int shown = 0;
};

// A movie entry of the library: its bytes and its source file.
class MovieEntry : public TB_MovieFileNode {
public:
    MovieEntry(const char* name, std::string bytes, const char* extension, std::string file)
        : TB_MovieFileNode(UT_Id(), UT_String(name)), m_bytes(std::move(bytes)), m_extension(extension),
          m_file(std::move(file))
    {
    }
    unsigned char* CloneFileBuffer() const override
    {
        // The caller gets a fresh new[] copy to own. The extra byte keeps the allocation from
        // being zero-sized for an entry without bytes; it is not set and GetSize does not count
        // it.
        auto* copy = new unsigned char[m_bytes.size() + 1];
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

// An image entry of the library kept in a file.
class ImageEntry : public TB_TemplateNode {
public:
    // Derives from the general template node and not from the movie node. That difference is what
    // makes a movie descriptor over this entry come to nothing, even though both kinds of entry
    // carry bytes, an extension and a source file.
    ImageEntry(const char* name, std::string bytes, const char* extension, std::string file)
        : TB_TemplateNode(UT_Id(), UT_String(name)), m_bytes(std::move(bytes)), m_extension(extension),
          m_file(std::move(file))
    {
    }
    unsigned char* CloneFileBuffer() const override
    {
        auto* copy = new unsigned char[m_bytes.size() + 1];
        std::memcpy(copy, m_bytes.data(), m_bytes.size());
        return copy;
    }
    unsigned long GetSize() const override { return m_bytes.size(); }
    UT_String GetFileExtension() const override { return UT_String(m_extension); }
    PL_FileSpec GetOrigFile() const override { return PL_FileSpec(UT_String(m_file.c_str())); }
    UT_Id GetVersionId() const override { return UT_Id(42); }

private:
    std::string m_bytes;
    const char* m_extension;
    std::string m_file;
};

// A template whose lists are counted when asked for.
class CountingTemplate : public TB_VorlZaskTemplate {
public:
    CountingTemplate() : TB_VorlZaskTemplate(UT_Id(), UT_String("Walk")) {}
    void GetDragLevelList(std::unique_ptr<DD_DragLevelList>& levels,
                          std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                          std::unique_ptr<DD_DragBmpList>& bitmaps, int&) const override
    {
        // Counts the request and hands back empty lists, which stands for a template without
        // cells. The counter is mutable because the method is const.
        ++asked;
        levels.reset();
        descriptors.reset();
        bitmaps.reset();
    }
    mutable int asked = 0;
};

// Movies become one vector element, undone by removing it.
class RecordingProvider : public UT_ImportProviderAbstract {
public:
    // Remembers the installed provider and puts it back at the end, so a test can install one for
    // part of its body. Nested providers must end in reverse order, which scoping gives.
    RecordingProvider() : m_previous(_instance) { _instance = this; }
    ~RecordingProvider() override { _instance = m_previous; }
    std::shared_ptr<AS_BitmapVectorizer> GetBitmapVectorizer(const AS_CellIterator&, CAnimationSetObj*,
                                                             eVectorizationType, bool) override
    {
        return nullptr;
    }
    bool IsMovieFormatSupported(const UT_String&) override { return true; }
    bool ImportFromBuffer(const UT_String& name, CDopeSheetObj&, UT_Progress*, char*, unsigned int) override
    {
        calls.push_back("buffer " + name.utf8());
        return true;
    }
    UT_Command* ExecuteFlashImportCommand(const unsigned char* bytes, unsigned long size, const UT_String& name,
                                          CDopeSheetObj& scene, CAnimationSetObj* project, UT_Progress*) override
    {
        calls.push_back("flash " + name.utf8() + " " + std::string(reinterpret_cast<const char*>(bytes), size));
        return AddElement(scene, project, name);
    }
    UT_Command* ExecuteMovieClipImportCmd(const PL_FileSpec& file, const UT_String& name, int rate, float alpha,
                                          CDopeSheetObj& scene, CAnimationSetObj* project, UT_Progress*) override
    {
        calls.push_back("clip " + file.GetFilePath().utf8() + " " + name.utf8() + " " + std::to_string(rate) + " " +
                        std::to_string(static_cast<int>(alpha)));
        QFile source(file.GetFilePath().ToQString());
        // Read during the call, because the file may be a temporary copy that is gone once the
        // import returns. The text "(no file)" keeps an unreadable file apart from an empty one.
        clipBytes = source.open(QIODevice::ReadOnly) ? source.readAll().toStdString() : std::string("(no file)");
        return AddElement(scene, project, name);
    }
    UT_Command* AddElement(CDopeSheetObj& scene, CAnimationSetObj* project, const UT_String& name)
    {
        // Adds the element straight away and returns the command that removes it again. That is
        // the contract of a drop in these tests: the work is done, and the result is its undo,
        // owned by the caller.
        AS_VectorGraphicLevelObj* level = SheetProject::AddVector(&scene, name.utf8().c_str());
        return new DC_RemoveLevelCommand(project, true, scene.GetDopeSheetId(), {level->GetLevelId()});
    }
    std::vector<std::string> calls;
    std::string clipBytes; // what the last clip import could read from its file

private:
    UT_ImportProviderAbstract* m_previous;
};

// Library images become bitmap drawings of the element they land in (read
// by the bitmap system from a copy of the bytes).
class BitmapDrop : public AS_TemplateBitmapDrop {
public:
    explicit BitmapDrop(std::string scratch) : m_scratch(std::move(scratch))
    {
        m_previous = AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(this);
    }
    ~BitmapDrop() override { AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(m_previous); }
    CPersistentObjBase* CreateBitmapDrawing(const unsigned char* bytes, unsigned long size, const UT_String&) override
    {
        if (size < 4 || std::memcmp(bytes, "\x89PNG", 4) != 0)
            return nullptr;
        WriteFileBytes(m_scratch, std::string(reinterpret_cast<const char*>(bytes), size));
        std::unique_ptr<BM_Bitmap> bitmap(
            BM_System::GetInstance()->Load(PL_FileSpec(UT_String(m_scratch.c_str())), 0, false));
        return bitmap ? new GR_BitmapDrawingObj(new BM_VZTBitmap(bitmap.release())) : nullptr;
    }
    bool DropDrawing(AS_DrawingLevelObj& level, CPersistentObjBase* drawing, int frame, const DD_DropMode& mode,
                     DD_SharedCellsBankList& banks) override
    {
        // Hands the work to the element's own drop, so the cell changes and the undo data under
        // test are the element's and not made up here.
        return level.DropDrawing(drawing, static_cast<unsigned>(frame), mode, banks);
    }

private:
    std::string m_scratch;
    AS_TemplateBitmapDrop* m_previous = nullptr;
};

// Records the merges of write mode 4; merges nothing.
class RecordingMerge : public AS_DSLevelModifierAbstract {
public:
    RecordingMerge() : m_previous(_instance) { _instance = this; }
    ~RecordingMerge() override { _instance = m_previous; }
    void MergeIn(AS_PageLevelObj*, CPersistentObjBase*, CM_PaletteList*, CAnimationSetObj*, AS_SPCompositionOrder&,
                 const AS_DopeSheetId&, const DD_DropMode&, const AS_DropOffset&, int, UT_ComplexCommand*) override
    {
    }
    void MergeIn(AS_VectorGraphicLevelObj* level, CPersistentObjBase*, CM_PaletteList*, CAnimationSetObj*,
                 AS_SPCompositionOrder&, const AS_DopeSheetId&, const DD_DropMode& mode, const AS_DropOffset&,
                 int frame, UT_ComplexCommand*) override
    {
        // One entry per merged cell, as name and frame: "Hero@0" and "Hero@1" for a selection of
        // two frames.
        merges.push_back(level->GetLevelName().utf8() + "@" + std::to_string(frame));
        writeModes.push_back(mode.GetWriteMode());
    }
    std::vector<std::string> merges;
    std::vector<int> writeModes;

private:
    AS_DSLevelModifierAbstract* m_previous;
};

AS_COVisIdx All(int index) { return AS_COVisIdx(AS_COVisIdx::AllGroup, index); }

DD_DropMode Copy(int writeMode = DD_DropMode::kOverwrite)
{
    DD_DropMode mode(static_cast<DD_DropMode::WriteMode>(writeMode));
    mode.SetCopy(true);
    return mode;
}

// A sheet whose columns are Hero 0, Back 1, Voice 2 and the camera 3, together with doubles for
// the importer and the message box. The numbers hold until a drop adds an element, so tests ask
// Column() for them. The Drop helpers return the undo command of a finished drop, or null when
// there is nothing to undo; RunDrop wraps such a call in a full undo round trip.
class FileDrops : public ::testing::Test, public SoundSheet {
protected:
    FileDrops()
    {
        // Columns: the vector element Hero, the bitmap element Back, the sound
        // element Voice, the camera.
        back = AS_BitmapLevelObj::BuildLevel(UT_String("Back"), scene->GetNextLevelId());
        scene->AddLevel(back, false);
        hero = AddVector("Hero");
        order = scene->GetSPCompositionOrder();
        media = dynamic_cast<AS_MediaManager*>(project->GetMediaManager());
        spy.Clear();
    }
    ~FileDrops() override
    {
        // The media manager was given bare pointers, so the nodes are taken out of it here, before
        // the members that own them are destroyed.
        for (TB_Node* node : m_nodes)
            media->RemoveTemplateNode(node->GetId());
    }

    int Column(const AS_DopeSheetLevelObj* level) const
    {
        return order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId()).GetIndex();
    }
    std::string Names() const
    {
        std::string out;
        for (int i = 0; i < order->GetVisibleSize(AS_COVisIdx::AllGroup); ++i)
            out += (out.empty() ? "" : " ") +
                   scene->GetLevelPtr(order->GetVisibleLevelId(AS_COVisIdx::AllGroup, i))->GetLevelName().utf8();
        return out;
    }
    PL_FileSpec Image(const std::string& name)
    {
        const std::string path = env.file(name);
        EXPECT_TRUE(MakeMagickImage(path, 4, 3)) << name;
        return PL_FileSpec(UT_String(path.c_str()));
    }
    std::string Plain(const std::string& name)
    {
        // The content is the same whatever the name, so the extension alone decides how such a
        // file is sorted.
        WriteFileBytes(env.file(name), "text");
        return env.file(name);
    }
    UndoRoundTrip Trip()
    {
        // The round trip is told how to read and how to set two counters that a drop can advance:
        // the scene's last level id and Back's next drawing id. No other counter is covered.
        return UndoRoundTrip(*project, {{"level ids", [this] { return static_cast<long long>(scene->GetLastLevelId()); },
                                         [this](long long v) { scene->SetLastLevelId(static_cast<int32_t>(v)); }},
                                        {"Back's drawing ids",
                                         [this] { return static_cast<long long>(back->GetCommon()->GetNextDrawingId()); },
                                         [this](long long v) {
                                             back->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v));
                                         }}});
    }
    // The drop recorded as one undo step, round-tripped.
    UndoRoundTrip::Result RunDrop(const std::function<UT_Command*()>& drop, const UndoRoundTripHooks& hooks = {})
    {
        // The ids present before the drop are noted, and whatever turns up afterwards under
        // another id is new and gets settled as if reloaded. Both loops go over the whole order,
        // not just the visible columns.
        std::vector<DopeSheetLevelId> before;
        for (int i = 0; i < order->GetSize(); ++i)
            before.push_back(order->GetLevelId(i));
        return Trip().Run([&] {
            UT_Command* undo = drop();
            // A failed ASSERT leaves the lambda alone, not the test, so callers that depend on the
            // step check recorded themselves.
            ASSERT_NE(undo, nullptr) << "the drop left nothing to undo";
            Undo().AddUndo(undo, UT_String("internal drop to dopesheet"));
            for (int i = 0; i < order->GetSize(); ++i)
                if (std::find(before.begin(), before.end(), order->GetLevelId(i)) == before.end())
                    SettleAsReloaded(order->GetLevelPtr(static_cast<unsigned>(i)));
        }, Purging(*project, hooks));
    }
    template <class Node>
    Node& Library(std::unique_ptr<Node> node)
    {
        // The reference stays valid after the move, as moving a unique_ptr leaves the node where
        // it is. The manager receives the bare pointer, m_owned keeps the node alive and m_nodes
        // lists what the destructor has to take out again.
        Node& kept = *node;
        media->InsertTemplateNode(node.get());
        m_nodes.push_back(node.get());
        m_owned.push_back(std::move(node));
        return kept;
    }
    // The dispatcher's view: outside files.
    UT_Command* DropOutside(std::vector<UT_String> paths, int column, bool newElements, bool after,
                            UT_ImportOptionDlg* dialog = nullptr, int frame = 2)
    {
        // Descriptor and parts live on the stack and just have to last for the call. The drop runs
        // in overwrite mode with undo, and a null dialog means that nobody is asked for options.
        DD_DragExternalFileDescriptor descriptor;
        descriptor.m_paths = std::move(paths);
        DD_FileDropParts parts;
        parts.m_outsideFiles = &descriptor;
        parts.m_importOptions = dialog;
        return DD_FileDropHandler::GetInstance()->DropToDopsheetObject(parts, *scene, *order, Copy(), newElements,
                                                                       All(column), frame, after, project.get(), true);
    }
    // Outside template files.
    UT_Command* DropOutsideTemplates(std::vector<UT_String> paths, UT_ImportOptionDlg* dialog = nullptr)
    {
        DD_DragExternalFileDescriptor descriptor;
        descriptor.m_templates = std::move(paths);
        DD_FileDropParts parts;
        parts.m_outsideFiles = &descriptor;
        parts.m_importOptions = dialog;
        // The target is the visible size, one past the last column: 4 for the fixture's four
        // columns. New elements therefore go behind the camera, in insert mode from frame 0.
        return DD_FileDropHandler::GetInstance()->DropToDopsheetObject(
            parts, *scene, *order, Copy(DD_DropMode::kInsert), true, All(order->GetVisibleSize(AS_COVisIdx::AllGroup)),
            0, false, project.get(), true);
    }
    // A library item.
    UT_Command* DropItem(const TB_TemplateNode& node, DD_DragFileDescriptor* descriptor, const DD_DropMode& mode,
                         int column, bool newElements, UT_ImportOptionDlg* dialog = nullptr,
                         UT_Progress* progress = nullptr, bool undo = true, int frame = 1,
                         DD_DragBmpList* bitmaps = nullptr)
    {
        // Pass a new descriptor, and new bitmaps if needed, to each call: the adapter takes them
        // as bare pointers and nothing here deletes them. The adapter lives for this call, and
        // after is fixed to true, so a new image element goes behind the target column.
        DD_FileDragAdapter adapter(new DD_DragFile(node.GetId(), node.GetName()), descriptor, bitmaps, dialog,
                                   progress);
        return adapter.DropToDopsheetObject(*scene, *order, mode, newElements, All(column), frame, true,
                                            project.get(), undo);
    }

    RecordingImporter importer;
    // Members end in reverse order, so the setter lets go of messages before messages is
    // destroyed. Keep messages in front of setter.
    RecordingMessages messages;
    UT_MsgHandlerSetter setter{&messages};
    AS_BitmapLevelObj* back = nullptr;
    AS_VectorGraphicLevelObj* hero = nullptr;
    AS_SPCompositionOrder* order = nullptr;
    AS_MediaManager* media = nullptr;

private:
    std::vector<TB_Node*> m_nodes;
    std::vector<std::unique_ptr<TB_Node>> m_owned;
};

} // namespace

// Payload and target are strings of three-letter codes, and the column picks its code from the
// target: in "SNDBMPVEC" column 1 is BMP and column 2 is VEC. A payload has to be a single code,
// so "VECVEC" is refused. Columns outside the string, as 2 in "BMPBMP" or -1, and a target shorter
// than one code give no action.
TEST(FileDropAcceptance, WhereFilesMayBeDropped)
{
    // Asks for a link from the start. Over a bitmap column that is refused, as a link is granted
    // by the media link under the drop and not by request.
    DD_DropMode link = Copy();
    link.SetLink(true);
    struct Row {
        const char* what;
        DD_DropMode mode;
        const char* payload;
        const char* target;
        int column;
        int action; // 0 none, 1 copy, 4 link
    };
    const Row rows[] = {
        {"outside files on a bitmap element", Copy(), "EFL", "SNDBMPVEC", 1, 1},
        {"outside files on a vector element", Copy(), "EFL", "SNDBMPVEC", 2, 0},
        {"outside files on a sound element", Copy(), "EFL", "SNDBMPVEC", 0, 0},
        {"a library file on a media link", Copy(), "MML", "VECMML", 1, 4},
        {"a template on a media link", Copy(), "VZT", "MML", 0, 4},
        {"two codes are no single file", Copy(), "VECVEC", "VECMML", 1, 0},
        {"link mode elsewhere", link, "EFL", "BMP", 0, 0},
        {"a library image on a bitmap element", Copy(), "BMP", "VECBMP", 1, 1},
        {"a library image on a vector element", Copy(), "BMP", "VECBMP", 0, 0},
        {"past the last column", Copy(), "EFL", "BMPBMP", 2, 0},
        {"before the first column", Copy(), "EFL", "BMP", -1, 0},
        {"a target of two characters", Copy(), "EFL", "BM", 0, 0},
    };
    for (const Row& row : rows) {
        const DD_DropMode got = DD_FileDragAdapter::CanDrop(row.mode, row.payload, row.target, All(row.column));
        const int action = got.IsLink() ? 4 : got.IsCopy() ? 1 : got.IsMove() ? 2 : 0;
        EXPECT_EQ(action, row.action) << row.what;
        if (row.action == 4) {
            EXPECT_FALSE(got.IsCopy() || got.IsMove()) << row.what;
            EXPECT_EQ(got.GetWriteMode(), row.mode.GetWriteMode()) << "the rest of the mode is kept";
        }
    }
}

// One drop with three kinds of file. The psd takes the layered import, the png the image import,
// and the txt fits no format and is passed over without a message.
TEST_F(FileDrops, ThreeOutsideFilesAsNewElementsRunTheDialogForLayersAndImagesAndSkipTheText)
{
    OptionsDialog dialog;
    dialog.bitmapLayers = true;
    const PL_FileSpec picture = Image("sky.png");
    const std::vector<UT_String> paths = {UT_String(Plain("layers.psd").c_str()), picture.GetFilePath(),
                                          UT_String(Plain("notes.txt").c_str())};
    // The hooks run after the drop, after undo and after redo, in that order; a null one is
    // skipped.
    const auto trip = RunDrop([&] { return DropOutside(paths, Column(back), true, false, &dialog); },
                              UndoRoundTripHooks{[&] {
                                  EXPECT_EQ(Names(), "Hero sky.png layers Back Voice Camera");
                              }, [&] { EXPECT_EQ(Names(), "Hero Back Voice Camera"); }, nullptr});
    EXPECT_TRUE(trip.recorded);
    EXPECT_EQ(dialog.enabled, std::vector<int>{12});
    ASSERT_EQ(importer.layered.size(), 1u);
    const RecordingImporter::Layered& call = importer.layered[0];
    EXPECT_EQ(call.set, DC_AbstractFileImporter::kSetLayeredBitmaps);
    EXPECT_EQ(call.files, std::vector<std::string>{"layers.psd"});
    EXPECT_TRUE(call.keepLayers) << "the dialog's layered-bitmap option";
    EXPECT_TRUE(call.exists);
    EXPECT_TRUE(call.newElements);
    EXPECT_EQ(importer.imported, std::vector<std::string>{"sky.png"}) << "the text file is ignored";
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(importer.GetErrors().empty());
}

// SWF movies dropped from outside go to the SWF import in their place among
// the images, one step with them; a movie alone asks for no options, and
// into an existing element a movie is left out.
TEST_F(FileDrops, OutsideSwfMoviesAreImportedAsNewElementsInDropOrder)
{
    OptionsDialog dialog;
    // The movies stand around the image, so an import that took images and movies in two passes
    // would give another order than the one checked below.
    const std::vector<UT_String> paths = {UT_String(Plain("intro.swf").c_str()), Image("sky.png").GetFilePath(),
                                          UT_String(Plain("outro.swf").c_str())};
    const auto trip = RunDrop([&] { return DropOutside(paths, Column(back), true, false, &dialog); },
                              UndoRoundTripHooks{[&] {
                                  EXPECT_EQ(importer.imported, (std::vector<std::string>{"intro.swf", "sky.png",
                                                                                         "outro.swf"}));
                              }, [&] { EXPECT_EQ(Names(), "Hero Back Voice Camera"); }, nullptr});
    EXPECT_TRUE(trip.recorded);
    EXPECT_EQ(dialog.enabled, std::vector<int>{8}) << "the image's options only";

    importer.imported.clear();
    dialog.enabled.clear();
    std::unique_ptr<UT_Command> alone(
        DropOutside({UT_String(Plain("solo.swf").c_str())}, Column(back), true, false, &dialog));
    ASSERT_TRUE(alone);
    EXPECT_EQ(importer.imported, std::vector<std::string>{"solo.swf"});
    EXPECT_TRUE(dialog.enabled.empty()) << "a movie alone has no options";
    // Takes the solo movie out again; the temporary unique_ptr frees the redo command that Execute
    // returns.
    std::unique_ptr<UT_Command>(alone->Execute());

    importer.imported.clear();
    const QByteArray before = Stored();
    // With newElements false the target is Back itself, which cannot take a movie: null comes
    // back, the importer is not called and the bytes stay the same.
    EXPECT_EQ(DropOutside({UT_String(Plain("into.swf").c_str())}, Column(back), false, false), nullptr);
    EXPECT_TRUE(importer.imported.empty()) << "a movie is no picture of an existing element";
    EXPECT_EQ(Stored(), before);
}

// The sheet has four columns, so 4 and 7 both lie past the end and are pulled back to 3, the
// camera. The drop then says that the target does not exist and that it does not go after it, even
// for 7 with after true. Columns 0 and 1 are real and keep their own after value.
TEST_F(FileDrops, ATargetPastTheLastColumnTargetsTheLastColumnNotExistingAndNotAfter)
{
    struct Row {
        int column;
        bool after;
        int expectedColumn;
        bool expectedExists, expectedAfter;
    };
    // Four columns: Hero, Back, Voice and the camera.
    const Row rows[] = {{7, true, 3, false, false}, {4, false, 3, false, false}, {1, true, 1, true, true},
                        {0, false, 0, true, false}};
    for (const Row& row : rows) {
        importer.layered.clear();
        std::unique_ptr<UT_Command> undo(
            DropOutside({UT_String(Plain("a.psd").c_str())}, row.column, true, row.after));
        ASSERT_TRUE(undo);
        ASSERT_EQ(importer.layered.size(), 1u);
        EXPECT_EQ(importer.layered[0].column, row.expectedColumn) << row.column;
        EXPECT_EQ(importer.layered[0].exists, row.expectedExists) << row.column;
        EXPECT_EQ(importer.layered[0].after, row.expectedAfter) << row.column;
        // Undone at the end of the pass, so that the next row meets four columns again and 4 still
        // lies past the end.
        std::unique_ptr<UT_Command> redo(undo->Execute());
        EXPECT_TRUE(redo);
    }
}

TEST_F(FileDrops, OutsideImagesIntoABitmapElementUseTheDefaultsAndLandAtTheFrame)
{
    OptionsDialog dialog;
    const PL_FileSpec picture = Image("cloud.png");
    const QByteArray before = Stored();
    // No new element is asked for, so the dialog stays unused although one is supplied. The image
    // goes to Back's column and fills frame 4, where the cell must now hold a drawing id other
    // than the default one.
    std::unique_ptr<UT_Command> undo(DropOutside({picture.GetFilePath()}, Column(back), false, false, &dialog, 4));
    ASSERT_TRUE(undo);
    EXPECT_TRUE(dialog.enabled.empty()) << "no dialog for a drop into an element";
    EXPECT_EQ(importer.imported, std::vector<std::string>{"cloud.png"});
    EXPECT_EQ(importer.importedAt, std::vector<int>{Column(back)});
    EXPECT_NE(back->GetCellDrawingId(4), DopeSheetDrawingId());
}

// Goes through the dispatcher that picks a handler from the payload, rather than calling the file
// drop directly. The same png is refused on Hero before the importer hears of it and accepted on
// Back, where it lands at frame 2.
TEST_F(FileDrops, TheDispatcherTakesOutsideFilesOnABitmapColumnAndRefusesThemOnAVectorColumn)
{
    const PL_FileSpec picture = Image("rain.png");
    auto dispatch = [&](int column) {
        auto* files = new DD_DragExternalFileDescriptor;
        files->m_paths = {picture.GetFilePath()};
        DD_DragObject payload(new DD_DragObjectDataList, files, nullptr, 0);
        unsigned levels = 0, frames = 0;
        return std::unique_ptr<UT_Command>(DD_DragUtilCmd::DropObjectToDopeSheet(
            payload, nullptr, nullptr, Copy(), project.get(), *scene, *order, All(column), 2, false, false, false,
            true, levels, frames));
    };
    const QByteArray before = Stored();
    EXPECT_FALSE(dispatch(Column(hero)));
    EXPECT_TRUE(importer.imported.empty());
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(dispatch(Column(back)));
    EXPECT_EQ(importer.imported, std::vector<std::string>{"rain.png"});
    EXPECT_NE(back->GetCellDrawingId(2), DopeSheetDrawingId());
}

TEST_F(FileDrops, OutsideImagesWithNoImporterInstalledChangeNothingAndTellTheUser)
{
    // Just the global slot is emptied; the fixture's importer lives on and is put back at the end.
    DC_AbstractFileImporter::_instance = nullptr;
    UT_RecordingMessageHandler messages;
    const UT_MsgHandlerSetter setter(&messages);
    const QByteArray before = Stored();
    const UT_String sun = Image("sun.png").GetFilePath();
    EXPECT_EQ(DropOutside({sun, Image("moon.png").GetFilePath()}, Column(back), true, false), nullptr);
    EXPECT_EQ(Stored(), before);
    ASSERT_EQ(messages.records.size(), 1u) << "one message for the drop";
    const QString text = messages.records[0].text.ToQString();
    EXPECT_TRUE(text.contains("Cannot import file " + sun.ToQString())) << text.toStdString();
    EXPECT_TRUE(text.contains("moon.png")) << text.toStdString();
    EXPECT_TRUE(text.contains("No importer is installed.")) << text.toStdString();
    DC_AbstractFileImporter::_instance = &importer;
}

// Three drops meet a refused dialog: an outside image, a library image and a library movie. The
// dialog is asked about each, which gives 8, 8 and 1 in that order, but neither the importer nor
// the provider is reached.
TEST_F(FileDrops, ACancelledDialogDropsNothing)
{
    OptionsDialog dialog;
    dialog.accept = false;
    const QByteArray before = Stored();
    EXPECT_EQ(DropOutside({Image("sun.png").GetFilePath()}, Column(back), true, false, &dialog), nullptr);
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(importer.imported.empty());
    ImageEntry& entry = Library(std::make_unique<ImageEntry>("sun", "", "png", Image("sun2.png").GetFilePath().utf8()));
    EXPECT_EQ(DropItem(entry, new DD_DragImageFileDescriptor, Copy(), Column(back), true, &dialog), nullptr);
    EXPECT_EQ(Stored(), before);
    MovieEntry& clip = Library(std::make_unique<MovieEntry>("walk", "", "mov", "/lib/walk.mov"));
    RecordingProvider provider;
    EXPECT_EQ(DropItem(clip, new DD_DragMovieFileDescriptor, Copy(), 0, true, &dialog), nullptr);
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_EQ(dialog.enabled, (std::vector<int>{8, 8, 1}));
}

TEST_F(FileDrops, LayeredImportErrorsAreShownOnceUnderTheInsertionHeading)
{
    importer.failLayered = true;
    const QByteArray before = Stored();
    EXPECT_EQ(DropOutside({UT_String(Plain("bad.psd").c_str())}, Column(back), true, false), nullptr);
    EXPECT_EQ(Stored(), before);
    ASSERT_EQ(messages.texts.size(), 1u);
    // The drop gathers the importer's errors, numbers them from 1 and shows them in one message.
    // The importer's list must be empty afterwards, or the next drop would show the old error
    // again.
    EXPECT_EQ(messages.texts[0], "Following errors occurred during insertion:\n1- Cannot import layers");
    EXPECT_TRUE(importer.GetErrors().empty());
}

// The new element is named after the source file without its extension, "walk cycle", and not
// after the library entry, "walk". A recorded clip call reads as path, name, frame rate and alpha,
// with the rate taken from the project and alpha 100 when there is no dialog.
TEST_F(FileDrops, LibraryMoviesGoThroughTheProviderAtAlpha100WithoutADialog)
{
    RecordingProvider provider;
    CaptionProgress progress;
    MovieEntry& clip = Library(std::make_unique<MovieEntry>("walk", "", "mov", "/lib/walk cycle.mov"));
    const std::string rate = std::to_string(project->GetFrameRate());
    RunDrop([&] { return DropItem(clip, new DD_DragMovieFileDescriptor, Copy(), 0, true, nullptr, &progress); },
            UndoRoundTripHooks{[&] { EXPECT_EQ(Names(), "walk cycle Hero Back Voice Camera"); },
                               [&] { EXPECT_EQ(Names(), "Hero Back Voice Camera"); }, nullptr});
    EXPECT_EQ(provider.calls, std::vector<std::string>{"clip /lib/walk cycle.mov walk cycle " + rate + " 100"});
    EXPECT_EQ(progress.caption, "Importing Movie");
    EXPECT_EQ(progress.shown, 1);

    // An SWF entry from its bytes, a dialog's alpha for a clip.
    provider.calls.clear();
    MovieEntry& swf = Library(std::make_unique<MovieEntry>("intro", "FWS-bytes", "SWF", "/lib/intro.swf"));
    std::unique_ptr<UT_Command> flash(DropItem(swf, new DD_DragMovieFileDescriptor, Copy(), 0, true));
    EXPECT_TRUE(flash);
    OptionsDialog dialog;
    dialog.alpha = 40.0f;
    std::unique_ptr<UT_Command> faded(DropItem(clip, new DD_DragMovieFileDescriptor, Copy(), 0, true, &dialog));
    EXPECT_TRUE(faded);
    EXPECT_EQ(provider.calls,
              (std::vector<std::string>{"flash intro FWS-bytes", "clip /lib/walk cycle.mov walk cycle " + rate + " 40"}));
    // Without undo the movie goes straight into the scene: nothing to undo.
    provider.calls.clear();
    // Null here means there is nothing to undo, not that the import failed; the buffer call in the
    // record is the proof that it ran.
    EXPECT_EQ(DropItem(swf, new DD_DragMovieFileDescriptor, Copy(), 0, true, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(provider.calls, std::vector<std::string>{"buffer intro"});
    // A movie descriptor over an entry that is no movie: nothing.
    ImageEntry& picture = Library(std::make_unique<ImageEntry>("pic", "", "gif", "/lib/pic.gif"));
    provider.calls.clear();
    EXPECT_EQ(DropItem(picture, new DD_DragMovieFileDescriptor, Copy(), 0, true), nullptr);
    EXPECT_TRUE(provider.calls.empty());
}

// A movie item of a library never saved holds its bytes only in memory: the
// import reads a private copy named after the item, with its extension.
TEST_F(FileDrops, ALibraryMovieHeldOnlyInMemoryIsImportedFromACopyOfItsBytes)
{
    RecordingProvider provider;
    MovieEntry& clip = Library(std::make_unique<MovieEntry>("walk", "", "mov", "/nowhere/walk.mov"));
    const std::string bytes = "moov-bytes\x00\x01 of the clip";
    auto* buffer = new unsigned char[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    const DD_DragDataStore data(buffer, bytes.size());
    clip.UpdateDataStore(&data);
    std::unique_ptr<UT_Command> undo(DropItem(clip, new DD_DragMovieFileDescriptor, Copy(), 0, true));
    EXPECT_TRUE(undo);
    ASSERT_EQ(provider.calls.size(), 1u);
    EXPECT_EQ(provider.clipBytes, bytes);
    // The path handed to the provider ends in the item's name and extension, followed by the
    // element's name. The folder is left open, since the import chooses it; it just must not be
    // the source folder.
    EXPECT_NE(provider.calls[0].find("/walk.mov walk "), std::string::npos) << provider.calls[0];
    EXPECT_EQ(provider.calls[0].find("/nowhere/"), std::string::npos);
}

TEST_F(FileDrops, ALibraryImageAsANewElementGoesThroughTheInsertCommandWithKind8)
{
    OptionsDialog dialog;
    const PL_FileSpec file = Image("tree.png");
    ImageEntry& tree = Library(std::make_unique<ImageEntry>("tree", "", "png", file.GetFilePath().utf8()));
    // Dropped behind Back, the element goes between Back and Voice. It bears the file name with
    // its extension, tree.png, as the images dropped from outside do.
    RunDrop([&] { return DropItem(tree, new DD_DragImageFileDescriptor, Copy(), Column(back), true, &dialog); },
            UndoRoundTripHooks{[&] { EXPECT_EQ(Names(), "Hero Back tree.png Voice Camera"); },
                               [&] { EXPECT_EQ(Names(), "Hero Back Voice Camera"); }, nullptr});
    EXPECT_EQ(dialog.enabled, std::vector<int>{8});
    EXPECT_EQ(importer.imported, std::vector<std::string>{"tree.png"});

    // A layered library file: kind 12 and the layered import; a drawing-importer file: 10.
    ImageEntry& layers = Library(std::make_unique<ImageEntry>("layers", "", "psd", Plain("layers.psd")));
    // The same dialog now keeps layers, and the psd takes the layered import instead of the image
    // import, although psd is in both sets.
    dialog.bitmapLayers = true;
    std::unique_ptr<UT_Command> a(DropItem(layers, new DD_DragImageFileDescriptor, Copy(), Column(back), true,
                                           &dialog));
    EXPECT_TRUE(a);
    ASSERT_EQ(importer.layered.size(), 1u);
    EXPECT_EQ(importer.layered[0].set, DC_AbstractFileImporter::kSetLayeredBitmaps);
    EXPECT_TRUE(importer.layered[0].keepLayers);
    EXPECT_EQ(dialog.enabled.back(), 12);
    EXPECT_EQ(DD_FileDragAdapter::LibraryFileKinds(UT_String("AI")), 10);
    EXPECT_EQ(DD_FileDragAdapter::LibraryFileKinds(UT_String("tiff")), 8);
}

TEST_F(FileDrops, ALibraryImageIntoABitmapElementIsUndoneByRemovingItsCellsAndDrawing)
{
    BitmapDrop drops(env.file("scratch.png"));
    QFile png(QString::fromStdString(Image("leaf.png").GetFilePath().utf8()));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray bytes = png.readAll();
    ImageEntry& leaf =
        Library(std::make_unique<ImageEntry>("leaf", bytes.toStdString(), "png", "/lib/leaf.png"));
    // Three cells of one drawing; the leaf goes in at frame 1, the rest moves down.
    const DopeSheetDrawingId old = back->CreateDrawing();
    // Inserting at frame 1 turns old, old, old into old, leaf, old, old. Frame 3, empty before,
    // therefore holds the old drawing, which an overwrite would not give.
    SheetProject::Expose(back, old, 0, 3);
    const auto trip =
        RunDrop([&] { return DropItem(leaf, new DD_DragImageFileDescriptor, Copy(DD_DropMode::kInsert),
                                      Column(back), false); },
                UndoRoundTripHooks{[&] {
                    EXPECT_NE(back->GetCellDrawingId(1), old);
                    EXPECT_NE(back->GetCellDrawingId(1), DopeSheetDrawingId());
                    EXPECT_EQ(back->GetCellDrawingId(3), old);
                    ASSERT_FALSE(spy.records.empty());
                    EXPECT_EQ(spy.records.back().m_kind, Kind::TimingChanged);
                }, nullptr, nullptr});
    EXPECT_TRUE(trip.recorded);

    // Bytes that are no image: "Cannot import template", nothing changes.
    ImageEntry& junk = Library(std::make_unique<ImageEntry>("junk", "????", "png", "/lib/junk.png"));
    const QByteArray before = Stored();
    // The bytes reach BitmapDrop and are turned down there for their signature. A failed drop into
    // an element must leave neither a drawing nor a shifted cell behind.
    EXPECT_EQ(DropItem(junk, new DD_DragImageFileDescriptor, Copy(DD_DropMode::kInsert), Column(back), false),
              nullptr);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Cannot import template"});
}

TEST_F(FileDrops, ALibraryImageOverwritingCellsOfAnElementGivesThemBackOnUndo)
{
    BitmapDrop drops(env.file("scratch.png"));
    QFile png(QString::fromStdString(Image("leaf.png").GetFilePath().utf8()));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    ImageEntry& leaf = Library(std::make_unique<ImageEntry>("leaf", png.readAll().toStdString(), "png",
                                                             "/lib/leaf.png"));
    // Three cells of one drawing (frames 0-2); the leaf overwrites one cell
    // inside the run, the last one, and one past the column's end.
    const DopeSheetDrawingId old = back->CreateDrawing();
    SheetProject::Expose(back, old, 0, 3);
    // The three frames hit different cases for undo: 1 splits the run of three, 2 replaces its
    // end, and 5 lengthens the column from three cells, so that undo has to shorten it to three
    // again.
    for (const int frame : {1, 2, 5}) {
        SCOPED_TRACE(frame);
        const auto trip = RunDrop(
            [&] {
                return DropItem(leaf, new DD_DragImageFileDescriptor, Copy(), Column(back), false, nullptr, nullptr,
                                true, frame);
            },
            UndoRoundTripHooks{[&] {
                                   EXPECT_NE(back->GetCellDrawingId(static_cast<unsigned>(frame)), old);
                                   EXPECT_NE(back->GetCellDrawingId(static_cast<unsigned>(frame)),
                                             DopeSheetDrawingId());
                                   EXPECT_EQ(back->GetCellDrawingId(0), old);
                               },
                               [&] {
                                   for (unsigned f = 0; f < 3; ++f)
                                       EXPECT_EQ(back->GetCellDrawingId(f), old) << f;
                                   EXPECT_EQ(back->GetCells().size(), 3u);
                               },
                               nullptr});
        EXPECT_TRUE(trip.recorded);
        // The round trip ends with the drop redone, so it is undone once more to give the next
        // frame the same three cells.
        ASSERT_TRUE(Undo().Undo());
    }
}

TEST_F(FileDrops, ALibraryImageTheImporterCannotTakeBecomesAnElementRemovedOnUndo)
{
    DC_AbstractFileImporter::_instance = nullptr; // no importer: the element's own drop
    BitmapDrop drops(env.file("scratch.png"));
    QFile png(QString::fromStdString(Image("stone.png").GetFilePath().utf8()));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    ImageEntry& stone =
        Library(std::make_unique<ImageEntry>("stone", png.readAll().toStdString(), "png", "/lib/stone.png"));
    RunDrop([&] { return DropItem(stone, new DD_DragImageFileDescriptor, Copy(), Column(back), true); },
            UndoRoundTripHooks{[&] {
                // Without an importer the element is named after the entry, stone, where the
                // importer would have used the file name, stone.png.
                EXPECT_EQ(Names(), "Hero Back stone Voice Camera");
                ASSERT_FALSE(spy.records.empty());
                EXPECT_EQ(spy.records.back().m_kind, Kind::LevelsAdded);
            }, [&] { EXPECT_EQ(Names(), "Hero Back Voice Camera"); }, nullptr});
    // Nothing filled: the element goes again and nothing is left to undo.
    ImageEntry& junk = Library(std::make_unique<ImageEntry>("junk", "????", "png", "/lib/junk.png"));
    const QByteArray before = Stored();
    EXPECT_EQ(DropItem(junk, new DD_DragImageFileDescriptor, Copy(), Column(back), true), nullptr);
    // A removed element keeps its entry in the scene until it is purged. The names are compared
    // after that, with stone from the first drop still there.
    scene->PurgeDeletedLevels();
    EXPECT_EQ(Names(), "Hero Back stone Voice Camera");
    DC_AbstractFileImporter::_instance = &importer;
}

TEST_F(FileDrops, AStoreErrorWhileANewElementIsFilledLeavesTheSceneAsItWas)
{
    // A handler that throws in the middle of the drop, when the new element has been made but
    // holds nothing yet. The error must reach the caller, and the element must be gone.
    struct Throwing : BitmapDrop {
        using BitmapDrop::BitmapDrop;
        CPersistentObjBase* CreateBitmapDrawing(const unsigned char*, unsigned long, const UT_String&) override
        {
            throw DB_Exception("Damaged data found while reading the entry");
        }
    } drops(env.file("scratch.png"));
    DC_AbstractFileImporter::_instance = nullptr;
    ImageEntry& entry = Library(std::make_unique<ImageEntry>("bad", "\x89PNG", "png", "/lib/bad.png"));
    const QByteArray before = Stored();
    EXPECT_THROW(DropItem(entry, new DD_DragImageFileDescriptor, Copy(), Column(back), true), DB_Exception);
    scene->PurgeDeletedLevels();
    EXPECT_EQ(Names(), "Hero Back Voice Camera");
    DC_AbstractFileImporter::_instance = &importer;

    // An outside import that throws after a layered file went in takes it back.
    struct ThrowingImporter : RecordingImporter {
        // Building the object installs it as the importer through its base class. The psd is
        // imported first by the inherited method, then the image throws, so the drop must take
        // back an element that was already complete.
        bool ImportImageFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                             UT_Progress*, bool) override
        {
            throw DB_Exception("Damaged data found while reading the image");
        }
    } throwing;
    const std::string layers = Plain("layers.psd");
    EXPECT_THROW(DropOutside({UT_String(layers.c_str()), Image("sky.png").GetFilePath()}, Column(back), true, false),
                 DB_Exception);
    scene->PurgeDeletedLevels();
    EXPECT_EQ(throwing.layered.size(), 1u);
    EXPECT_EQ(Names(), "Hero Back Voice Camera");
    DC_AbstractFileImporter::_instance = &importer;
}

// A template whose cells are those of a scene of the project (the media
// scene is built from them).
class SceneTemplate : public TB_VorlZaskTemplate {
public:
    SceneTemplate(CDopeSheetObj* source) : TB_VorlZaskTemplate(UT_Id(), UT_String("Walk")), m_source(source) {}
    void GetDragLevelList(std::unique_ptr<DD_DragLevelList>& levels,
                          std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                          std::unique_ptr<DD_DragBmpList>& bitmaps, int& version) const override
    {
        // Takes the scene's first column over frames 0 to 3. The Release calls pass the three
        // objects from the adapter to the caller's pointers, so they survive when the adapter ends
        // with this function.
        DD_CellItrDragAdapter cells(*m_source, *m_source->GetSPCompositionOrder(),
                                    {AS_COVisIdx(AS_COVisIdx::AllGroup, 0)}, 0, 3, DD_DragMode());
        descriptors.reset(static_cast<DD_DragLevelDescriptorList*>(cells.ReleaseDragObjectDescriptor()));
        levels.reset(static_cast<DD_DragLevelList*>(cells.ReleaseDragDataObject()));
        bitmaps.reset(cells.ReleaseDragBmpList());
        version = CPersistentStore::kCurrentVersion;
    }
    DD_DragFileDescriptor* CreateDragFileDescriptor() const override { return new DD_DragTemplateFileDescriptor; }

private:
    CDopeSheetObj* m_source;
};

TEST_F(FileDrops, ALibraryFileOnAMediaLinkIsLinkedAndTheLinkUndone)
{
    // The drop for media links is a global, so the one in place is kept and put back at the end.
    DD_DropTemplateNodeInterface* const previous = DD_DropTemplateNodeInterface::_instance;
    DD_DropTemplateNodeUtil::InstallAsMediaDrop();
    CDopeSheetObj* walkScene = AddScene("Walk");
    AS_VectorGraphicLevelObj* legs = SheetProject::AddVector(walkScene, "Legs");
    SheetProject::Expose(legs, SheetProject::AddDrawing(legs, 1, 2.0), 0, 4);
    AS_MediaLinkLevelObj* clip = AS_MediaLinkLevelObj::BuildLevel(UT_String("Clip"), scene->GetNextLevelId());
    scene->AddLevel(clip, false);
    clip->SetMediaManager(media);
    SceneTemplate& walk = Library(std::make_unique<SceneTemplate>(walkScene));
    const std::string target = DD_CellItrDragAdapter::CreateSceneCompareInfo(*order);
    // A copy is asked for, and CanDrop turns it into a link because the column under the template
    // is a media link. The target string has three letters per column, so both it and the column
    // number have to be taken after Clip was added.
    DD_DropMode link = DD_FileDragAdapter::CanDrop(Copy(DD_DropMode::kInsert), "VZT", target, All(Column(clip)));
    ASSERT_TRUE(link.IsLink());
    // The hooks cover redo as well: the link's range is 4 after the drop, 0 after undo and 4 again
    // after redo, so redo has to restore the linked content and not just the column.
    RunDrop([&] { return DropItem(walk, new DD_DragTemplateFileDescriptor, link, Column(clip), false); },
            UndoRoundTripHooks{[&] { EXPECT_EQ(clip->Range(), 4) << "the walk's four frames from frame 1"; },
                               [&] { EXPECT_EQ(clip->Range(), 0); }, [&] { EXPECT_EQ(clip->Range(), 4); }});
    DD_DropTemplateNodeInterface::_instance = previous;
}

// Reads one embedded bitmap out of any template file; notes each file read.
class TemplateReader : public TB_TemplateBitmapReader {
public:
    TemplateReader() : m_previous(SetInstance(this)) {}
    ~TemplateReader() override { SetInstance(m_previous); }
    bool ReadEmbeddedBitmaps(const PL_FileSpec& file, std::vector<TB_EmbeddedBitmap>& out) override
    {
        read.push_back(file.GetFilePath().utf8());
        out = {{UT_String("leaf.png"), {'P', 'N', 'G'}}};
        return true;
    }
    std::vector<std::string> read;
    TB_TemplateBitmapReader* m_previous;
};

// Both folders hold a walk.vzt, and just one of them is registered through AddLibraryFolder. The
// entry's own bytes are no image, so the drop fails in either case and the reader's list is what
// tells the two apart. The unregistered path gives two messages, first the refusal of the file and
// then the failed import.
TEST_F(FileDrops, ALibraryItemsBitmapsAreReadOnlyFromATemplateFileInATrustedFolder)
{
    TemplateReader reader;
    TestTempDir library, elsewhere;
    TB_VorlZaskTemplate::SetExtractionFolder(PL_FileSpec(UT_String(library.file("extracted").c_str())));
    WriteFileBytes(library.file("walk.vzt"), "template");
    WriteFileBytes(elsewhere.file("walk.vzt"), "template");
    ImageEntry& entry = Library(std::make_unique<ImageEntry>("junk", "????", "png", "/lib/junk.png"));
    auto dropWith = [&](const std::string& templatePath) {
        auto* bitmaps = new DD_DragBmpList;
        bitmaps->SetTemplatePath(UT_String(templatePath.c_str()));
        std::unique_ptr<UT_Command> undo(DropItem(entry, new DD_DragImageFileDescriptor, Copy(DD_DropMode::kInsert),
                                                  Column(back), false, nullptr, nullptr, true, 1, bitmaps));
        EXPECT_FALSE(undo) << "the entry's bytes are no image";
    };
    DD_DropPathGuard::AddLibraryFolder(UT_String(library.path().c_str()));
    dropWith(elsewhere.file("walk.vzt"));
    EXPECT_TRUE(reader.read.empty()) << "a template file outside every trusted folder is not read";
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_NE(messages.texts[0].find("outside the project"), std::string::npos) << messages.texts[0];
    EXPECT_EQ(messages.texts[1], "Cannot import template");
    dropWith(library.file("walk.vzt"));
    EXPECT_EQ(reader.read, std::vector<std::string>{library.file("walk.vzt")});
    // Library folders and the extraction folder are kept outside the fixture, so they are reset
    // here before the temporary folders disappear.
    DD_DropPathGuard::RemoveLibraryFolder(UT_String(library.path().c_str()));
    TB_VorlZaskTemplate::SetExtractionFolder(PL_FileSpec());
}

TEST_F(FileDrops, ATemplateInWriteMode4DropsTheExposureSheetSelectionNotItsOwnCells)
{
    RecordingMerge merges;
    SheetProject::Expose(hero, SheetProject::AddDrawing(hero, 2, 1.0), 0, 2);
    // The selection covers Hero's frames 0 and 1 and is set through the global observable, which
    // must first be given this scene and order. In merge mode these cells are the source, so one
    // merge per frame is expected and the template's count stays at 0.
    AS_GlobalCellIteratorObservable.Initialize(scene, order);
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 0, Column(hero), 1, Column(hero));
    CountingTemplate& walk = Library(std::make_unique<CountingTemplate>());
    std::unique_ptr<UT_Command> undo(DD_FileDragAdapter::DropTemplateNode(
        &walk, *scene, *order, Copy(DD_DropMode::kMerge), true, All(Column(hero)), 0, false, project.get(), true,
        nullptr));
    EXPECT_EQ(walk.asked, 0) << "the template's own cells are not read";
    EXPECT_EQ(merges.merges, (std::vector<std::string>{"Hero@0", "Hero@1"}));
    EXPECT_EQ(Names(), "Hero Back Voice Camera") << "merged into the existing element, no new one";
    // Other write modes drop the template's cells: this one has none.
    EXPECT_EQ(DD_FileDragAdapter::DropTemplateNode(&walk, *scene, *order, Copy(), true, All(0), 0, false,
                                                   project.get(), true, nullptr),
              nullptr);
    EXPECT_EQ(walk.asked, 1);
}

TEST_F(FileDrops, TemplateFilesFromAnotherProgramBecomeElementsAndADamagedOneChangesNothing)
{
    // The product's template extension.
    const auto savedStrings = UT_Config<UT_ConfigCore>::_stringConfigs;
    // Has to be set before the descriptor below sorts its paths, because the extension is what
    // marks a file as a template.
    UT_Config<UT_ConfigCore>::_stringConfigs[UT_ConfigCore::kString8_TemplateExtension] = UT_String("vzt");
    struct Restore {
        const UT_ConfigCore::StringMap& strings;
        // Puts the settings back even when an ASSERT ends the test early. It refers to
        // savedStrings, which is declared first and so still exists at this point.
        ~Restore() { UT_Config<UT_ConfigCore>::_stringConfigs = strings; }
    } restore{savedStrings};
    // Hero's three cells, two drawings, written as a template file by our
    // own writer.
    const DopeSheetDrawingId first = SheetProject::AddDrawing(hero, 2, 1.0);
    const DopeSheetDrawingId second = SheetProject::AddDrawing(hero, 3, 2.0);
    SheetProject::Expose(hero, first, 0, 2);
    SheetProject::Expose(hero, second, 2, 1);
    const std::string file = env.file("Walk.VZT");
    {
        // Both frame numbers are included: 0 to 2 gives Hero's three cells. The adapter ends with
        // the block, so the drop below works from the file alone.
        DD_CellItrDragAdapter cells(*scene, *order, AS_COVisIdxCol{All(Column(hero))}, 0, 2, DD_DragMode());
        TB_VorlZaskTemplate written(nullptr, UT_String("Walk.vzt"), cells, true);
        written.SaveTemplateToDisk(PL_FileSpec(UT_String(file.c_str())));
    }
    ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
    // Taken apart from the images by the drag's descriptor, the extension in
    // any case.
    const DD_DragExternalFileDescriptor sorted({UT_String(file.c_str()), UT_String(Plain("notes.txt").c_str())},
                                               false);
    EXPECT_TRUE(sorted.m_paths.empty());
    ASSERT_EQ(sorted.m_templates.size(), 1u);

    OptionsDialog dialog;
    // Dropped past the last column, so the copy stands behind the camera. Hero is taken, and the
    // new element becomes Hero 2.
    const auto trip = RunDrop([&] { return DropOutsideTemplates(sorted.m_templates, &dialog); },
                              UndoRoundTripHooks{[&] { EXPECT_EQ(Names(), "Hero Back Voice Camera Hero 2"); },
                                                 [&] { EXPECT_EQ(Names(), "Hero Back Voice Camera"); }, nullptr});
    EXPECT_TRUE(trip.recorded);
    EXPECT_TRUE(dialog.enabled.empty()) << "a template asks no import options";
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(importer.imported.empty() && importer.layered.empty()) << "the importer never sees a template";
    // The round trip ends redone.
    const auto* copy = dynamic_cast<AS_DrawingLevelObj*>(
        scene->GetLevelPtr(order->GetVisibleLevelId(AS_COVisIdx::AllGroup, 4)));
    ASSERT_NE(copy, nullptr);
    // Frames 0 and 1 share a drawing and frame 2 has another, as in Hero. The last check rules out
    // that frame 2 differs simply because it is empty.
    EXPECT_EQ(copy->GetCellDrawingId(0), copy->GetCellDrawingId(1));
    EXPECT_NE(copy->GetCellDrawingId(0), copy->GetCellDrawingId(2));
    EXPECT_NE(copy->GetCellDrawingId(2), DopeSheetDrawingId());

    // Damaged: cut inside the body, a bitmap section claiming more bytes
    // than the file holds, or no template at all. One message each, the
    // scene as it was.
    const std::string bytes = ReadFileBytes(file);
    const std::string cut = env.file("cut.vzt"), section = env.file("section.vzt"), text = env.file("text.vzt");
    // The last four bytes are the section's count, so taking off 40 also cuts 36 bytes from what
    // comes before it.
    WriteFileBytes(cut, bytes.substr(0, bytes.size() - 40));
    // The written section holds no entry (count 0): it is replaced by one
    // entry "sky.t" of 1000 bytes holding three.
    ASSERT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
    // The explicit lengths 8, 10 and 4 are needed because the pieces contain zero bytes, at which
    // a plain literal would end.
    WriteFileBytes(section, bytes.substr(0, bytes.size() - 4) + std::string("\x01\0\0\0\x05\0\0\0", 8) +
                                std::string("s\0k\0y\0.\0t\0", 10) + std::string("\xe8\x03\0\0", 4) + "abc");
    WriteFileBytes(text, "not a template at all");
    for (const std::string& damaged : {cut, section, text}) {
        SCOPED_TRACE(damaged);
        messages.texts.clear();
        const QByteArray before = Stored();
        // Declared outside the try block so that it can be checked after it. A damaged file may
        // end in an exception or in a null command with a message already given; the catch adds
        // the text of the first kind, so in both cases exactly one message is counted.
        std::unique_ptr<UT_Command> undo;
        try {
            undo.reset(DropOutsideTemplates({UT_String(damaged.c_str())}));
        } catch (const std::exception& e) {
            // The sheet catches this and says so once.
            messages.texts.push_back(e.what());
        }
        EXPECT_EQ(undo, nullptr);
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(messages.texts.size(), 1u);
    }
}

TEST(MediaPayloads, TheCreatorIsInstalledWhenTheLibraryLoads)
{
    // Nothing in this test installs the creator: loading the library has to have set the instance
    // to that very object. With a null media object, or one that has nothing loaded, it returns
    // null rather than an empty payload.
    EXPECT_EQ(DD_CreateMediaDragObjInterface::_instance, &DD_CreateMediaDragObjImpl::Installed());
    EXPECT_EQ(DD_CreateMediaDragObjImpl::Installed().GetDragObject(nullptr), nullptr);
    AS_MediaObj unloaded;
    EXPECT_EQ(DD_CreateMediaDragObjImpl::Installed().GetDragObject(&unloaded), nullptr);
}

