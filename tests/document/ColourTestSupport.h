#pragma once
// Helpers shared by the colour-model tests: memory stores, a stand-in for
// the open project, and a canvas registry that records what it is told.

#include "core/CPersistentStore.h"
#include "core/DB_MemFile.h"
#include "document/CM_ProjectContext.h"
#include "document/VS_CanvasObjRegisterIntrf.h"

#include <functional>
#include <memory>
#include <vector>

// A memory file with a store over it, written then read back.
struct MemStore {
    explicit MemStore(int version = CPersistentStore::kCurrentVersion, bool single = true)
        : store(std::make_unique<CPersistentStore>(&file, single))
    {
        store->SetFileVersion(version);
    }
    // A fresh store over the same bytes, from their start.
    CPersistentStore& Reader(int version = CPersistentStore::kCurrentVersion, bool single = true)
    {
        file.Reset();
        reader = std::make_unique<CPersistentStore>(&file, single);
        reader->SetFileVersion(version);
        return *reader;
    }
    std::vector<unsigned char> Bytes() const
    {
        const unsigned char* b = file.GetBuffer();
        return b ? std::vector<unsigned char>(b, b + file.GetLength()) : std::vector<unsigned char>();
    }
    DB_MemFile file;
    std::unique_ptr<CPersistentStore> store;
    std::unique_ptr<CPersistentStore> reader;
};

// Bytes of a hand-made record.
inline void PutBytes(DB_MemFile& f, const std::vector<unsigned char>& bytes)
{
    f.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

// The open project, as the colour model sees it, for one test.
class FakeProject : public CM_ProjectContext {
public:
    explicit FakeProject(const std::string& root = std::string(), AS_DopeSheetId scene = 0)
        : root(root), scene(scene)
    {
        _instance = this;
    }
    ~FakeProject() override { _instance = nullptr; }
    UT_String GetRootDirectory() const override { return UT_String(root); }
    AS_DopeSheetId GetCurrentSceneId() const override { return scene; }
    void AddPaletteListObserver(CM_PaletteList* l) override { lists.push_back(l); }
    void RemovePaletteListObserver(CM_PaletteList* l) override { std::erase(lists, l); }

    std::string root;
    AS_DopeSheetId scene;
    std::vector<CM_PaletteList*> lists;
};

// Records the registry calls (kind, canvas id) while installed.
class RecordingCanvasRegistry : public VS_CanvasObjRegisterIntrf {
public:
    RecordingCanvasRegistry() { Install(this); }
    ~RecordingCanvasRegistry() override { Install(nullptr); }
    void AddGradientCanvasObj(VS_CanvasObjId id, CM_Color*) override { calls.push_back({'G', Id(id), false}); }
    void AddTextureCanvasObj(VS_CanvasObjId id, CM_TextureImage*) override { calls.push_back({'T', Id(id), false}); }
    void DestroyAllCanvasObj(VS_CanvasObjId id) override { calls.push_back({'D', Id(id), false}); }
    void SetTile(VS_CanvasObjId id, bool tile) override { calls.push_back({'S', Id(id), tile}); }
    static int Id(VS_CanvasObjId id) { return VS_CanvasObjIdFriend::GetId(id); }

    struct Call {
        char kind;
        int id;
        bool tile;
    };
    std::vector<Call> calls;
};
