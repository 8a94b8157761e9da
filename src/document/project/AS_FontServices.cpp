/*
 * Holds the installed font services in one global pointer that it does not own, null until the
 * first Set. Handing the pointer Set returned back to Set restores the earlier services.
 */
#include "document/project/AS_FontServices.h"

namespace {
AS_FontServices* s_fonts = nullptr;
} // namespace

AS_FontServices::~AS_FontServices() = default;

std::vector<CPersistentObjBase*> AS_FontServices::GetContentFontDrawings(CPersistentObjBase* content)
{
    return content ? std::vector<CPersistentObjBase*>{content} : std::vector<CPersistentObjBase*>();
}

AS_FontServices* AS_FontServices::Get() { return s_fonts; }

AS_FontServices* AS_FontServices::Set(AS_FontServices* services)
{
    AS_FontServices* previous = s_fonts;
    s_fonts = services;
    return previous;
}
