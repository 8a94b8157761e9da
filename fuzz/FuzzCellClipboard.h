#pragma once
// The exposure sheet's cell clipboard item read and pasted into a fresh
// project's scene, each paste undone back to the scene's stored bytes (see
// FuzzCellClipboard.cpp). keepOptions pastes with the options the item
// carries instead of the sheet's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vzfuzz {

// Items put on the clipboard by the sheet's copy and the payload writer.
std::vector<std::string> CellClipboardSeeds();
// Aborts on a fault; returns when the item was refused or used.
void PasteCellClipboard(const uint8_t* data, size_t size, bool keepOptions);

} // namespace vzfuzz
