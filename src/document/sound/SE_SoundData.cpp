/*
 * Keeps one sound in two parts, its bytes in a framework object behind m_impl and its waveform
 * overview here, and moves both between memory and a folder. Opening only records a name and
 * folder; the first request for bytes or overview resolves that path and reads the file. Importing
 * detaches the sound from its folder until DoSave attaches it to one. Saves and deletions go
 * through the live save log, so files change their final names only when that save commits.
 * Without a registered factory m_impl stays null, and the methods here then act as if no bytes
 * were held.
 */
#include "document/sound/SE_SoundData.h"

#include "document/storage/DB_FileOperations.h"
#include "document/storage/DB_SaveLog.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <string>

SE_SoundDataImplIntrf::~SE_SoundDataImplIntrf() = default;
SE_SoundDataAbstrFactory::~SE_SoundDataAbstrFactory() = default;
SE_SoundDataAbstrFactory* SE_SoundDataAbstrFactory::m_impl = nullptr;

namespace {

constexpr char kBinarySignature[] = "BINW";
constexpr char kTextSignature[] = "TXTW";

// Cuts at the last dot only: "take.2.wav" gives "take.2", and a name without a dot comes back
// whole.
UT_String withoutLastDot(const UT_String& name)
{
    const size_t dot = name.rfind(static_cast<unsigned short>('.'));
    return dot == UT_String::npos ? name : name.substr(0, dot);
}

// folder/name whether or not the folder exists yet.
PL_FileSpec inFolder(const PL_FileSpec& folder, const UT_String& name)
{
    return PL_FileSpec(folder.GetFilePath() + "/" + name);
}

// Writes bytes as "<target>.new" and queues its rename in the live save;
// without a save the temporary is renamed at once. The write is checked to
// the disk; a failure marks the live save failed.
bool writeBeside(const PL_FileSpec& target, const std::string& bytes)
{
    DB_FileOperations& ops = DB_FileOperations::Current();
    if (DB_SaveLog* log = DB_SaveLog::GetLive()) {
        // The entry is queued before the write, so the log already knows the temporary if the
        // write breaks off half way.
        const PL_FileSpec temporary = log->AddNewFileEntry(target);
        if (ops.WriteFile(temporary, bytes) != 0) {
            DB_SaveLog::NoteWriteFailure(temporary);
            log->SetFailed(true);
            return false;
        }
        return true;
    }
    // With no save to commit the rename, the bytes still go to a temporary first, so a failed
    // write never leaves a partial file under the target's name.
    PL_FileSpec temporary(target);
    temporary.AddExtension(UT_String("new"));
    if (ops.WriteFile(temporary, bytes) != 0) {
        ops.Delete(temporary);
        return false;
    }
    if (ops.Rename(temporary, target.GetName(true)) != 0) {
        ops.Delete(temporary);
        return false;
    }
    return true;
}

void failLiveSave()
{
    if (DB_SaveLog* log = DB_SaveLog::GetLive())
        log->SetFailed(true);
}

// The whole content of a file, false when it cannot be read.
bool readAll(const PL_FileSpec& file, std::string& out)
{
    FILE* f = file.get_fs("rb");
    if (!f)
        return false;
    out.clear();
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.append(chunk, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before fclose.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

SE_SoundData::SE_SoundData()
{
    // The factory is consulted only here, so a sound built before one is registered stays without
    // an implementation object.
    if (SE_SoundDataAbstrFactory::m_impl)
        m_impl.reset(SE_SoundDataAbstrFactory::m_impl->CreateSoundData());
}

SE_SoundData::~SE_SoundData()
{
    if (m_scratch.IsValid())
        m_scratch.Delete();
}

bool SE_SoundData::GetSoundFormat(SoundFormat& format) const
{
    format = m_format;
    return m_formatKnown;
}

void SE_SoundData::SetSoundFormat(const SoundFormat& format)
{
    m_format = format;
    m_formatKnown = true;
}

bool SE_SoundData::GetFileSpec(PL_FileSpec& file) const
{
    if (!m_inFolder)
        return false;
    file = inFolder(m_folder, m_name);
    return true;
}

UT_String SE_SoundData::GetExtension() const
{
    const size_t dot = m_name.rfind(static_cast<unsigned short>('.'));
    return dot == UT_String::npos ? UT_String() : m_name.substr(dot + 1);
}

UT_String SE_SoundData::GetWffFileName() const { return withoutLastDot(m_name) + ".wff"; }

char** SE_SoundData::GetSoundDataHandle(unsigned long& size)
{
    size = 0;
    if (!m_impl)
        return nullptr;
    // Reads only when no block is held, the sound has a folder and no earlier read failed; the
    // failed flag keeps a missing file from being tried again on each call.
    if (!m_impl->GetHandle() && m_inFolder && !m_impl->IsReadFailed()) {
        PL_FileSpec file;
        // A name that would leave the folder is never read.
        if (ResolveInFolder(m_folder, m_name, file))
            m_impl->ReadFile(file);
    }
    char** handle = m_impl->GetHandle();
    if (!handle)
        return nullptr;
    size = m_impl->GetDataSize();
    return handle;
}

char* SE_SoundData::GetSoundDataPtr(unsigned long& size)
{
    char** handle = GetSoundDataHandle(size);
    if (!handle)
        return nullptr;
    // The block is relocatable, so it is locked before its address is taken. Each non-null result
    // needs a matching UnlockData once the caller is done with the pointer.
    m_impl->LockData(handle);
    return *handle;
}

void SE_SoundData::LockData()
{
    if (m_impl)
        m_impl->LockData();
}

void SE_SoundData::UnlockData()
{
    if (m_impl)
        m_impl->UnlockData();
}

void SE_SoundData::AddData(const char* bytes, unsigned long size)
{
    if (m_impl)
        m_impl->AddData(bytes, size);
}

bool SE_SoundData::IsSameSound(const char* bytes, unsigned long size)
{
    unsigned long mine = 0;
    const char* data = GetSoundDataPtr(mine);
    // Lengths are compared first, so memcmp never runs past either buffer. A sound without bytes
    // reports length 0 and therefore equals an empty input, even with null pointers.
    const bool same = mine == size && (size == 0 || (data && bytes && std::memcmp(data, bytes, size) == 0));
    if (data)
        UnlockData();
    return same;
}

void SE_SoundData::SetScratchFile(const PL_FileSpec& file)
{
    // Setting the same scratch file again must not delete it, hence the comparison; a different
    // file replaces and deletes the old one.
    if (m_scratch.IsValid() && m_scratch != file)
        m_scratch.Delete();
    m_scratch = file;
}

bool SE_SoundData::ImportFile_priv(const PL_FileSpec& file, const UT_String& name)
{
    // Cleared before the import is tried, so the sound is detached from its folder even when the
    // import fails; the name changes only on success.
    m_inFolder = false;
    if (!m_impl || !m_impl->ImportFile_priv(file))
        return false;
    m_name = name;
    return true;
}

bool SE_SoundData::ImportFile_priv(const char* bytes, unsigned long size, const UT_String& name)
{
    m_inFolder = false;
    const bool ok = m_impl && m_impl->ImportFile_priv(bytes, size);
    m_name = name;
    // The held overview belonged to the previous bytes. It is dropped, and the name replaced,
    // whether or not the import succeeded.
    m_overview.reset();
    return ok;
}

bool SE_SoundData::OpenFile_priv(const UT_String& name, const PL_FileSpec& folder)
{
    m_inFolder = true;
    m_name = name;
    m_folder = folder;
    if (m_impl)
        m_impl->OpenFile_priv(name, folder);
    return true;
}

void SE_SoundData::SetWFFData(SE_WaveForm* overview) { m_overview.reset(overview); }

SE_WaveForm* SE_SoundData::LoadWFFData()
{
    // An overview already held wins over the file, so one set through SetWFFData is not replaced
    // by a read.
    if (m_overview || !m_inFolder || (m_impl && m_impl->IsReadFailed()))
        return m_overview.get();
    PL_FileSpec file;
    if (!ResolveInFolder(m_folder, GetWffFileName(), file))
        return nullptr;
    if (file.TestAccess(false) != 0 || file.GetFileLength() == 0)
        return nullptr;
    if (FILE* f = file.get_fs("rb")) {
        m_overview.reset(ReadWaveForm(f));
        std::fclose(f);
    }
    return m_overview.get();
}

SE_WaveForm* SE_SoundData::ReadWaveForm(FILE* file)
{
    if (!file)
        return nullptr;
    char signature[4];
    if (std::fread(signature, 1, 4, file) != 4)
        return nullptr;
    auto overview = std::make_unique<SE_WaveForm>();
    if (std::memcmp(signature, kBinarySignature, 4) == 0) {
        signed char pair[2];
        // A lone last byte is ignored: 7 bytes after the signature give 3 pairs.
        while (std::fread(pair, 1, 2, file) == 2)
            overview->emplace_back(static_cast<char>(pair[0]), static_cast<char>(pair[1]));
        return overview.release();
    }
    if (std::memcmp(signature, kTextSignature, 4) == 0) {
        // Pairs up to the end or to the first text that is not a number.
        int first = 0, second = 0;
        // Keeping the low byte makes values outside a byte wrap: 300 is stored as 44.
        while (std::fscanf(file, "%i%i", &first, &second) == 2)
            overview->emplace_back(static_cast<char>(first & 0xFF), static_cast<char>(second & 0xFF));
        return overview.release();
    }
    return nullptr;
}

bool SE_SoundData::WriteWaveForm(FILE* file) const
{
    if (!file)
        return false;
    if (std::fwrite(kBinarySignature, 1, 4, file) != 4)
        return false;
    if (m_overview) {
        for (const auto& [a, b] : *m_overview) {
            const char pair[2] = {a, b};
            if (std::fwrite(pair, 1, 2, file) != 2)
                return false;
        }
    }
    // Buffered bytes may fail only when they reach the file, so the flush decides the result.
    // Without an overview just the 4 signature bytes are written.
    return std::fflush(file) == 0;
}

bool SE_SoundData::DoSave(const PL_FileSpec& folder)
{
    PL_FileSpec soundFile, wffFile;
    // Both names are resolved before anything changes, so a refused name leaves the folder and the
    // queued files untouched.
    if (!ResolveInFolder(folder, m_name, soundFile) || !ResolveInFolder(folder, GetWffFileName(), wffFile)) {
        failLiveSave();
        return false;
    }
    // Saved into another folder (a project saved under a new name): the
    // bytes come from the old file before the folder changes.
    unsigned long size = 0;
    if (!soundFile.IsFile())
        GetSoundDataHandle(size);
    m_folder = folder;
    m_inFolder = true;

    bool ok = true;
    // Bytes held (imported, pasted, or read since): compared with a file
    // found under the name, which is never taken for the sound by its name
    // alone. Without bytes the sound is the folder's own file.
    char* bytes = m_impl && m_impl->GetHandle() ? GetSoundDataPtr(size) : nullptr;
    if (soundFile.IsFile()) {
        if (bytes) {
            std::string existing;
            // A file of the same length and content counts as already saved and is left alone; an
            // unreadable or different one fails the save.
            if (!readAll(soundFile, existing) || existing.size() != size ||
                (size > 0 && std::memcmp(existing.data(), bytes, size) != 0)) {
                failLiveSave();
                ok = false;
            }
        }
    } else if (bytes && size > 0) {
        ok = writeBeside(soundFile, std::string(bytes, size));
    }
    // Pairs with the lock taken by GetSoundDataPtr, after the last use of the bytes.
    if (bytes)
        UnlockData();

    // The overview is written only once the sound itself is settled, and an overview file already
    // present is kept without being compared.
    if (ok && m_overview && !wffFile.IsFile()) {
        std::string data(kBinarySignature, 4);
        for (const auto& [a, b] : *m_overview) {
            data.push_back(a);
            data.push_back(b);
        }
        ok = writeBeside(wffFile, data);
    }
    return ok;
}

bool SE_SoundData::RemoveFile(const PL_FileSpec& folder)
{
    if (!m_inFolder)
        return true;
    PL_FileSpec soundFile, wffFile;
    if (!ResolveInFolder(folder, m_name, soundFile) || !soundFile.IsFile())
        return false;
    // Deletion exists only as an entry of a live save; without one nothing is removed and the call
    // returns false.
    DB_SaveLog* log = DB_SaveLog::GetLive();
    if (!log)
        return false;
    log->AddDeleteFileEntry(soundFile);
    // A missing overview file is no failure, since the sound file alone decides the result.
    if (ResolveInFolder(folder, GetWffFileName(), wffFile) && wffFile.IsFile())
        log->AddDeleteFileEntry(wffFile);
    return true;
}

bool SE_SoundData::IsPlainFileName(const UT_String& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned short c : name)
        if (c == 0 || c == '/' || c == '\\')
            return false;
    return true;
}

bool SE_SoundData::ResolveInFolder(const PL_FileSpec& folder, const UT_String& name, PL_FileSpec& file)
{
    if (!folder.IsValid() || !IsPlainFileName(name))
        return false;
    PL_FileSpec candidate = inFolder(folder, name);
    const QFileInfo info(candidate.GetFilePath().ToQString());
    // exists() follows links and is false for a dangling one, so isSymLink is asked too; such a
    // link has an empty canonical path and is refused below.
    if (info.exists() || info.isSymLink()) {
        // A link may point anywhere: follow it and require the folder.
        const QString real = info.canonicalFilePath();
        const QString base = QDir(folder.GetFilePath().ToQString()).canonicalPath();
        // Both sides are canonical, so a folder itself reached through a link still matches. A
        // link "a.wav" leading to "/other/a.wav" has the parent "/other" and is refused.
        if (real.isEmpty() || base.isEmpty() || QFileInfo(real).absolutePath() != base)
            return false;
    }
    // A path that does not exist yet passes on its plain name alone, which lets DoSave resolve
    // files it is about to create.
    file = candidate;
    return true;
}
