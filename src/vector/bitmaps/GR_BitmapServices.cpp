/*
 * Holds the single shared services pointer that Install swaps and Get reads; it is null until the
 * first Install.
 */
#include "vector/bitmaps/GR_BitmapServices.h"

namespace {
const GR_BitmapServices*& Installed()
{
    static const GR_BitmapServices* services = nullptr;
    return services;
}
} // namespace

const GR_BitmapServices* GR_BitmapServices::Get() { return Installed(); }

const GR_BitmapServices* GR_BitmapServices::Install(const GR_BitmapServices* services)
{
    const GR_BitmapServices* previous = Installed();
    Installed() = services;
    return previous;
}
