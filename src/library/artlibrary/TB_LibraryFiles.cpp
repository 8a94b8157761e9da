/*
 * Removes a library's files from disk, switches its write access, and tests whether a template
 * suits a vector drawing. Deletion gathers the paths the library reports and passes them through
 * one containment check, then tries the folder last, once its files and lock are gone. The access
 * switch works on the old root until the caller's reload callback hands over a new one, and from
 * then on touches only the new one. File-system errors go into error codes, so a failed removal is
 * silent and leaves the item in place.
 */
#include "library/artlibrary/TB_LibraryFiles.h"

#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "core/store/CPersistentType.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "vector/pages/GR_PageObj.h"

#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Removes path when it names a regular file lying inside folder (no link
// followed on the way, none removed).
void RemoveInside(const fs::path& folder, const fs::path& path)
{
    std::error_code ec;
    const fs::path base = folder.lexically_normal();
    // Relative names are taken from the library folder, and ".." is folded away as text without
    // touching the disk. With base /lib, "a/../b.png" becomes /lib/b.png, while "../b.png" becomes
    // /b.png, whose relative form starts with ".." and is refused below.
    const fs::path norm = (path.is_absolute() ? path : base / path).lexically_normal();
    const fs::path rel = norm.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..")
        return;
    fs::path walk = base;
    for (const fs::path& part : rel) {
        walk /= part;
        if (fs::is_symlink(fs::symlink_status(walk, ec)))
            return;
    }
    // A path equal to the folder itself gives "." and gets this far, but a directory is not a
    // regular file, so it stays.
    if (fs::is_regular_file(fs::symlink_status(norm, ec)))
        fs::remove(norm, ec);
}

} // namespace

void TB_DeleteLibraryFiles(TB_CatalogRootNode* root)
{
    PL_FileSpec folderSpec;
    if (!root || !root->GetTemplateFolder(folderSpec))
        return;
    const fs::path folder(folderSpec.GetUTF8Path());
    if (folder.empty())
        return;
    std::set<UT_String> paths;
    root->GetAllSavePath(paths);
    for (const UT_String& path : paths)
        if (!path.empty())
            RemoveInside(folder, fs::path(path.utf8()));
    RemoveInside(folder, fs::path(root->GetSavePath().utf8()));
    // A lock file this copy holds goes with the library.
    if (root->HoldsLockFile())
        root->Lock(true);
    std::error_code ec;
    // Subfolders are never removed, so one left behind keeps the folder too.
    if (!fs::is_symlink(fs::symlink_status(folder, ec)) && fs::is_directory(folder, ec) && fs::is_empty(folder, ec))
        fs::remove(folder, ec);
}

bool TB_ToggleLibraryLock(TB_CatalogRootNode* root, const std::function<void()>& clearUndo,
                          const std::function<TB_CatalogRootNode*()>& reload)
{
    if (!root)
        return false;
    // A locked library means the user is asking for write access, so Lock(!taking) below unlocks
    // it; otherwise it locks it.
    const bool taking = root->IsLocked();
    if (!taking) {
        if (root->IsSomethingModified() &&
            UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
                          UT_LoadString("Any changes done to this library will not be saved. The original version "
                                        "will be reloaded from the disk.\nDo you want to release all rights to "
                                        "modify this library?"),
                          UT_LoadString("Yes"), UT_LoadString("No"), UT_String()) != 1)
            return false;
        clearUndo();
    }
    if (!root->Lock(!taking)) {
        UT_WarningMessage(UT_LoadString("Cannot obtain write access on this library"));
        return false;
    }
    // The fresh copy takes the lock file over: the old one lets it go first.
    if (taking)
        root->Lock(true);
    TB_CatalogRootNode* fresh = reload();
    // Still true without a fresh copy, because the old root's lock state has already been changed.
    if (!fresh)
        return true;
    // The fresh copy may come back in either state: it is set read-only
    // first, so taking write access always creates its own lock file.
    fresh->Lock(true);
    if (taking && !fresh->Lock(false))
        UT_WarningMessage(UT_LoadString("Cannot obtain write access on this library"));
    return true;
}

bool TB_IsVectorDrawingTemplate(TB_Node* node)
{
    // A null node also fails this cast and so counts as importable.
    auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(node);
    if (!templ)
        return true;
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragBmpList> bitmaps;
    int version = 0;
    templ->GetDragLevelList(levels, descriptors, bitmaps, version);
    unsigned short pageType = 0;
    if (!CTypeInfoRepository::FindTypeId(typeid(GR_PageObj), pageType))
        return true;
    return !DD_DragUtilCmd::ContainsObjectWithTypeID(pageType, levels.get(), descriptors.get());
}
