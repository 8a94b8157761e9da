#pragma once
// The colour transforms of imported objects as colour-transform effects: a
// drawing element on which some frame shows a tint or fade gets one effect
// element above it (between it and its peg) whose eight functions hold the
// transform of every frame, the identity where the object is absent or
// untransformed.

#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"

#include <vector>

class CDopeSheetObj;
class CFunctionBase;
class FL_FrameDepth;
class FX_Base;
class flaMovie;

class FL_ImportColourTrans {
public:
    struct ObjectTag {
        // Multiply terms as fractions (the stored terms / 256), add terms as
        // stored; red, green, blue, alpha.
        double mult[4] = {1.0, 1.0, 1.0, 1.0};
        double add[4] = {0.0, 0.0, 0.0, 0.0};
        int ordinal = 0;
        bool IsIdentity() const;
    };

    struct ObjectTransform {
        DopeSheetLevelId element;
        // Multiply red, green, blue, alpha, then add red, green, blue, alpha;
        // empty until the element first shows a transform, then one value a
        // frame.
        std::vector<double> values[8];
    };

    FL_ImportColourTrans(CDopeSheetObj& scene, const UT_String& name, const flaMovie& movie, unsigned elementCount,
                         const std::vector<DopeSheetLevelId>& elements, const FL_FrameDepth& depth);
    FL_ImportColourTrans(const FL_ImportColourTrans&) = delete;
    FL_ImportColourTrans& operator=(const FL_ImportColourTrans&) = delete;

    void ImportFrame(const std::vector<ObjectTag>& tags, unsigned frame);
    void ApplyTransform(const ObjectTag& tag, int frame);
    // Makes the effects, after the last frame.
    void UpdateTransform();
    FX_Base* CreateLevel(const ObjectTransform& transform);
    void GetCreatedLevels(std::vector<DopeSheetLevelId>& levels) const;

    const std::vector<ObjectTransform>& Transforms() const { return m_transforms; }

private:
    std::vector<DopeSheetLevelId> m_created;
    std::vector<ObjectTransform> m_transforms;
    CDopeSheetObj& m_scene;
    const FL_FrameDepth& m_depth;
    unsigned m_frameCount;
};

// One function of frame from one value a frame: a key per frame.
void BuildFunction(CFunctionBase* function, const std::vector<double>& values);
