/*
 * Keeps one list of shared sound data and answers requests by name or by bytes from it before
 * making anything new. New sounds need a plain name, get a free one when their bytes are imported,
 * and are appended to m_sounds. The reference count tells whether anyone besides the list uses a
 * sound: saving removes the files of unused ones and stores the rest, and the step after the save
 * drops the unused entries. The folder all this depends on may arrive after sounds were listed.
 */
#include "document/sound/AS_SoundFileManager.h"

#include "document/project/CAnimationSetObj.h"

namespace {
AS_SoundFileManager* s_current = nullptr;
}

AS_SoundFileManager::AS_SoundFileManager() = default;

AS_SoundFileManager::~AS_SoundFileManager()
{
    // Only the installed manager clears the pointer, so destroying another one leaves it in place.
    if (s_current == this)
        s_current = nullptr;
}

AS_SoundFileManager* AS_SoundFileManager::GetInstance()
{
    if (s_current)
        return s_current;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    return project ? dynamic_cast<AS_SoundFileManager*>(project->GetSoundFileManager()) : nullptr;
}

void AS_SoundFileManager::SetInstance(AS_SoundFileManager* manager) { s_current = manager; }

void AS_SoundFileManager::SetRootDirectory(const PL_FileSpec& folder)
{
    // The base has to take the folder first, because GetSoundFolder() reads it back from there.
    AS_ProjectSounds::SetRootDirectory(folder);
    const PL_FileSpec sounds = GetSoundFolder();
    for (const auto& sound : m_sounds)
        if (sound->IsInFolder() && !sound->GetFolder().IsValid())
            sound->OpenFile_priv(sound->GetName(), sounds);
}

PL_FileSpec AS_SoundFileManager::GetSoundFolder() const
{
    if (!GetRootDirectory().IsValid())
        return PL_FileSpec();
    return PL_FileSpec(GetRootDirectory().GetFilePath() + "/" + SubDir());
}

UT_SharedPtr<SE_SoundData> AS_SoundFileManager::Find(const UT_String& name) const
{
    for (const auto& sound : m_sounds)
        if (sound->GetName() == name)
            return sound;
    return UT_SharedPtr<SE_SoundData>();
}

UT_SharedPtr<SE_SoundData> AS_SoundFileManager::Find(const UT_String& name, const unsigned char* bytes,
                                                     unsigned long size) const
{
    const char* data = reinterpret_cast<const char*>(bytes);
    if (UT_SharedPtr<SE_SoundData> named = Find(name))
        if (named->IsSameSound(data, size))
            return named;
    for (const auto& sound : m_sounds)
        if (sound->IsSameSound(data, size))
            return sound;
    return UT_SharedPtr<SE_SoundData>();
}

bool AS_SoundFileManager::isTaken(const UT_String& name) const
{
    if (Find(name))
        return true;
    // A file already in the folder under that name is never taken for ours.
    const PL_FileSpec folder = GetSoundFolder();
    // Without a sound folder only the listed names count as taken.
    if (!folder.IsValid())
        return false;
    const PL_FileSpec file(folder.GetFilePath() + "/" + name);
    return file.IsFile() || file.IsFolder() || file.TestAccess(false) == 0;
}

void AS_SoundFileManager::FindUniqueName(UT_String& name) const
{
    if (!isTaken(name))
        return;
    // Only the last dot splits: "a.b.wav" becomes "a.b-1.wav". A name whose single dot stands at
    // the front has no extension, so ".wav" becomes ".wav-1".
    const size_t dot = name.rfind(static_cast<unsigned short>('.'));
    UT_String base = name, extension;
    if (dot != UT_String::npos && dot > 0) {
        base = name.substr(0, dot);
        extension = name.substr(dot);
    }
    const UT_String format = UT_LoadString(UT_String("%S-%d%S"), nullptr);
    for (int counter = 1; counter > 0; ++counter) {
        UT_String candidate = UT_FormatMessage(format.c_str(), base.c_str(), counter, extension.c_str());
        if (!isTaken(candidate)) {
            name = candidate;
            return;
        }
    }
}

