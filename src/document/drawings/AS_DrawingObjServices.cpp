/*
 * Holds the fallback answers behind the virtual calls and the one shared pointer that decides
 * which object gives them. Get reads that pointer on every call, so a Set takes effect at the next
 * Get, while a reference taken earlier still leads to the former object.
 */
#include "document/drawings/AS_DrawingObjServices.h"

namespace {
AS_DrawingObjServices* s_installed = nullptr;
uint64_t s_counter = 0;
}

AS_DrawingObjServices::~AS_DrawingObjServices() = default;

bool AS_DrawingObjServices::IsDrawingModified(const CPersistentObjBase*) const { return true; }
void AS_DrawingObjServices::UpdateModificationFlags(CPersistentObjBase*) {}
void AS_DrawingObjServices::ClearDrawingModifiedFlag(CPersistentObjBase*) {}
uint64_t AS_DrawingObjServices::GetModificationStamp(const CPersistentObjBase*) const { return 0; }
// Increments before returning, so the first stamp is 1 and differs from the 0 that the default
// GetModificationStamp reports.
uint64_t AS_DrawingObjServices::NextModificationStamp() { return ++s_counter; }
AS_DrawingBox AS_DrawingObjServices::GetWorldBBox(const CPersistentObjBase*) const { return {}; }
bool AS_DrawingObjServices::IsVectorDrawing(const CPersistentObjBase*) const { return false; }
bool AS_DrawingObjServices::IsPivotSet(const CPersistentObjBase*) const { return true; }
void AS_DrawingObjServices::SetPivot(CPersistentObjBase*, double, double) {}
bool AS_DrawingObjServices::IsBitmapDrawing(const CPersistentObjBase*) const { return false; }
bool AS_DrawingObjServices::HasBitmapPayload(const CPersistentObjBase*) const { return false; }
void AS_DrawingObjServices::EnsureBitmapPayload(CPersistentObjBase*) {}
bool AS_DrawingObjServices::HasCurrentPageElement(const CPersistentObjBase*) const { return false; }
CPersistentObjBase* AS_DrawingObjServices::GetCurrentPageElement(const CPersistentObjBase*) const { return nullptr; }

AS_DrawingObjServices& AS_DrawingObjServices::Get()
{
    // Built on the first call, so there is an object to return even before any Set.
    static AS_DrawingObjServices defaults;
    return s_installed ? *s_installed : defaults;
}

// Only the pointer is stored: the object must outlive its use here, or be replaced by a Set with
// null before it is destroyed.
void AS_DrawingObjServices::Set(AS_DrawingObjServices* services) { s_installed = services; }
