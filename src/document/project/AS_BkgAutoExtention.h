#pragma once
// AS_BkgAutoExtention: the process-wide settings of the automatic extension
// of background elements: it answers a scene's frame range and lists the
// elements that visibility group 2 leaves out. No document stores it.
//
// Record (kept for completeness; nothing writes it): two bools, then the
// excluded element ids (uint32 count, int32 each).

#include "core/store/CPersistentObjBase.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/elements/AS_LevelIds.h"

#include <vector>

class CDopeSheetObj;

class AS_BkgAutoExtention : public CPersistentObjBase {
public:
    static AS_BkgAutoExtention* GetInstance();

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The first and last frame of the scene's scene-planning frame range
    // (null: the open project's current scene); -1 without one.
    int GetFirstFrame(CDopeSheetObj* scene);
    int GetLastFrame(CDopeSheetObj* scene);

    bool IsExcluded(const DopeSheetLevelId& id) const;
    const std::vector<DopeSheetLevelId>& GetExcluded() const { return m_excluded; }
    bool GetFirstFlag() const { return m_first; }
    bool GetSecondFlag() const { return m_second; }

    static AS_BkgAutoExtention* m_instance;

private:
    AS_BkgAutoExtention() = default;
    bool frameRange(CDopeSheetObj* scene, int& first, int& last);

    bool m_first = false;
    bool m_second = true;
    std::vector<DopeSheetLevelId> m_excluded;
    CDopeSheetObj* m_scene = nullptr;
    AS_CellIterator m_iterator;
};
