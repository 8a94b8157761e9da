/*
 * Turns the file ids of a project package into paths inside its unpacked folder. GetFile joins the
 * mapped name to addedFilesFolder, which in turn rests on workingFolder, so asking for a path can
 * create a folder.
 */
#include "app/document/TUI_PrjFile.h"

#include "core/cache/UT_UnzipMgr.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigCore.h"

const UT_String TUI_PreviewPrjFile::_kthumbnailId("thumbnailFile");
const UT_String TUI_PreviewPrjFile::_ktemplateId("templateFile");

UT_String TUI_PrjFile::workingFolder() const { return UT_UnzipMgr::GetInstance()->GetUnzipDir(m_packagePath, false); }

UT_String TUI_PrjFile::addedFilesFolder() const
{
    UT_String folder = workingFolder();
    if (folder.empty())
        return UT_String();
    folder += "AddedFiles";
    const PL_FileSpec spec(folder);
    // CreateFolder is tried only when the folder cannot be accessed.
    if (spec.TestAccess(false) != 0 && spec.CreateFolder() != 0)
        return UT_String();
    folder += "/";
    return folder;
}

bool TUI_PrjFile::GetFile(const UT_String& id, UT_String& path) const
{
    const auto it = m_addedFiles.find(id);
    if (it == m_addedFiles.end())
        return false;
    // The file itself is not looked for; a true result means that the id is mapped.
    path = addedFilesFolder() + it->second;
    return true;
}

bool TUI_PrjFile::IsValid() const
{
    const UT_ConfigCore* config = UT_CoreConfig::GetInstance();
    return config != nullptr && config->IsProjectFile(m_packagePath) && !m_packagePath.empty() &&
           PL_FileSpec(m_packagePath).IsFile();
}

UT_String TUI_PreviewPrjFile::templateFilePath() const
{
    UT_String path;
    if (!GetFile(_ktemplateId, path))
        path.clear();
    return path;
}

UT_String TUI_PreviewPrjFile::thumbnailFilePath() const
{
    UT_String path;
    if (!GetFile(_kthumbnailId, path))
        path = RM_CoreResource::RM_GetResourcePath(UT_String("icons/TemplateBrowserLib/large_error.png"));
    return path;
}

bool TUI_PreviewPrjFile::IsValid() const
{
    // A package without a thumbnail can still be valid, as the error picture's path stands in; one
    // without a template cannot.
    return TUI_PrjFile::IsValid() && !thumbnailFilePath().empty() && !templateFilePath().empty();
}
