// Projects of real vector elements whose drawings live in files: opening
// reads the main file and the first frame's drawings only, the others are
// read on first use (fonts renumbered then), a save after such an open
// leaves every drawing file as it was, and a full save interrupted after any
// file operation leaves a folder that opens in its old or its new state.
#include "core/store/DB_File.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_FontServices.h"
#include "document/project/AS_ProjectServices.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_FileOperations.h"
#include "document/storage/DB_SaveLog.h"
#include "support/TempDir.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Snapshot = std::map<std::string, std::string>; // relative path -> bytes

Snapshot Take(const std::string& root)
{
    Snapshot out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            out[rel + "/"] = std::string();
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[rel] = bytes.str();
    }
    return out;
}

// The paths whose bytes (or presence) differ between two snapshots.
std::vector<std::string> Differences(const Snapshot& a, const Snapshot& b)
{
    std::vector<std::string> out;
    for (const auto& [path, bytes] : a) {
        auto it = b.find(path);
        if (it == b.end() || it->second != bytes)
            out.push_back(path);
    }
    for (const auto& [path, bytes] : b)
        if (!a.count(path))
            out.push_back(path);
    return out;
}

// The paths of the files opened for reading while it is installed.
std::vector<std::string>* s_reads = nullptr;
void NoteOpen(const PL_FileSpec& spec, const char* mode)
{
    if (s_reads && mode[0] == 'r')
        s_reads->push_back(spec.GetUTF8Path());
}
struct ReadCounter {
    ReadCounter() { s_reads = &reads; DB_File::SetOpenObserver(&NoteOpen); }
    ~ReadCounter() { DB_File::SetOpenObserver(nullptr); s_reads = nullptr; }
    std::vector<std::string> reads;
};

// Stops every file operation of a save after the first `allowed` ones, as a
// machine going down would (later ones silently do nothing); records them.
class StoppingOps : public DB_FileOperations {
public:
    int allowed = -1;
    std::vector<std::string> log;
    int Rename(const PL_FileSpec& item, const UT_String& name) override
    {
        return op("rename " + item.GetName(true).utf8(), [&] { return DB_FileOperations::Rename(item, name); });
    }
    int Move(const PL_FileSpec& a, const PL_FileSpec& b) override
    {
        return op("move " + a.GetName(true).utf8(), [&] { return DB_FileOperations::Move(a, b); });
    }
    int Copy(const PL_FileSpec& a, const PL_FileSpec& b) override
    {
        return op("copy " + a.GetName(true).utf8(), [&] { return DB_FileOperations::Copy(a, b); });
    }
    int Delete(const PL_FileSpec& item) override
    {
        return op("delete " + item.GetName(true).utf8(), [&] { return DB_FileOperations::Delete(item); });
    }
    int Sync(const PL_FileSpec& item) override
    {
        return op("sync " + item.GetName(true).utf8(), [&] { return DB_FileOperations::Sync(item); });
    }
    int WriteFile(const PL_FileSpec& file, const std::string& bytes) override
    {
        return op("write " + file.GetName(true).utf8(), [&] { return DB_FileOperations::WriteFile(file, bytes); });
    }

private:
    template <class F>
    int op(const std::string& what, F run)
    {
        if (allowed >= 0 && static_cast<int>(log.size()) >= allowed)
            return 0;
        log.push_back(what);
        return run();
    }
};

struct OpsInstaller {
    explicit OpsInstaller(DB_FileOperations* ops) { DB_FileOperations::SetCurrent(ops); }
    ~OpsInstaller() { DB_FileOperations::SetCurrent(nullptr); }
};

