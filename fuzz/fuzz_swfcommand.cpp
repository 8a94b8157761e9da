// SWF files as the undoable import takes them: the bytes imported through the
// buffer form of the command into a fresh scene (shapes, structure, sounds
// and palettes), the scene walked, the import undone and the project stored.
// Undo must leave the scene as it was: no element and no palette remains.
#include "FuzzSupport.h"
#include "FuzzProject.h"

#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/SE_SoundData.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportCommand.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Sound bytes kept in memory: the import only stores them.
class MemorySoundData : public SE_SoundDataImplIntrf {
public:
    bool ReadFile(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const char* bytes, unsigned long size) override
    {
        m_block.assign(bytes, size);
        return true;
    }
    bool OpenFile_priv(const UT_String&, const PL_FileSpec&) override { return true; }
    unsigned long GetDataSize() override { return m_block.size(); }
    void AddData(const char* bytes, unsigned long size) override { m_block.append(bytes, size); }
    void LockData(char**) override {}
    void UnlockData(char**) override {}
    void LockData() override {}
    void UnlockData() override {}
    char** GetHandle() override
    {
        m_pointer = m_block.data();
        return &m_pointer;
    }
    bool IsReadFailed() const override { return false; }

private:
    std::string m_block;
    char* m_pointer = nullptr;
};

class MemorySoundFactory : public SE_SoundDataAbstrFactory {
public:
    SE_SoundDataImplIntrf* CreateSoundData() override { return new MemorySoundData; }
};

size_t LiveLevels(const CDopeSheetObj& scene)
{
    size_t n = 0;
    for (const auto& e : scene.GetLevelList())
        n += e.m_deleted ? 0 : 1;
    return n;
}

} // namespace

std::vector<std::string> FuzzSeeds() { return {}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static MemorySoundFactory factory;
    SE_SoundDataAbstrFactory::m_impl = &factory;
    CAnimationSetObj* project = vzfuzz::NewProject();
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    AS_SoundFileManager sounds;
    AS_SoundFileManager::SetInstance(&sounds);
    const size_t levels = LiveLevels(*scene);
    const size_t palettes = project->GetMainPaletteList()->GetPalettes().size();

    // Long movies only repeat the work of short ones.
    flaMovie probe;
    if (probe.ReadMovieFromBuffer(data, int(size), nullptr) && probe.GetFrameCount() > 400) {
        AS_SoundFileManager::SetInstance(nullptr);
        return 0;
    }

    UT_SilentProgress progress;
    std::unique_ptr<UT_Command> undo;
    vzfuzz::Guard([&] {
        FL_FlashImportCommand command(reinterpret_cast<const char*>(data), int(size), UT_String("movie"), *scene,
                                      *project, progress);
        undo.reset(command.Execute());
    });
    vzfuzz::Guard([&] { vzfuzz::UseScene(*scene); });
    if (undo) {
        std::unique_ptr<UT_Command> redo(undo->Execute());
        scene->PurgeDeletedLevels();
        Check(LiveLevels(*scene) == levels);
        Check(project->GetMainPaletteList()->GetPalettes().size() == palettes);
    }
    vzfuzz::SaveProject(*project, vzfuzz::FreshFolder("swfcommand"));
    AS_SoundFileManager::SetInstance(nullptr);
    return 0;
}
