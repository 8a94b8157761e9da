#pragma once
// Which drawing element each placed object of a frame goes to. A movie frame
// is a stack of objects; the import keeps as many drawing elements as its
// busiest frame has objects, and every object should keep its element from
// frame to frame while the stacking order holds. The stacking of one busiest
// frame (the one agreeing most with the others) is the model: an object whose
// character sits higher in the model is pushed up to the model's slot while
// spare elements remain.

#include "document/elements/AS_LevelIds.h"

#include <cstddef>
#include <map>
#include <vector>

class flaFrame;
class flaMovie;

// The source of the importable objects of a frame.
class FL_FrameDepthObjects {
public:
    struct ObjectDepthTag {
        int characterId = 0;
        // The visit number of the object in the frame's depth-order walk
        // (sprites contributing their contents in place): its identity
        // within the frame.
        unsigned ordinal = 0;
    };

    virtual ~FL_FrameDepthObjects() = default;
    virtual void ListObjects(std::vector<ObjectDepthTag>& tags, const flaFrame& frame) const = 0;
    virtual int ObjectCount(const flaFrame& frame) const = 0;
};

// Sorts the tags by ordinal (in place) and gives their character ids in that
// order.
void BuildFrameDepth(std::vector<unsigned>& depth, const flaFrame& frame,
                     std::vector<FL_FrameDepthObjects::ObjectDepthTag>& tags);

// Counts, over the depths it is applied to, the positions below its length
// where they hold the same character as its own depth.
class BestDepth {
public:
    explicit BestDepth(const std::vector<unsigned>& candidate) : m_candidate(&candidate), m_length(candidate.size()) {}
    void operator()(const std::vector<unsigned>& other);
    size_t Count() const { return m_count; }
    const std::vector<unsigned>& Candidate() const { return *m_candidate; }

private:
    const std::vector<unsigned>* m_candidate;
    size_t m_count = 0;
    size_t m_length;
};

class FL_FrameDepth {
public:
    explicit FL_FrameDepth(const std::vector<DopeSheetLevelId>& elements) : m_elements(elements) {}
    FL_FrameDepth(const FL_FrameDepth&) = delete;
    FL_FrameDepth& operator=(const FL_FrameDepth&) = delete;

    // Chooses the model stacking among the frames with as many objects as
    // there are elements: the one agreeing with the others at the most
    // positions, the earliest of equals. Empty without such a frame.
    void BuildMasterDepth(const flaMovie& movie, const FL_FrameDepthObjects* objects);
    // The other's model stacking, as BuildMasterDepth chose it.
    void CopyMasterDepth(const FL_FrameDepth& other) { m_master = other.m_master; }
    // Assigns the frame's objects to elements; valid until the next call.
    void PrepareFrameDepth(const flaFrame& frame, const FL_FrameDepthObjects* objects);

    // The element of the object in the prepared frame; an invalid id for an
    // object the frame does not map (more objects than elements).
    const DopeSheetLevelId& FindDepthLevel(unsigned ordinal) const;
    // Its index in the element list, -1 when unmapped.
    int FindLevelIndex(unsigned ordinal) const;

    const std::vector<unsigned>& GetMasterDepth() const { return m_master; }

private:
    std::vector<unsigned> m_master;
    std::map<unsigned, int> m_frameMap; // ordinal -> element index
    const std::vector<DopeSheetLevelId>& m_elements;
};
