#pragma once
// The file a library item is imported from. Readers of images and movies
// take a path: an item whose bytes are held only in memory (a library never
// saved, or an item brought back by undo) is written to a private copy first.

#include "core/platform/PL_FileSpecs.h"

#include <memory>

class QTemporaryDir;
class TB_TemplateNode;

// The file the item stores when it exists, else a copy of its bytes in a new
// private folder put in folder (the copy goes with it: keep folder until the
// import has read the file). Invalid when the item has neither.
PL_FileSpec TB_ItemFile(const TB_TemplateNode& node, std::unique_ptr<QTemporaryDir>& folder);
