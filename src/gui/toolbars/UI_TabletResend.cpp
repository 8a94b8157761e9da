/*
 * Answers both tablet driver requests with the not-supported status, clearing a given address
 * first.
 */
#include "gui/toolbars/UI_TabletResend.h"

int16_t GetTabletDriverTarget(UI_TabletDriverAddress* address)
{
    if (address)
        *address = UI_TabletDriverAddress{};
    return kTabletRequestNotSupported;
}

int16_t ResendLastTabletEventofType(uint32_t)
{
    return kTabletRequestNotSupported;
}
