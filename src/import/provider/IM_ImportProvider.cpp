#include "import/provider/IM_ImportProvider.h"

#include "bitmap/BM_BmpVectorizeBase.h"
#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/UT_ImportCommandMakers.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/SE_SoundBuffer.h"
#include "import/vectorize/IM_BmpVectorizeImpl.h"
#include "swf/import/FL_FlashImportCommand.h"

#include <QString>

#include <limits>

namespace {

BM_BmpVectorizeBase::eVectorizationType bitmapType(UT_ImportProviderAbstract::eVectorizationType type)
{
    return type == UT_ImportProviderAbstract::eWithTexture ? BM_BmpVectorizeBase::eWithTexture
                                                           : BM_BmpVectorizeBase::eBlackAndWhite;
}

} // namespace

IM_ImportProvider::IM_ImportProvider()
{
    UT_ImportProviderAbstract::_instance = this;
    BM_BmpVectorizeBase::SetUndoManagerSource(
        [](CAnimationSetObj* project) { return project ? project->GetUndoRedoManager() : nullptr; });
}

IM_ImportProvider::~IM_ImportProvider()
{
    if (UT_ImportProviderAbstract::_instance == this)
        UT_ImportProviderAbstract::_instance = nullptr;
}

std::shared_ptr<AS_BitmapVectorizer> IM_ImportProvider::GetBitmapVectorizer(const AS_CellIterator& cursor,
                                                                           CAnimationSetObj* project,
                                                                           eVectorizationType type,
                                                                           bool hiddenPalette)
{
    return std::shared_ptr<AS_BitmapVectorizer>(
        new IM_BmpVectorizeImpl(cursor, project, bitmapType(type), hiddenPalette));
}

bool IM_ImportProvider::IsMovieFormatSupported(const UT_String& extension)
{
    SE_SoundPlayerManagerAbstract* media = SE_SoundPlayerManagerAbstract::m_impl;
    SE_SoundPlayerManagerAbstract::ImportTable table;
    if (!media || !media->GetMovieDefaultExtensionAndFilterForImport(table))
        return false;
    const std::string wanted = extension.ToQString().toLower().toStdString();
    // MPEG-4 movies are read as .m4v ones are, listed or not.
    if (wanted == "mp4")
        return true;
    for (const auto& [label, extensions] : table)
        if (extensions.count(wanted))
            return true;
    return false;
}

bool IM_ImportProvider::ImportFromBuffer(const UT_String& name, CDopeSheetObj& scene, UT_Progress* progress,
                                         char* bytes, unsigned int size)
{
    if (!bytes)
        return false;
    FL_FlashImport import(name, scene, progress);
    return import.ImportFromBuffer(bytes, size);
}

UT_Command* IM_ImportProvider::ExecuteFlashImportCommand(const unsigned char* bytes, unsigned long size,
                                                         const UT_String& name, CDopeSheetObj& scene,
                                                         CAnimationSetObj* project, UT_Progress* progress)
{
    if (!bytes || !project || size > static_cast<unsigned long>(std::numeric_limits<int>::max()))
        return nullptr;
    UT_SilentProgress silent;
    FL_FlashImportCommand command(reinterpret_cast<const char*>(bytes), static_cast<int>(size), name, scene, *project,
                                  progress ? *progress : silent);
    return command.Execute();
}

UT_Command* IM_ImportProvider::ExecuteMovieClipImportCmd(const PL_FileSpec& file, const UT_String& name,
                                                         int frameRate, float value, CDopeSheetObj& scene,
                                                         CAnimationSetObj* project, UT_Progress* progress)
{
    UT_MovieClipImportCommandMaker* maker = UT_MovieClipImportCommandMaker::_instance;
    // The movie import is the media subsystem's; without it nothing is imported.
    CAnimationSetObj* owner = project ? project : CAnimationSetObj::s_pAS;
    if (!maker || !owner)
        return nullptr;
    // Without a project the cursor is an empty one: the movie goes into the scene alone.
    const AS_CellIterator cursor = project ? AS_CellIterator(AS_GlobalCellIteratorObservable) : AS_CellIterator();
    std::unique_ptr<UT_FileImportCommand> command =
        maker->Make(file, name, frameRate, value, scene, *owner, progress, cursor, true, true);
    return command ? command->Execute() : nullptr;
}

bool IM_ImportProvider::VectorizeBmp(const AS_CellIterator& cell, CAnimationSetObj* project,
                                     const std::vector<PL_FileSpec>& files, UT_Progress* progress)
{
    IM_BmpVectorizeImpl vectorizer(cell, project, files, 0, 0, BM_BmpVectorizeBase::eWithTexture);
    if (!vectorizer.IsLoaded())
        return false;
    vectorizer.VectorizeBmp(progress, true);
    return vectorizer.GetVectorizedCount() > 0;
}

IM_BmpVectorize* IM_ImportProvider::CreateBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                                       eVectorizationType type, bool flag)
{
    return new IM_BmpVectorizeImpl(cursor, project, bitmapType(type), flag);
}

IM_BmpVectorize* IM_ImportProvider::CreateFilesBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                                            const std::vector<PL_FileSpec>& files,
                                                            unsigned char threshold, unsigned int filter,
                                                            eVectorizationType type)
{
    return new IM_BmpVectorizeImpl(cursor, project, files, threshold, filter, bitmapType(type));
}

IM_BmpVectorize* IM_ImportProvider::CreateBitmapsBmpVectorize(const AS_CellIterator& cursor,
                                                              CAnimationSetObj* project,
                                                              const std::vector<BM_Bitmap*>& bitmaps,
                                                              unsigned char threshold, unsigned int filter,
                                                              eVectorizationType type)
{
    return new IM_BmpVectorizeImpl(cursor, project, bitmaps, threshold, filter, bitmapType(type));
}

// Installed when the library loads; lives for the whole run.
static IM_ImportProvider providerInstance;
