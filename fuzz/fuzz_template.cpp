// Template files ("vzt"): the header and body read, the item made from the
// file and turned into a drag object whose cells are dropped into a new
// scene, the file dropped onto a scene as from a file manager (undone to the
// scene's stored bytes), and the bitmap section unpacked into a fresh
// folder. Whatever the file names, every file written lies inside that
// folder or the cache.
#include "FuzzPayloads.h"
#include "FuzzSupport.h"

#include "core/cache/UT_Cache.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_BufferFile.h"
#include "core/store/DB_Exception.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "document/templates/TB_TemplateFile.h"
#include "document/templates/TB_TemplateKinds.h"
#include "core/commands/UT_Command.h"
#include "document/payloads/DD_DropMode.h"
#include "motion/SP_SelectionManager.h"
#include "sheetcommands/dragdrop/DD_FileDragAdapter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdlib>
#include <memory>

namespace {

PL_FileSpec Spec(const std::string& path) { return PL_FileSpec(UT_String(path.c_str())); }

bool Inside(const std::string& path, const std::string& folder)
{
    const QString file = QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
    const QString root = QDir::cleanPath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath()) + "/";
    return file.startsWith(root);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    CAnimationSetObj* project = vzfuzz::PayloadProject();
    if (!project)
        return seeds;
    for (CDopeSheetObj* scene : project->GetDopeSheetOrder()) {
        std::unique_ptr<DD_DragObject> cells = vzfuzz::CaptureCells(*scene, true, true);
        if (!cells)
            continue;
        TB_VorlZaskTemplate node(nullptr, UT_String("Seed.vzt"), *cells, true);
        const std::string folder = vzfuzz::FreshFolder("template-seed");
        vzfuzz::Guard([&] { node.SaveTemplateToDisk(Spec(folder + "/Seed.vzt")); });
        seeds.push_back(vzfuzz::ReadFile(folder + "/Seed.vzt"));
        // The file gives back the very levels it was made from.
        const DD_DragParts parts = DD_DragUtil::GetDragParts(*cells);
        const auto encode = [](const DD_DragLevelDescriptorList* d, const DD_DragLevelList* l) {
            return vzfuzz::Encode([&](CPersistentStore& s) {
                s.StoreObject(d);
                s.StoreObject(l);
            });
        };
        TB_VorlZaskTemplate back(nullptr, UT_String("Seed.vzt"), Spec(folder + "/Seed.vzt"), false);
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> bitmaps;
        int version = 0;
        back.GetDragLevelList(levels, descriptors, bitmaps, version);
        if (!levels || !descriptors || version != 64 || back.GetVersion() != "v5.0" ||
            encode(descriptors.get(), levels.get()) != encode(parts.levelDescriptors, parts.levels))
            std::abort();
        // One section entry per bitmap, each unpacked with the bytes it had.
        if (!bitmaps || !parts.bitmaps || bitmaps->GetBitmapPathList() != parts.bitmaps->GetBitmapPathList())
            std::abort();
        TB_VorlZaskTemplate::SetExtractionFolder(Spec(folder + "/extracted"));
        DD_DragBmpList unpacked;
        TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(Spec(folder + "/Seed.vzt"), unpacked);
        TB_VorlZaskTemplate::SetExtractionFolder(PL_FileSpec());
        const auto labels = unpacked.GetBitmapPathList();
        for (const auto& [temporary, original] : parts.bitmaps->GetBitmapPathList()) {
            const std::string name = QFileInfo(temporary.ToQString()).fileName().toStdString();
            const auto found = labels.find(UT_String(name.c_str()));
            if (found == labels.end() ||
                vzfuzz::ReadFile(found->second.utf8()) != vzfuzz::ReadFile(temporary.utf8()))
                std::abort();
        }
    }
    // Older versions: a header alone, and one with an empty body.
    for (const char* version : {"1.0", "v4.0"}) {
        seeds.push_back(vzfuzz::Encode(
            [&](CPersistentStore& s) {
                s.SetFileVersion(TB_Version::StoreVersionOf(version));
                TB_VorlZaskTemplateWriter::SaveHeader(s, TB_Version::kSignature(), version, UT_String("(c)"),
                                                      UT_String("Ann"), 0, nullptr);
                DD_DragLevelDescriptorList descriptors;
                DD_DragLevelList levels;
                TB_VorlZaskTemplateWriter::SaveBody(s, &descriptors, &levels);
            },
            true));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!vzfuzz::PayloadProject())
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The header and body straight from the bytes.
    vzfuzz::Guard([&] {
        std::string copy = bytes;
        DB_BufferFile file(reinterpret_cast<unsigned char*>(copy.data()), static_cast<unsigned int>(copy.size()),
                           false);
        CPersistentStore store(&file, false);
        TB_VorlZaskTemplateReader reader(store, TB_VorlZaskTemplateReader::kHeaderAndBody);
        if (const DD_DragLevelDescriptorList* descriptors = reader.GetLevelDescriptorList(false))
            for (unsigned i = 0; i < descriptors->CountObjectDescriptor(); ++i)
                TB_Utilities::GetLevelTypeAsString(
                    dynamic_cast<const DD_DragLevelDescriptor*>(descriptors->GetObjectDescriptor(i)));
    });

