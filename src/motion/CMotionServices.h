#pragma once
// The user settings and the one user message the motion model needs: the
// "Scene" preferences read when keys, default functions and path points are
// made, and the warning shown when a path's loose ends are repaired.

#include "core/UT_String.h"

struct CSceneMotionPreferences {
    bool useLinearSpline = true;          // "Scene" / "useLinearSpline"
    bool createConstantKeyFrame = false;  // "Scene" / "CreateConstantKeyFrame"
    // "Scene" / "Tension", "Continuity", "Bias", held as value / 100.
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
};

class CMotionServices {
public:
    // The current values of the user's scene preferences.
    static CSceneMotionPreferences ScenePreferences();
    // Shows a warning through the message gateway.
    static void Warning(const UT_String& text);
};
