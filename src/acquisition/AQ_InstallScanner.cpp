// Start-up wiring of the scanner: the SANE source manager becomes the
// platform's source manager and the scanner gateway makes our session.
#include "acquisition/UT_TWAINSession.h"

#include "acquisition/sane/TW_SaneSourceManager.h"

void AQ_InstallScanner()
{
    static TW_SaneSourceManager manager;
    if (!TW_SourceManager::Installed())
        TW_SourceManager::Install(&manager);
    UT_TWAIN::InstallMaker([]() -> UT_TWAIN* { return UT_TWAINSession::Create(); });
}