    const std::string folder = vzfuzz::FreshFolder("template");
    const std::string path = folder + "/In.vzt";
    vzfuzz::WriteFile(path, bytes);
    const std::string extracted = folder + "/extracted";
    TB_VorlZaskTemplate::SetExtractionFolder(Spec(extracted));

    // The item, its drag object, the cells dropped into a new scene.
    TB_VorlZaskTemplate node(nullptr, UT_String("In.vzt"), Spec(path), false);
    node.GetArtistName();
    node.GetCopyright();
    std::unique_ptr<DD_DragObject> drag;
    vzfuzz::Guard([&] { drag.reset(node.ConvertToDragObject()); });
    if (drag) {
        const DD_DragParts parts = DD_DragUtil::GetDragParts(*drag);
        if (!parts.levels || !parts.levelDescriptors)
            std::abort();
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> bitmaps;
        int version = 0;
        node.GetDragLevelList(levels, descriptors, bitmaps, version);
        if (levels && descriptors)
            vzfuzz::DropCells(*std::make_unique<DD_DragObject>(levels.release(), descriptors.release(), nullptr,
                                                               version));
    }

    // Dropped from another program onto a scene of the project: new
    // elements as one command whose undo gives the scene's stored bytes back
    // once purged (the element id counter only moving on), or nothing
    // changed (a damaged file is refused whole). The scene is the same for
    // every input.
    {
        CAnimationSetObj& project = *vzfuzz::PayloadProject();
        static CDopeSheetObj* const scene = [&] {
            auto* made = new CDopeSheetObj();
            const AS_DopeSheetId id = project.GetNextDopeSheetId();
            made->Initialize(id, UT_String("Outside"), project.GetMainPaletteList());
            made->AddDefaultLevelsForNewScene(640, 480);
            project.AddDopeSheet(made, -1);
            project.GetMainPaletteList()->AddNewScene(id);
            return made;
        }();
        AS_SPCompositionOrder& order = *scene->GetSPCompositionOrder();
        const auto stored = [&] {
            return vzfuzz::Encode([&](CPersistentStore& s) {
                s.SetFileVersion(CPersistentStore::kCurrentVersion);
                s.SetColorContext(project.GetMainPaletteList(), scene->GetDopeSheetId());
                s.StoreObject(scene);
            });
        };
        const std::string before = stored();
        const int32_t lastLevel = scene->GetLastLevelId();
        DD_DropMode copy(DD_DropMode::kInsert);
        copy.SetCopy(true);
        UT_ComplexCommand done;
        bool dropped = false;
        const bool clean = vzfuzz::Guard([&] {
            dropped = DD_FileDragAdapter::DropOutsideTemplates(
                {UT_String(path.c_str())}, *scene, order, copy, true,
                AS_COVisIdx(AS_COVisIdx::AllGroup, order.GetVisibleSize(AS_COVisIdx::AllGroup)), 0, false, &project,
                true, done);
        });
        if (clean && !dropped && !done.IsEmpty())
            std::abort();
        if (dropped)
            stored(); // the new elements store
        std::unique_ptr<UT_Command> redo;
        if (dropped || !clean)
            redo.reset(done.Execute());
        if (scene->GetLastLevelId() < lastLevel)
            std::abort();
        scene->SetLastLevelId(lastLevel);
        // Undone elements are kept for a redo until purged, as a save does.
        redo.reset();
        scene->PurgeDeletedLevels();
        if (stored() != before)
            std::abort();
        // The drop's notices gave the global selection manager the cursor;
        // let it go, so nothing of it is left to unhook at exit.
        SP_GlobalSelectionMgrObservable.Disconnect();
    }

    // The bitmap section unpacked: only into the extraction folder (and,
    // under plain names, the cache).
    DD_DragBmpList unpacked;
    TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(Spec(path), unpacked);
    const std::string cache = UT_Cache::Instance()->GetPrivateCacheFolder().utf8();
    for (const auto& [label, file] : unpacked.GetBitmapPathList())
        if (!Inside(file.utf8(), extracted) && !Inside(file.utf8(), cache))
            std::abort();
    QDirIterator it(QString::fromStdString(folder), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string found = it.next().toStdString();
        if (found != path && found != extracted && !Inside(found, extracted))
            std::abort();
    }
    TB_VorlZaskTemplate::SetExtractionFolder(PL_FileSpec());
    return 0;
}