UT_SharedPtr<SE_SoundData> AS_SoundFileManager::CreateOpenFile(const UT_String& name)
{
    if (UT_SharedPtr<SE_SoundData> known = Find(name))
        return known;
    if (!SE_SoundData::IsPlainFileName(name))
        return UT_SharedPtr<SE_SoundData>();
    UT_SharedPtr<SE_SoundData> sound(new SE_SoundData());
    sound->OpenFile_priv(name, GetSoundFolder());
    // Listed without looking at whether the file could be opened. If there is no root folder yet,
    // SetRootDirectory() can supply the folder later.
    m_sounds.push_back(sound);
    return sound;
}

UT_SharedPtr<SE_SoundData> AS_SoundFileManager::CreateWithPtr(const UT_String& name, const unsigned char* bytes,
                                                              unsigned long size)
{
    if (UT_SharedPtr<SE_SoundData> found = Find(name, bytes, size))
        return found;
    if (!SE_SoundData::IsPlainFileName(name))
        return UT_SharedPtr<SE_SoundData>();
    // A known name with other bytes does not stop the import: "voice.wav" is then added as
    // "voice-1.wav", so callers must take the name from the returned sound.
    UT_String free = name;
    FindUniqueName(free);
    UT_SharedPtr<SE_SoundData> sound(new SE_SoundData());
    if (!sound->ImportFile_priv(reinterpret_cast<const char*>(bytes), size, free))
        return UT_SharedPtr<SE_SoundData>();
    m_sounds.push_back(sound);
    return sound;
}

UT_SharedPtr<SE_SoundData> AS_SoundFileManager::CreateImportedFile(const PL_FileSpec& file)
{
    if (!file.IsFile() || file.TestAccess(false) != 0)
        return UT_SharedPtr<SE_SoundData>();
    UT_String name = file.GetName(true);
    if (!SE_SoundData::IsPlainFileName(name))
        return UT_SharedPtr<SE_SoundData>();
    FindUniqueName(name);
    UT_SharedPtr<SE_SoundData> sound(new SE_SoundData());
    if (!sound->ImportFile_priv(file, name))
        return UT_SharedPtr<SE_SoundData>();
    // The bytes are read through the new sound, so the comparison comes after the import; a
    // duplicate returns the known sound, and the new object goes away unlisted. Both ways out give
    // the locked bytes back.
    unsigned long size = 0;
    const char* bytes = sound->GetSoundDataPtr(size);
    for (const auto& known : m_sounds) {
        if (known->IsSameSound(bytes, size)) {
            if (bytes)
                sound->UnlockData();
            return known;
        }
    }
    if (bytes)
        sound->UnlockData();
    m_sounds.push_back(sound);
    return sound;
}

void AS_SoundFileManager::SaveAllSoundFiles(bool createFolder)
{
    const PL_FileSpec folder = GetSoundFolder();
    if (!folder.IsValid())
        return;
    if (!folder.IsFolder() && (createFolder || !m_sounds.empty()))
        folder.CreateFolder();
    // The loop must take a reference: a copy of the pointer would raise the count to 2, and no
    // unused sound would be found.
    for (const auto& sound : m_sounds) {
        // Held by the list alone: no cell or buffer uses it.
        if (sound->GetRefCount() == 1)
            sound->RemoveFile(folder);
        else
            sound->DoSave(folder);
    }
}

void AS_SoundFileManager::AfterStoreCompleted()
{
    // Dropping entries here, not while saving, leaves the list whole until the save has succeeded.
    // The predicate takes a reference for the same counting reason as the save loop.
    std::erase_if(m_sounds, [](const UT_SharedPtr<SE_SoundData>& s) { return s->GetRefCount() == 1; });
}
