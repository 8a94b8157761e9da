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

#include <cstring>
#include <memory>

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

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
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
    vzfuzz::DropCells(object);
    return 0;
}
