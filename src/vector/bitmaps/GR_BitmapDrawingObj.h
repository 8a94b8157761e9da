#pragma once
// The drawing of a bitmap level's cell: a drawing that owns one bitmap
// payload and places the image centred on the origin, its width spanning
// the world size and its height keeping the aspect ratio. Stored as
// "BitmapDrawingObj" (type 203): a has-bitmap flag, then the payload's own
// record. The payload is reached through GR_BitmapServices, which the
// bitmap library installs.
//
// A drawing without a bitmap has an empty box and is hit by nothing.

#include "vector/drawing/GR_DrawingObj.h"

class BM_VZTBitmap;

class GR_BitmapDrawingObj : public GR_DrawingObj {
public:
    // Files of this version and older hold one unused int32 first.
    static constexpr int kLastVersionWithLegacyValue = 31;

    GR_BitmapDrawingObj();
    // Takes ownership of bitmap.
    explicit GR_BitmapDrawingObj(BM_VZTBitmap* bitmap);
    ~GR_BitmapDrawingObj() override;

    // Reading a bitmap when no bitmap library is installed raises
    // DB_Exception. A bitmap held before is released.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    GR_Box2d GetWorldBBox() const override;
    GR_Box2d GetDeviceBBox(CGraphicOps& ops) const override;
    bool IsIntersecting(const GR_BezierPath2d& path) const override;
    void GetSnapData(GR_SnapData& data) const override;

    BM_VZTBitmap* GetBitmap() const { return m_bitmap; }
    // Takes ownership; the previous bitmap is released.
    void SetBitmap(BM_VZTBitmap* bitmap);

private:
    void ReleaseBitmap();

    BM_VZTBitmap* m_bitmap = nullptr;
};
