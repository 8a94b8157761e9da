// Drawings of an element: ids and names, lazy loading from files, the
// records in project and single-stream stores, renames, the drawing key,
// deep copies, the file layout of each kind, clones and duplicates.

#include "DrawingTestSupport.h"
#include "DocumentTestSupport.h"
#include "support/TempDir.h"

#include "core/store/CPersistentType.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_DrawingKey.h"
#include "document/storage/DB_SaveLog.h"
#include "document/payloads/DD_DragDataStore.h"

#include <gtest/gtest.h>

#include <memory>

// Exercises drawing elements by pushing them through real store records and real files, then
// checking bytes, names, ids and flags. The helpers write a part into a memory file and read it
// back at a chosen file version, so expected records can be put together byte by byte. Tests about
// files add a temporary project folder, where a project save writes the drawing files as a side
// effect. Small fake drawing classes stand in for the payloads and carry one value that shows
// whether the right object came back. The first group works mostly on the part that holds the
// drawings, the second on whole elements with cells, pegs and pivots.
VZ_PERSISTENT_TYPE(FakeVectorDrawing, 202, "VectorDrawingObj");
// The number is the class id that precedes an inline object in a record. The single-stream test
// spells out the one for vector drawings, 202, as the two bytes {202, 0}, so changing a number
// here also changes those expected bytes.
VZ_PERSISTENT_TYPE(FakeBitmapDrawing, 203, "BitmapDrawingObj");
VZ_PERSISTENT_TYPE(FakePage, 206, "GR_PageObj");

namespace {

// Runs the callback on a store over an empty memory file and returns what it wrote. With single
// set the store is the one-stream form used for the clipboard; otherwise it is a project store,
// where drawings go to files of their own. The version must be set before the callback runs, as
// the record layout depends on it.
Bytes Store(bool single, int version, const std::function<void(CPersistentStore&)>& write)
{
    DB_MemFile file;
    CPersistentStore store(&file, single);
    store.SetFileVersion(version);
    write(store);
    return BytesOf(file);
}

// The counterpart of Store. It returns the number of bytes left unread, so a result of 0 proves
// that the reader consumed the whole record, not merely that it got plausible values from the
// front of it.
unsigned long Load(bool single, int version, const Bytes& bytes, const std::function<void(CPersistentStore&)>& read)
{
    DB_MemFile file;
    // An empty vector may give a null data pointer, so nothing is written for it and the reader
    // simply starts at the end of the file.
    if (!bytes.empty())
        file.Write(bytes.data(), bytes.size());
    // Writing leaves the position behind the last byte; without going back to the start the reader
    // would find nothing.
    file.Reset();
    CPersistentStore store(&file, single);
    store.SetFileVersion(version);
    read(store);
    return file.Remaining();
}

// Joins hand-made pieces into one record, in the order given and with nothing between them.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives the four bytes lowest first: 1010 is 0x3F2 and becomes F2 03 00 00.
Bytes I32(int32_t v)
{
    // The shifts work on the unsigned value, so negative numbers are well defined too: -1 becomes
    // four FF bytes.
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 24)};
}

// Lets the store itself encode the string, so expected records follow its current string form and
// need no copy of that layout here. The result is also used inside project records.
Bytes Str(const char* text)
{
    return Store(true, 64, [&](CPersistentStore& s) { s << UT_String(text); });
}

// The 8-bit string form of old files.
Bytes Str8(const std::string& text)
{
    // The length comes first as an int32 and counts bytes; no terminating zero follows the text.
    Bytes out = I32(static_cast<int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// A temporary project directory together with the file spec that elements take as their root.
struct ProjectFolder {
    TestTempDir dir;
    // Initialised from dir, so it has to stay declared after it: members are built in the order of
    // declaration.
    PL_FileSpec root{UT_String(dir.path())};
    bool Has(const std::string& rel) const { return QFile::exists(QString::fromStdString(dir.file(rel))); }
};

// A vector element named Tree whose drawings hold the given values (in
// memory, modified, without files).
std::unique_ptr<AS_VectorGraphicLevelObj> Tree(std::initializer_list<int> values, const PL_FileSpec& root = {})
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), 7));
    level->SetRootDir(root);
    for (int v : values) {
        // Ids run from 1002 and suffixes from 1 in the order of the values, so Tree({42, 43})
        // gives 1002 as Tree-1 with 42 and 1003 as Tree-2 with 43. Many tests rely on these
        // numbers.
        const DopeSheetDrawingId id = level->CreateDrawing();
        auto* drawing = new FakeVectorDrawing;
        drawing->value = v;
        // The raw pointer is handed over to the drawing and is not deleted here.
        level->GetDrawing(id)->SetDrawingObj(drawing);
    }
    return level;
}

// Saves the part as a project save would. Besides returning the record it writes the drawing files
// when the part has a folder, and several tests call it for that effect alone and drop the bytes.
Bytes SaveCommon(AS_CommonDrawingLevel& common) { return Store(false, 64, [&](CPersistentStore& s) { common.Store(s); }); }

// Goes through GetDrawingObj, which loads the file on first use, unlike GetLoadedDrawingObj. The
// result -1 covers a null drawing, a failed load and an object that is not one of the fakes, so
// tests should not use -1 as a real value.
int ValueOf(AS_DopeSheetDrawingObj* drawing)
{
    auto* object = drawing ? dynamic_cast<FakeDrawingBase*>(drawing->GetDrawingObj()) : nullptr;
    return object ? object->value : -1;
}

} // namespace

TEST(Drawings, FirstIdIs1002AndALoadedPartContinuesFromItsStoredId)
{
    // Declared first here and in the other tests that need it, so that it is destroyed last, after
    // the elements and drawings created under it.
    DrawingEnvironment env;
    AS_CommonVectorDrawingLevel fresh(UT_String("Tree"), 7);
    EXPECT_EQ(fresh.CreateDrawing().GetDrawingId().GetId(), 1002);
    EXPECT_EQ(fresh.CreateDrawing().GetDrawingId().GetId(), 1003);

    AS_CommonLevel head(AS_CommonLevelId(7));
    head.SetLevelName(UT_String("Tree"));
    // A hand-made record of a part without drawings: the level head, the stored id 1010 and a
    // drawing count of 0. The stored id is the last one given out, not the next, which is why the
    // following drawing gets 1011.
    const Bytes record = Cat({Store(false, 64, [&](CPersistentStore& s) { head.Store(s); }), I32(1010), I32(0)});
    AS_CommonVectorDrawingLevel loaded;
    EXPECT_EQ(Load(false, 64, record, [&](CPersistentStore& s) { loaded.Load(s); }), 0u);
    EXPECT_EQ(loaded.GetLevelName(), "Tree");
    EXPECT_EQ(loaded.CreateDrawing().GetDrawingId().GetId(), 1011);
}

