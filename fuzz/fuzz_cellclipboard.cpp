// The exposure sheet's cell clipboard item pasted with the sheet's own
// options (Paste in the sheet): see FuzzCellClipboard.cpp.
//
// Input: the bytes under the format (the marker 1, then the payload stream).
#include "FuzzCellClipboard.h"
#include "FuzzSupport.h"

std::vector<std::string> FuzzSeeds() { return vzfuzz::CellClipboardSeeds(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vzfuzz::PasteCellClipboard(data, size, false);
    return 0;
}
