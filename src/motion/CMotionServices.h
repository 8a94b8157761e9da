#pragma once
// The few user settings and the one user message the motion model needs.
// They are reached through replaceable hooks: the application installs hooks
// that read the user's preferences and show messages through its gateway;
// until then the documented defaults apply and warnings go to the debug output.

#include "core/UT_String.h"

#include <functional>

struct CSceneMotionPreferences {
    bool useLinearSpline = true;          // "Scene" / "useLinearSpline"
    bool createConstantKeyFrame = false;  // "Scene" / "CreateConstantKeyFrame"
    // "Scene" / "Tension", "Continuity", "Bias": stored as whole percentages,
    // held here as value / 100.
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
};

class CMotionServices {
public:
    using PreferenceHook = std::function<CSceneMotionPreferences()>;
    using WarningHook = std::function<void(const UT_String&)>;

    // The current scene preferences (the hook's answer, or the defaults).
    static CSceneMotionPreferences ScenePreferences();
    static void SetPreferenceHook(PreferenceHook hook);

    // Shows a warning to the user.
    static void Warning(const UT_String& text);
    static void SetWarningHook(WarningHook hook);

    // Turns a stored whole percentage into the value held (value / 100).
    static float FromPercent(int percent) { return static_cast<float>(percent) / 100.0f; }
};
