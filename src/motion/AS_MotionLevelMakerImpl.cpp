// The motion model's side of AS_MotionLevelMaker: the document's element
// factory makes pegs and cameras through it. Installed when the library loads.

#include "document/elements/AS_DopeSheetLevelObjFactory.h"

#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"

namespace {

class MotionLevelMaker final : public AS_MotionLevelMaker {
public:
    AS_DopeSheetLevelObj* BuildPeg(const UT_String& name, DopeSheetLevelId id, int duration) override
    {
        return AS_PegLevelObj::BuildPeg(name, id, duration);
    }
    AS_DopeSheetLevelObj* BuildCamera(const UT_String& name, DopeSheetLevelId id, int duration, int width,
                                      int height) override
    {
        return AS_CameraLevelObj::BuildCamera(name, id, duration, width, height);
    }
};

struct Installer {
    Installer() { AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(&maker); }
    ~Installer()
    {
        // Only ours is taken out: a program may have installed another since.
        AS_MotionLevelMaker* current = AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(nullptr);
        if (current != &maker)
            AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(current);
    }
    MotionLevelMaker maker;
};

const Installer s_installer;

} // namespace
