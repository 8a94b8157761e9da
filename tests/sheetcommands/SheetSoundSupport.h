#pragma once
// Sound and image fixtures for the exposure-sheet command tests: files made
// by sox and ImageMagick at test time, the document tests' sound doubles, a
// lip-sync converter that counts its analyses and a player manager that
// counts stops.

#include "SheetTestSupport.h"
#include "support/ReloadedLoops.h"
#include "support/UndoRoundTrip.h"
#include "document/SoundTestSupport.h"

#include "core/cache/UT_InstanceFile.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/AS_SoundLevel.h"
#include "support/RunQueueClock.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>

// Runs a fixture tool with an argument list (never a shell); false when it
// is missing or fails.
inline bool RunFixtureTool(const char* program, const QStringList& args)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    QProcess p;
    p.start(path, args);
    return vztest::WaitForFinished(p, 60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A sine tone by sox; the format follows the file's extension (wav, aiff).
inline bool MakeSoxTone(const std::string& path, double seconds, int rate = 22050, double frequency = 440)
{
    return RunFixtureTool("sox", {"-n", "-r", QString::number(rate), "-c", "1", "-b", "16", QString::fromStdString(path),
                                  "synth", QString::number(seconds), "sine", QString::number(frequency)});
}

// A small gradient image by ImageMagick; the format follows the extension.
inline bool MakeMagickImage(const std::string& path, int width = 8, int height = 6)
{
    return RunFixtureTool("convert", {"-size", QString("%1x%2").arg(width).arg(height), "gradient:red-blue",
                                      QString::fromStdString(path)});
}

// Every frame of the cell gets a mouth by its place (1..7 cycling), the
// first frame a name; counts the analyses.
class CountingConverter : public SE_SoundConverter {
public:
    using SE_SoundConverter::CoreLipSyncCompute;
    void CoreLipSyncCompute(AS_DopeSheetSoundCell* cell, double, SE_SoundConverterProgressIntrf* progress) override
    {
        ++analyses;
        for (uint32_t f = cell->GetStartFrame(); f < cell->GetStopFrame(); ++f)
            cell->SetLipSyncInfo(static_cast<long>(f), static_cast<int>(1 + (f + analyses) % 7), false);
        cell->SetLipSyncInfo(static_cast<long>(cell->GetStartFrame()), UT_String("start"));
        cell->ValidateLipSync();
        if (progress)
            progress->StepTo(1);
    }
    int analyses = 0;
};

class CountingConverters : public SE_SoundConverterFactory {
public:
    CountingConverters() { _instance = this; }
    ~CountingConverters() override { _instance = nullptr; }
    UT_SharedPtr<SE_SoundConverter> Converter() override { return holder; }
    int Analyses() const { return static_cast<CountingConverter*>(holder.get())->analyses; }
    UT_SharedPtr<SE_SoundConverter> holder{new CountingConverter};
};

class SilentProgress : public SE_SoundConverterProgressIntrf {
public:
    void Show() override {}
    void Hide() override {}
    void SetBuffNumber(int) override {}
    void SetMax(int) override {}
    bool StepTo(int) override { return true; }
};

class CountingPlayers : public SE_SoundPlayerManagerAbstract {
public:
    CountingPlayers() { m_impl = this; }
    ~CountingPlayers() override { m_impl = nullptr; }
    bool IsFormatSupported(const UT_String& extension) override { return extension == "wav"; }
    void PlayerStopAll() override { ++stops; }
    int stops = 0;
};

// Hooks for round trips of commands that create elements: after the undo
// the entries their deleted elements keep until a save are dropped, as a
// save drops them, before the stores are compared.
inline UndoRoundTripHooks Purging(CAnimationSetObj& project, UndoRoundTripHooks hooks)
{
    auto user = hooks.afterUndo;
    hooks.afterUndo = [&project, user] {
        for (CDopeSheetObj* scene : project.GetDopeSheetOrder())
            scene->PurgeDeletedLevels();
        if (user)
            user();
    };
    return hooks;
}

// An iterator with the one cell of level at frame selected and current.
inline AS_CellIterator Cursor(CDopeSheetObj* scene, AS_DopeSheetLevelObj* level, int frame)
{
    AS_CellIterator it = SheetProject::Select(scene, level, frame, frame);
    it.SetCurrentPos(frame, scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup,
                                                                                   level->GetLevelId()));
    return it;
}

// The sound doubles outlive the project, whose cells hold their buffers;
// bitmap caches go into a temporary folder of the test's own.
struct SoundEnvironmentHolder {
    SoundEnvironmentHolder() { UT_TempFolder::SetOverride(UT_String(temporary.path().c_str())); }
    ~SoundEnvironmentHolder() { UT_TempFolder::SetOverride(UT_String()); }
    TestTempDir temporary;
    SoundEnvironment env;
};

// A project with a sound element "Voice" and a tone made by sox.
class SoundSheet : public SoundEnvironmentHolder, public SheetProject {
public:
    SoundSheet()
    {
        const std::string path = env.file("tone.wav");
        EXPECT_TRUE(MakeSoxTone(path, 3.0)) << "sox could not make the tone";
        toneFile = PL_FileSpec(UT_String(path.c_str()));
        tone = env.manager().CreateImportedFile(toneFile);
        EXPECT_TRUE(tone);
        voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
        scene->AddLevel(voice, false);
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        spy.Clear();
    }

    // A cell of the tone from start to stop, starting in at `in` seconds.
    long Place(uint32_t start, uint32_t stop, float in = 0.0f)
    {
        SE_SoundBufferDesc desc;
        desc.m_startFrame = start;
        desc.m_stopFrame = stop;
        desc.m_inTime = in;
        desc.m_outTime = in + static_cast<float>(stop - start) / 24.0f;
        return voice->Import(tone, desc);
    }

    // The iterator on the voice element at a frame.
    AS_CellIterator At(int frame) { return Cursor(scene, voice, frame); }

    std::vector<uint32_t> Starts() const
    {
        std::vector<uint32_t> out;
        for (const AS_DopeSheetSoundCell& c : voice->GetCells())
            out.push_back(c.GetStartFrame());
        return out;
    }

    PL_FileSpec toneFile;
    UT_SharedPtr<SE_SoundData> tone;
    AS_SoundLevel* voice = nullptr;
};
