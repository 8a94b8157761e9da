// For programs built on the vector library alone (the ThreadSanitizer
// build): the SWF optimiser converts pencil lines through the drawing tools
// only when it flattens a group, which such a program never does.
#include "drawtools/convert/DT_PencilToBrush.h"

#include <cstdlib>

void DT_PencilToBrush::ConvertAllPencilsToBrushNoUndo(GR_VectorDrawingObj*, CGraphicOps*, GR_DrawingAccess*)
{
    std::abort();
}
