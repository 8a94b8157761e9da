#include "exposuresheet/window/DS_ExposureSheetComponent.h"

#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/lighttable/DS_StaticLightTableControl.h"

#include "app/shell/VZS_ComponentFactory.h"

void DS_InstallExposureSheet()
{
    VZS_ComponentFactory::Instance().exposureSheet = VZS_ComponentFactory::ExposureSheet{
        [](QWidget* parent) -> CDopeSheetViewInterface* { return new CDopeSheetView(parent); }};
    // The drawing views' static light tables are the exposure sheet's.
    DS_InstallStaticLightTable();
}
