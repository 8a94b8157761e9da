#pragma once
// The base of every drawing: modification stamps drawn from one process-wide
// counter, by which views, thumbnails and caches notice that a drawing changed.

#include <atomic>
#include "core/store/CPersistentObjBase.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstdint>

class CGraphicOps;
class GR_BezierPath2d;
class GR_SnapData;

// One stamp. A new stamp is the global counter after adding 1, so stamps only
// grow; they are compared for equality only.
class GR_DrawingObjModif {
public:
    GR_DrawingObjModif() : m_val(++m_globalVal) {}
    void Update() { m_val = ++m_globalVal; }
    uint64_t GetValue() const { return m_val; }
    bool operator==(const GR_DrawingObjModif& o) const { return m_val == o.m_val; }
    bool operator!=(const GR_DrawingObjModif& o) const { return m_val != o.m_val; }

    static inline std::atomic<uint64_t> m_globalVal{0};

private:
    uint64_t m_val;
};

class GR_DrawingObj : public CPersistentObjBase {
public:
    GR_DrawingObj() = default;
    GR_DrawingObj(const GR_DrawingObj&) = delete;
    GR_DrawingObj& operator=(const GR_DrawingObj&) = delete;
    ~GR_DrawingObj() override = default;

    virtual GR_Box2d GetWorldBBox() const = 0;
    virtual GR_Box2d GetDeviceBBox(CGraphicOps& ops) const = 0;
    virtual bool IsIntersecting(const GR_BezierPath2d& path) const = 0;
    virtual bool IsDrawingModified() const { return m_modified; }
    virtual void GetSnapData(GR_SnapData& data) const = 0;

    // Marks the drawing modified and restamps it; a parent counter is
    // restamped after it, so the parent's stamp is the newer one.
    void UpdateModificationFlags();
    // After a load or a save: the drawing matches its file again.
    void ClearDrawingModifiedFlag() { m_modified = false; }
    void setParentModifCounter(GR_DrawingObjModif* parent) { m_parent = parent; }
    void resetModifCounter() { m_parent = nullptr; }
    const GR_DrawingObjModif& GetModifCounter() const { return m_modif; }

protected:
    // A fresh stamp without marking the drawing modified (a drawing just read).
    void RenewModificationStamp() { m_modif.Update(); }

private:
    GR_DrawingObjModif m_modif;
    GR_DrawingObjModif* m_parent = nullptr;
    bool m_modified = false;
};
