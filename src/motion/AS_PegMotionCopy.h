#pragma once
// An element's motion functions copied as they are and put back as they
// were, key numbers and handle ids included: for a step whose undo must
// leave the motion exactly as it found it while the cell edits it takes
// back renumber the functions' keys.

#include <memory>
#include <vector>

class AS_PegLevelBase;
class C3DFunction;
class CFunctionBase;

class AS_PegMotionCopy {
public:
    AS_PegMotionCopy();
    explicit AS_PegMotionCopy(AS_PegLevelBase& peg);
    ~AS_PegMotionCopy();
    AS_PegMotionCopy(AS_PegMotionCopy&&) noexcept;
    AS_PegMotionCopy& operator=(AS_PegMotionCopy&&) noexcept;

    bool IsEmpty() const { return m_functions.empty(); }
    // Each function the element still has takes the copy's keys; the copy
    // stays, so it can be put back again.
    void PutBack(AS_PegLevelBase& peg) const;

private:
    std::vector<std::unique_ptr<CFunctionBase>> m_functions;
    std::vector<std::unique_ptr<C3DFunction>> m_paths;
};
