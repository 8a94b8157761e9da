#pragma once
// The one entry point for open and save dialogs. Each dialog key remembers
// the folder the user last chose (preference group "UserFilePath"); filters
// are cleaned; save names are checked and an existing file is confirmed by
// our own question; several chosen files come back grouped by name prefix
// and ordered by their number, the way image sequences are numbered.
// Dialogs are the toolkit's own (non-native) file dialogs.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <vector>

class QWidget;

class GUT_FileDialog {
public:
    // True exactly while one of the dialogs is open (shortcuts are refused then).
    static bool g_inFileDialog;

    // The chosen files (at most one without multiple), empty when cancelled.
    static std::vector<PL_FileSpec> GetOpenFileName(bool multiple, const PL_FileSpec& defaultFolder,
                                                    const UT_String& filter, QWidget* parent, const char* key,
                                                    const UT_String& caption);
    // The file to save, an empty specification when cancelled. extension
    // replaces the typed one (an empty one removes it).
    static PL_FileSpec GetSaveAsFileName(const PL_FileSpec& defaultFolder, const UT_String& defaultName,
                                         const UT_String& filter, const UT_String& extension, QWidget* parent,
                                         const char* key, const UT_String& caption);

    // Every "-" becomes a space and every é an e.
    static UT_String CleanFilter(const UT_String& filter);
    // Files grouped by prefix (prefixes in code-unit order), each group by number.
    static std::vector<PL_FileSpec> GroupAndOrder(const std::vector<PL_FileSpec>& files);
};

PL_FileSpec GUT_GetUserFilePath(const char* key, const PL_FileSpec& defaultFolder);
void GUT_SetUserFilePath(const char* key, const PL_FileSpec& folder);

// The name parts of a file: "walk012.png" gives prefix "walk" and number
// "012"; "walk.png" prefix "walk"; "0007.png" prefix "0007". Only the file
// name counts, never the folders. Always true.
bool ExtractParts(const PL_FileSpec& file, UT_String& prefix, UT_String& number);
// Order inside a group: by number (a missing number is 0).
bool _FileLess(const PL_FileSpec& a, const PL_FileSpec& b);

// A prefix and the files that share it, in selection order.
class UT_FileList {
public:
    UT_FileList(const UT_String& prefix, const PL_FileSpec& first) : m_prefix(prefix), m_files{first} {}
    void Add(const PL_FileSpec& file) { m_files.push_back(file); }
    const UT_String& Prefix() const { return m_prefix; }
    // The files sorted with _FileLess.
    std::vector<PL_FileSpec> Vectorize() const;

private:
    UT_String m_prefix;
    std::vector<PL_FileSpec> m_files;
};
