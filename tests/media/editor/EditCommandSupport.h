#pragma once
// A project with a sound element of sox-made sounds on the media library's
// real sound factories, a dialog double standing in for the editor (it
// edits the command's copy through the edit data), a progress recorder and
// a player manager that counts stops.

#include "media/editor/EditDataSupport.h"
#include "media/editor/SE_SoundLevelEditorDlgIntr.h"
#include "sheetcommands/SheetTestSupport.h"
#include "support/TempDir.h"

#include "core/base/UT_Progress.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "media/sound/SoundFixtures.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace editfx {

// Plays the editor: edits the copy through an edit data, answers 1 (OK) or 0.
class DialogDouble : public SE_SoundLevelEditorDlgIntr {
public:
    int Exec() override
    {
        ++runs;
        visibleDuringRun = true;
        if (edit)
            edit(data);
        visibleDuringRun = false;
        result = answer;
        return answer;
    }
    int Result() const override { return result; }
    void Show() override {}
    void Hide() override {}
    bool IsVisible() const override { return visibleDuringRun; }
    void SetPars(std::vector<AS_DopeSheetSoundCell>* cells, bool& streamed, long frameRate,
                 unsigned long colour) override
    {
        given = cells;
        givenRate = frameRate;
        givenColour = colour;
        data.SetPars(cells, streamed, frameRate, colour);
    }

    SE_SoundLevelDlgData data;
    std::function<void(SE_SoundLevelDlgData&)> edit;
    int answer = 1;
    int result = 0;
    int runs = 0;
    bool visibleDuringRun = false;
    std::vector<AS_DopeSheetSoundCell>* given = nullptr;
    long givenRate = 0;
    unsigned long givenColour = 0;
};

class ProgressRecorder : public UT_Progress {
public:
    void SetRange(unsigned lower, unsigned upper, unsigned step) override
    {
        m_lower = lower;
        m_upper = upper;
        m_step = step;
        ranges.push_back({lower, upper, step});
    }
    unsigned GetLower() const override { return m_lower; }
    unsigned GetUpper() const override { return m_upper; }
    unsigned GetStep() const override { return m_step; }
    void NextStep() override { ++steps; }
    bool Cancelled() const override { return false; }
    void SetPos(unsigned) override {}
    unsigned GetPos() const override { return 0; }
    void PeekAndPump() override {}
    void SetMsg(const UT_String&) override {}
    void setCaption(const UT_String& text) override { caption = text; }
    void Show() override { events.push_back("show"); }
    void Hide() override { events.push_back("hide"); }

    UT_String caption;
    std::vector<std::string> events;
    // Every range set, the overview sampling's own included.
    std::vector<std::vector<unsigned>> ranges;
    unsigned m_lower = 0, m_upper = 0, m_step = 0;
    int steps = 0;
};

// Counts PlayerStopAll; the library's own manager is back afterwards.
class StopCounter : public SE_SoundPlayerManagerAbstract {
public:
    StopCounter() : m_before(m_impl) { m_impl = this; }
    ~StopCounter() override { m_impl = m_before; }
    bool IsFormatSupported(const UT_String& extension) override { return m_before->IsFormatSupported(extension); }
    void PlayerStopAll() override { ++stops; }
    int stops = 0;

private:
    SE_SoundPlayerManagerAbstract* m_before;
};

// A project with a sound element "Voice" holding a stereo and a mono sound
// made by sox, with the project's sound manager on a temporary folder.
class SoundProject : public SheetProject {
public:
    SoundProject()
    {
        QDir().mkpath(QString::fromStdString(dir.file("Project.vzpd")));
        manager.SetRootDirectory(PL_FileSpec(UT_String(dir.file("Project.vzpd").c_str())));
        AS_SoundFileManager::SetInstance(&manager);
        stereo = Sound("stereo.wav", {"-c", "2", "synth", "2", "sine", "300", "sine", "500"});
        mono = Sound("mono.wav", {"-c", "1", "synth", "1", "sine", "440"});
        voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
        scene->AddLevel(voice, false);
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        spy.Clear();
    }
    ~SoundProject() { AS_SoundFileManager::SetInstance(nullptr); }

    // A sox sound in the test's folder, imported into the project.
    UT_SharedPtr<SE_SoundData> Sound(const std::string& name, const QStringList& synth)
    {
        const QString path = QString::fromStdString(dir.file(name));
        soundfx::Run("sox", QStringList{"-n", "-r", "22050", "-b", "16"} + synth.mid(0, 2) + QStringList{path} +
                                synth.mid(2));
        UT_SharedPtr<SE_SoundData> sound = manager.CreateImportedFile(PL_FileSpec(UT_String(path)));
        EXPECT_TRUE(sound) << "sox made no " << name;
        return sound;
    }

    long Place(const UT_SharedPtr<SE_SoundData>& sound, uint32_t start, uint32_t stop, float in, float out)
    {
        SE_SoundBufferDesc desc;
        desc.m_startFrame = start;
        desc.m_stopFrame = stop;
        desc.m_inTime = in;
        desc.m_outTime = out;
        return voice->Import(sound, desc);
    }

    // The iterator on the element (the voice by default) at a frame.
    AS_CellIterator At(int frame, AS_DopeSheetLevelObj* level = nullptr)
    {
        level = level ? level : voice;
        AS_CellIterator it = Select(level, frame, frame);
        it.SetCurrentPos(frame, scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup,
                                                                                       level->GetLevelId()));
        return it;
    }

    TestTempDir dir;
    AS_SoundFileManager manager;
    UT_SharedPtr<SE_SoundData> stereo, mono;
    AS_SoundLevel* voice = nullptr;
};

} // namespace editfx
