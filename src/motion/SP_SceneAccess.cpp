/*
 * Gives scene planning its single way to the current scene, the composition order, the cell cursor
 * and drawing pivots. Callers go through Get(), which returns the installed access or else a
 * default built on first use. The default methods ask the document objects directly and reach the
 * cursor through an adapter that forwards to AS_GlobalCellIteratorObservable.
 */
#include "motion/SP_SceneAccess.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

namespace {

// The document's global cursor as scene planning sees it.
class GlobalCursor : public SP_CellIterator {
public:
    AS_DopeSheetLevelObj* GetCurrentLevelPtr() const override
    {
        return AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    }
    void SetSelection(AS_DopeSheetLevelObj* level) override { AS_GlobalCellIteratorObservable.SetSelection(level); }
    void SetEmptySelection() override { AS_GlobalCellIteratorObservable.SetEmptySelection(); }
    AS_SPCompositionOrder* GetSPCompositionOrder() const override
    {
        return AS_GlobalCellIteratorObservable.GetCompositionOrder();
    }
    void AddObserver(AS_CellIteratorObserverInterface* observer) override
    {
        AS_GlobalCellIteratorObservable.AddObserver(observer);
    }
    void RemoveObserver(AS_CellIteratorObserverInterface* observer) override
    {
        AS_GlobalCellIteratorObservable.RemoveObserver(observer);
    }
};

// Never destroyed: selections held by other statics let go of the cursor
// through the access at exit, after function statics made later are gone.
SP_SceneAccess& defaultAccess()
{
    static SP_SceneAccess* access = new SP_SceneAccess;
    return *access;
}

// The installed access, not owned; null means that Get() falls back to the default.
SP_SceneAccess* s_access = nullptr;

} // namespace

SP_CellIterator::~SP_CellIterator() = default;

SP_SceneAccess::~SP_SceneAccess()
{
    // An access that dies while installed takes itself out, so that Get() does not return a
    // dangling reference. If another one has been installed since, that one stays.
    if (s_access == this)
        s_access = nullptr;
}

CDopeSheetObj* SP_SceneAccess::GetCurrentDopeSheet(CAnimationSetObj* project)
{
    return project ? project->GetCurrentDopeSheet() : nullptr;
}

AS_SPCompositionOrder* SP_SceneAccess::GetSPCompositionOrder(CDopeSheetObj* scene)
{
    return scene ? scene->GetSPCompositionOrder() : nullptr;
}
SP_CellIterator* SP_SceneAccess::GetGlobalCellIterator()
{
    static GlobalCursor* cursor = new GlobalCursor; // outlives every selection, as the access does
    return cursor;
}

VS_Vector SP_SceneAccess::GetVectorDrawingPivot(AS_DopeSheetLevelObj* level, int frame)
{
    // A null level or one of another class fails the cast and gets the origin as its pivot.
    auto* element = dynamic_cast<AS_VectorGraphicLevelObj*>(level);
    if (!element)
        return VS_Vector();
    // The sign is tested before the cast, since frame -1 would turn into a huge unsigned frame
    // number. A negative frame therefore uses the element's pivot.
    AS_DopeSheetDrawingObj* drawing = frame >= 0 ? element->GetDrawing(static_cast<unsigned>(frame)) : nullptr;
    auto* vector = drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    if (vector && vector->HasPivot())
        return VS_Vector(static_cast<float>(vector->GetPivot().x), static_cast<float>(vector->GetPivot().y), 0.0f);
    return element->GetRotationPivot();
}

// The choice is made anew at each call, so a reference kept from before a Set() still names the
// earlier access.
SP_SceneAccess& SP_SceneAccess::Get() { return s_access ? *s_access : defaultAccess(); }

void SP_SceneAccess::Set(SP_SceneAccess* access) { s_access = access; }