// Reports the running system's fonts reordered (the last first): files
// written under the real order carry other numbers here.
class ReorderedFonts : public AS_FontServices {
public:
    explicit ReorderedFonts(AS_FontServices* real) : m_real(real) {}
    std::vector<CPersistentObjBase*> GetFontDrawings(AS_DopeSheetLevelObj* l) override { return m_real->GetFontDrawings(l); }
    std::vector<CPersistentObjBase*> GetContentFontDrawings(CPersistentObjBase* c) override
    {
        return m_real->GetContentFontDrawings(c);
    }
    void GetUsedFonts(CPersistentObjBase* d, std::set<unsigned int>& f) override { m_real->GetUsedFonts(d, f); }
    void SwapFonts(CPersistentObjBase* d, const std::map<unsigned int, unsigned int>& r) override
    {
        ++swaps;
        m_real->SwapFonts(d, r);
    }
    std::vector<UT_String> GetAvailableFonts() override
    {
        std::vector<UT_String> names = m_real->GetAvailableFonts();
        if (!names.empty())
            std::rotate(names.rbegin(), names.rbegin() + 1, names.rend());
        return names;
    }
    void AddFont(const UT_String& name, int flags) override { m_real->AddFont(name, flags); }
    int swaps = 0;

private:
    AS_FontServices* m_real;
};

GR_VectorDrawingObj* StrokeDrawing(int seed)
{
    auto* d = new GR_VectorDrawingObj();
    auto* layer = new GR_Layer(d, GR_Layer::General);
    d->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    for (int i = 0; i < 3; ++i) {
        GR_StrokeData data;
        const double x = seed * 17 + i * 50, y = seed * 11 - i * 20;
        data.Append(GR_Point2d(x, y), true);
        data.Append(GR_Point2d(x + 30, y + 12), false);
        data.Append(GR_Point2d(x + 70, y - 5), true);
        layer->Insert(data);
    }
    return d;
}

void AddText(GR_VectorDrawingObj* d, unsigned font)
{
    auto* text = new GR_TextLayer();
    text->insertString(UT_String("Hi"));
    text->selectAll();
    text->setFont(font);
    d->InsertTextNodeAt(UT_NodePosition{0, 0}, *new GR_TextNode(text));
}

std::vector<AS_VectorGraphicLevelObj*> Elements(const CDopeSheetObj& scene)
{
    std::vector<AS_VectorGraphicLevelObj*> out;
    for (const auto& e : scene.GetLevelList())
        if (auto* v = dynamic_cast<AS_VectorGraphicLevelObj*>(e.m_level))
            if (v->GetCommon()->GetDrawingCount() > 0)
                out.push_back(v);
    return out;
}

std::set<unsigned> UsedFonts(CPersistentObjBase* drawing)
{
    std::set<unsigned> fonts;
    AS_ProjectServices::Get().GetUsedFonts(drawing, fonts);
    return fonts;
}

class ProjectDrawingFiles : public ::testing::Test {
protected:
    static constexpr int kScenes = 2, kElements = 3, kDrawings = 8;

    void TearDown() override { CAnimationSetObj::SetOpenProject(nullptr); }

