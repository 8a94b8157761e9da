#pragma once
// Puts the rows of the grabber (1), zoom (24) and rotate (25) tools into the
// tool table of every element kind (vector and page, bitmap, sound, media
// link). Done when the library loads; call it again after something emptied
// the table.
void DT_AddViewToolRows();
