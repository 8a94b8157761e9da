#pragma once
// The one name of a file or folder: an absolute POSIX path held as UTF-16 with
// "/" as separator and no trailing "/". The empty path names nothing.
//
// Operations returning int give 0 on success, -1 when the file spec itself or an
// argument is refused, otherwise the system error (errno). None of them throws
// (SavableID growth may throw std::bad_alloc).

#include "core/strings/UT_String.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>

#include <QUrl>

#include <dirent.h>

class PL_FileSpec_iterator;
class UT_Progress;

class PL_FileSpec {
public:
    // Finds the same item again later. It holds the item's absolute path and,
    // when made against a base folder, its path relative to that folder, so a
    // folder moved together with its content is still found.
    class SavableID {
    public:
        SavableID();
        ~SavableID();
        SavableID(const SavableID& other);
        SavableID& operator=(const SavableID& other);

        void resize(uint32_t length);                 // std::bad_alloc when memory runs out
        void assign(const void* bytes, uint32_t length);
        const unsigned char* data() const { return m_bytes; }
        unsigned char* data() { return m_bytes; }
        uint32_t size() const { return m_length; }
        bool empty() const { return m_length == 0; }
        bool operator==(const SavableID& other) const;

    private:
        unsigned char* m_bytes; // always m_length + 1 bytes, the last one 0
        uint32_t m_length;
    };

    enum SpecialFolderType {
        kTemporaryFile = 1,  // a new temporary file, created empty (0600)
        kUserFolder = 2,     // the desktop
        kDocumentsFolder = 3,
        kPicturesFolder = 4,
        kMusicFolder = 5,
        kMoviesFolder = 6
    };

    using iterator = PL_FileSpec_iterator;
    using const_iterator = PL_FileSpec_iterator;

    PL_FileSpec() = default;
    explicit PL_FileSpec(const UT_String& path) { IFileSpec(path); }
    PL_FileSpec(const PL_FileSpec&) = default;
    PL_FileSpec(PL_FileSpec&&) noexcept = default;
    PL_FileSpec& operator=(const PL_FileSpec&) = default;
    PL_FileSpec& operator=(PL_FileSpec&&) noexcept = default;

    int IFileSpec(const UT_String& path);
    int IFileSpec(const PL_FileSpec& other);
    void IFileSpec();
    int IFileSpec(SpecialFolderType type);
    int IFileSpec(const SavableID& id, const PL_FileSpec* base);

    int InitUserFolder() { return IFileSpec(kUserFolder); }
    int InitUserDocumentsFolder() { return IFileSpec(kDocumentsFolder); }
    int InitUserPicturesFolder() { return IFileSpec(kPicturesFolder); }
    int InitUserMusicFolder() { return IFileSpec(kMusicFolder); }
    int InitUserMoviesFolder() { return IFileSpec(kMoviesFolder); }

    // Names and paths.
    const UT_String& GetFilePath() const { return m_path; }
    bool IsValid() const { return !m_path.empty(); }
    UT_String GetName(bool withExtension) const;
    UT_String GetExtension() const;
    bool HasExtension(const UT_String& ext) const;
    bool HasExtensionInList(const UT_String& list) const; // ";"-separated, case ignored
    int SetExtension(const UT_String& ext);
    int AddExtension(const UT_String& ext);
    int Add(const UT_String& name);
    // As Add, for a spec the caller knows to be a folder: the name is
    // checked, the disk is not asked (a save names thousands of files in
    // one folder).
    int AddToFolder(const UT_String& name);
    int Up();
    // The path as the file system spells it (UTF-8); empty when it cannot be
    // expressed (no path, an embedded NUL, longer than the system allows).
    std::string GetUTF8Path() const;
    QUrl GetUrl() const;
    UT_String GetDisplayName() const;
    UT_String GetDisplayFilePath(bool displayNames) const;