    // kScenes scenes of kElements elements of `drawings` drawings each, the
    // drawing n exposed at frame n; the third drawing of every element has
    // text in font `font`.
    std::unique_ptr<CAnimationSetObj> Build(unsigned font, int drawings = kDrawings)
    {
        auto p = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(p.get());
        p->InitializeEmptyAnim(UT_String());
        p->CreateDefaultPalette();
        p->CreateDefaultPenStyles();
        for (int s = 1; s < kScenes; ++s) {
            auto* scene = new CDopeSheetObj();
            const AS_DopeSheetId id = p->GetNextDopeSheetId();
            scene->Initialize(id, UT_FormatMessage("Scene-%d", s + 1), p->GetMainPaletteList());
            scene->AddDefaultLevelsForNewScene(p->GetCameraWidth(), p->GetCameraHeight());
            p->AddDopeSheet(scene, -1);
            p->GetMainPaletteList()->AddNewScene(id);
        }
        int seed = 0;
        for (CDopeSheetObj* scene : p->GetDopeSheetOrder()) {
            for (int e = 0; e < kElements; ++e) {
                auto* element =
                    AS_VectorGraphicLevelObj::BuildLevel(UT_FormatMessage("Ink%d", e + 1), scene->GetNextLevelId());
                element->SetColorContext(scene->GetPalList(), scene->GetDopeSheetId());
                EXPECT_TRUE(scene->AddLevel(element, false));
                element->CreateCells(0, false, drawings);
                for (int i = 0; i < drawings; ++i) {
                    const DopeSheetDrawingId id = element->CreateDrawing();
                    element->SetCellDrawingId(id, i);
                    GR_VectorDrawingObj* d = StrokeDrawing(++seed);
                    if (i == 2)
                        AddText(d, font);
                    element->GetDrawing(id)->SetDrawingObj(d);
                }
            }
        }
        return p;
    }
    static bool Save(CAnimationSetObj& project, const std::string& folder)
    {
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        const bool stored = CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder)), &project);
        const bool performed = log->Execute();
        if (stored && performed)
            project.SaveWasSuccessfull();
        return stored && performed;
    }
    static std::unique_ptr<CAnimationSetObj> Open(const std::string& folder)
    {
        CAnimationSetObj::SetOpenProject(nullptr);
        auto p = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(p.get());
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        p->SetRootDirectory(PL_FileSpec(UT_String(folder)));
        if (!CDatabaseManager::LoadAnimationSet(PL_FileSpec(UT_String(folder + "/Untitled.vzp")), p.get())) {
            CAnimationSetObj::SetOpenProject(nullptr);
            return nullptr;
        }
        return p;
    }
    static std::string DrawingFile(const std::string& folder, int scene, AS_VectorGraphicLevelObj* element,
                                   unsigned frame)
    {
        return folder + UT_FormatMessage("/Scene-%03d/Drawing/", scene).utf8() +
               element->GetDrawing(frame)->GetName().utf8() + ".vzd";
    }

    TestTempDir dir;
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter handler{&messages};
};

