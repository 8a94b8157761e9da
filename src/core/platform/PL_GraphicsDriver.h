#pragma once
// Under the address sanitizer's leak check, the window system's GL driver
// stays loaded until the process ends. Unloaded when the display closes, the
// blocks it keeps were reported as leaks of an unknown module, which no
// suppression can name; kept, they carry the driver's name. Called once the
// event loop is over, before the application object (and the display) goes.

#include <cstring>

#include <dlfcn.h>
#include <link.h>

#if defined(__SANITIZE_ADDRESS__)
#define VZ_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VZ_LEAK_CHECKED 1
#endif
#endif

inline void PL_KeepGraphicsDriverLoaded()
{
#ifdef VZ_LEAK_CHECKED
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            const char* name = info->dlpi_name;
            if (name && std::strstr(name, "/dri/") && std::strstr(name, "_dri.so"))
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}