TEST(Drawings, NextNameIsOneAboveTheLargestNumber)
{
    DrawingEnvironment env;
    const struct {
        std::vector<const char*> suffixes;
        const char* next;
    } cases[] = {{{"1", "3", "A"}, "4"}, {{}, "1"}, {{"007"}, "8"}, {{"A", "b"}, "1"}, {{"12", "2"}, "13"}};
    for (const auto& c : cases) {
        AS_CommonVectorDrawingLevel common(UT_String("Tree"), 1);
        // On the common part the caller sets the suffix after creating the drawing; the element's
        // CreateDrawing below picks the next name itself.
        for (const char* s : c.suffixes)
            common.CreateDrawing().SetNameSuffix(UT_String(s));
        EXPECT_EQ(common.GetNextDrawingName(), c.next) << c.next;
    }
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), 7));
    const DopeSheetDrawingId first = level->CreateDrawing();
    const DopeSheetDrawingId second = level->CreateDrawing();
    EXPECT_EQ(level->GetDrawing(first)->GetNameSuffix(), "1");
    EXPECT_EQ(level->GetDrawing(second)->GetNameSuffix(), "2");
    EXPECT_EQ(level->GetDrawing(second)->GetName(), "Tree-2");
    EXPECT_TRUE(level->GetCells().empty()) << "creating a drawing changes no cell";
}

// Each script is run on one element part: "+S" makes a drawing named S,
// "n" one named by the next-name rule, "rK=S" renames the K-th drawing made
// (from 0), "-K" deletes it, "c" replaces the part by a clone of it, "l"
// by what its record reads back as, "o" renames a drawing of another part,
// "?N" checks that the next name is N. The names are worked out by hand
// from the rule: one above the largest leading number (atoi), "1" when no
// suffix has a positive one.
TEST(Drawings, NextNamesFollowEveryCreateRenameDeleteAndRead)
{
    DrawingEnvironment env;
    const struct {
        const char* what;
        // Only the first character of a step is the command, so "+-40" makes the suffix "-40",
        // which is not positive and leaves the next name at "1", while "++3" makes "+3", which
        // counts as 3. A suffix " 7" counts as 7 because atoi skips leading blanks, and "x9"
        // counts as 0. The suffix 2147483646 leads to the largest int32 value, 2147483647.
        std::vector<const char*> steps;
    } cases[] = {
        {"empty", {"?1", "n", "?2", "n", "n", "?4"}},
        {"gaps", {"+1", "+5", "+3", "?6", "n", "?7"}},
        {"prefixes and text", {"+A", "+x9", "?1", "+12b", "?13", "+ 7", "?13", "+007", "?13"}},
        {"signs", {"+-40", "?1", "++3", "?4", "+2147483646", "?2147483647"}},
        {"rename the largest down", {"+1", "+2", "+3", "?4", "r2=A", "?3", "r1=0", "?2", "r0=", "?1"}},
        {"rename up and back", {"+1", "+2", "r0=50", "?51", "r0=1", "?3", "r1=B", "?2"}},
        {"rename a smaller one", {"+4", "+8", "r0=6", "?9", "r0=7", "?9", "r1=5", "?8"}},
        {"delete", {"+1", "+9", "+4", "?10", "-1", "?5", "-2", "?2", "-0", "?1", "n", "?2"}},
        {"clone", {"+3", "+11", "?12", "c", "?12", "r0=20", "?21", "-0", "?12"}},
        {"read back", {"+3", "+11", "?12", "l", "?12", "r1=2", "?4", "n", "?5"}},
        {"another part", {"+6", "?7", "o", "?7", "n", "?8", "o", "?8"}},
        {"same name twice", {"+5", "+5", "?6", "r0=1", "?6", "r1=1", "?2"}},
    };
    for (const auto& c : cases) {
        auto common = std::make_unique<AS_CommonVectorDrawingLevel>(UT_String("Tree"), 1);
        AS_CommonVectorDrawingLevel other(UT_String("Bush"), 2);
        // The second part holds a number far above those in the "another part" script, so a
        // largest number shared between parts would show up at once as a wrong next name.
        other.CreateDrawing().SetNameSuffix(UT_String("1000"));
        // Keeps the ids in the order of creation and does not shrink on delete, so K means the
        // same drawing for the whole script. In "delete", "-1" removes 9 and "-2" then still finds
        // 4. The ids must also survive a clone and a read, as later steps look them up in the new
        // part.
        std::vector<DopeSheetDrawingId> made;
        int otherName = 0;
        for (const std::string step : c.steps) {
            const std::string arg = step.substr(1);
            switch (step[0]) {
            case '+':
                made.push_back(common->CreateDrawing().GetDrawingId());
                common->GetDrawing(made.back())->SetNameSuffix(UT_String(arg.c_str()));
                break;
            case 'n': {
                // Asked before the drawing is created, so the answer depends only on the drawings
                // that were there already.
                const UT_String name = common->GetNextDrawingName();
                made.push_back(common->CreateDrawing().GetDrawingId());
                common->GetDrawing(made.back())->SetNameSuffix(name);
                break;
            }
            case 'r': {
                // Splits at the first equals sign. Nothing needs to follow it: "r0=" renames to an
                // empty suffix, which has no number and so drops out of the rule.
                const std::size_t eq = arg.find('=');
                // Uses Rename where the other steps use SetNameSuffix, since both ways of changing
                // a name have to keep the next name right. Lowering one of two equal names must
                // not lower the result: with 5 and 5, "r0=1" still gives 6, and only "r1=1" brings
                // it down to 2.
                common->GetDrawing(made.at(std::stoul(arg.substr(0, eq))))
                    ->Rename(UT_String(arg.substr(eq + 1).c_str()));
                break;
            }
            case '-':
                common->DeleteDrawing(made.at(std::stoul(arg)));
                break;
            case 'c': {
                // The clone is filled while the old part is still alive, and the move then
                // destroys the old part. The steps that follow therefore run on a clone that can
                // no longer lean on its source.
                auto clone = std::make_unique<AS_CommonVectorDrawingLevel>(UT_String("Tree"), 1);
                clone->CloneDrawings(common.get());
                common = std::move(clone);
                break;
            }
            case 'l': {
                // These drawings have no objects and the part has no folder, so only the record
                // itself carries the names over.
                const Bytes record = SaveCommon(*common);
                auto loaded = std::make_unique<AS_CommonVectorDrawingLevel>();
                EXPECT_EQ(Load(false, 64, record, [&](CPersistentStore& st) { loaded->Load(st); }), 0u) << c.what;
                common = std::move(loaded);
                break;
            }
            case 'o':
                // Renames the one drawing of the other part to 100, then 200 and so on. It exists
                // from the start, so BeginDrawing can be dereferenced. The script's part, with its
                // 6, must keep answering 7.
                other.BeginDrawing()->second.SetNameSuffix(UT_String(std::to_string(otherName += 100).c_str()));
                break;
            case '?':
                EXPECT_EQ(common->GetNextDrawingName(), UT_String(arg.c_str())) << c.what << " at " << step;
                break;
            }
        }
    }
}

