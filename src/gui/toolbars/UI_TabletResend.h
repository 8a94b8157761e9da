#pragma once
// The request to the pen-tablet driver to send its last tablet event of a
// type again (the canvas views ask for the last proximity event when a canvas
// takes the pointer). No driver on this platform answers such a request:
// both calls report that it is not supported, at once, and send nothing.

#include <cstdint>

// A driver address; stays empty here.
struct UI_TabletDriverAddress {
    uint32_t signature = 0;
};

// The status of a request no driver here supports.
constexpr int16_t kTabletRequestNotSupported = -4;

// Four-character event types.
constexpr uint32_t kTabletProximityEventType = ('W' << 24) | ('e' << 16) | ('P' << 8) | 'x';

int16_t GetTabletDriverTarget(UI_TabletDriverAddress* address);
int16_t ResendLastTabletEventofType(uint32_t type);
