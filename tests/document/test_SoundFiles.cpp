/*
 * Tests how the sound manager names, recognises, saves and deletes sound files. An imported or
 * pasted sound stays outside the project's sound folder until a save. A save runs in three steps:
 * the manager writes temporaries and queues their renames in the shared log, the log executes, and
 * the manager is told that the store is complete. Save wraps these steps and leaves out the last
 * one when the log fails, while Use gives a sound the buffer that keeps its file from being
 * deleted.
 */
#include "SoundTestSupport.h"

#include "document/storage/DB_FileOperations.h"
#include "document/storage/DB_SaveLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Also true for a folder, which the checks on the sound folder itself use.
bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// A buffer keeps the sound in use (as a cell would).
std::unique_ptr<SE_SoundBufferIntrf> Use(const UT_SharedPtr<SE_SoundData>& sound)
{
    // The result has to be kept in a variable: once the buffer is destroyed it no longer holds the
    // sound, and a later save may delete the file.
    return std::unique_ptr<SE_SoundBufferIntrf>(SE_SoundBufferFactoryAbstract::m_impl->Create(sound, SE_SoundBufferDesc()));
}

// One project save: the sounds are queued, then the log runs.
bool Save(AS_SoundFileManager& manager, bool createFolder = false)
{
    // The log is taken first, so that it is the one the manager queues into. A failed log is not
    // executed, and AfterStoreCompleted follows success alone, since the sounds then count as
    // being in the folder.
    SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
    manager.SaveAllSoundFiles(createFolder);
    const bool ok = !log->IsFailed() && log->Execute();
    if (ok)
        manager.AfterStoreCompleted();
    return ok;
}

// Fails the writes of temporaries, recognised by ".new" in the name, and passes other writes on,
// so a save breaks before its renames.
class FailingWrites : public DB_FileOperations {
public:
    int WriteFile(const PL_FileSpec& file, const std::string& bytes) override
    {
        if (file.GetName(true).utf8().find(".new") != std::string::npos)
            return 28; // ENOSPC
        return DB_FileOperations::WriteFile(file, bytes);
    }
};

TEST(SoundFiles, FreeNames)
{
    SoundEnvironment env;
    AS_SoundFileManager& m = env.manager();
    // The name itself serves as the content. Equal bytes would be recognised as one sound, and the
    // names would not be taken by separate entries.
    auto add = [&](const char* name) {
        return m.CreateWithPtr(UT_String(name), reinterpret_cast<const unsigned char*>(name), std::strlen(name));
    };
    UT_String name("voice.wav");
    m.FindUniqueName(name);
    EXPECT_EQ(name, "voice.wav");

    auto v1 = add("voice-1.wav");
    auto v0 = add("voice.wav");
    // The number goes before the extension and counts up from 1; voice-1.wav is taken, so 2 is the
    // next free one.
    name = UT_String("voice.wav");
    m.FindUniqueName(name);
    EXPECT_EQ(name, "voice-2.wav");
    auto v2 = add("voice-2.wav");
    name = UT_String("voice.wav");
    m.FindUniqueName(name);
    EXPECT_EQ(name, "voice-3.wav");

    auto dot = add(".wav");
    name = UT_String(".wav");
    // A leading dot does not begin an extension, so the number goes to the end.
    m.FindUniqueName(name);
    EXPECT_EQ(name, ".wav-1");
    // Exact names: case counts.
    name = UT_String("VOICE.wav");
    m.FindUniqueName(name);
    EXPECT_EQ(name, "VOICE.wav");

    // A file already in the folder is never taken for a sound of ours.
    QDir().mkpath(QString::fromStdString(env.soundPath("")));
    WriteFileBytes(env.soundPath("drum.wav"), "someone else's");
    name = UT_String("drum.wav");
    m.FindUniqueName(name);
    EXPECT_EQ(name, "drum-1.wav");
}