// There are two ways to look up by name: GetDrawing gives the drawing itself, FindDrawing its id,
// with -1 when nothing matches. An empty search name matches none of these drawings.
TEST(Drawings, NamesAreFoundWithoutRegardToCase)
{
    DrawingEnvironment env;
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), 7));
    const DopeSheetDrawingId a = level->CreateDrawing(UT_String("A"));
    EXPECT_EQ(level->GetDrawing(UT_String("a")), level->GetDrawing(a));
    EXPECT_EQ(level->FindDrawing(UT_String("a")), a);
    EXPECT_EQ(level->FindDrawing(UT_String("b")).GetId(), -1);
    // The first in id order of those that match; the whole name only.
    const DopeSheetDrawingId first = level->CreateDrawing(UT_String("Walk"));
    level->CreateDrawing(UT_String("WALK"));
    level->CreateDrawing(UT_String("Walk2"));
    EXPECT_EQ(level->FindDrawing(UT_String("wAlK")), first);
    // Ids are given out one after another, so the third of the Walk drawings is two above the
    // first. Finding it also shows that the shorter "Walk" does not win for a longer search name.
    EXPECT_EQ(level->FindDrawing(UT_String("walk2")).GetId(), first.GetId() + 2);
    EXPECT_EQ(level->FindDrawing(UT_String("Wal")).GetId(), -1);
    EXPECT_EQ(level->FindDrawing(UT_String("")).GetId(), -1);
    std::unique_ptr<AS_VectorGraphicLevelObj> empty(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Bush"), 8));
    EXPECT_EQ(empty->FindDrawing(UT_String("a")).GetId(), -1);
}

// Follows one drawing from memory to file and back: the save writes a file for each drawing, the
// record read back holds just names, ids and flags, and the object appears with the first
// GetDrawingObj call.
TEST(Drawings, ProjectSaveWritesFilesThatLoadLazily)
{
    DrawingEnvironment env;
    ProjectFolder project;
    auto level = Tree({42, 43}, project.root);
    const Bytes record = SaveCommon(*level->GetCommon());
    EXPECT_TRUE(project.Has("Drawing/Tree-1.vzd"));
    EXPECT_TRUE(project.Has("Drawing/Tree-2.vzd"));
    EXPECT_TRUE(level->GetDrawing(DopeSheetDrawingId(1002))->HasFile());

    AS_CommonVectorDrawingLevel loaded;
    EXPECT_EQ(Load(false, 64, record, [&](CPersistentStore& s) { loaded.Load(s); }), 0u);
    // The loaded part needs its folder before the first use of a drawing, as the lazy load has to
    // find Drawing/Tree-1.vzd below it.
    loaded.SetRoot(project.root);
    AS_DopeSheetDrawingObj* drawing = loaded.GetDrawing(DopeSheetDrawingId(1002));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetLoadedDrawingObj(), nullptr) << "nothing is loaded before first use";
    EXPECT_TRUE(drawing->HasFile());
    EXPECT_EQ(ValueOf(drawing), 42);
    // Loading from a file must not count as a change, or each drawing merely looked at would be
    // written again by the next save.
    EXPECT_FALSE(env.services.IsDrawingModified(drawing->GetLoadedDrawingObj()));
    EXPECT_EQ(ValueOf(loaded.GetDrawing(DopeSheetDrawingId(1003))), 43);
    EXPECT_TRUE(env.messages.records.empty());
}

TEST(Drawings, MissingFilesAreReportedOncePerRun)
{
    DrawingEnvironment env;
    ProjectFolder project;
    auto level = Tree({1, 2}, project.root);
    const Bytes record = SaveCommon(*level->GetCommon());
    QFile::remove(QString::fromStdString(project.dir.file("Drawing/Tree-1.vzd")));
    QFile::remove(QString::fromStdString(project.dir.file("Drawing/Tree-2.vzd")));

    // The flag is static and lasts for the whole process, so an earlier test may have set it
    // already. It is read before anything is loaded here, and the expected number of messages is 0
    // or 1 accordingly.
    const bool shownBefore = AS_DopeSheetDrawingObj::MissingFileMessageShown();
    AS_CommonVectorDrawingLevel loaded;
    Load(false, 64, record, [&](CPersistentStore& s) { loaded.Load(s); });
    loaded.SetRoot(project.root);
    AS_DopeSheetDrawingObj* first = loaded.GetDrawing(DopeSheetDrawingId(1002));
    EXPECT_EQ(first->GetDrawingObj(), nullptr);
    // The record said that a file exists; the failed load corrects that, so HasFile is reliable
    // only after a load was tried.
    EXPECT_FALSE(first->HasFile());
    EXPECT_TRUE(AS_DopeSheetDrawingObj::MissingFileMessageShown());
    ASSERT_EQ(env.messages.records.size(), shownBefore ? 0u : 1u);
    if (!shownBefore) {
        EXPECT_EQ(env.messages.records[0].type, UT_MessageHandler::kError);
        EXPECT_NE(env.messages.records[0].text.utf8().find("The file Tree-1 is related to a drawing"), std::string::npos);
    }
    // Covers both kinds of later miss: another drawing whose file is gone, and then the first
    // drawing asked a second time.
    EXPECT_EQ(loaded.GetDrawing(DopeSheetDrawingId(1003))->GetDrawingObj(), nullptr);
    EXPECT_EQ(first->GetDrawingObj(), nullptr);
    EXPECT_EQ(env.messages.records.size(), shownBefore ? 0u : 1u) << "later misses stay silent";
}

