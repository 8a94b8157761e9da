/*
 * Holds the single context pointer, null until an implementation is installed.
 */
#include "document/colour/CM_ProjectContext.h"

CM_ProjectContext::~CM_ProjectContext() = default;

CM_ProjectContext* CM_ProjectContext::_instance = nullptr;
