#pragma once
// The general file importer under test: the installed instance, a project
// with a bitmap element "Bmp" in front of "Walk" and a 720-pixel camera,
// bitmaps cached in a private folder, and doubles for what the media
// library and the SWF import will install: a media gateway with the sound
// and movie tables, import command makers that record their calls.
#include "ImportTestSupport.h"

#include "import/dispatch/IM_GeneralFileImporter.h"

#include "support/TempDir.h"

#include "bitmap/BM_System.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/UT_ImportCommandMakers.h"
#include "document/sound/SE_SoundBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace general {

inline std::string Fixture(const std::string& name) { return std::string(VZ_TEST_DATA) + "/general/" + name; }
inline PL_FileSpec Spec(const std::string& path) { return PL_FileSpec(UT_String(path.c_str())); }

class Gateway : public SE_SoundPlayerManagerAbstract {
public:
    bool IsFormatSupported(const UT_String&) override { return false; }
    bool MFCObtainDefaultExtensionAndFilterForImport(ImportTable& table) override
    {
        table = {{"AIFF", {"aif", "aifc", "aiff"}}, {"MP3 - mpeg1 layer3", {"mp3"}}, {"SUN uLaw", {"au"}},
                 {"Wave", {"wav", "wave"}}, {"m4a", {"m4a"}}};
        return true;
    }
    bool GetMovieDefaultExtensionAndFilterForImport(ImportTable& table) override
    {
        if (!movies)
            return false;
        table = {{"AVI", {"avi"}}, {"MPEG", {"mpg"}}, {"QuickTime movie", {"moov", "mov"}}, {"iPod", {"m4v"}}};
        return true;
    }
    bool movies = true;
};

// A command that answers what the test said: an inverse that does nothing,
// or none; with a message text.
class ScriptedImport : public UT_FileImportCommand {
public:
    ScriptedImport(bool succeed, UT_String message) : m_succeed(succeed), m_message(std::move(message)) {}
    UT_Command* Execute() override { return m_succeed ? new UT_ComplexCommand : nullptr; }
    UT_String GetMessageText() const override { return m_message; }

private:
    bool m_succeed;
    UT_String m_message;
};

struct MakerCall {
    std::string file;
    UT_String name;
    int frameRate = 0;
    float alphaScale = 0;
    bool flag1 = false, flag2 = false;
};

// Files whose name holds "bad" fail; "sound" ones carry the sound message.
class FlashMaker : public UT_FlashImportCommandMaker {
public:
    std::unique_ptr<UT_FileImportCommand> Make(const PL_FileSpec& file, const UT_String& name, CDopeSheetObj&,
                                               CAnimationSetObj&, UT_Progress*, bool flag) override
    {
        calls.push_back({file.GetFilePath().utf8(), name, 0, 0, flag, false});
        return std::make_unique<ScriptedImport>(file.GetFilePath().utf8().find("bad") == std::string::npos,
                                                UT_String());
    }
    std::vector<MakerCall> calls;
};

class MovieMaker : public UT_MovieClipImportCommandMaker {
public:
    std::unique_ptr<UT_FileImportCommand> Make(const PL_FileSpec& file, const UT_String& name, int frameRate,
                                               float alphaScale, CDopeSheetObj&, CAnimationSetObj&, UT_Progress*,
                                               const AS_CellIterator&, bool flag1, bool flag2) override
    {
        calls.push_back({file.GetFilePath().utf8(), name, frameRate, alphaScale, flag1, flag2});
        // By the file name alone: the folder is a random one.
        const std::string path = file.GetName(true).utf8();
        return std::make_unique<ScriptedImport>(
            path.find("bad") == std::string::npos,
            path.find("sound") != std::string::npos ? UT_String("The media sound could not been imported.")
                                                    : UT_String());
    }
    std::vector<MakerCall> calls;
};

