#include "views/tools/DT_SheetCommandFactory.h"

DT_SheetCommandFactory* DT_SheetCommandFactory::_instance = nullptr;

DT_SheetCommandFactory::~DT_SheetCommandFactory() = default;