TEST_F(ProjectDrawingFiles, OpeningReadsTheFirstFrameOnlyAndTheRestOnFirstUse)
{
    const std::string folder = dir.file("Untitled.vzpd");
    {
        auto built = Build(1);
        ASSERT_TRUE(Save(*built, folder));
    }
    {
        // Elements made in memory store their peg part slightly otherwise
        // than read ones: one open and save first settles the main file.
        auto settled = Open(folder);
        ASSERT_NE(settled, nullptr);
        ASSERT_TRUE(Save(*settled, folder));
    }
    const Snapshot saved = Take(folder);
    size_t drawingFiles = 0;
    for (const auto& [path, bytes] : saved)
        drawingFiles += path.size() > 4 && path.compare(path.size() - 4, 4, ".vzd") == 0;
    ASSERT_EQ(drawingFiles, static_cast<size_t>(kScenes * kElements * kDrawings));

    ReadCounter counter;
    auto project = Open(folder);
    ASSERT_NE(project, nullptr);
    const auto first = Elements(*project->GetDopeSheetOrder()[0]);
    const auto second = Elements(*project->GetDopeSheetOrder()[1]);
    ASSERT_EQ(first.size(), static_cast<size_t>(kElements));
    ASSERT_EQ(second.size(), static_cast<size_t>(kElements));
    std::multiset<std::string> expected{folder + "/Untitled.vzp"};
    for (AS_VectorGraphicLevelObj* element : first)
        expected.insert(DrawingFile(folder, 1, element, 0));
    EXPECT_EQ(std::multiset<std::string>(counter.reads.begin(), counter.reads.end()), expected);
    for (AS_VectorGraphicLevelObj* element : second)
        EXPECT_EQ(element->GetDrawing(0u)->GetLoadedDrawingObj(), nullptr);

    // Later use reads just that file, text and all.
    counter.reads.clear();
    CPersistentObjBase* text = second[1]->GetDrawing(2u)->GetDrawingObj();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(counter.reads, std::vector<std::string>{DrawingFile(folder, 2, second[1], 2)});
    EXPECT_EQ(UsedFonts(text), std::set<unsigned>{1});
    EXPECT_EQ(second[1]->GetDrawing(2u)->GetDrawingObj(), text) << "read once";

    // Saved with nothing changed: every file keeps its bytes, the main file
    // (and its font table) included, and no drawing is read for it.
    counter.reads.clear();
    ASSERT_TRUE(Save(*project, folder));
    EXPECT_TRUE(counter.reads.empty()) << counter.reads.front();
    EXPECT_EQ(Differences(Take(folder), saved), std::vector<std::string>());
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(ProjectDrawingFiles, FontsAreRenumberedWhenADrawingIsFirstRead)
{
    AS_FontServices* real = AS_FontServices::Get();
    ASSERT_NE(real, nullptr);
    const std::vector<UT_String> available = real->GetAvailableFonts();
    ASSERT_GE(available.size(), 3u);
    const std::string folder = dir.file("Untitled.vzpd");
    {
        auto built = Build(1);
        ASSERT_TRUE(Save(*built, folder));
    }

    // The same fonts, another order: font 1 of the files is number 2 here.
    ReorderedFonts reordered(real);
    AS_FontServices::Set(&reordered);
    struct Restore {
        AS_FontServices* real;
        ~Restore() { AS_FontServices::Set(real); }
    } restore{real};
    auto project = Open(folder);
    ASSERT_NE(project, nullptr);
    const auto second = Elements(*project->GetDopeSheetOrder()[1]);
    ASSERT_EQ(second.size(), static_cast<size_t>(kElements));
    AS_DopeSheetDrawingObj* drawing = second[0]->GetDrawing(2u);
    ASSERT_EQ(drawing->GetLoadedDrawingObj(), nullptr);
    ASSERT_EQ(reordered.GetAvailableFonts()[2], available[1]);
    EXPECT_EQ(UsedFonts(drawing->GetDrawingObj()), std::set<unsigned>{2});

    // The save brings every file to this system's numbers; opened again
    // here, nothing is left to renumber and the text keeps its font.
    ASSERT_TRUE(Save(*project, folder));
    project = Open(folder);
    ASSERT_NE(project, nullptr);
    reordered.swaps = 0;
    for (CDopeSheetObj* scene : project->GetDopeSheetOrder())
        for (AS_VectorGraphicLevelObj* element : Elements(*scene))
            EXPECT_EQ(UsedFonts(element->GetDrawing(2u)->GetDrawingObj()), std::set<unsigned>{2});
    EXPECT_EQ(reordered.swaps, 0);
}

// A full save (every drawing written anew) stopped after each of its file
// operations: the folder opens in the old state up to the journal, in the
// new one after it.
TEST_F(ProjectDrawingFiles, AFullSaveStoppedAnywhereOpensOldOrNew)
{
    const std::string folder = dir.file("Untitled.vzpd");
    const std::string pristine = dir.file("pristine");
    constexpr int kFew = 4; // 24 drawing files: each run stores them all
    auto project = Build(1, kFew);
    ASSERT_TRUE(Save(*project, folder));
    fs::copy(folder, pristine, fs::copy_options::recursive);
    const Snapshot before = Take(folder);

    // Every drawing changes: each gets one stroke more.
    for (CDopeSheetObj* scene : project->GetDopeSheetOrder())
        for (AS_VectorGraphicLevelObj* element : Elements(*scene))
            for (unsigned f = 0; f < kFew; ++f) {
                auto* d = dynamic_cast<GR_VectorDrawingObj*>(element->GetDrawing(f)->GetDrawingObj());
                ASSERT_NE(d, nullptr);
                GR_StrokeData data;
                data.Append(GR_Point2d(-500, f), true);
                data.Append(GR_Point2d(-400, f + 9), true);
                d->GetBottomLayerNode()->GetLayer()->Insert(data);
                d->UpdateModificationFlags();
            }
    // Stored and performed, the drawings stay modified: each run writes all.
    auto fullSave = [&](StoppingOps& ops) {
        CAnimationSetObj::SetOpenProject(project.get());
        OpsInstaller seam(&ops);
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        const bool stored = CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder)), project.get());
        return log->Execute() && stored;
    };
    std::vector<std::string> script;
    Snapshot after;
    {
        StoppingOps ops;
        ASSERT_TRUE(fullSave(ops));
        script = ops.log;
        after = Take(folder);
    }
    ASSERT_FALSE(Differences(after, before).empty());
    const auto journal = std::find(script.begin(), script.end(), "write SaveLog.journal");
    ASSERT_NE(journal, script.end());
    const int journalAt = static_cast<int>(journal - script.begin());
    ASSERT_GT(script.size(), static_cast<size_t>(2 * kScenes * kElements * kFew));

    for (int k = 0; k <= static_cast<int>(script.size()); ++k) {
        SCOPED_TRACE(testing::Message() << "stopped after " << k << " of " << script.size()
                                        << (k > 0 ? " (" + script[k - 1] + ")" : std::string()));
        fs::remove_all(folder);
        fs::copy(pristine, folder, fs::copy_options::recursive);
        {
            StoppingOps ops;
            ops.allowed = k;
            fullSave(ops);
        }
        auto opened = Open(folder);
        ASSERT_NE(opened, nullptr);
        CAnimationSetObj::SetOpenProject(nullptr);
        opened.reset();
        const Snapshot now = Take(folder);
        ASSERT_EQ(Differences(now, k <= journalAt ? before : after), std::vector<std::string>());
    }
}

