#pragma once
// Removing a library from disk. A library may have been opened from any
// folder the user chose (Documents, say): only the files it names there go,
// each only when it resolves inside the folder without passing a link, and
// the folder itself only when nothing else is left in it.

#include <functional>

class TB_CatalogRootNode;
class TB_Node;

void TB_DeleteLibraryFiles(TB_CatalogRootNode* root);

// Gives up or takes write access to a global library, as the tree and the
// cover strip offer it: giving up asks first when the library has changes and
// then forgets the undo history (clearUndo); either way the library is
// reloaded from disk (reload gives the fresh copy) and the fresh copy owns the
// lock file. False when nothing was changed.
bool TB_ToggleLibraryLock(TB_CatalogRootNode* root, const std::function<void()>& clearUndo,
                          const std::function<TB_CatalogRootNode*()>& reload);

// False for a template whose elements hold a page: such a template cannot be
// imported into a vector drawing. Any other node is true.
bool TB_IsVectorDrawingTemplate(TB_Node* node);
