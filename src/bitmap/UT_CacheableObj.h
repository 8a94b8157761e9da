#pragma once
// The cacheable-object interface lives in core so that libraries below the
// bitmap library (the vector image cache) can implement it.
#include "core/cache/UT_CacheableObj.h"
