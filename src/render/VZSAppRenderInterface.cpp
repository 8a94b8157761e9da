/*
 * Holds the one application pointer the renderers query, replaced by SetInstance and cleared on
 * destruction.
 */
#include "render/VZSAppRenderInterface.h"

VZSAppRenderInterface::~VZSAppRenderInterface()
{
    // Only the installed object clears the pointer; destroying one already replaced leaves its
    // successor in place.
    if (s_instance == this)
        s_instance = nullptr;
}

VZSAppRenderInterface* VZSAppRenderInterface::SetInstance(VZSAppRenderInterface* app)
{
    VZSAppRenderInterface* previous = s_instance;
    s_instance = app;
    return previous;
}
