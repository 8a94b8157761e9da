// The document model holds drawing objects as stored objects; this is how it
// reaches the few things it needs of them (modification flags and stamps,
// boxes, vector pivots). Installed when the vector library loads.

#include "vector/drawing/GR_DocumentDrawingServices.h"

#include "document/drawings/AS_DrawingObjServices.h"
#include "document/project/CAnimationSetObj.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/bitmaps/GR_BitmapServices.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

namespace {

const GR_DrawingObj* drawing(const CPersistentObjBase* object) { return dynamic_cast<const GR_DrawingObj*>(object); }
GR_DrawingObj* drawing(CPersistentObjBase* object) { return dynamic_cast<GR_DrawingObj*>(object); }

class GR_DocumentDrawingServices : public AS_DrawingObjServices {
public:
    bool IsDrawingModified(const CPersistentObjBase* object) const override
    {
        const GR_DrawingObj* d = drawing(object);
        return !d || d->IsDrawingModified();
    }
    void UpdateModificationFlags(CPersistentObjBase* object) override
    {
        if (GR_DrawingObj* d = drawing(object))
            d->UpdateModificationFlags();
    }
    void ClearDrawingModifiedFlag(CPersistentObjBase* object) override
    {
        if (GR_DrawingObj* d = drawing(object))
            d->ClearDrawingModifiedFlag();
    }
    uint64_t GetModificationStamp(const CPersistentObjBase* object) const override
    {
        const GR_DrawingObj* d = drawing(object);
        return d ? d->GetModifCounter().GetValue() : 0;
    }
    uint64_t NextModificationStamp() override { return ++GR_DrawingObjModif::m_globalVal; }
    AS_DrawingBox GetWorldBBox(const CPersistentObjBase* object) const override
    {
        AS_DrawingBox box;
        const GR_DrawingObj* d = drawing(object);
        if (!d)
            return box;
        const GR_Box2d b = d->GetWorldBBox();
        if (b.IsEmpty())
            return box;
        box.empty = false;
        box.minX = b.GetMin().x;
        box.minY = b.GetMin().y;
        box.maxX = b.GetMax().x;
        box.maxY = b.GetMax().y;
        return box;
    }
    bool IsVectorDrawing(const CPersistentObjBase* object) const override
    {
        return dynamic_cast<const GR_VectorDrawingObj*>(object) != nullptr;
    }
    bool IsPivotSet(const CPersistentObjBase* object) const override
    {
        auto* v = dynamic_cast<const GR_VectorDrawingObj*>(object);
        return !v || v->HasPivot();
    }
    void SetPivot(CPersistentObjBase* object, double x, double y) override
    {
        if (auto* v = dynamic_cast<GR_VectorDrawingObj*>(object))
            v->SetPivot(x, y);
    }
    bool IsBitmapDrawing(const CPersistentObjBase* object) const override
    {
        return dynamic_cast<const GR_BitmapDrawingObj*>(object) != nullptr;
    }
    bool HasBitmapPayload(const CPersistentObjBase* object) const override
    {
        auto* b = dynamic_cast<const GR_BitmapDrawingObj*>(object);
        return b && b->GetBitmap();
    }
    // The payload comes from the bitmap library; without it nothing changes.
    void EnsureBitmapPayload(CPersistentObjBase* object) override
    {
        auto* b = dynamic_cast<GR_BitmapDrawingObj*>(object);
        const GR_BitmapServices* bitmaps = GR_BitmapServices::Get();
        if (b && !b->GetBitmap() && bitmaps)
            b->SetBitmap(bitmaps->CreatePayload());
    }
    bool HasCurrentPageElement(const CPersistentObjBase* object) const override
    {
        auto* page = dynamic_cast<const GR_PageObj*>(object);
        return page && page->GetCurrentPageElement();
    }
    CPersistentObjBase* GetCurrentPageElement(const CPersistentObjBase* object) const override
    {
        auto* page = dynamic_cast<const GR_PageObj*>(object);
        return page ? page->GetCurrentPageElement() : nullptr;
    }
};

GR_DocumentDrawingServices& services()
{
    static GR_DocumentDrawingServices instance;
    return instance;
}

// Drawings are read from their own files: whether their records are those of
// the comic sibling product is a matter of the project open at the time.
bool openProjectIsSiblingProduct()
{
    const CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    return project && project->IsSiblingProductProject();
}

const bool s_installed = (AS_DrawingObjServices::Set(&services()),
                          GR_VectorDrawingObj::s_isSiblingProduct = &openProjectIsSiblingProduct, true);

} // namespace

// Lets a program that installed other services put these back.
void GR_InstallDocumentDrawingServices() { AS_DrawingObjServices::Set(&services()); }
