// The bitmap library's side of AS_TemplateBitmapDrop: images dropped from a
// template library are read with the bitmap system and become bitmap
// drawings of the receiving element. Installed when the library loads.

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_VZTBitmap.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <limits>

namespace {

class TemplateBitmapDrop final : public AS_TemplateBitmapDrop {
public:
    CPersistentObjBase* CreateBitmapDrawing(const unsigned char* bytes, unsigned long size,
                                            const UT_String& extension) override
    {
        if (!bytes || size == 0 || size > std::numeric_limits<unsigned>::max())
            return nullptr;
        BM_StoredBitmap stored(extension.utf8().c_str());
        stored.Allocate(static_cast<unsigned>(size));
        if (stored.GetBufferSize() != size)
            return nullptr; // out of memory
        stored.CopyBuffer(reinterpret_cast<const char*>(bytes), static_cast<unsigned>(size));
        BM_Bitmap* image = BM_System::GetInstance()->Load(stored, 0);
        if (!image)
            return nullptr;
        return new GR_BitmapDrawingObj(new BM_VZTBitmap(image));
    }

    bool DropDrawing(AS_DrawingLevelObj& level, CPersistentObjBase* drawing, int frame, const DD_DropMode& mode,
                     DD_SharedCellsBankList& banks) override
    {
        if (frame < 0) {
            delete drawing;
            return false;
        }
        return level.DropDrawing(drawing, static_cast<unsigned>(frame), mode, banks);
    }
};

struct Installer {
    Installer() { AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(&drop); }
    ~Installer()
    {
        // Only ours is taken out: a program may have installed another since.
        AS_TemplateBitmapDrop* current = AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(nullptr);
        if (current != &drop)
            AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(current);
    }
    TemplateBitmapDrop drop;
};

const Installer s_installer;

} // namespace
