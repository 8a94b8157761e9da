// The exposure-sheet window as the shell's exposure-sheet component: made
// by the component factory without parent, reachable as the action target
// "DopeSheetView" and through the shell's interface.

#include "SheetWindowFixture.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "exposuresheet/window/DS_ExposureSheetComponent.h"
#include "gui/commands/GUT_CommandRouter.h"

TEST_F(SheetWindowTest, TheShellsExposureSheetKindMakesTheWindow)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    const std::optional<VZS_ComponentFactory::ExposureSheet> previous = factory.exposureSheet;
    factory.exposureSheet.reset();
    DS_InstallExposureSheet();
    ASSERT_TRUE(factory.exposureSheet && factory.exposureSheet->createView);
    std::unique_ptr<CDopeSheetViewInterface> made(factory.exposureSheet->createView(nullptr));
    factory.exposureSheet = previous;
    ASSERT_NE(made, nullptr);
    auto* view = dynamic_cast<CDopeSheetView*>(made->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_EQ(view->objectName(), "DopeSheetView");
    EXPECT_EQ(view->GetController()->GetGrid()->numLevels(), 2);

    // The window answers its target name.
    GUT_ActionTarget target("DopeSheetView");
    ASSERT_TRUE(GUT_ActionTargetList::GetInstance()->ResolveTarget(target));
    EXPECT_EQ(target.GetObject(), view);

    // The shell's next-element command goes through the interface.
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0));
    made->NextLevel();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), 1);
    made->PreviousLevel();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), 0);
    made->SetLightTableCtrl(nullptr);
    EXPECT_EQ(view->GetController()->GetLightTableList()->GetLightTableCtrl(), nullptr);
}
