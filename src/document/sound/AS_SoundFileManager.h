#pragma once
// AS_SoundFileManager: the project's registry of its sound files, kept in
// the folder "Sound" directly inside the project folder and shared by all
// scenes. It hands out one SE_SoundData per sound file, recognises a sound
// imported or pasted twice by its bytes, gives new sounds a file name that
// neither another sound of the project nor a file in the folder has, writes
// new sound files and deletes those of sounds nothing uses any more when the
// project is saved.
//
// Sound names come from files, payloads, templates and imports: only a
// single plain file name is accepted (see SE_SoundData::IsPlainFileName);
// any other name is refused.
//
// The project owns its manager (made by AS_ProjectServices::CreateSounds),
// sets its root folder, calls SaveAllSoundFiles while its body is stored
// and AfterStoreCompleted after a successful save.

#include "core/platform/PL_FileSpecs.h"
#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"
#include "document/project/AS_ProjectServices.h"
#include "document/sound/SE_SoundData.h"

#include <vector>

class AS_SoundFileManager : public AS_ProjectSounds {
public:
    AS_SoundFileManager();
    AS_SoundFileManager(const AS_SoundFileManager&) = delete;
    AS_SoundFileManager& operator=(const AS_SoundFileManager&) = delete;
    ~AS_SoundFileManager() override;

    // The manager installed with SetInstance, else the open project's
    // (null without either).
    static AS_SoundFileManager* GetInstance();
    // Installs a manager (not owned) ahead of the project's, for tools and
    // tests; null removes it.
    static void SetInstance(AS_SoundFileManager* manager);

    // Sounds named while no root folder was known (a project's cells are
    // read before its folder is set) take the new sound folder.
    void SetRootDirectory(const PL_FileSpec& folder) override;
    // root/"Sound" (empty without a root folder).
    PL_FileSpec GetSoundFolder() const;

    // The first sound data of exactly that name.
    UT_SharedPtr<SE_SoundData> Find(const UT_String& name) const;
    // The one of that name when its bytes are these, else the first with
    // these bytes, else none.
    UT_SharedPtr<SE_SoundData> Find(const UT_String& name, const unsigned char* bytes, unsigned long size) const;
    // Makes the name free among the sounds and in the sound folder:
    // "base-N.ext" with N from 1 ("voice-1.wav").
    void FindUniqueName(UT_String& name) const;

    // The sound of that name, or a new one naming the file in the sound
    // folder (read on first use). None for a name that is not plain.
    UT_SharedPtr<SE_SoundData> CreateOpenFile(const UT_String& name);
    // The sound found by name and bytes, or a new one holding a copy of the
    // bytes under a free name. None when the name is not plain or the import fails.
    UT_SharedPtr<SE_SoundData> CreateWithPtr(const UT_String& name, const unsigned char* bytes, unsigned long size);
    // A new sound importing the file under a free name, or the sound that
    // already has its bytes. None when the file is not readable or fails.
    UT_SharedPtr<SE_SoundData> CreateImportedFile(const PL_FileSpec& file);

    // Run while the project is stored: the sound folder is made when needed
    // (createFolder set, or any sound listed); sounds that only this list
    // holds have their files queued for deletion, the others are saved.
    void SaveAllSoundFiles(bool createFolder) override;
    // After a successful save: drops the sounds only this list holds.
    void AfterStoreCompleted() override;

    const std::vector<UT_SharedPtr<SE_SoundData>>& GetSounds() const { return m_sounds; }

private:
    bool isTaken(const UT_String& name) const;

    std::vector<UT_SharedPtr<SE_SoundData>> m_sounds;
};
