#include "document/payloads/UT_ImportCommandMakers.h"

UT_FlashImportCommandMaker* UT_FlashImportCommandMaker::_instance = nullptr;
UT_MovieClipImportCommandMaker* UT_MovieClipImportCommandMaker::_instance = nullptr;

UT_FlashImportCommandMaker::~UT_FlashImportCommandMaker() = default;
UT_MovieClipImportCommandMaker::~UT_MovieClipImportCommandMaker() = default;
