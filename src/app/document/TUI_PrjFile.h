#pragma once
// Descriptors of a project package: a zip archive with the project main-file
// extension, whose added files (a thumbnail, a template, favourite colours,
// ...) live in the folder "AddedFiles/" of the unpacked archive, each known by
// an id. The preview descriptor names the two files a preview shows.

#include "core/strings/UT_String.h"

#include <map>

class TUI_PrjFile {
public:
    TUI_PrjFile() = default;
    explicit TUI_PrjFile(const UT_String& packagePath) : m_packagePath(packagePath) {}
    virtual ~TUI_PrjFile() = default;
    TUI_PrjFile(const TUI_PrjFile&) = default;
    TUI_PrjFile& operator=(const TUI_PrjFile&) = default;

    const UT_String& PackagePath() const { return m_packagePath; }
    void SetPackagePath(const UT_String& path) { m_packagePath = path; }
    // Maps a file id to the file's name inside the added-files folder.
    void AddFile(const UT_String& id, const UT_String& fileName) { m_addedFiles[id] = fileName; }
    const std::map<UT_String, UT_String>& AddedFiles() const { return m_addedFiles; }

    // The package's unpack folder (reused while the package is unchanged).
    UT_String workingFolder() const;
    // The working folder's "AddedFiles/", made when missing; empty when it
    // cannot be made.
    UT_String addedFilesFolder() const;
    // The path of the added file with that id; false (path untouched) when
    // the package has no such file.
    bool GetFile(const UT_String& id, UT_String& path) const;
    // A project main file by its extension that exists as a regular file.
    virtual bool IsValid() const;

private:
    UT_String m_packagePath;
    std::map<UT_String, UT_String> m_addedFiles;
};

class TUI_PreviewPrjFile : public TUI_PrjFile {
public:
    using TUI_PrjFile::TUI_PrjFile;

    static const UT_String _kthumbnailId;  // "thumbnailFile"
    static const UT_String _ktemplateId;   // "templateFile"

    // Empty when the package has no template.
    UT_String templateFilePath() const;
    // The error picture's path when the package has no thumbnail.
    UT_String thumbnailFilePath() const;
    bool IsValid() const override;
};
