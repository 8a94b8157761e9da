#pragma once
// Removing a library from disk. A library may have been opened from any
// folder the user chose (Documents, say): only the files it names there go,
// each only when it resolves inside the folder without passing a link, and
// the folder itself only when nothing else is left in it.

class TB_CatalogRootNode;

void TB_DeleteLibraryFiles(TB_CatalogRootNode* root);
