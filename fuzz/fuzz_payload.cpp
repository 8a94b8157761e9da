// Drag payloads: a descriptor and a data object read from payload bytes as a
// drop or paste reads them, then dropped as cells into a new scene of the
// open project (elements built, sequences dropped), the scene used and
// stored again.
//
// Input: uint32 length of the descriptor's bytes, those bytes, then the data
// object's bytes (each a tagged object of a single stream).
#include "FuzzPayloads.h"
#include "FuzzSupport.h"

#include "core/store/DB_Exception.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"

#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

std::string input(const std::string& descriptor, const std::string& data)
{
    const uint32_t n = uint32_t(descriptor.size());
    std::string out(reinterpret_cast<const char*>(&n), 4);
    return out + descriptor + data;
}

// The cells of the scene's elements as a copy captures them.
std::string capture(CDopeSheetObj& scene, bool all)
{
    std::unique_ptr<DD_DragObject> object = vzfuzz::CaptureCells(scene, all);
    return input(vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(object->GetDragObjectDescriptor()); }),
                 vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(object->GetDragDataObject()); }));
}

// A library node carried as payload data (undo, clipboard and drag streams
// of the library): relinked, walked, its bytes asked for, stored again and
// read back to the same record, and pasted into a library.
void UseNode(TB_Node& node, DD_DragObject& object)
{
    node.SetParentNode(nullptr);
    std::vector<TB_Node*> pending{&node};
    std::set<UT_String> paths;
    while (!pending.empty()) {
        TB_Node* current = pending.back();
        pending.pop_back();
        (void)current->GetFullDisplayName();
        (void)current->GetSize();
        current->GetAllSavePath(paths);
        if (auto* item = dynamic_cast<TB_TemplateNode*>(current))
            delete[] item->CloneFileBuffer();
        if (auto* catalog = dynamic_cast<TB_CatalogNode*>(current))
            for (auto it = catalog->Begin(); it != catalog->End(); ++it)
                pending.push_back(*it);
    }
    const std::string once = vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(&node); });
    std::unique_ptr<CPersistentObjBase> back;
    vzfuzz::Guard([&] { back.reset(DD_LoadPayloadObject(reinterpret_cast<const uint8_t*>(once.data()), once.size(), 64)); });
    if (!back || vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(back.get()); }) != once)
        __builtin_trap();
    TB_CatalogRootNode library(UT_String("Lib"));
    try {
        std::unique_ptr<TB_Node> pasted(library.CreateFileNode(UT_String("Pasted"), object, &node));
    } catch (const std::runtime_error&) {
        // A node the open libraries do not hold cannot be pasted.
    }
}

std::string nodeInput(TB_Node& node, DD_DragFileDescriptor* descriptor)
{
    std::unique_ptr<DD_DragFileDescriptor> owned(descriptor);
    return input(vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(descriptor); }),
                 vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(&node); }));
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    {
        TB_CatalogNode catalog(nullptr, UT_String("Animals"), true);
        unsigned char* bytes = new unsigned char[4]{'B', 'I', 'R', 'D'};
        DD_DragDataStore data(bytes, 4);
        auto* image = new TB_ImageFileNode(&catalog, UT_String("Bird.png"), &data, true);
        catalog.AddChild(image);
        catalog.AddChild(new TB_CatalogNode(&catalog, UT_String("Empty"), true));
        seeds.push_back(nodeInput(catalog, new DD_DragCatalogFileDescriptor));
        seeds.push_back(nodeInput(*image, new DD_DragImageFileDescriptor));
    }
    for (CDopeSheetObj* scene : vzfuzz::PayloadProject()->GetDopeSheetOrder())
        for (bool all : {false, true})
            seeds.push_back(capture(*scene, all));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || !vzfuzz::PayloadProject())
        return 0;
    uint32_t n = 0;
    std::memcpy(&n, data, 4);
    if (n > size - 4)
        return 0;
    std::unique_ptr<CPersistentObjBase> descriptorObject(DD_LoadPayloadObject(data + 4, n, 64));
    auto* descriptor = dynamic_cast<DD_DragObjectDescriptor*>(descriptorObject.get());
    if (!descriptor)
        return 0;
    descriptorObject.release();
    CPersistentObjBase* payload = DD_LoadPayloadObject(data + 4 + n, size - 4 - n, 64);
    DD_DragObject object(payload, descriptor, nullptr, 64);
    if (auto* node = dynamic_cast<TB_Node*>(payload))
        UseNode(*node, object);
    vzfuzz::DropCells(object);
    return 0;
}
