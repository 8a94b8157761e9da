// The vector library's side of AS_FontServices: the project record reaches
// the font list and the fonts of text layers through it. Installed when the
// library loads.

#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/AS_FontServices.h"
#include "vector/text/FontManager.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

namespace {

// Answers font questions about vector drawings for callers that hold just base-class pointers.
// Callers collect drawings, from a whole level or from one content object, then hand them back one
// at a time to read or renumber their fonts; the type is checked again there, so other objects are
// passed over. The font list and font adding go straight to FontManager. One instance is
// registered during static initialization and withdrawn at exit.
class DocumentFontServices final : public AS_FontServices {
public:
    std::vector<CPersistentObjBase*> GetFontDrawings(AS_DopeSheetLevelObj* level) override
    {
        std::vector<CPersistentObjBase*> drawings;
        auto* element = dynamic_cast<AS_DrawingLevelObj*>(level);
        AS_CommonDrawingLevel* common = element ? element->GetCommon() : nullptr;
        // A level of another kind, or one without common data, gives an empty list rather than an
        // error.
        if (!common)
            return drawings;
        // Nothing removes duplicates: an object returned by two entries is listed twice.
        for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it)
            for (CPersistentObjBase* d : GetContentFontDrawings(it->second.GetDrawingObj()))
                drawings.push_back(d);
        return drawings;
    }

    std::vector<CPersistentObjBase*> GetContentFontDrawings(CPersistentObjBase* content) override
    {
        std::vector<CPersistentObjBase*> drawings;
        if (auto* vector = dynamic_cast<GR_VectorDrawingObj*>(content)) {
            drawings.push_back(vector);
        } else if (auto* page = dynamic_cast<GR_PageObj*>(content)) {
            // A page gives its elements' drawings in z-order, one level deep; ids without an
            // element and elements without content are skipped.
            for (const UT_Id& id : page->GetZOrder())
                if (GR_PageElementObj* pageElement = page->GetPageElementByID(id))
                    if (GR_VectorDrawingObj* inner = pageElement->GetContent())
                        drawings.push_back(inner);
        }
        return drawings;
    }

    void GetUsedFonts(CPersistentObjBase* drawing, std::set<unsigned int>& fonts) override
    {
        auto* vector = dynamic_cast<GR_VectorDrawingObj*>(drawing);
        if (!vector)
            return;
        for (const GR_TextNode* n = vector->GetBottomTextNode(); n; n = n->GetNextTextNode())
            if (const GR_TextLayer* layer = n->GetTextLayer())
                layer->getUsedFonts(fonts);
    }

    void SwapFonts(CPersistentObjBase* drawing, const std::map<unsigned int, unsigned int>& renumber) override
    {
        auto* vector = dynamic_cast<GR_VectorDrawingObj*>(drawing);
        // Without text nodes there is nothing to renumber, so the modification flags are left
        // alone.
        if (!vector || !vector->GetBottomTextNode())
            return;
        for (GR_TextNode* n = vector->GetBottomTextNode(); n; n = n->GetNextTextNode())
            if (GR_TextLayer* layer = n->GetTextLayer())
                layer->swapFonts(renumber, nullptr);
        vector->UpdateModificationFlags();
    }

    std::vector<UT_String> GetAvailableFonts() override
    {
        std::vector<UT_String> names;
        const FontManager::FontList* list = nullptr;
        FontManager::getAvailableFonts(list);
        // The pointer starts null, so a lookup that sets nothing yields an empty list.
        if (list)
            for (const auto& entry : *list)
                names.push_back(entry.first);
        return names;
    }

    void AddFont(const UT_String& name, int flags) override
    {
        FontManager::addFont(name, static_cast<unsigned>(flags));
    }

};

// The services object is a member, so it exists before the constructor body registers its address
// and is still alive while the destructor body withdraws it.
struct Installer {
    Installer() { AS_FontServices::Set(&services); }
    ~Installer()
    {
        // Only ours is taken out: a program may have installed another since.
        AS_FontServices* current = AS_FontServices::Set(nullptr);
        if (current != &services)
            AS_FontServices::Set(current);
    }
    DocumentFontServices services;
};

const Installer s_installer;

} // namespace
