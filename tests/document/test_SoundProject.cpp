// Sound elements inside a project saved to and opened from a folder.

#include "ProjectTestSupport.h"
#include "SoundTestSupport.h"

#include "document/sound/AS_SoundLevel.h"

namespace {

// The media framework's doubles for one test, with the project's own
// sound manager.
struct SoundDoubles {
    // The members are constructed before this body runs, so both static pointers refer to finished
    // objects. The destructor body runs before the members go, so the statics are cleared while
    // the doubles still exist.
    SoundDoubles()
    {
        SE_SoundDataAbstrFactory::m_impl = &data;
        SE_SoundBufferFactoryAbstract::m_impl = &buffers;
    }
    ~SoundDoubles()
    {
        SE_SoundBufferFactoryAbstract::m_impl = nullptr;
        SE_SoundDataAbstrFactory::m_impl = nullptr;
    }
    FakeSoundDataFactory data;
    FakeSoundBufferFactory buffers;
};

// A null from GetLevelPtr and a level of another class both come out as null, so the test asserts
// on the result before using it.
AS_SoundLevel* SoundLevelOf(CAnimationSetObj& project)
{
    CDopeSheetObj* scene = project.GetDopeSheetOrder().at(0);
    return dynamic_cast<AS_SoundLevel*>(scene->GetLevelPtr(DopeSheetLevelId(3001)));
}

} // namespace

TEST_F(ProjectTest, SoundFilesFollowTheProjectThroughABrieflyMissingFile)
{
    // Declared before the projects, so it is destroyed after them and the factories stay installed
    // while they are torn down.
    SoundDoubles doubles;
    auto project = NewProject(UT_String("S"));
    project->SettingsChanged(12, project->GetCameraWidth(), project->GetCameraHeight());
    EXPECT_EQ(AS_SoundLevel::GetFrameRate(), 12);
    ASSERT_EQ(AS_SoundFileManager::GetInstance(), project->GetSoundFileManager());
    auto* level = AS_SoundLevel::BuildLevel(UT_String("Voice"), DopeSheetLevelId(3001));
    project->GetDopeSheetOrder().at(0)->AddLevel(level, false);
    WriteFileBytes(tmp.file("voice.wav"), MakeToneWav(11025, 1, 1.5));
    // The 12 set above is the static frame rate: 1.5 s times 12 is 18 frames. Import returns 19,
    // one more than the 18 that LastFrame gives after reopening.
    EXPECT_EQ(level->Import(PL_FileSpec(UT_String(tmp.file("voice.wav").c_str())), 0L), 19);
    const std::string folder = tmp.file("P.vzpd");
    ASSERT_TRUE(Save(*project, folder));
    const std::string sound = folder + "/Sound/voice.wav";
    EXPECT_EQ(RunTool("soxi", {"-r", QString::fromStdString(sound)}), "11025");
    EXPECT_EQ(ReadFileBytes(sound), ReadFileBytes(tmp.file("voice.wav")));
    project.reset();

    // Opened while the file is away, saved, then the file comes back.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(sound), QString::fromStdString(tmp.file("away.wav"))));
    auto reopened = Open(folder, "Untitled");
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(SoundLevelOf(*reopened));
    EXPECT_EQ(SoundLevelOf(*reopened)->GetCells().size(), 1u);
    // This save runs while the sound file is missing. It must keep the cell and its link to
    // voice.wav, or the next open could not find the returned file.
    ASSERT_TRUE(Save(*reopened, folder));
    reopened.reset();
    ASSERT_TRUE(QFile::rename(QString::fromStdString(tmp.file("away.wav")), QString::fromStdString(sound)));

    auto again = Open(folder, "Untitled");
    ASSERT_TRUE(again);
    AS_SoundLevel* back = SoundLevelOf(*again);
    ASSERT_TRUE(back);
    UT_String name;
    EXPECT_TRUE(back->GetCellName(5, name));
    EXPECT_EQ(name, "voice.wav");
    EXPECT_EQ(back->LastFrame(), 18);
    UT_SharedPtr<SE_SoundData> data = back->GetSoundData(0);
    ASSERT_TRUE(data);
    const std::string bytes = ReadFileBytes(tmp.file("voice.wav"));
    EXPECT_TRUE(data->IsSameSound(bytes.data(), bytes.size()));

    // Unused now: the next save deletes the file.
    back->PurgeForDelete();
    // Lets go of the test's own shared reference too, so that it does not hold the sound data
    // during the save.
    data = UT_SharedPtr<SE_SoundData>();
    ASSERT_TRUE(Save(*again, folder));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(sound)));
}
