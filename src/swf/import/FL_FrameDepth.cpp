/*
 * Matches the objects of each movie frame to a fixed list of drawing elements. BuildMasterDepth
 * picks one model stacking for the movie, or CopyMasterDepth takes it from another instance;
 * PrepareFrameDepth then maps a single frame against it. The Find methods answer for the frame
 * prepared last.
 */
#include "swf/import/FL_FrameDepth.h"

#include "swf/flaMovie.h"

#include <algorithm>
#include <unordered_map>

void BuildFrameDepth(std::vector<unsigned>& depth, const flaFrame&,
                     std::vector<FL_FrameDepthObjects::ObjectDepthTag>& tags)
{
    // Sorting in place is relied on by PrepareFrameDepth, which reads tags[i] as the object behind
    // depth[i].
    std::sort(tags.begin(), tags.end(),
              [](const FL_FrameDepthObjects::ObjectDepthTag& x, const FL_FrameDepthObjects::ObjectDepthTag& y) {
                  return int(x.ordinal) < int(y.ordinal);
              });
    depth.clear();
    depth.reserve(tags.size());
    for (const auto& tag : tags)
        depth.push_back(unsigned(tag.characterId));
}

// The count adds up over calls. Candidate 5, 7, 9 applied to 5, 8, 9, 4 adds 2: positions 0 and 2
// agree, and the fourth lies beyond its length.
void BestDepth::operator()(const std::vector<unsigned>& other)
{
    const size_t n = std::min(m_length, other.size());
    for (size_t i = 0; i < n; ++i)
        if ((*m_candidate)[i] == other[i])
            ++m_count;
}

void FL_FrameDepth::BuildMasterDepth(const flaMovie& movie, const FL_FrameDepthObjects* objects)
{
    m_master.clear();
    if (!objects)
        return;
    // The element list is held by reference, so it must be complete before this call and outlive
    // the object.
    const size_t count = m_elements.size();
    std::vector<std::vector<unsigned>> candidates;
    std::vector<FL_FrameDepthObjects::ObjectDepthTag> tags;
    for (int i = 0; i < movie.GetFrameCount(); ++i) {
        const flaFrame* frame = movie.GetFrame(i);
        if (!frame || size_t(objects->ObjectCount(*frame)) != count)
            continue;
        tags.clear();
        objects->ListObjects(tags, *frame);
        std::vector<unsigned> depth;
        BuildFrameDepth(depth, *frame, tags);
        candidates.push_back(std::move(depth));
    }
    if (candidates.empty())
        return;
    // The score of a candidate is the sum over all candidates of the
    // positions agreeing with it; that is, per position, how many candidates
    // hold the same character there. Counting characters per position once
    // makes the choice linear in the candidates instead of quadratic.
    size_t length = 0;
    for (const auto& c : candidates)
        length = std::max(length, c.size());
    std::vector<std::unordered_map<unsigned, size_t>> perPosition(length);
    for (const auto& c : candidates)
        for (size_t p = 0; p < c.size(); ++p)
            ++perPosition[p][c[p]];
    size_t best = 0, bestScore = 0;
    for (size_t k = 0; k < candidates.size(); ++k) {
        size_t score = 0;
        for (size_t p = 0; p < candidates[k].size(); ++p)
            score += perPosition[p][candidates[k][p]];
        // The strict comparison keeps the earliest of equals. For stackings (5, 7), (5, 8), (5, 8)
        // the scores are 3 + 1, 3 + 2 and 3 + 2, so the second is chosen.
        if (k == 0 || score > bestScore) {
            best = k;
            bestScore = score;
        }
    }
    m_master = std::move(candidates[best]);
}

void FL_FrameDepth::PrepareFrameDepth(const flaFrame& frame, const FL_FrameDepthObjects* objects)
{
    m_frameMap.clear();
    if (!objects)
        return;
    std::vector<FL_FrameDepthObjects::ObjectDepthTag> tags;
    objects->ListObjects(tags, frame);
    std::vector<unsigned> depth;
    BuildFrameDepth(depth, frame, tags);
    const size_t count = m_elements.size();
    // Compared before subtracting because the sizes are unsigned. With no spare elements the
    // objects simply take indices 0, 1, 2 and so on.
    size_t spare = count > tags.size() ? count - tags.size() : 0;
    size_t offset = 0;
    // The offset never shrinks, so indices strictly rise and no two objects share an element. With
    // model 5, 7, 9, three elements and a frame holding 5, 9, one element is spare: 5 stays at 0,
    // and 9, at position 1 but 2 in the model, moves up by one to index 2.
    for (size_t i = 0; i < depth.size(); ++i) {
        size_t index = offset + i;
        if (spare != 0) {
            const auto found = std::find(m_master.begin(), m_master.end(), depth[i]);
            if (found != m_master.end()) {
                const size_t d = size_t(found - m_master.begin());
                if (i < d) {
                    const size_t k = std::min(d - i, spare);
                    offset += k;
                    index += k;
                    spare -= k;
                }
            }
        }
        // Objects beyond the last element (fewer elements than the busiest
        // frame needed) are left unmapped rather than given a missing element.
        if (index < count)
            m_frameMap[tags[i].ordinal] = int(index);
    }
}

const DopeSheetLevelId& FL_FrameDepth::FindDepthLevel(unsigned ordinal) const
{
    // Static because the method returns a reference, which must outlive the call.
    static const DopeSheetLevelId none;
    const int index = FindLevelIndex(ordinal);
    return index < 0 ? none : m_elements[size_t(index)];
}

int FL_FrameDepth::FindLevelIndex(unsigned ordinal) const
{
    const auto found = m_frameMap.find(ordinal);
    return found == m_frameMap.end() ? -1 : found->second;
}
