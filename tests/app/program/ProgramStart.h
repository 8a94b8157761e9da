#pragma once
// Starts the program once per test run as a user's first start does: a new
// project from the start action, the canvases on the QPainter back end
// (Xvfb's software OpenGL stalls against other clients' server grabs).

#include "app/shell/VZSApplication.h"
#include "core/settings/PR_Preferences.h"

inline VZSApplication* ProgramApp() { return static_cast<VZSApplication*>(MainApplication::Instance()); }

inline void StartProgramOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 4);
    PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
    ProgramApp()->ManageStartup();
}