// Files that exist but cannot be read are reported apart from missing ones. Two damaged files give
// two messages, whether or not the one-time message for missing files was shown before.
TEST(Drawings, DamagedFilesAreReportedEveryTime)
{
    DrawingEnvironment env;
    ProjectFolder project;
    auto level = Tree({1, 2}, project.root);
    const Bytes record = SaveCommon(*level->GetCommon());
    WriteText(project.dir.file("Drawing/Tree-1.vzd"), "not a drawing");
    WriteText(project.dir.file("Drawing/Tree-2.vzd"), "not a drawing either");
    AS_CommonVectorDrawingLevel loaded;
    Load(false, 64, record, [&](CPersistentStore& s) { loaded.Load(s); });
    loaded.SetRoot(project.root);
    EXPECT_EQ(loaded.GetDrawing(DopeSheetDrawingId(1002))->GetDrawingObj(), nullptr);
    EXPECT_EQ(loaded.GetDrawing(DopeSheetDrawingId(1003))->GetDrawingObj(), nullptr);
    EXPECT_EQ(env.messages.records.size(), 2u);
    EXPECT_FALSE(loaded.GetDrawing(DopeSheetDrawingId(1002))->HasFile());
}

// Walks through the cases that decide HasFile after a save: an unloaded drawing keeps its flag,
// while a drawing without an object, without a folder, without a payload or with a failed write
// does not gain one.
TEST(Drawings, HasFileIsKeptForKindsWithoutCachePathAndSetOnlyWhenWritten)
{
    DrawingEnvironment env;
    ProjectFolder project;
    auto level = Tree({5}, project.root);
    const DopeSheetDrawingId blank = level->CreateDrawing(); // no object, no file
    const Bytes record = SaveCommon(*level->GetCommon());

    // Saved again without loading: the file is kept, the empty drawing still has none.
    AS_CommonVectorDrawingLevel loaded;
    Load(false, 64, record, [&](CPersistentStore& s) { loaded.Load(s); });
    loaded.SetRoot(project.root);
    // Nothing has been loaded, so there is no object to write; the save must still keep the flag,
    // or the next record would lose the link to the existing file.
    SaveCommon(loaded);
    EXPECT_TRUE(loaded.GetDrawing(DopeSheetDrawingId(1002))->HasFile());
    EXPECT_FALSE(loaded.GetDrawing(blank)->HasFile());

    // A vector element without a folder cannot write: not recorded as saved.
    auto homeless = Tree({6});
    SaveCommon(*homeless->GetCommon());
    EXPECT_FALSE(homeless->GetDrawing(DopeSheetDrawingId(1002))->HasFile());

    // A bitmap drawing without payload writes nothing; a failing write is not a file.
    std::unique_ptr<AS_BitmapLevelObj> bitmap(AS_BitmapLevelObj::BuildLevel(UT_String("Pic"), 3));
    bitmap->SetRootDir(project.root);
    const DopeSheetDrawingId bare = bitmap->CreateDrawing();
    // The payload stays unset, so there is nothing to write. The drawing still takes the name
    // Pic-1, which is why the one with a payload ends up as Pic-2.tga.
    bitmap->GetDrawing(bare)->SetDrawingObj(new FakeBitmapDrawing);
    const DopeSheetDrawingId full = bitmap->CreateDrawing();
    auto* image = new FakeBitmapDrawing;
    image->payload = true;
    bitmap->GetDrawing(full)->SetDrawingObj(image);
    env.bitmaps.failSaves = true;
    SaveCommon(*bitmap->GetCommon());
    EXPECT_FALSE(bitmap->GetDrawing(bare)->HasFile());
    EXPECT_FALSE(bitmap->GetDrawing(full)->HasFile());
    // The failed attempt must leave the drawing in a state where a later save tries again; the
    // same object then gets its file.
    env.bitmaps.failSaves = false;
    SaveCommon(*bitmap->GetCommon());
    EXPECT_FALSE(bitmap->GetDrawing(bare)->HasFile());
    EXPECT_TRUE(bitmap->GetDrawing(full)->HasFile());
    EXPECT_FALSE(project.Has("Bitmap/Pic-1.tga"));
    EXPECT_TRUE(project.Has("Bitmap/Pic-2.tga"));
    // Unmodified now: the second save re-points the cache path and keeps the file.
    env.services.ClearDrawingModifiedFlag(image);
    SaveCommon(*bitmap->GetCommon());
    EXPECT_TRUE(bitmap->GetDrawing(full)->HasFile());
    EXPECT_EQ(env.bitmaps.pathUpdates, 1);
}

// Each name holds a character that would be a path separator, a drive mark or a wildcard. For
// these GetFullFileSpec returns false, and the save then writes no file and leaves HasFile unset.
TEST(Drawings, NamesCannotLeadOutsideTheElementFolder)
{
    DrawingEnvironment env;
    const char* names[] = {"../Evil", "a/b", "..\\x", "c:d", "q?", "s*"};
    for (const char* name : names) {
        ProjectFolder project;
        std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), 7));
        level->SetRootDir(project.root);
        const DopeSheetDrawingId id = level->CreateDrawing();
        level->GetDrawing(id)->SetDrawingObj(new FakeVectorDrawing);
        PL_FileSpec file;
        EXPECT_FALSE(level->GetCommon()->GetFullFileSpec(level->GetDrawing(id)->GetName(), file)) << name;
        SaveCommon(*level->GetCommon());
        EXPECT_FALSE(level->GetDrawing(id)->HasFile()) << name;
        const auto tree = ListTree(project.dir.path());
        EXPECT_EQ(tree.size(), 1u) << name; // the empty "Drawing/" folder alone
    }
    ProjectFolder project;
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), 7));
    level->SetRootDir(project.root);
    PL_FileSpec file;
    // A name of 300 characters is longer than the 255 that common file systems accept and is
    // refused as well. The exact limit is not fixed by this check. The ordinary name after it
    // shows that the same element does accept valid ones.
    EXPECT_FALSE(level->GetCommon()->GetFullFileSpec(UT_String(std::string(300, 'x')), file));
    EXPECT_TRUE(level->GetCommon()->GetFullFileSpec(UT_String("Tree-1"), file));
    EXPECT_EQ(file.GetFilePath(), UT_String(project.dir.file("Drawing/Tree-1.vzd")));
}

