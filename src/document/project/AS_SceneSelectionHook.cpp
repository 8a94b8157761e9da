/*
 * Keeps one unowned hook pointer for the whole program; Set returns the previous one, so an
 * installer can restore it.
 */
#include "document/project/AS_SceneSelectionHook.h"

namespace {
AS_SceneSelectionHook* s_hook = nullptr;
} // namespace

AS_SceneSelectionHook::~AS_SceneSelectionHook() = default;

AS_SceneSelectionHook* AS_SceneSelectionHook::Get() { return s_hook; }

AS_SceneSelectionHook* AS_SceneSelectionHook::Set(AS_SceneSelectionHook* hook)
{
    AS_SceneSelectionHook* previous = s_hook;
    s_hook = hook;
    return previous;
}