TEST(SoundFiles, ImportsAndPastesAreRecognisedByTheirBytes)
{
    SoundEnvironment env;
    AS_SoundFileManager& m = env.manager();
    const PL_FileSpec voice = env.Tone("voice.wav", 0.5);
    auto first = m.CreateImportedFile(voice);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), "voice.wav");
    EXPECT_FALSE(first->IsInFolder());
    EXPECT_EQ(m.CreateImportedFile(voice), first);

    // Another file of the same name.
    QDir().mkpath(QString::fromStdString(env.file("other")));
    // The base name is the same but the tone is another, so the bytes differ and the sound needs a
    // numbered name.
    WriteFileBytes(env.file("other/voice.wav"), MakeToneWav(22050, 1, 0.5, 880));
    auto second = m.CreateImportedFile(PL_FileSpec(UT_String(env.file("other/voice.wav").c_str())));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetName(), "voice-1.wav");

    // Pasted under another name with the same bytes: the project's sound.
    const std::string bytes = ReadFileBytes(env.file("voice.wav"));
    auto pasted = m.CreateWithPtr(UT_String("copy.wav"), reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size());
    EXPECT_EQ(pasted, first);
    EXPECT_EQ(m.Find(UT_String("voice.wav"), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
              first);
    EXPECT_EQ(m.Find(UT_String("voice-1.wav")), second);
    EXPECT_FALSE(m.Find(UT_String("copy.wav")));
    // Four successful creations have left two sounds, since the repeats returned the one already
    // listed.
    EXPECT_EQ(m.GetSounds().size(), 2u);

    EXPECT_FALSE(m.CreateImportedFile(PL_FileSpec(UT_String(env.file("absent.wav").c_str()))));
    EXPECT_EQ(m.CreateOpenFile(UT_String("voice.wav")), first);
}

TEST(SoundFiles, NamesThatLeaveTheFolderAreRefused)
{
    SoundEnvironment env;
    AS_SoundFileManager& m = env.manager();
    const unsigned char b[] = {1, 2, 3};
    UT_String nul("a");
    nul += static_cast<unsigned short>(0);
    nul += "b.wav";
    for (const UT_String& name : {UT_String("../x.wav"), UT_String("a/b.wav"), UT_String("a\\b.wav"), UT_String("."),
                                  UT_String(".."), UT_String(""), nul}) {
        EXPECT_FALSE(m.CreateWithPtr(name, b, 3)) << name.utf8();
        EXPECT_FALSE(m.CreateOpenFile(name)) << name.utf8();
    }
    EXPECT_TRUE(m.GetSounds().empty());
}

TEST(SoundFiles, SaveWritesTemporariesRenamesThemAndDeletesUnusedFiles)
{
    SoundEnvironment env;
    AS_SoundFileManager& m = env.manager();
    auto voice = m.CreateImportedFile(env.Tone("voice.wav", 1.0, 16000, 2));
    auto drum = m.CreateImportedFile(env.Tone("drum.wav", 0.25, 8000, 1, 200));
    auto useVoice = Use(voice);
    auto useDrum = Use(drum);
    // The overview is computed for the voice alone, which is why one .wff entry is queued below
    // and three entries in total.
    useVoice->ComputeWaveForm(nullptr);

    {
        SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
        m.SaveAllSoundFiles(false);
        // Nothing replaces a file yet: two sounds and one overview wait as
        // temporaries, their renames queued.
        std::vector<std::string> queued;
        for (const auto& e : log->GetEntries()) {
            EXPECT_EQ(e.m_operation, DB_SaveLog::Entries::Entry::kNewFile);
            queued.push_back(e.m_first.GetName(true).utf8());
        }
        EXPECT_EQ(queued, (std::vector<std::string>{"voice.wav.new", "voice.wff.new", "drum.wav.new"}));
        EXPECT_TRUE(Exists(env.soundPath("voice.wav.new")));
        EXPECT_FALSE(Exists(env.soundPath("voice.wav")));
        ASSERT_TRUE(log->Execute());
    }
    m.AfterStoreCompleted();
    EXPECT_FALSE(Exists(env.soundPath("voice.wav.new")));
    EXPECT_EQ(ReadFileBytes(env.soundPath("voice.wav")), ReadFileBytes(env.file("voice.wav")));
    EXPECT_EQ(RunTool("soxi", {"-r", QString::fromStdString(env.soundPath("voice.wav"))}), "16000");
    EXPECT_EQ(RunTool("soxi", {"-c", QString::fromStdString(env.soundPath("voice.wav"))}), "2");
    EXPECT_EQ(ReadFileBytes(env.soundPath("voice.wff")).substr(0, 4), "BINW");
    // The four-byte tag, then two bytes for each of the 1500 entries that one second takes.
    EXPECT_EQ(ReadFileBytes(env.soundPath("voice.wff")).size(), 4 + 2 * 1500u);
    EXPECT_TRUE(voice->IsInFolder());

    // Saved again: existing files are not written again.
    {
        SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
        m.SaveAllSoundFiles(false);
        EXPECT_TRUE(log->IsEmpty());
        log->Execute();
    }

    // The drum is no longer used: its file goes at the next save, and the
    // manager forgets it.
    useDrum.reset();
    drum = UT_SharedPtr<SE_SoundData>();
    WriteFileBytes(env.soundPath("drum.wff"), "BINW");
    ASSERT_TRUE(Save(m));
    EXPECT_FALSE(Exists(env.soundPath("drum.wav")));
    EXPECT_FALSE(Exists(env.soundPath("drum.wff")));
    EXPECT_FALSE(m.Find(UT_String("drum.wav")));
    EXPECT_TRUE(Exists(env.soundPath("voice.wav")));
    EXPECT_EQ(m.GetSounds().size(), 1u);
}