// The three arrays run in parallel: the element, its object and its expected path share one index,
// so a new kind needs an entry in each and a higher loop bound.
TEST(Drawings, EachKindHasItsFolderAndExtension)
{
    DrawingEnvironment env;
    ProjectFolder project;
    std::unique_ptr<AS_DrawingLevelObj> levels[] = {
        std::unique_ptr<AS_DrawingLevelObj>(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), 1)),
        std::unique_ptr<AS_DrawingLevelObj>(AS_BitmapLevelObj::BuildLevel(UT_String("Tree"), 2)),
        std::unique_ptr<AS_DrawingLevelObj>(AS_PageLevelObj::BuildLevel(UT_String("Tree"), 3))};
    CPersistentObjBase* objects[] = {new FakeVectorDrawing, new FakeBitmapDrawing, new FakePage};
    // Without a payload the bitmap kind would write no file and the check for Tree-1.tga would
    // fail.
    static_cast<FakeBitmapDrawing*>(objects[1])->payload = true;
    const char* files[] = {"Drawing/Tree-1.vzd", "Bitmap/Tree-1.tga", "Page/Tree-1.tpo"};
    for (int i = 0; i < 3; ++i) {
        levels[i]->SetRootDir(project.root);
        const DopeSheetDrawingId id = levels[i]->CreateDrawing();
        levels[i]->GetDrawing(id)->SetDrawingObj(objects[i]);
        SaveCommon(*levels[i]->GetCommon());
        EXPECT_TRUE(project.Has(files[i])) << files[i];
        EXPECT_EQ(levels[i]->GetSubDir() + "/" + "Tree-1." + levels[i]->GetExtension(), files[i]);
    }
    // Created drawing objects come from the registered classes of each kind.
    EXPECT_NE(dynamic_cast<FakeVectorDrawing*>(std::unique_ptr<CPersistentObjBase>(levels[0]->GetCommon()->Create()).get()), nullptr);
    EXPECT_NE(dynamic_cast<FakeBitmapDrawing*>(std::unique_ptr<CPersistentObjBase>(levels[1]->GetCommon()->Create()).get()), nullptr);
    EXPECT_NE(dynamic_cast<FakePage*>(std::unique_ptr<CPersistentObjBase>(levels[2]->GetCommon()->Create()).get()), nullptr);
    EXPECT_TRUE(static_cast<AS_BaseLevelElement&>(*levels[0]).CanBuildDisplayList());
    EXPECT_FALSE(static_cast<AS_BaseLevelElement&>(*levels[1]).CanBuildDisplayList());
    EXPECT_FALSE(static_cast<AS_BaseLevelElement&>(*levels[2]).CanBuildDisplayList());
}

// DeleteAllFiles only adds entries to the shared save log; the disk changes when the log is
// executed. Vector files are queued as plain deletes, bitmap files as deletes of cached files.
TEST(Drawings, DeletingFilesIsQueuedUntilTheSave)
{
    DrawingEnvironment env;
    ProjectFolder project;
    auto vector = Tree({1}, project.root);
    SaveCommon(*vector->GetCommon());
    std::unique_ptr<AS_BitmapLevelObj> bitmap(AS_BitmapLevelObj::BuildLevel(UT_String("Pic"), 3));
    bitmap->SetRootDir(project.root);
    auto* image = new FakeBitmapDrawing;
    image->payload = true;
    bitmap->GetDrawing(bitmap->CreateDrawing())->SetDrawingObj(image);
    SaveCommon(*bitmap->GetCommon());
    {
        // Held across both calls, so that their entries collect in the log examined here. The
        // vector part is asked first, which makes its entry the front one.
        SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
        vector->DeleteAllFiles();
        bitmap->DeleteAllFiles();
        ASSERT_EQ(log->GetEntries().size(), 2u);
        EXPECT_EQ(log->GetEntries().front().m_operation, DB_SaveLog::Entries::Entry::kDeleteFile);
        EXPECT_EQ(log->GetEntries().back().m_operation, DB_SaveLog::Entries::Entry::kDeleteCachedFile);
        EXPECT_EQ(log->GetEntries().front().m_first.GetFilePath(), UT_String(project.dir.file("Drawing/Tree-1.vzd")));
        EXPECT_TRUE(project.Has("Drawing/Tree-1.vzd"));
        EXPECT_TRUE(project.Has("Bitmap/Pic-1.tga"));
        log->Execute();
    }
    EXPECT_FALSE(project.Has("Drawing/Tree-1.vzd"));
}

TEST(Drawings, RenamingKeepsTheFirstOldNameUntilAFileSave)
{
    DrawingEnvironment env;
    auto level = Tree({1, 2});
    AS_CommonDrawingLevel& common = *level->GetCommon();
    // Tree leaves its drawings marked as modified. The marks are cleared first, so that a mark
    // seen further down can only come from the rename.
    for (auto it = common.BeginDrawing(); it != common.EndDrawing(); ++it)
        env.services.ClearDrawingModifiedFlag(it->second.GetLoadedDrawingObj());
    level->SetLevelName(UT_String("Bush"));
    // The second rename must not replace the remembered name: files on disk, if any, would still
    // carry "Tree", as nothing was saved under "Bush".
    level->SetLevelName(UT_String("Oak"));
    EXPECT_TRUE(common.IsRenamed());
    EXPECT_EQ(common.GetNameBeforeRenaming(), "Tree");
    EXPECT_EQ(level->GetDrawing(DopeSheetDrawingId(1002))->GetName(), "Oak-1");
    EXPECT_TRUE(env.services.IsDrawingModified(level->GetDrawing(DopeSheetDrawingId(1002))->GetLoadedDrawingObj()))
        << "a renamed drawing is written again under its new name";
    Store(true, 64, [&](CPersistentStore& s) { common.Store(s); });
    EXPECT_TRUE(common.IsRenamed()) << "the clipboard keeps the flag";
    SaveCommon(common);
    EXPECT_FALSE(common.IsRenamed());
    // The project save has ended the earlier rename, so the next one starts from the name of that
    // save, "Oak".
    level->SetLevelName(UT_String("Elm"));
    EXPECT_EQ(common.GetNameBeforeRenaming(), "Oak");
}

