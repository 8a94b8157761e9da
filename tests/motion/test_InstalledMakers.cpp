// The element factory of the document makes real pegs and cameras once the
// motion library is loaded.
#include "MotionLevelSupport.h"

#include "document/AS_DopeSheetLevelObjFactory.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"

#include <memory>

TEST(InstalledMotionMaker, FactoryMakesPegsAndCameras)
{
    const AS_DopeSheetLevelObjFactory& factory = AS_DopeSheetLevelObjFactory::_instance;
    std::unique_ptr<AS_DopeSheetLevelObj> peg(factory.CreateLevel(
        AS_DopeSheetLevelType(AS_DopeSheetLevelType::kPeg), UT_String("Walk"), DopeSheetLevelId(7), 12, 0, 0));
    auto* realPeg = dynamic_cast<AS_PegLevelObj*>(peg.get());
    ASSERT_NE(realPeg, nullptr);
    EXPECT_EQ(realPeg->GetLevelName().utf8(), "Walk");
    EXPECT_EQ(realPeg->GetLevelType().Get(), AS_DopeSheetLevelType::kPeg);
    ASSERT_NE(realPeg->GetPegCommon(), nullptr);
    EXPECT_EQ(realPeg->GetPegCommon()->GetPegDuration(), 12);

    struct Row { int duration, width, height, expectedDuration; };
    for (Row r : {Row{0, 1920, 1080, 10}, Row{48, 640, 480, 48}}) {
        SCOPED_TRACE(r.duration);
        std::unique_ptr<AS_DopeSheetLevelObj> camera(
            factory.CreateLevel(AS_DopeSheetLevelType(AS_DopeSheetLevelType::kCamera), UT_String("Cam"),
                                DopeSheetLevelId(8), r.duration, r.width, r.height));
        auto* realCamera = dynamic_cast<AS_CameraLevelObj*>(camera.get());
        ASSERT_NE(realCamera, nullptr);
        EXPECT_EQ(realCamera->GetLevelName().utf8(), "Cam");
        EXPECT_EQ(realCamera->GetDuration(), r.expectedDuration);
        EXPECT_EQ(realCamera->GetWidth(), r.width);
        EXPECT_EQ(realCamera->GetHeight(), r.height);
    }
}
