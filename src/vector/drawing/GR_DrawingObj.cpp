/*
 * Marks a drawing changed, restamping it before its parent counter.
 */
#include "vector/drawing/GR_DrawingObj.h"

void GR_DrawingObj::UpdateModificationFlags()
{
    m_modified = true;
    m_modif.Update();
    // Null unless a parent counter was set.
    if (m_parent)
        m_parent->Update();
}
