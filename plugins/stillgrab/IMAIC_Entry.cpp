// The plug-in's one exported function: a new driver the program owns.
#include "IMAIC_DeviceDriver.h"

IMA_EXPORT IMA_DeviceDriverInterface* ImageAcquisitionDriverCreate()
{
    return new IMAIC_DeviceDriver;
}
