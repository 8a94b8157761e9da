/*
 * Keeps a single scanner session, made on demand through an installed maker and forgotten when
 * that session is destroyed.
 */
#include "sheetcommands/acquire/UT_TWAIN.h"

#include <utility>

UT_TWAIN* UT_TWAIN::s_instance = nullptr;

namespace {
UT_TWAIN::Maker& InstalledMaker()
{
    // Function-local, so the maker exists on first use, even when InstallMaker is called during
    // static initialisation elsewhere.
    static UT_TWAIN::Maker maker;
    return maker;
}
} // namespace

UT_TWAIN::~UT_TWAIN()
{
    // Destroying some other session leaves the registered one in place.
    if (s_instance == this)
        s_instance = nullptr;
}

UT_TWAIN* UT_TWAIN::CreateInstance()
{
    if (s_instance)
        return s_instance;
    if (!InstalledMaker())
        return nullptr;
    // The maker's constructor stores itself; a maker that does not is stored here.
    UT_TWAIN* made = InstalledMaker()();
    if (made && !s_instance)
        s_instance = made;
    return s_instance;
}

void UT_TWAIN::InstallMaker(Maker maker) { InstalledMaker() = std::move(maker); }

bool UT_TWAIN::IsAvailable() { return s_instance || static_cast<bool>(InstalledMaker()); }
