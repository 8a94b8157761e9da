#pragma once
// The one rule by which an undoable command gives back its scene: before it
// runs on undo or redo, the scene it was made in becomes current again. The
// document's commands and the GUI's command context both follow it.

#include "core/base/AS_DopeSheetId.h"

// Makes the scene current in the open project and tells the document
// channel, only when it is not current already. Nothing without a project,
// and nothing is told when no scene of that id can be made current.
void AS_RestoreCommandScene(AS_DopeSheetId scene);

// The current scene of the open project; -1 when there is none.
AS_DopeSheetId AS_CurrentCommandScene();
