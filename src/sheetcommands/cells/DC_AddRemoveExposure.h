#pragma once
// Lengthens (delta > 0) or shortens (delta < 0) the exposure at the
// iterator's current cell, and shifts the element's own peg animation with
// it so that keys after the change stay on their drawings. Applied at once;
// the result is the inverse (the caller owns it), or null when there was
// nothing to change.

#include "core/base/AS_DopeSheetId.h"

class AS_CellIterator;
class CAnimationSetObj;
class UT_Command;

UT_Command* DC_AddRemoveExposure(CAnimationSetObj* project, bool notify, int delta, const AS_CellIterator& iterator,
                                 const AS_DopeSheetId& scene);
