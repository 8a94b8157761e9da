// Library catalog files: the file read as a library is opened, then the tree
// walked (every node found again by its full name), its save paths collected,
// every item's bytes asked for (read from the library folder only), the
// library unlocked and locked, changed (a rename, a deletion, a new item)
// and saved through the save log; the saved file is read back to the same
// tree. Everything the library writes stays in its folder.
#include "FuzzSupport.h"

#include "core/store/DB_Exception.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"

#include <cstring>
#include <functional>
#include <memory>
#include <set>

namespace {

PL_FileSpec Spec(const std::string& path) { return PL_FileSpec(UT_String(path.c_str())); }

// Writes the tree straight to a file, without the save log, and returns its bytes. The folder is
// wiped on every call, so nothing in it carries over from one seed to the next.
std::string FileOf(TB_CatalogRootNode& root)
{
    const std::string folder = vzfuzz::FreshFolder("catalog-seed");
    const PL_FileSpec file = Spec(folder + "/Lib.vzc");
    CDatabaseManager::StoreTemplateRoot(file, &root);
    return vzfuzz::ReadFile(folder + "/Lib.vzc");
}

std::unique_ptr<DD_DragDataStore> Data(const char* text)
{
    const size_t n = std::strlen(text);
    auto* bytes = new unsigned char[n];
    std::memcpy(bytes, text, n);
    return std::make_unique<DD_DragDataStore>(bytes, n);
}

// Lists the nodes parent first. A null entry follows a node that Find does not reach by its full
// name, so whoever goes through the list has to skip nulls; the root itself is exempt from that
// test.
void Walk(TB_CatalogRootNode& root, TB_Node& node, std::vector<TB_Node*>& all)
{
    all.push_back(&node);
    if (root.Find(node.GetFullDisplayName()) == nullptr && &node != &root)
        all.push_back(nullptr); // a name another node shadows: still used below
    if (auto* catalog = dynamic_cast<TB_CatalogNode*>(&node))
        for (auto it = catalog->Begin(); it != catalog->End(); ++it)
            Walk(root, **it, all);
}

// One line per node, parent before children, holding name, save path and file type. Child order
// counts too, so the text before a save can be compared with the text after reading back.
std::string Describe(const TB_Node& node)
{
    std::string out = node.GetName().utf8() + "|" + node.GetSavePath().utf8() + "|" +
                      std::to_string(node.GetFileType()) + "\n";
    if (auto* catalog = dynamic_cast<const TB_CatalogNode*>(&node))
        for (auto it = catalog->Begin(); it != catalog->End(); ++it)
            out += Describe(**it);
    return out;
}

bool Save(TB_CatalogRootNode& root, const PL_FileSpec& folder)
{
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
    PL_FileSpec catalog = TB_SafeFileName::InFolder(folder, UT_String("Lib.vzc"));
    // The tree is stored into the path the log hands back, not into Lib.vzc directly; that has to
    // happen before Execute.
    const PL_FileSpec temporary = log->AddNewFileEntry(catalog);
    try {
        CDatabaseManager::StoreTemplateRoot(temporary, &root);
    } catch (const DB_Exception&) {
        // Turned into a failed log rather than passed on, so that the log is still executed below.
        log->SetFailed(true);
    }
    if (log->IsFailed() || !errors->IsEmpty()) {
        log->SetFailed(true);
        log->Execute();
        return false;
    }
    const bool ok = log->Execute();
    if (ok)
        root.SaveWasSuccessfull();
    return ok;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    vzfuzz::NewProject();
    std::vector<std::string> seeds;
    TB_CatalogRootNode root(UT_String("Lib"));
    root.SetTemplateFolder(Spec(vzfuzz::FreshFolder("catalog-seed")));
    auto* animals = new TB_CatalogNode(&root, UT_String("Animals"), false);
    root.AddChild(animals);
    auto* birds = new TB_CatalogNode(animals, UT_String("Birds"), false);
    animals->AddChild(birds);
    const char* names[] = {"Bird.png", "Song.wav", "Clip.swf", "Walk.vzt"};
    // The ending chooses node type and parent, which spreads the items over the depths: Bird.png
    // ends up in Lib/Animals/Birds, Song.wav in Lib/Animals, and Clip.swf and Walk.vzt directly
    // under Lib.
    for (const char* name : names) {
        TB_Node* node = nullptr;
        if (std::strstr(name, ".png"))
            node = new TB_ImageFileNode(birds, UT_String(name), false);
        else if (std::strstr(name, ".wav"))
            node = new TB_SoundFileNode(animals, UT_String(name), false);
        else if (std::strstr(name, ".swf"))
            node = new TB_MovieFileNode(&root, UT_String(name), false);
        else
            node = new TB_VorlZaskTemplate(&root, UT_String(name), false);
        node->SetSavePath(UT_String(name));
        node->SetThumbnailSavePath(UT_String(name) + "_t.png");
        static_cast<TB_CatalogNode*>(node->GetParent())->AddChild(node);
    }
    seeds.push_back(FileOf(root));
    // Names and paths that point outside the folder.
    auto* hostile = new TB_ImageFileNode(&root, UT_String("../x.png"), false);
    hostile->SetSavePath(UT_String("../../x.png"));
    root.AddChild(hostile);
    seeds.push_back(FileOf(root));
    TB_CatalogRootNode empty(UT_String(".."));
    seeds.push_back(FileOf(empty));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One project serves all inputs; it is made at the first one unless FuzzSeeds has made it
    // already.
    CAnimationSetObj* project = vzfuzz::Project() ? vzfuzz::Project() : vzfuzz::NewProject();
    if (!project)
        return 0;
    // Wiped for each input, so files saved by the one before cannot change the result.
    const std::string folderPath = vzfuzz::FreshFolder("catalog");
    const PL_FileSpec folder = Spec(folderPath);
    vzfuzz::WriteFile(folderPath + "/Lib.vzc", std::string(reinterpret_cast<const char*>(data), size));
    // Item files for the seeds' save paths, so that reading has bytes.
    for (const char* name : {"Bird.png", "Song.wav", "Clip.swf", "Walk.vzt"})
        vzfuzz::WriteFile(folderPath + "/" + name, name);

    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    std::unique_ptr<CPersistentObjBase> object;
    try {
        object.reset(CDatabaseManager::LoadTemplateRoot(Spec(folderPath + "/Lib.vzc")));
    } catch (const DB_Exception&) {
        return 0;
    }
    // The file may hold another kind of object. Ownership stays with object; root is a borrowed
    // pointer into it.
    auto* root = dynamic_cast<TB_CatalogRootNode*>(object.get());
    if (!root)
        return 0;
    // Folder and file name are set from here before any item is read through the nodes.
    root->SetTemplateFolder(folder);
    root->SetSavePath(UT_String("Lib.vzc"));

    std::vector<TB_Node*> all;
    Walk(*root, *root, all);
    std::set<UT_String> paths;
    root->GetAllSavePath(paths);
    for (const UT_String& path : paths)
        (void)root->GetSavePath(path);
    unsigned long total = 0;
    for (TB_Node* node : all) {
        if (!node)
            continue;
        total += node->GetSize();
        (void)node->GetFileTypeAsString();
        (void)node->IsLocked();
        // The returned array belongs to the caller; delete[] accepts null.
        if (auto* item = dynamic_cast<TB_TemplateNode*>(node))
            delete[] item->CloneFileBuffer();
    }
    (void)total;
    root->Lock(false);
    root->Lock(true);

    // A change of each kind, then a save and a read back.
    for (auto it = root->Begin(); it != root->End(); ++it)
        if ((*it)->Rename(UT_String("renamed")))
            break;
    // Needs two children, so that one remains to be saved. Pointers in all may dangle from here
    // on.
    if (root->GetChildCount() > 1)
        root->DeleteChild(*(root->End() - 1));
    // Held to the end of the function, so the pointer given to the node stays valid through the
    // save.
    auto bytes = Data("new item");
    root->AddChild(new TB_ImageFileNode(root, root->GetUniqName(UT_String("New.png")), bytes.get(), true));
    // Lets go of the error log held since loading, before Save asks for one and takes any entry in
    // it as a failed save.
    errors = SmPtr<DB_ErrorLog>();
    if (!Save(*root, folder))
        return 0;
    // Described after the save, so that anything saving changes in the nodes is part of the
    // comparison.
    const std::string expected = Describe(*root);
    std::unique_ptr<CPersistentObjBase> back;
    // A refused read leaves back null, which ends in the trap below: damaged input may be refused,
    // a file the library has just written may not.
    vzfuzz::Guard([&] { back.reset(CDatabaseManager::LoadTemplateRoot(Spec(folderPath + "/Lib.vzc"))); });
    auto* again = dynamic_cast<TB_CatalogRootNode*>(back.get());
    if (!again || Describe(*again) != expected)
        __builtin_trap();
    return 0;
}
