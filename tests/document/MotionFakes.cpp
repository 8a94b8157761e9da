#include "MotionFakes.h"

VZ_PERSISTENT_TYPE(CFunctionBase, 61401, "test.LinearFunction");
VZ_PERSISTENT_TYPE(FakeSplineFunction, 61402, "test.SplineFunction");
VZ_PERSISTENT_TYPE(FakeCommonPeg, 61403, "test.CommonPeg");
VZ_PERSISTENT_TYPE(FakeElementCommon, 61404, "test.ElementCommon");
VZ_PERSISTENT_TYPE(FakeElement, 61405, "test.Element");