TEST(SoundFiles, NoSoundFolderForAProjectWithoutSounds)
{
    SoundEnvironment env;
    // The flag decides for a project without sounds: false leaves the disk alone, true creates the
    // empty folder.
    ASSERT_TRUE(Save(env.manager(), false));
    EXPECT_FALSE(Exists(env.soundPath("")));
    ASSERT_TRUE(Save(env.manager(), true));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(env.soundPath(""))).isDir());
}

TEST(SoundFiles, AFailedWriteFailsTheSave)
{
    SoundEnvironment env;
    AS_SoundFileManager& m = env.manager();
    auto voice = m.CreateImportedFile(env.Tone("voice.wav", 0.5));
    auto use = Use(voice);
    FailingWrites failing;
    // Installed after the import, so that the save is what meets it, and taken out with a null
    // pointer before the retry and before the local object ends.
    DB_FileOperations::SetCurrent(&failing);
    {
        SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
        m.SaveAllSoundFiles(false);
        EXPECT_TRUE(log->IsFailed());
        EXPECT_FALSE(log->Execute());
    }
    DB_FileOperations::SetCurrent(nullptr);
    EXPECT_FALSE(Exists(env.soundPath("voice.wav")));
    // The failed save leaves no temporary behind, and the sound keeps its data, so the retry needs
    // no new import.
    EXPECT_FALSE(Exists(env.soundPath("voice.wav.new")));
    // The next save succeeds.
    ASSERT_TRUE(Save(m));
    EXPECT_EQ(ReadFileBytes(env.soundPath("voice.wav")), ReadFileBytes(env.file("voice.wav")));
}

TEST(SoundFiles, AFileThatAppearedUnderTheNameIsNeverTakenForTheSound)
{
    SoundEnvironment env;
    AS_SoundFileManager& m = env.manager();
    auto voice = m.CreateImportedFile(env.Tone("voice.wav", 0.5));
    auto use = Use(voice);
    QDir().mkpath(QString::fromStdString(env.soundPath("")));
    WriteFileBytes(env.soundPath("voice.wav"), "not the sound");
    // Other bytes lie under the sound's name, so the save fails and leaves them alone instead of
    // overwriting them.
    EXPECT_FALSE(Save(m));
    EXPECT_EQ(ReadFileBytes(env.soundPath("voice.wav")), "not the sound");

    // The very same bytes are taken as they are.
    WriteFileBytes(env.soundPath("voice.wav"), ReadFileBytes(env.file("voice.wav")));
    EXPECT_TRUE(Save(m));
    EXPECT_TRUE(voice->IsInFolder());
}

} // namespace
