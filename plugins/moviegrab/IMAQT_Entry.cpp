// The plug-in's one export: a new live-video driver the program owns.
#include "IMAQT_DeviceDriver.h"

#include <new>

IMA_EXPORT IMA_DeviceDriverInterface* ImageAcquisitionDriverCreate()
{
    return new (std::nothrow) IMAQT_DeviceDriver;
}