// In a single-stream store the object follows its drawing in the same record, so no file is
// involved. The expected bytes are built by hand to fix the layout, then read back to check the
// other direction.
TEST(Drawings, SingleStreamRecordsCarryTheDrawingInline)
{
    DrawingEnvironment env;
    AS_CommonVectorDrawingLevel common(UT_String("Tree"), 7);
    AS_DopeSheetDrawingObj& drawing = common.CreateDrawing();
    drawing.SetNameSuffix(UT_String("3"));
    drawing.LockDrawing(true);
    auto* object = new FakeVectorDrawing;
    object->value = 77;
    object->pivotSet = true;
    drawing.SetDrawingObj(object);

    const Bytes objectRecord = Store(true, 64, [&](CPersistentStore& s) { object->Store(s); });
    // The order is suffix, id, two flag bytes, the class id in two bytes with the low one first,
    // and the object's own record. Both flags are 1 for this locked drawing with an object; the
    // empty drawing further down has 0 in both and ends there.
    const Bytes expected = Cat({Str("3"), I32(1002), {1}, {1}, {202, 0}, objectRecord});
    EXPECT_EQ(Store(true, 64, [&](CPersistentStore& s) { drawing.Store(s); }), expected);

    AS_DopeSheetDrawingObj back;
    EXPECT_EQ(Load(true, 64, expected, [&](CPersistentStore& s) { back.Load(s); }), 0u);
    EXPECT_EQ(back.GetNameSuffix(), "3");
    EXPECT_EQ(back.GetDrawingId().GetId(), 1002);
    EXPECT_TRUE(back.IsDrawingLocked());
    EXPECT_FALSE(back.HasFile());
    // Uses the getter that does not load, so the object must have come from the record itself.
    auto* copy = dynamic_cast<FakeVectorDrawing*>(back.GetLoadedDrawingObj());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, object);
    EXPECT_EQ(copy->value, 77);

    AS_DopeSheetDrawingObj& empty = common.CreateDrawing();
    empty.SetNameSuffix(UT_String("4"));
    EXPECT_EQ(Store(true, 64, [&](CPersistentStore& s) { empty.Store(s); }), Cat({Str("4"), I32(1003), {0}, {0}}));

    // The whole part round-trips through a clipboard store.
    const Bytes part = Store(true, 64, [&](CPersistentStore& s) { common.Store(s); });
    AS_CommonVectorDrawingLevel again;
    EXPECT_EQ(Load(true, 64, part, [&](CPersistentStore& s) { again.Load(s); }), 0u);
    EXPECT_EQ(again.GetDrawingCount(), 2u);
    EXPECT_EQ(ValueOf(again.GetDrawing(DopeSheetDrawingId(1002))), 77);
    // Drawings read from a record have to point to the part that now owns them, not to the one
    // that was stored.
    EXPECT_EQ(again.GetDrawing(DopeSheetDrawingId(1002))->GetCreator(), &again);
}

TEST(Drawings, OldAndTemplateRecordsRead)
{
    DrawingEnvironment env;
    AS_DopeSheetDrawingObj old;
    // Version 31 starts with an additional string that is read and ignored, and both strings have
    // the 8-bit form. The last byte is set, and the drawing reports a file.
    const Bytes v31 = Cat({Str8("unused"), Str8("7"), I32(1005), {0}, {1}});
    EXPECT_EQ(Load(false, 31, v31, [&](CPersistentStore& s) { old.Load(s); }), 0u);
    EXPECT_EQ(old.GetNameSuffix(), "7");
    EXPECT_EQ(old.GetDrawingId().GetId(), 1005);
    EXPECT_TRUE(old.HasFile());

    const UT_Id a(11), b(12), c(13);
    // The three ids are stored as template drawing, template and template version; distinct values
    // make a mix-up in their order visible.
    const Bytes ids = Store(false, 10002, [&](CPersistentStore& s) { s << a << b << c; });
    const Bytes templ = Cat({Str("2"), I32(1002), {1}, ids, {0}, {1}});
    AS_DopeSheetDrawingObj fromTemplate;
    EXPECT_EQ(Load(false, 10002, templ, [&](CPersistentStore& s) { fromTemplate.Load(s); }), 0u);
    EXPECT_EQ(fromTemplate.GetTemplateDrawingId(), a);
    EXPECT_EQ(fromTemplate.GetTemplateId(), b);
    EXPECT_EQ(fromTemplate.GetTemplateVersionId(), c);
    EXPECT_FALSE(fromTemplate.IsDrawingModifiedSinceCreated());

    // Truncated records raise the store's exception.
    AS_DopeSheetDrawingObj damaged;
    // The record stops right after the id, in the middle of a drawing.
    EXPECT_THROW(Load(false, 64, Cat({Str("2"), I32(1002)}), [&](CPersistentStore& s) { damaged.Load(s); }),
                 DB_Exception);
    AS_CommonVectorDrawingLevel part;
    // Claims 100000 drawings but holds the data of none. The reader has to fail at the first
    // missing one and must not return a part that looks complete.
    const Bytes huge = Cat({Store(false, 64, [&](CPersistentStore& s) { AS_CommonLevel(1).Store(s); }), I32(1001),
                            I32(100000)});
    EXPECT_THROW(Load(false, 64, huge, [&](CPersistentStore& s) { part.Load(s); }), DB_Exception);
}

// Keys that differ only in their UT_Id are unequal, yet neither comes before the other. A
// container ordered by the less-than operator therefore treats them as the same key, while the
// equality operator tells them apart.
TEST(Drawings, DrawingKeyEqualityUsesAllFieldsOrderingThree)
{
    const AS_DrawingKey a(1, AS_CommonLevelId(2), DopeSheetDrawingId(3), UT_Id(10));
    const AS_DrawingKey b(1, AS_CommonLevelId(2), DopeSheetDrawingId(3), UT_Id(11));
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    // Listed in ascending order. Wherever an earlier field decides, a later one is larger on the
    // smaller side, as in {0, 9, 9} before {1, 0, 9}, so comparing the fields in a wrong order
    // would fail.
    const AS_DrawingKey keys[] = {{0, AS_CommonLevelId(9), DopeSheetDrawingId(9), UT_Id(0)},
                                  {1, AS_CommonLevelId(0), DopeSheetDrawingId(9), UT_Id(0)},
                                  {1, AS_CommonLevelId(2), DopeSheetDrawingId(0), UT_Id(0)},
                                  a};
    for (size_t i = 0; i + 1 < std::size(keys); ++i) {
        EXPECT_TRUE(keys[i] < keys[i + 1]) << i;
        EXPECT_FALSE(keys[i + 1] < keys[i]) << i;
    }
    EXPECT_TRUE(AS_DrawingKey().IsEmpty());
}

TEST(Drawings, CopyObjectGivesAnEqualSeparateObject)
{
    DrawingEnvironment env;
    FakeVectorDrawing source;
    source.value = 9;
    source.pivotX = 1.5;
    FakeVectorDrawing* copy = nullptr;
    DB_CopyObject<FakeVectorDrawing>(&source, copy, nullptr, 3);
    ASSERT_NE(copy, nullptr);
    // The copy comes back through the reference argument and belongs to the caller.
    std::unique_ptr<FakeVectorDrawing> owned(copy);
    EXPECT_NE(copy, &source);
    EXPECT_EQ(copy->value, 9);
    EXPECT_EQ(copy->pivotX, 1.5);
    EXPECT_EQ(source.value, 9);
    FakePage* wrong = nullptr;
    DB_CopyObject<FakePage>(reinterpret_cast<FakePage*>(static_cast<FakeDrawingBase*>(&source)), wrong, nullptr, 3);
    EXPECT_EQ(wrong, nullptr) << "an object of another class gives null";
}

