// Page files: header and page record (framed elements with their drawings
// and styles) read as the document reads a page's file, then used (frames
// generated, every element's drawing used, one element added and brought to
// front, stored again).
#include "FuzzDrawing.h"
#include "FuzzSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_FileIO.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <memory>
#include <vector>

namespace {

// Creates the project on first use and keeps it for later inputs, which saves building one each
// time. Both storing and loading a page need its palette list.
CDopeSheetObj* scene()
{
    if (!vzfuzz::Project())
        vzfuzz::NewProject();
    return vzfuzz::Project()->GetCurrentDopeSheet();
}

std::string storeFile(GR_PageObj& page)
{
    const std::string file = vzfuzz::FreshFolder("seed") + "/page.vzg";
    DB_FileIO::StoreTaggedFile(PL_FileSpec(UT_String(file.c_str())), &page, DB_FileIO::kPageFile,
                               scene()->GetDopeSheetId(), scene()->GetPalList(), 0);
    return vzfuzz::ReadFile(file);
}

// Runs only on a page that loaded. Changes come after the reading calls, and the store comes last
// so that it covers the added element and the new order as well.
void use(GR_PageObj& page)
{
    CGraphicOps ops;
    page.GetWorldBBox();
    page.GetFrame().GetBackground(ops);
    // The pointers are copied out before an element is added, so the first entry used for
    // SendBackward below is one that came from the file.
    std::vector<GR_PageElementObj*> elements;
    for (const auto& e : page.GetElements())
        elements.push_back(e.second);
    for (GR_PageElementObj* e : elements) {
        // A loaded page may list an element without an object.
        if (!e)
            continue;
        e->GetBackground(ops);
        e->GetBorder(ops);
        e->GetWorldBBox();
        if (e->GetContent())
            vzfuzz::UseDrawing(*e->GetContent());
    }
    GR_PageElementObj* added = page.CreatePageElement(vzfuzz::SampleDrawing());
    page.BringToFront(added);
    page.SetCurrentPageElement(added);
    if (!elements.empty() && elements.front())
        page.SendBackward(elements.front());

    // Nothing is compared here; the point is that a changed page can be stored and loaded again.
    // The memory file is rewound before reading, and the loaded object belongs to this function,
    // which deletes it.
    const std::string bytes = vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(&page); });
    DB_MemFile in;
    in.Write(bytes.data(), bytes.size());
    in.Reset();
    CPersistentStore r(&in, true);
    delete r.LoadDynamic();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    // One page without elements, and one with two: the first has a drawing, the second is created
    // from a null drawing and moved by (300, 40).
    GR_PageObj empty;
    GR_PageObj page;
    page.CreatePageElement(vzfuzz::SampleDrawing());
    GR_PageElementObj* second = page.CreatePageElement(nullptr);
    second->AddTransformation(GR_Matrix2x3::CreateTranslate(GR_Vector2d(300, 40)), false);
    page.SetCurrentPageElement(second);
    std::vector<std::string> seeds{storeFile(empty), storeFile(page)};
    // Making the seeds must not leave styles behind for the first input.
    GR_PageElementStyleRepository::Instance().RemoveAll();
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = vzfuzz::FreshFolder("page") + "/page.vzg";
    vzfuzz::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
    {
        // The inner block ends the page's life before the style repository is emptied.
        GR_PageObj page;
        // The page is used only if Guard reports that loading went through; a page left half-read
        // is just destroyed.
        if (vzfuzz::Guard([&] { CDatabaseManager::LoadPageObj(PL_FileSpec(UT_String(file.c_str())), &page, scene()->GetPalList()); }))
            vzfuzz::Guard([&] { use(page); });
    }
    // Styles read from a page stay in the repository: every input starts anew.
    GR_PageElementStyleRepository::Instance().RemoveAll();
    return 0;
}
