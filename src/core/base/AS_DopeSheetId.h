#pragma once
// The id of a scene: one signed 32-bit value, -1 for none; stored as an int32.
// Declared here because the object store carries a scene id in its colour
// context; the document model uses this same type.

#include <cstdint>

typedef int32_t AS_DopeSheetId;