// The plain name lasts only while the element has no clones; after that each one shows its number,
// the source included with (0). The second argument of Clone decides whether the cells are copied.
TEST(DrawingKinds, BuildAndCloneShareDrawings)
{
    DrawingEnvironment env;
    std::unique_ptr<AS_VectorGraphicLevelObj> tree(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), 7));
    EXPECT_EQ(tree->GetCommonLevelId().GetId(), 7);
    EXPECT_EQ(tree->GetDecoratedLevelName(), "Tree");
    EXPECT_EQ(tree->GetCommonPegLevel()->GetLevelName(), "Animated Element Peg");
    EXPECT_EQ(tree->GetLevelType(), AS_DopeSheetLevelType::kVectorDrawing);
    SetCells(*tree, "AAB");
    std::unique_ptr<AS_ClonableLevel> c1(tree->Clone(8, true));
    std::unique_ptr<AS_ClonableLevel> c2(tree->Clone(9, false));
    EXPECT_EQ(tree->GetDecoratedLevelName(), "Tree(0)");
    EXPECT_EQ(c1->GetDecoratedLevelName(), "Tree(1)");
    EXPECT_EQ(c2->GetDecoratedLevelName(), "Tree(2)");
    auto* clone = dynamic_cast<AS_VectorGraphicLevelObj*>(c2.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(CellsOf(static_cast<AS_DrawingLevelObj&>(*c1)), "AAB");
    EXPECT_EQ(CellsOf(*clone), "");
    // Created through the clone, the drawing is found from the source as the very same object,
    // since all of them use one common part. Cells remain separate for each element.
    const DopeSheetDrawingId id = clone->CreateDrawing();
    EXPECT_EQ(tree->GetDrawing(id), clone->GetDrawing(id));
    EXPECT_NE(static_cast<AS_DrawingLevelObj&>(*c1).GetDrawing(id), nullptr);
    EXPECT_TRUE(tree->IsClonable());
    EXPECT_TRUE(tree->IsDuplicatable());
}

TEST(DrawingKinds, PageClonesTakeADefaultPegBitmapClonesCopyIt)
{
    DrawingEnvironment env;
    std::unique_ptr<AS_BitmapLevelObj> bitmap(AS_BitmapLevelObj::BuildLevel(UT_String("Pic"), 1));
    std::unique_ptr<AS_PageLevelObj> page(AS_PageLevelObj::BuildLevel(UT_String("Page"), 2));
    // 30 differs from the default of 0, so a copied peg and a fresh one can be told apart.
    static_cast<FakeCommonPeg*>(bitmap->GetCommonPegLevel())->staticRotation = 30;
    static_cast<FakeCommonPeg*>(page->GetCommonPegLevel())->staticRotation = 30;
    std::unique_ptr<AS_ClonableLevel> bitmapClone(bitmap->Clone(3, true));
    std::unique_ptr<AS_ClonableLevel> pageClone(page->Clone(4, true));
    EXPECT_EQ(static_cast<FakeCommonPeg*>(static_cast<AS_BitmapLevelObj&>(*bitmapClone).GetCommonPegLevel())->staticRotation, 30);
    EXPECT_EQ(static_cast<FakeCommonPeg*>(static_cast<AS_PageLevelObj&>(*pageClone).GetCommonPegLevel())->staticRotation, 0);
}

// A duplicate gets its own part with copied drawings, in contrast to a clone. The source is read
// back from a record first, so the copying has to fetch the objects from their files.
TEST(DrawingKinds, DuplicatesCopyDrawingsAndShareNothing)
{
    DrawingEnvironment env;
    ProjectFolder project;
    auto source = Tree({21, 22}, project.root);
    SetCells(*source, "AB");
    // StoreObject writes the class along with the element, which LoadDynamicAs needs to build the
    // right type. As the element has a folder, this also writes the drawing files used later.
    const Bytes record = Store(false, 64, [&](CPersistentStore& s) { s.StoreObject(source.get()); });

    // Loaded again: no drawing is in memory.
    std::unique_ptr<AS_VectorGraphicLevelObj> loaded;
    Load(false, 64, record, [&](CPersistentStore& s) { loaded.reset(s.LoadDynamicAs<AS_VectorGraphicLevelObj>()); });
    ASSERT_NE(loaded, nullptr);
    loaded->SetRootDir(project.root);
    EXPECT_EQ(CellsOf(*loaded), "AB");
    EXPECT_EQ(loaded->GetDrawing(DopeSheetDrawingId(1002))->GetLoadedDrawingObj(), nullptr);

    std::unique_ptr<AS_ClonableLevel> dup(loaded->Duplicate(UT_String("Bush"), 9, true));
    auto& copy = static_cast<AS_VectorGraphicLevelObj&>(*dup);
    EXPECT_NE(copy.GetCommon(), loaded->GetCommon());
    EXPECT_EQ(copy.GetDecoratedLevelName(), "Bush");
    EXPECT_EQ(copy.GetCommonLevelId().GetId(), 9);
    EXPECT_EQ(CellsOf(copy), "AB");
    AS_DopeSheetDrawingObj* d = copy.GetDrawing(DopeSheetDrawingId(1002));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->HasFile()) << "written by the next save";
    EXPECT_NE(d->GetLoadedDrawingObj(), loaded->GetDrawing(DopeSheetDrawingId(1002))->GetLoadedDrawingObj());
    EXPECT_EQ(ValueOf(d), 21);
    EXPECT_EQ(ValueOf(copy.GetDrawing(DopeSheetDrawingId(1003))), 22);
    // The ids of the drawings are kept, so the counter has to be taken over too; starting again at
    // 1002 would give out ids that the copy already uses.
    EXPECT_EQ(copy.GetCommon()->GetNextDrawingId(), loaded->GetCommon()->GetNextDrawingId());
    SaveCommon(*copy.GetCommon());
    EXPECT_TRUE(project.Has("Drawing/Bush-1.vzd"));

    // With false neither the cells nor the drawings are taken over.
    std::unique_ptr<AS_ClonableLevel> bare(loaded->Duplicate(UT_String("Empty"), 10, false));
    EXPECT_EQ(static_cast<AS_VectorGraphicLevelObj&>(*bare).GetCommon()->GetDrawingCount(), 0u);
    EXPECT_EQ(CellsOf(static_cast<AS_VectorGraphicLevelObj&>(*bare)), "");
}

