#pragma once
// The user settings and the one user message the motion model needs: the
// "Scene" preferences read when keys, default functions and path points are
// made, and the warning shown when a path's loose ends are repaired.

#include "core/strings/UT_String.h"

#include <set>
#include <vector>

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
    // Shows a warning through the message gateway; while a warning batch is
    // open the text is kept (once) until the outermost batch closes.
    static void Warning(const UT_String& text);
};

// A batch operation over several pegs (a drop, a deletion of cells across
// columns): every warning raised inside is shown once when the outermost
// batch closes, however many pegs raised it. With a sink the texts go into
// the sink instead, for a caller that reports the messages of a larger
// operation itself. Batches nest; only the outermost one reports.
class CMotionWarningBatch {
public:
    explicit CMotionWarningBatch(std::set<UT_String>* sink = nullptr);
    ~CMotionWarningBatch();
    CMotionWarningBatch(const CMotionWarningBatch&) = delete;
    CMotionWarningBatch& operator=(const CMotionWarningBatch&) = delete;

    // True while any batch is open.
    static bool IsOpen();

private:
    std::set<UT_String>* m_sink;
    bool m_outermost;
};
