/*
 * Gives the context record's virtual destructor its single out-of-line definition.
 */
#include "scenetools/tools/SP_ToolContext.h"

SP_ToolContext::~SP_ToolContext() = default;