// The pivot (3, 4) goes only to a drawing that has none: fresh takes it, while own keeps its 9. A
// bitmap element leaves the drawing untouched even when its pivot is unset.
TEST(DrawingKinds, VectorDrawingsTakeTheElementPivotOnlyWhenUnset)
{
    DrawingEnvironment env;
    std::unique_ptr<AS_VectorGraphicLevelObj> tree(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), 7));
    tree->SetRotationPivot(VS_Vector(3, 4, 0));
    FakeVectorDrawing fresh, own;
    own.pivotSet = true;
    own.pivotX = 9;
    tree->CopyPivotToDrawing(&fresh);
    tree->CopyPivotToDrawing(&own);
    EXPECT_TRUE(fresh.pivotSet);
    EXPECT_EQ(fresh.pivotX, 3);
    EXPECT_EQ(fresh.pivotY, 4);
    EXPECT_EQ(own.pivotX, 9);
    std::unique_ptr<AS_BitmapLevelObj> pic(AS_BitmapLevelObj::BuildLevel(UT_String("Pic"), 1));
    FakeVectorDrawing other;
    pic->CopyPivotToDrawing(&other);
    EXPECT_FALSE(other.pivotSet);
}

TEST(DrawingKinds, ElementRecordsRoundTripWithCellsAndReadVersion31)
{
    DrawingEnvironment env;
    auto source = Tree({1, 2});
    SetCells(*source, "AAB.B");
    source->SetCellAnnotation(1, UT_String("note"));
    const Bytes record = Store(true, 64, [&](CPersistentStore& s) { s.StoreObject(source.get()); });
    std::unique_ptr<AS_VectorGraphicLevelObj> back;
    EXPECT_EQ(Load(true, 64, record, [&](CPersistentStore& s) { back.reset(s.LoadDynamicAs<AS_VectorGraphicLevelObj>()); }), 0u);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(CellsOf(*back), "AAB.B");
    EXPECT_EQ(back->GetCellAnnotation(1), "note");
    EXPECT_EQ(back->GetCommon()->GetDrawingCount(), 2u);
    EXPECT_EQ(back->GetDrawing(DopeSheetDrawingId(1002))->GetCreator(), back->GetCommon());

    // Version 31: cells, then the kind, then the property block. (Empty
    // names are stored alike in old and new string forms.)
    std::unique_ptr<AS_VectorGraphicLevelObj> nameless(AS_VectorGraphicLevelObj::BuildLevel(UT_String(), 7));
    // The qualified call writes only the base class section, without the override of the vector
    // element, so the older order can be put together piece by piece.
    const Bytes head = Store(false, 31, [&](CPersistentStore& s) { nameless->AS_BaseLevelElement::Store(s); });
    const Bytes block = Store(false, 31, [&](CPersistentStore& s) { nameless->PropertyStore(s); });
    // A count of 2, then two int32 values for each cell, the drawing id first: 1002 for the first
    // cell and -1, the id that stands for no drawing, for the second.
    const Bytes cells = Cat({I32(2), I32(1002), I32(0), I32(-1), I32(0)});
    AS_VectorGraphicLevelObj old;
    EXPECT_EQ(Load(false, 31, Cat({head, cells, I32(0), block}), [&](CPersistentStore& s) { old.Load(s); }), 0u);
    EXPECT_EQ(old.GetCells().size(), 2u);
    EXPECT_EQ(old.GetCellDrawingId(0).GetId(), 1002);
}

TEST(Drawings, DrawingKeyRecordByVersion)
{
    const AS_DrawingKey key(4, AS_CommonLevelId(5), DopeSheetDrawingId(1006), UT_Id(77));
    const Bytes bytes = Store(true, 64, [&](CPersistentStore& s) { s << key; });
    // Three int32 fields, 8 bytes of UT_Id and one trailing int32 make 24 bytes. Cutting off the
    // last 4 gives the version 60 record, and keeping only the first 12 gives version 58.
    EXPECT_EQ(bytes.size(), 4u * 3 + 8 + 4);
    AS_DrawingKey back;
    EXPECT_EQ(Load(true, 64, bytes, [&](CPersistentStore& s) { s >> back; }), 0u);
    EXPECT_EQ(back, key);
    // Version 60: no trailing int32; version 58: no UT_Id either.
    AS_DrawingKey v60, v58;
    EXPECT_EQ(Load(true, 60, Bytes(bytes.begin(), bytes.end() - 4), [&](CPersistentStore& s) { s >> v60; }), 0u);
    EXPECT_EQ(v60, key);
    EXPECT_EQ(Load(true, 58, Bytes(bytes.begin(), bytes.begin() + 12), [&](CPersistentStore& s) { s >> v58; }), 0u);
    EXPECT_FALSE(v58 == key);
    EXPECT_FALSE(v58 < key || key < v58) << "same drawing, other UT_Id";
    // A field absent from the old record gets a fixed value, -1, and not whatever the key held
    // before.
    EXPECT_EQ(v58.GetUId(), UT_Id(-1));
}

TEST(Drawings, DrawingObjectsDroppedFromADataStore)
{
    DrawingEnvironment env;
    auto level = Tree({});
    level->SetRotationPivot(VS_Vector(2, 3, 0));
    const DopeSheetDrawingId id = level->CreateDrawing();
    DD_DragDataStore data;
    // Only its record goes into the data store, so the drawing of the element receives a new
    // object and never points to this local one.
    FakeVectorDrawing dropped;
    dropped.value = 12;
    data.GetStore()->StoreRegisteredObj(&dropped);
    // Storing leaves the position at the end, and SetDrawingFromDataStore reads from where the
    // store stands.
    data.GetStore()->Rewind();
    EXPECT_TRUE(level->SetDrawingFromDataStore(id, &data, 1));
    auto* object = dynamic_cast<FakeVectorDrawing*>(level->GetDrawing(id)->GetLoadedDrawingObj());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 12);
    EXPECT_TRUE(object->pivotSet) << "a new drawing takes the element's pivot";
    EXPECT_EQ(object->pivotX, 2);
    EXPECT_TRUE(object->modified);
    EXPECT_FALSE(level->GetDrawing(id)->HasFile());
    EXPECT_EQ(data.GetStore()->GetPalettes(), nullptr) << "the store's colour context is restored";
    EXPECT_FALSE(level->SetDrawingFromDataStore(id, nullptr, 1));
    // The successful call has consumed the record. Rewinding makes it readable again, so the false
    // result below comes from the unknown id and not from a store at its end.
    data.GetStore()->Rewind();
    EXPECT_FALSE(level->SetDrawingFromDataStore(DopeSheetDrawingId(9999), &data, 1));
}
