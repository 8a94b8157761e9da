#include "swf/import/FL_ImportPeg.h"

#include "core/geometry/VS_Matrix.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FrameDepth.h"

#include <algorithm>
#include <cmath>

void FL_ValueCompactor::Compact()
{
    std::sort(m_values.begin(), m_values.end(), [](const double* x, const double* y) { return *x < *y; });
    for (size_t i = 0; i < m_values.size(); ++i)
        *m_values[i] = double(i) / 256.0;
}

bool FL_ImportPeg::ListValue::ContainsMotion() const
{
    if (empty())
        return false;
    const float first = float(front());
    for (double v : *this)
        if (float(v) != first)
            return true;
    return false;
}

FL_ImportPeg::FL_ImportPeg(CDopeSheetObj& scene, const UT_String& name, const flaMovie& movie,
                           const std::vector<DopeSheetLevelId>& elements, const FL_FrameDepth& depth)
    : m_scene(scene), m_depth(depth), m_elements(elements), m_name(name),
      m_frameCount(unsigned(std::max(0, movie.GetFrameCount())))
{
    for (auto& table : m_channels)
        table.assign(elements.size(), ListValue(m_frameCount, 0.0));
}

void FL_ImportPeg::ImportFrame(const std::vector<ObjectTag>& tags, unsigned frame, FL_ValueCompactor& compactor,
                               const VS_Matrix& matrix)
{
    if (frame >= m_frameCount)
        return;
    // An element without an object in this frame keeps its last placement.
    if (frame > 0)
        for (auto& table : m_channels)
            for (ListValue& values : table)
                values[frame] = values[frame - 1];
    for (const ObjectTag& tag : tags)
        ApplyMatrix(tag.matrix, tag.ordinal, frame, matrix);
    compactor.ReserveMore(int(m_elements.size()));
    for (ListValue& values : m_channels[kOffsetFB])
        compactor.AddValue(&values[frame]);
}

void FL_ImportPeg::ApplyMatrix(const flaMatrix& m, int ordinal, unsigned frame, const VS_Matrix& matrix)
{
    const int e = m_depth.FindLevelIndex(unsigned(ordinal));
    if (e < 0 || size_t(e) >= m_elements.size() || frame >= m_frameCount)
        return;
    const VS_Vector translation = matrix.GetTranslation(), scaling = matrix.GetScaling();
    const double a = m.a, b = m.b, c = m.c, d = m.d;
    m_channels[kOffsetEW][e][frame] = float(m.tx * float(scaling.x) + float(translation.x));
    m_channels[kOffsetNS][e][frame] = float(m.ty * float(scaling.y) + float(translation.y));
    m_channels[kOffsetFB][e][frame] = ordinal;
    m_channels[kScaleNS][e][frame] = std::sqrt(c * c + d * d);
    bool mirrored;
    if (a != 0 && d != 0)
        mirrored = (a < 0) != (d < 0);
    else
        mirrored = b != 0 && c != 0 && (b < 0) == (c < 0);
    const double scaleEW = std::sqrt(a * a + b * b);
    m_channels[kScaleEW][e][frame] = mirrored ? -scaleEW : scaleEW;
    // + 0.0 makes an unturned object's -0 a plain 0: stored as -0, it would
    // not survive the element's removal and restoration byte for byte.
    m_channels[kRotation][e][frame] = std::atan2(c, d) * -180.0 / M_PI + 0.0;
}

bool FL_ImportPeg::ContainsMotion(int element) const
{
    if (element < 0 || size_t(element) >= m_elements.size())
        return false;
    for (const auto& table : m_channels)
        if (table[size_t(element)].ContainsMotion())
            return true;
    return false;
}

