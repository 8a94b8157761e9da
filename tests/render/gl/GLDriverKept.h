// Shared by the renderer's OpenGL tests.
#pragma once

#include <dlfcn.h>

// Mesa's software driver stays resident, so what it holds at exit is not
// reported as leaked.
inline const bool g_glDriverKept = [] {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so",
                             "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_LAZY | RTLD_NODELETE))
            return true;
    return false;
}();
