/*
 * A drawing object that owns one bitmap payload and reaches it only through the installed
 * GR_BitmapServices, which create, load, store, measure and delete it. Its geometry comes from the
 * payload's proportions, and without a payload or services the box is empty, so nothing
 * intersects.
 */
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "core/geometry/UT_Measure.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/bitmaps/GR_BitmapServices.h"

VZ_PERSISTENT_TYPE(GR_BitmapDrawingObj, 203, "BitmapDrawingObj");

GR_BitmapDrawingObj::GR_BitmapDrawingObj() = default;

GR_BitmapDrawingObj::GR_BitmapDrawingObj(BM_VZTBitmap* bitmap) : m_bitmap(bitmap) {}

GR_BitmapDrawingObj::~GR_BitmapDrawingObj() { ReleaseBitmap(); }

// Clears the pointer after deletion, so a repeated call does nothing.
void GR_BitmapDrawingObj::ReleaseBitmap()
{
    if (!m_bitmap)
        return;
    // A payload exists only where the bitmap library made it, so its
    // services are installed.
    if (const GR_BitmapServices* services = GR_BitmapServices::Get())
        services->DeletePayload(m_bitmap);
    m_bitmap = nullptr;
}

// Takes ownership of the new bitmap. Setting the one already held must return early, or it would
// be deleted and then kept.
void GR_BitmapDrawingObj::SetBitmap(BM_VZTBitmap* bitmap)
{
    if (bitmap == m_bitmap)
        return;
    ReleaseBitmap();
    m_bitmap = bitmap;
    UpdateModificationFlags();
}

void GR_BitmapDrawingObj::Load(CPersistentStore& store)
{
    if (store.GetFileVersion() <= kLastVersionWithLegacyValue) {
        // The value is not used, but has to be read so that the flag after it is taken from the
        // right place.
        int legacy = 0;
        store >> legacy;
    }
    RenewModificationStamp();
    bool hasBitmap = false;
    store >> hasBitmap;
    ReleaseBitmap();
    if (!hasBitmap)
        return;
    const GR_BitmapServices* services = GR_BitmapServices::Get();
    if (!services)
        throw DB_Exception("A bitmap drawing holds a bitmap but no bitmap library is loaded");
    BM_VZTBitmap* bitmap = services->CreatePayload();
    // The payload stays local until it has loaded completely. On failure it is deleted and the
    // object is left without a bitmap, since the old one was released above.
    try {
        services->LoadPayload(*bitmap, store);
    } catch (...) {
        services->DeletePayload(bitmap);
        throw;
    }
    m_bitmap = bitmap;
}

void GR_BitmapDrawingObj::Store(CPersistentStore& store) const
{
    const GR_BitmapServices* services = GR_BitmapServices::Get();
    // The flag must match what follows: without services no payload can be written, so false is
    // stored and Load stops after it.
    const bool hasBitmap = m_bitmap && services;
    store << hasBitmap;
    if (hasBitmap)
        services->StorePayload(*m_bitmap, store);
}

GR_Box2d GR_BitmapDrawingObj::GetWorldBBox() const
{
    GR_Box2d box;
    const GR_BitmapServices* services = GR_BitmapServices::Get();
    if (!m_bitmap || !services)
        return box;
    const float s = UT_COORDINATE_WORLD_SIZE;
    const int width = services->GetPayloadWidth(*m_bitmap);
    // The width always fills the world size and the height follows in proportion, centred on the
    // origin. A 200 by 100 bitmap reaches from -s/2 to s/2 across and from -s/4 to s/4 in height.
    // A width of 0 counts as 1 to avoid dividing by zero.
    const float w = width == 0 ? 1.0f : static_cast<float>(width);
    const float h = static_cast<float>(services->GetPayloadHeight(*m_bitmap));
    box.AddClosed(GR_Point2d(-s / 2, h * (s / 2) / w));
    box.AddClosed(GR_Point2d(s / 2, h * (-s / 2) / w));
    return box;
}

GR_Box2d GR_BitmapDrawingObj::GetDeviceBBox(CGraphicOps& ops) const
{
    GR_Box2d device;
    const GR_Box2d world = GetWorldBBox();
    if (world.IsEmpty())
        return device;
    ops.WorldToDevice(world, device);
    return device;
}

bool GR_BitmapDrawingObj::IsIntersecting(const GR_BezierPath2d& path) const
{
    if (path.GetNumPoints() == 0)
        return false;
    const GR_Box2d box = GetWorldBBox();
    if (box.IsEmpty())
        return false;
    // Three cases in turn: the path starts inside the box, the path encloses the box's corner, or
    // the outlines cross. The first two catch full containment, where no outlines meet.
    if (box.IsContaining(path.GetPoint(0)))
        return true;
    const GR_Point2d lo = box.GetMin(), hi = box.GetMax();
    if (path.IsContaining(lo, GR_Constants::NonZero))
        return true;
    GR_BezierPath2d frame;
    frame.Append(GR_Point2d(lo.x, lo.y), true);
    frame.Append(GR_Point2d(lo.x, hi.y), true);
    frame.Append(GR_Point2d(hi.x, hi.y), true);
    frame.Append(GR_Point2d(hi.x, lo.y), true);
    // Repeats the first corner to close the frame; without it the fourth side would be missing
    // from the test.
    frame.Append(GR_Point2d(lo.x, lo.y), true);
    return path.IsIntersecting(frame, true);
}

void GR_BitmapDrawingObj::GetSnapData(GR_SnapData&) const {}