bool FL_ImportPeg::UpdatePegs()
{
    bool result = true;
    for (size_t e = 0; e < m_elements.size(); ++e) {
        if (ContainsMotion(int(e))) {
            const DopeSheetLevelId id = CreatePegLevels(int(e));
            if (!id.IsValid()) {
                result = false;
                continue;
            }
            auto* peg = dynamic_cast<AS_PegLevelObj*>(m_scene.GetLevelPtr(id));
            if (!peg) {
                result = false;
                continue;
            }
            if (CFunctionBase* velocity = peg->GetPegVelocity())
                velocity->Reshape(0);
            BuildCatmulCurve(peg->GetPegMotionPath(), m_channels[kOffsetEW][e], m_channels[kOffsetNS][e],
                             m_channels[kOffsetFB][e], peg->GetPegVelocityBox());
            BuildSpline(peg->GetPegScaleNS(), m_channels[kScaleNS][e]);
            BuildSpline(peg->GetPegScaleEW(), m_channels[kScaleEW][e]);
            BuildSpline(peg->GetPegRotationAngle(), m_channels[kRotation][e]);
        } else {
            auto* element = dynamic_cast<AS_BaseLevelElement*>(m_scene.GetLevelPtr(m_elements[e]));
            if (!element || m_frameCount == 0)
                continue;
            element->SetElementOffsetEW(m_channels[kOffsetEW][e][0]);
            element->SetElementOffsetNS(m_channels[kOffsetNS][e][0]);
            element->SetElementOffsetFB(m_channels[kOffsetFB][e][0]);
            element->SetElementScaleEW(m_channels[kScaleEW][e][0]);
            element->SetElementScaleNS(m_channels[kScaleNS][e][0]);
            element->SetElementRotationAngle(m_channels[kRotation][e][0]);
        }
    }
    return result;
}

DopeSheetLevelId FL_ImportPeg::CreatePegLevels(int element)
{
    if (element < 0 || size_t(element) >= m_elements.size())
        return DopeSheetLevelId(-1);
    UT_String wanted = m_name;
    wanted += UT_LoadString("Peg");
    const UT_String name = m_scene.UniqLevelName(wanted);
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commons;
    const int duration = m_frameCount < 3 ? 2 : int(m_frameCount);
    if (!DC_Level::DC_CreateLevel(&m_scene, 1, name, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kPeg), duration,
                                  ids, commons) ||
        ids.empty())
        return DopeSheetLevelId(-1);
    const DopeSheetLevelId peg = ids.front();
    m_created.push_back(peg);
    if (AS_SPCompositionOrder* order = m_scene.GetSPCompositionOrder()) {
        const int pegIndex = order->GetIdxFromLevelId(peg);
        if (pegIndex >= 0) {
            order->SetSceneVisible(pegIndex, false);
            order->SetCollapsed(pegIndex, true);
            const int child = order->GetIdxFromLevelId(m_elements[size_t(element)]);
            if (child >= 0)
                order->ChangeParent(child, order->GetIdxFromLevelId(peg));
        }
    }
    return peg;
}

void FL_ImportPeg::GetCreatedLevels(std::vector<DopeSheetLevelId>& levels) const
{
    levels.insert(levels.end(), m_created.begin(), m_created.end());
}

void BuildCatmulCurve(C3DFunction* path, const FL_ImportPeg::ListValue& x, const FL_ImportPeg::ListValue& y,
                      const FL_ImportPeg::ListValue& z, CFunctionBox* velocity)
{
    if (!path)
        return;
    // One scratch list for the whole program: every moving peg of a long
    // movie would otherwise allocate its own.
    static std::vector<C3DPoint> points;
    path->SetFunctionResolution(1);
    const size_t n = std::min({x.size(), y.size(), z.size()});
    points.resize(n);
    for (size_t i = 0; i < n; ++i)
        points[i] = C3DPoint(float(x[i]), float(y[i]), float(z[i]));
    if (points.size() == 1)
        points.push_back(points.front());
    path->MakeCopyFromPoints(points, 0, int(points.size()), velocity);
}

void BuildSpline(CFunctionBase* function, const FL_ImportPeg::ListValue& values)
{
    if (!function)
        return;
    std::vector<double> copy(values.begin(), values.end());
    if (copy.size() == 1)
        copy.push_back(copy.front());
    function->MakeCopyFromValues(copy, 0, int(copy.size()), true);
    function->Reshape(0);
}