// Every message; each answered with the next scripted answer (1 after them).
class Messages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        seen.push_back({type, title, text});
        if (answers.empty())
            return 1;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    struct Seen {
        MessageType type;
        UT_String title, text;
    };
    std::vector<Seen> seen;
    std::vector<int> answers;
};

class CacheFolder {
public:
    CacheFolder() { UT_TempFolder::SetOverride(UT_String((m_dir.path() + "/").c_str())); }
    ~CacheFolder() { UT_TempFolder::SetOverride(UT_String()); }
    TestTempDir m_dir;
};

class ImporterTest : public ::testing::Test, public CacheFolder, public ImportProject {
protected:
    ImporterTest() : m_messages(&messages)
    {
        project->SettingsChanged(project->GetFrameRate(), 720, 540);
        bmp = AS_BitmapLevelObj::BuildLevel(UT_String("Bmp"), scene->GetNextLevelId());
        scene->AddLevel(bmp, false);
        // Frames to move through: cursors stop at the scene's last frame.
        Expose(walk, AddDrawing(walk, 1, 5.0), 1, 9);
        m_previousImporter = DC_AbstractFileImporter::_instance;
        DC_AbstractFileImporter::_instance = &importer;
        m_previousMedia = SE_SoundPlayerManagerAbstract::m_impl;
        SE_SoundPlayerManagerAbstract::m_impl = &gateway;
        UT_FlashImportCommandMaker::_instance = &flash;
        UT_MovieClipImportCommandMaker::_instance = &movie;
        importer.ResetTables();
        importer.ClearError();
    }
    ~ImporterTest() override
    {
        importer.ClearError();
        importer.ResetTables();
        UT_FlashImportCommandMaker::_instance = nullptr;
        UT_MovieClipImportCommandMaker::_instance = nullptr;
        SE_SoundPlayerManagerAbstract::m_impl = m_previousMedia;
        DC_AbstractFileImporter::_instance = m_previousImporter;
    }

    // The cursor on one cell of the element: current position and selection.
    AS_CellIterator Cell(AS_DopeSheetLevelObj* level, int frame)
    {
        AS_CellIterator it = Select(level, frame, frame);
        const int column = it.GetCompositionOrder()->GetVisIdxFromIdx(
            AS_COVisIdx::AllGroup, it.GetCompositionOrder()->GetIdxFromLevelId(level->GetLevelId()));
        it.SetCurrentPos(frame, AS_COVisIdx(AS_COVisIdx::AllGroup, column));
        return it;
    }

    // The stored bytes as a save writes them: elements deleted since the
    // last save are purged first.
    QByteArray Live()
    {
        for (CDopeSheetObj* each : project->GetDopeSheetOrder())
            each->PurgeDeletedLevels();
        return StoredAll();
    }
    // A round trip over Live(), the bitmap element's drawing ids counted too.
    UndoRoundTrip Trip()
    {
        std::vector<UndoIdCounter> counters = Counters();
        AS_BitmapLevelObj* b = bmp;
        counters.push_back({"drawing ids of Bmp",
                            [b] { return static_cast<long long>(b->GetCommon()->GetNextDrawingId()); },
                            [b](long long v) { b->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v)); }});
        UndoRoundTrip trip(*project, counters);
        trip.SetStore([this] {
            const QByteArray bytes = Live();
            return UndoRoundTrip::Bytes(bytes.begin(), bytes.end());
        });
        return trip;
    }

    std::vector<UT_String> Errors() const { return importer.GetErrors(); }
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }
    std::string Temp(const std::string& name) const { return m_dir.file(name); }

    IM_GeneralFileImporter& importer = IM_GeneralFileImporter::stackInstance;
    Gateway gateway;
    FlashMaker flash;
    MovieMaker movie;
    Messages messages;
    AS_BitmapLevelObj* bmp = nullptr;

private:
    UT_MsgHandlerSetter m_messages;
    DC_AbstractFileImporter* m_previousImporter;
    SE_SoundPlayerManagerAbstract* m_previousMedia;
};

} // namespace general