// A Save As into a new folder writes each scene's drawings into a folder of
// their own that takes its place with one rename. Stopped after any file
// operation, the folder then holds no project (no file and no temporary
// once opening cleared it) up to the journal, and the complete new one after.
TEST_F(ProjectDrawingFiles, ASaveAsIntoANewFolderStoppedAnywhereOpensNothingOrNew)
{
    const std::string folder = dir.file("Copy.vzpd");
    constexpr int kFew = 4;
    auto project = Build(1, kFew);
    auto saveAs = [&](StoppingOps& ops) {
        CAnimationSetObj::SetOpenProject(project.get());
        OpsInstaller seam(&ops);
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        const bool stored = CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder)), project.get());
        return log->Execute() && stored;
    };
    std::vector<std::string> script;
    Snapshot after;
    {
        StoppingOps ops;
        ASSERT_TRUE(saveAs(ops));
        script = ops.log;
        after = Take(folder);
    }
    size_t drawings = 0;
    for (const auto& [path, bytes] : after)
        drawings += path.size() > 4 && path.compare(path.size() - 4, 4, ".vzd") == 0;
    ASSERT_EQ(drawings, static_cast<size_t>(kScenes * kElements * kFew));
    // One rename per scene's drawing folder, none per drawing.
    EXPECT_EQ(std::count(script.begin(), script.end(), "rename Drawing.new"), kScenes);
    EXPECT_EQ(std::count_if(script.begin(), script.end(),
                            [](const std::string& op) { return op.rfind(".vzd.new") == op.size() - 8; }),
              0);
    const auto journal = std::find(script.begin(), script.end(), "write SaveLog.journal");
    ASSERT_NE(journal, script.end());
    const int journalAt = static_cast<int>(journal - script.begin());

    for (int k = 0; k <= static_cast<int>(script.size()); ++k) {
        SCOPED_TRACE(testing::Message() << "stopped after " << k << " of " << script.size()
                                        << (k > 0 ? " (" + script[k - 1] + ")" : std::string()));
        fs::remove_all(folder);
        {
            StoppingOps ops;
            ops.allowed = k;
            saveAs(ops);
        }
        auto opened = Open(folder);
        CAnimationSetObj::SetOpenProject(nullptr);
        const Snapshot now = Take(folder);
        if (k <= journalAt) {
            EXPECT_EQ(opened, nullptr);
            // Only folders the new project has: no temporary, no file.
            for (const auto& [path, bytes] : now)
                EXPECT_TRUE(path.back() == '/' && after.count(path)) << path;
        } else {
            EXPECT_NE(opened, nullptr);
            ASSERT_EQ(Differences(now, after), std::vector<std::string>());
        }
    }
}

} // namespace
