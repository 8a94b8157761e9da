#pragma once
// The placement of every imported object as motion: per drawing element and
// frame the offsets, scales and angle decomposed from the object's matrix.
// After the last frame an element whose values change gets a peg above it
// carrying a motion path and scale and rotation functions with a key per
// frame; a still element takes its frame-0 values as its own placement. The
// front-back offset carries the frame's stacking order, squeezed into steps
// of 1/256 by FL_ValueCompactor.

#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "swf/flaTypes.h"

#include <vector>

class C3DFunction;
class CDopeSheetObj;
class CFunctionBase;
class CFunctionBox;
class FL_FrameDepth;
class VS_Matrix;
class flaMovie;

// Ranks the front-back values of one frame: the pointed values become 0,
// 1/256, 2/256, ... in ascending order of what they held.
class FL_ValueCompactor {
public:
    virtual ~FL_ValueCompactor() = default;
    void AddValue(double* value) { m_values.push_back(value); }
    void ReserveMore(int count) { m_values.reserve(m_values.size() + size_t(count > 0 ? count : 0)); }
    void Compact();

private:
    std::vector<double*> m_values;
};

class FL_ImportPeg {
public:
    struct ObjectTag {
        flaMatrix matrix; // composed through the sprites the object sits in
        int ordinal = 0;
    };

    class ListValue : public std::vector<double> {
    public:
        using std::vector<double>::vector;
        // Some value differs from the first, compared in single precision.
        bool ContainsMotion() const;
    };

    enum Channel { kOffsetEW, kOffsetNS, kOffsetFB, kScaleEW, kScaleNS, kRotation, kChannelCount };

    FL_ImportPeg(CDopeSheetObj& scene, const UT_String& name, const flaMovie& movie,
                 const std::vector<DopeSheetLevelId>& elements, const FL_FrameDepth& depth);
    FL_ImportPeg(const FL_ImportPeg&) = delete;
    FL_ImportPeg& operator=(const FL_ImportPeg&) = delete;

    // Frames come in order; tags name the objects that show a drawing.
    void ImportFrame(const std::vector<ObjectTag>& tags, unsigned frame, FL_ValueCompactor& compactor,
                     const VS_Matrix& matrix);
    void ApplyMatrix(const flaMatrix& m, int ordinal, unsigned frame, const VS_Matrix& matrix);
    bool ContainsMotion(int element) const;
    // False when a peg that was needed could not be made.
    bool UpdatePegs();
    // The new peg above the element, -1 when none could be made.
    DopeSheetLevelId CreatePegLevels(int element);
    void GetCreatedLevels(std::vector<DopeSheetLevelId>& levels) const;

    const ListValue& Values(Channel channel, size_t element) const { return m_channels[channel][element]; }

private:
    CDopeSheetObj& m_scene;
    const FL_FrameDepth& m_depth;
    std::vector<DopeSheetLevelId> m_created;
    const std::vector<DopeSheetLevelId>& m_elements;
    UT_String m_name;
    unsigned m_frameCount;
    std::vector<ListValue> m_channels[kChannelCount];
};

void BuildCatmulCurve(C3DFunction* path, const FL_ImportPeg::ListValue& x, const FL_ImportPeg::ListValue& y,
                      const FL_ImportPeg::ListValue& z, CFunctionBox* velocity);
void BuildSpline(CFunctionBase* function, const FL_ImportPeg::ListValue& values);
