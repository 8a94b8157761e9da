#pragma once
// What the document needs of drawing objects (vector drawings, bitmap
// drawings, pages). Their classes live in the vector library, above this
// one, so drawing records hold them as stored objects and reach the few
// operations they need through one installable object; the vector library
// installs the real one when it starts. The defaults treat every object as
// modified (so nothing is ever lost by a save) and know no boxes or pivots.

#include <cstdint>

class CPersistentObjBase;

// An axis-aligned box in world units; empty by default.
struct AS_DrawingBox {
    bool empty = true;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool operator==(const AS_DrawingBox&) const = default;
};

class AS_DrawingObjServices {
public:
    virtual ~AS_DrawingObjServices();

    // The drawing's modified flag.
    virtual bool IsDrawingModified(const CPersistentObjBase* drawing) const;
    // Sets the modified flag and gives the drawing a new modification stamp.
    virtual void UpdateModificationFlags(CPersistentObjBase* drawing);
    virtual void ClearDrawingModifiedFlag(CPersistentObjBase* drawing);
    virtual uint64_t GetModificationStamp(const CPersistentObjBase* drawing) const;
    // The next value of the global modification counter that drawings and
    // drawing records both draw from.
    virtual uint64_t NextModificationStamp();
    virtual AS_DrawingBox GetWorldBBox(const CPersistentObjBase* drawing) const;

    // Vector drawings keep a pivot and whether it was set.
    virtual bool IsVectorDrawing(const CPersistentObjBase* drawing) const;
    virtual bool IsPivotSet(const CPersistentObjBase* drawing) const;
    virtual void SetPivot(CPersistentObjBase* drawing, double x, double y);

    // Bitmap drawings carry a bitmap payload (or none).
    virtual bool IsBitmapDrawing(const CPersistentObjBase* drawing) const;
    virtual bool HasBitmapPayload(const CPersistentObjBase* drawing) const;
    // Gives a bitmap drawing without payload an empty one.
    virtual void EnsureBitmapPayload(CPersistentObjBase* drawing);

    // A page whose current page element is set (picked in the drawing view).
    virtual bool HasCurrentPageElement(const CPersistentObjBase* page) const;
    // That page element (owned by the page), or null.
    virtual CPersistentObjBase* GetCurrentPageElement(const CPersistentObjBase* page) const;

    static AS_DrawingObjServices& Get();
    // Installs services (not owned); null restores the defaults.
    static void Set(AS_DrawingObjServices* services);
};
