/*
 * Keeps one program-wide pointer to the motion implementation; the pointer is borrowed, and
 * destroying the installed object resets it to null.
 */
#include "document/elements/AS_MotionFunctions.h"

namespace {
AS_MotionFunctions* s_instance = nullptr;
}

AS_MotionFunctions::~AS_MotionFunctions()
{
    if (s_instance == this)
        s_instance = nullptr;
}

AS_MotionFunctions* AS_MotionFunctions::GetInstance() { return s_instance; }

AS_MotionFunctions* AS_MotionFunctions::SetInstance(AS_MotionFunctions* functions)
{
    AS_MotionFunctions* previous = s_instance;
    s_instance = functions;
    return previous;
}
