// The exposure sheet's cell clipboard item pasted keeping the options it
// carries (the element paste of the scene views, the timeline's Paste
// Special): see FuzzCellClipboard.cpp.
//
// Input: the bytes under the format (the marker 1, then the payload stream).
#include "FuzzCellClipboard.h"
#include "FuzzSupport.h"

std::vector<std::string> FuzzSeeds() { return vzfuzz::CellClipboardSeeds(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vzfuzz::PasteCellClipboard(data, size, true);
    return 0;
}
