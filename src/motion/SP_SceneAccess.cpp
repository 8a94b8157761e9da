#include "motion/SP_SceneAccess.h"

#include "document/CAnimationSetObj.h"
#include "document/CDopeSheetObj.h"

namespace {

SP_SceneAccess& defaultAccess()
{
    static SP_SceneAccess access;
    return access;
}

SP_SceneAccess* s_access = nullptr;

} // namespace

SP_CellIterator::~SP_CellIterator() = default;

SP_SceneAccess::~SP_SceneAccess()
{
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
SP_CellIterator* SP_SceneAccess::GetGlobalCellIterator() { return nullptr; }
VS_Vector SP_SceneAccess::GetVectorDrawingPivot(AS_DopeSheetLevelObj*, int) { return VS_Vector(); }

SP_SceneAccess& SP_SceneAccess::Get() { return s_access ? *s_access : defaultAccess(); }

void SP_SceneAccess::Set(SP_SceneAccess* access) { s_access = access; }
