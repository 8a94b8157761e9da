#include "document/storage/DB_FileIO.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_File.h"
#include "document/storage/DB_SaveLog.h"
#include "document/storage/TB_VersionSupport.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

DB_FileIO::CurrentSceneSource s_sceneSource = nullptr;

// The version text is a handful of digits; anything longer is damage.
constexpr unsigned kVersionTextBytes = 16;

[[noreturn]] void throwInvalid(const UT_String& name)
{
    throw DB_Exception(UT_FormatMessage(DB_Translate("%S is not a valid Vorl Zask Studio file.").c_str(), name.c_str()));
}

[[noreturn]] void throwUnsupported(const UT_String& name)
{
    throw DB_Exception(UT_FormatMessage(DB_Translate("%S is not a supported version").c_str(), name.c_str()));
}

// Leading decimal digits; none give 0.
int leadingNumber(const char* text)
{
    long long value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 1000000000)
            return 1000000000;
    }
    return static_cast<int>(value);
}

// Writes with a store over the created file; every failure (write, flush or
// close) throws, and a failed temporary fails its save.
template <class Body>
void storeInto(const PL_FileSpec& spec, Body&& body)
{
    DB_File file;
    if (!file.CreateForOutput(spec)) {
        // Say why the file could not be made (a folder the user may not
        // write, say), not that it is a bad file.
        const int error = errno;
        DB_SaveLog::NoteWriteFailure(spec);
        PL_FileSpec folder(spec);
        folder.Up();
        throw DB_Exception(UT_FormatMessage(DB_Translate("%S could not be written in the folder %S: %S.").c_str(),
                                            spec.GetName(true).c_str(), folder.GetDisplayFilePath(true).c_str(),
                                            UT_String(QString::fromLocal8Bit(std::strerror(error))).c_str()));
    }
    try {
        {
            CPersistentStore store(&file);
            body(store);
        }
        if (!file.Close())
            throw DB_Exception(DB_Translate("Unable to write to file"));
    } catch (...) {
        file.Close();
        DB_SaveLog::NoteWriteFailure(spec);
        throw;
    }
}

} // namespace

void DB_FileIO::SetCurrentSceneSource(CurrentSceneSource source) { s_sceneSource = source; }

AS_DopeSheetId DB_FileIO::CurrentSceneId() { return s_sceneSource ? s_sceneSource() : AS_DopeSheetId(-1); }

void DB_FileIO::WriteHeader(CPersistentStore& store, FileType type)
{
    store.WriteStringNull(kSignature);
    store.WriteStringNull(std::to_string(store.GetFileVersion()).c_str());
    store << static_cast<int>(type);
    store << static_cast<unsigned char>(1);
}

void DB_FileIO::ParseHeader(CPersistentStore& store, FileType type)
{
    const UT_String name = store.GetStreamName();
    char signature[kSignatureBytes] = {};
    if (!store.ReadStringNull(signature, kSignatureBytes))
        throwInvalid(name);
    char versionText[kVersionTextBytes] = {};
    if (!store.ReadStringNull(versionText, kVersionTextBytes))
        throwInvalid(name);
    int storedType = 0;
    store >> storedType;
    const int version = leadingNumber(versionText);
    store.SetFileVersion(version);
    if (std::strcmp(signature, kSignature) != 0 || storedType != type)
        throwInvalid(name);
    if (!IsVersionSupported(version))
        throwUnsupported(name);
    if (version == 30 || version == 31) {
        store.SetSystem(true);
    } else {
        unsigned char flag = 0;
        store >> flag;
        store.SetSystem(flag == 1);
    }
}

void DB_FileIO::StoreFile(const PL_FileSpec& spec, CPersistentObjBase* object, FileType type,
                          CM_PaletteList* palettes)
{
    storeInto(spec, [&](CPersistentStore& store) {
        store.SetColorContext(palettes, CurrentSceneId());
        WriteHeader(store, type);
        object->Store(store);
    });
}

void DB_FileIO::LoadFile(const PL_FileSpec& spec, CPersistentObjBase* object, FileType type,
                         CM_PaletteList* palettes)
{
    // A save of this folder that was interrupted is completed (or undone)
    // before the main file is read. One that can be neither leaves the
    // project unopened: read now it would be a mix of the old and the new.
    PL_FileSpec folder(spec);
    UT_String failure;
    if (folder.Up() == 0 && !DB_SaveLog::Recover(folder, spec, &failure))
        throw DB_Exception(UT_FormatMessage(
            DB_Translate("%1$S cannot be opened: its last save was interrupted and can be neither completed nor "
                         "undone. %2$S")
                .c_str(),
            spec.GetName(true).c_str(), failure.c_str()));

    DB_File file;
    if (!file.OpenForInput(spec))
        throw DB_Exception(UT_FormatMessage(DB_Translate("%S is read-only").c_str(), spec.GetName(true).c_str()));
    CPersistentStore store(&file);
    store.SetColorContext(palettes, -1);
    ParseHeader(store, type);
    object->Load(store);
}

void DB_FileIO::StoreTaggedFile(const PL_FileSpec& spec, CPersistentObjBase* object, FileType type,
                                const AS_DopeSheetId& scene, CM_PaletteList* palettes, int version)
{
    storeInto(spec, [&](CPersistentStore& store) {
        if (version != 0)
            store.SetFileVersion(version);
        store.SetColorContext(palettes, scene);
        WriteHeader(store, type);
        if (!store.StoreObject(object))
            throw DB_Exception(DB_Translate("Unable to write to file"));
    });
}

void DB_FileIO::LoadTaggedFile(const PL_FileSpec& spec, CPersistentObjBase* object, FileType type,
                               CM_PaletteList* palettes)
{
    DB_File file;
    if (!file.OpenForInput(spec))
        throwInvalid(spec.GetName(true));
    CPersistentStore store(&file);
    if (palettes)
        store.SetColorContext(palettes, CurrentSceneId());
    ParseHeader(store, type);
    store.LoadObject(object);
}

void DB_FileIO::StoreDynamicFile(const PL_FileSpec& spec, CPersistentObjBase* object, FileType type)
{
    storeInto(spec, [&](CPersistentStore& store) {
        WriteHeader(store, type);
        if (!store.StoreObject(object))
            throw DB_Exception(DB_Translate("Unable to write to file"));
    });
}

CPersistentObjBase* DB_FileIO::LoadDynamicFile(const PL_FileSpec& spec, FileType type)
{
    // A library saved in its own folder: a save of it that was interrupted
    // is completed (or undone) first, as a project's is. The folder may be
    // one of the user's own, so only the catalog's own strays are cleared.
    PL_FileSpec folder(spec);
    UT_String failure;
    if (folder.Up() == 0 && !DB_SaveLog::Recover(folder, spec, &failure, false))
        throw DB_Exception(UT_FormatMessage(
            DB_Translate("%1$S cannot be opened: its last save was interrupted and can be neither completed nor "
                         "undone. %2$S")
                .c_str(),
            spec.GetName(true).c_str(), failure.c_str()));

    DB_File file;
    if (!file.OpenForInput(spec))
        throwInvalid(spec.GetName(true));
    CPersistentStore store(&file);
    ParseHeader(store, type);
    return store.LoadDynamic();
}
