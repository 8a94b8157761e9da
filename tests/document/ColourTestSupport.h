#pragma once
// Helpers shared by the colour-model tests: memory stores, a stand-in for
// the open project, and a canvas registry that records what it is told.

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/colour/CM_ProjectContext.h"
#include "document/colour/CM_CanvasRegistry.h"

#include <functional>
#include <map>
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

// The open project, as the colour model sees it, for one test. Scenes are
// named by stand-in pointers that are never dereferenced.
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
    AS_DopeSheetObservable* GetDopeSheetNotifProxy() const override { return &proxy; }
    AS_DopeSheetId GetSceneId(const CDopeSheetObj* s) const override
    {
        auto it = scenes.find(s);
        return it == scenes.end() ? -1 : it->second;
    }
    static const CDopeSheetObj* ScenePointer(AS_DopeSheetId id)
    {
        return reinterpret_cast<const CDopeSheetObj*>(static_cast<uintptr_t>(0x1000 + 16 * (id + 1)));
    }
    // Sends a scene notification on the document channel.
    void Notify(AS_DopeSheetUpdateData::enNotifKind kind, AS_DopeSheetId id)
    {
        scenes[ScenePointer(id)] = id;
        AS_DopeSheetUpdateData data;
        data.m_scene = const_cast<CDopeSheetObj*>(ScenePointer(id));
        data.m_kind = kind;
        data.m_category = 0;
        proxy.UpdateAllObserver(nullptr, data);
    }

    std::string root;
    AS_DopeSheetId scene;
    mutable AS_DopeSheetObservable proxy;
    std::map<const CDopeSheetObj*, AS_DopeSheetId> scenes;
};

// Records the registry calls (kind, canvas id) while installed.
class RecordingCanvasRegistry : public VS_CanvasObjRegisterIntrf {
public:
    RecordingCanvasRegistry() : previous(_instance) { _instance = this; }
    ~RecordingCanvasRegistry() override { _instance = previous; }
    void AddGradientCanvasObj(VS_CanvasObjId id, CM_Color*) override { calls.push_back({'G', Id(id), false}); }
    void AddTextureCanvasObj(VS_CanvasObjId id, const QImage&) override { calls.push_back({'T', Id(id), false}); }
    void DestroyAllCanvasObj(VS_CanvasObjId id) override { calls.push_back({'D', Id(id), false}); }
    void SetTile(VS_CanvasObjId id, bool tile) override { calls.push_back({'S', Id(id), tile}); }
    static int Id(VS_CanvasObjId id) { return VS_CanvasObjIdFriend::GetId(id); }

    struct Call {
        char kind;
        int id;
        bool tile;
    };
    std::vector<Call> calls;
    VS_CanvasObjRegisterIntrf* previous;
};
