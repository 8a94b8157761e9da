// Vector drawing files: header and drawing record read as the document reads
// a drawing's file, then used (walked, edited once, stored again).
#include "FuzzDrawing.h"
#include "FuzzSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_FileIO.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <memory>

namespace {

// The project is made on the first call and then reused, so seeds and inputs share one project.
// Its palette list goes to both the store of a seed and the load of an input.
CDopeSheetObj* scene()
{
    if (!vzfuzz::Project())
        vzfuzz::NewProject();
    return vzfuzz::Project()->GetCurrentDopeSheet();
}

std::string storeFile(GR_VectorDrawingObj& drawing)
{
    const std::string file = vzfuzz::FreshFolder("seed") + "/drawing.vzv";
    // A seed goes through the tagged file store, not a bare Store of the drawing, so that it
    // carries the header that is read ahead of the drawing record.
    DB_FileIO::StoreTaggedFile(PL_FileSpec(UT_String(file.c_str())), &drawing, DB_FileIO::kVectorDrawingFile,
                               scene()->GetDopeSheetId(), scene()->GetPalList(), 0);
    return vzfuzz::ReadFile(file);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    GR_VectorDrawingObj empty;
    std::unique_ptr<GR_VectorDrawingObj> sample(vzfuzz::SampleDrawing());
    return {storeFile(empty), storeFile(*sample)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = vzfuzz::FreshFolder("drawing") + "/drawing.vzv";
    vzfuzz::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
    GR_VectorDrawingObj drawing;
    // The drawing is used only when Guard reports that the load ran through. After a failed load
    // it may be half filled, so it is just destroyed.
    if (vzfuzz::Guard([&] { CDatabaseManager::LoadVectorObj(PL_FileSpec(UT_String(file.c_str())), &drawing, scene()->GetPalList()); }))
        vzfuzz::Guard([&] { vzfuzz::UseDrawing(drawing); });
    return 0;
}