    // Tests.
    bool IsFile() const;
    bool IsFolder() const;
    int TestAccess(bool write) const;
    uint32_t GetFileLength() const;
    int GetFileTime(long& statusChange, long& modification) const;
    bool IsBundle() const;

    // File operations.
    int CreateFolder() const;        // missing parents too; the umask decides the mode
    int CreatePrivateFolder() const; // as CreateFolder, the last folder 0700
    int Delete() const;
    int Move(const PL_FileSpec& destination) const;
    int Copy(const PL_FileSpec& destination) const;
    int Rename(const UT_String& newName) const;
    bool MakeBundle();
    FILE* get_fs(const char* mode) const;
    bool get_fstream(std::ifstream& stream, std::ios_base::openmode mode = std::ios_base::in) const;
    bool get_fstream(std::ofstream& stream, std::ios_base::openmode mode = std::ios_base::out) const;
    bool get_fstream(std::fstream& stream,
                     std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out) const;
    static bool copyDirectoryContent(const PL_FileSpec& source, const PL_FileSpec& destination,
                                     UT_Progress* progress);
    int GetSavableID(SavableID& id, const PL_FileSpec* base) const;

    // Iteration over the entries of a folder ("." and ".." excluded).
    PL_FileSpec_iterator begin() const;
    PL_FileSpec_iterator end() const;

    bool operator<(const PL_FileSpec& other) const { return m_path < other.m_path; }
    bool operator==(const PL_FileSpec& other) const { return m_path == other.m_path; }
    bool operator!=(const PL_FileSpec& other) const { return m_path != other.m_path; }

    // The per-user private folder under the XDG cache folder ("Vorl Zask
    // Animation") that holds the temporary-file folder; created 0700 on demand.
    static PL_FileSpec PrivateCacheRoot();
    // Tests point the private root elsewhere; the empty specification restores
    // the default. The temporary folder is resolved anew (names from 1 again).
    static void SetPrivateCacheRoot(const PL_FileSpec& root);
    // The process's temporary folder (empty before the first temporary file).
    static PL_FileSpec TemporaryFolder();
    // Extensions of folders that count as packages (compared ignoring case).
    static bool IsPackageExtension(const UT_String& ext);

private:
    int nativePath(std::string& out) const;
    int makeTemporaryFile();

    UT_String m_path;
};

class PL_FileSpec_iterator {
public:
    PL_FileSpec_iterator() = default;
    explicit PL_FileSpec_iterator(const PL_FileSpec& folder);
    PL_FileSpec_iterator(const PL_FileSpec_iterator& other);
    PL_FileSpec_iterator(PL_FileSpec_iterator&& other) noexcept;
    PL_FileSpec_iterator& operator=(const PL_FileSpec_iterator& other);
    PL_FileSpec_iterator& operator=(PL_FileSpec_iterator&& other) noexcept;
    ~PL_FileSpec_iterator();

    PL_FileSpec_iterator& operator++();
    const PL_FileSpec& operator*() const { return m_current; }
    const PL_FileSpec* operator->() const { return &m_current; }
    // Two end iterators are equal; an open iterator equals no other iterator.
    bool operator==(const PL_FileSpec_iterator& other) const { return !m_dir && !other.m_dir; }
    bool operator!=(const PL_FileSpec_iterator& other) const { return !(*this == other); }

private:
    void close();
    void readNext();

    PL_FileSpec m_current;
    std::string m_folder; // native path with one trailing "/"
    DIR* m_dir = nullptr;
};

// True when the item (and, with recursive, everything in a folder) can be
// deleted by this process; refused items are added to the set when given.
bool CanDeleteFile(const PL_FileSpec& item, bool recursive, std::set<PL_FileSpec>* refused);
// A name typed by the user: shorter than 256 units, none of \ / : * ? " < > |.
bool ValidateVZSName(const UT_String& name);
bool ValidateFileName(const UT_String& name);
