#pragma once
// Puts the rows of the pencil (11), line (8), rectangle (16), ellipse (5)
// and dropper (13) into the tool table of vector elements. Done when the
// library loads; call it again after something emptied the table.
void DT_AddPenShapeAndPickToolRows();
