#include "exposuresheet/window/DS_ExposureSheetComponent.h"

#include "exposuresheet/window/CDopeSheetView.h"

#include "app/shell/VZS_ComponentFactory.h"

void DS_InstallExposureSheet()
{
    VZS_ComponentFactory::Instance().exposureSheet = VZS_ComponentFactory::ExposureSheet{
        [](QWidget* parent) -> CDopeSheetViewInterface* { return new CDopeSheetView(parent); }};
}
