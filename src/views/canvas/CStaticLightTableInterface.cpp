/*
 * Keeps the installed maker in a function-local static, built on first use, so InstallMaker works
 * even while other statics are being initialised.
 */
#include "views/canvas/CStaticLightTableInterface.h"

namespace {

CStaticLightTableInterface::Maker& InstalledMaker()
{
    static CStaticLightTableInterface::Maker maker;
    return maker;
}

} // namespace

void CStaticLightTableInterface::InstallMaker(Maker maker)
{
    InstalledMaker() = std::move(maker);
}

CStaticLightTableInterface* CStaticLightTableInterface::Make()
{
    const Maker& maker = InstalledMaker();
    return maker ? maker() : nullptr;
}
