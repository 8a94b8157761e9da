/*
 * Answers which file extensions each kind of import accepts, adds new elements to a scene, and
 * scales or offsets bitmap levels. The extension tables are built together on first use from the
 * bitmap system, the media manager and the plug-in framework, and serve the dialog and the format
 * checks until ResetTables empties them. AddElement picks one of two commands and either runs it
 * into the caller's compound command or hands it to the project's undo manager. The scaling
 * methods run their edits at once and return the results in a compound command.
 */
#include "import/dispatch/IM_GeneralFileImporter.h"

#include "bitmap/BM_System.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/UT_ImportCommandMakers.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/SE_SoundBuffer.h"
#include "import/plugins/IM_FrameworkImpl.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "sheetcommands/DC_CreateEffectCommand.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <memory>

IM_GeneralFileImporter IM_GeneralFileImporter::stackInstance;

// The instance constructed last is the one published; the destructor clears the pointer only if it
// still refers to the object being destroyed.
IM_GeneralFileImporter::IM_GeneralFileImporter() { _instance = this; }

IM_GeneralFileImporter::~IM_GeneralFileImporter()
{
    if (_instance == this)
        _instance = nullptr;
}

// ---- tables ----

namespace {

// An exact, case-sensitive match, unlike the one in IsFormatSupported: a table that lists only
// "MP4" does not count as listing "mp4".
bool Lists(const IM_GeneralFileImporter::FilterMap& map, const std::string& extension)
{
    for (const auto& [label, extensions] : map)
        if (extensions.count(extension))
            return true;
    return false;
}

} // namespace

// Empties the maps in place, so a reference obtained earlier from either getter now sees an empty
// table until the next getter call rebuilds it.
void IM_GeneralFileImporter::ResetTables()
{
    m_filters.clear();
    m_bitmapImporters.clear();
    m_built = false;
}

void IM_GeneralFileImporter::BuildExtensionList()
{
    m_filters.clear();
    m_bitmapImporters.clear();
    FilterMap map;
    if (BM_System* system = BM_System::GetInstance(); system && system->GetExtensionAndFilterForImport(map))
        m_filters[kImage] = map;
    SE_SoundPlayerManagerAbstract* media = SE_SoundPlayerManagerAbstract::m_impl;
    // The one map is reused for each source and cleared before each query, so that no labels carry
    // over from one kind to the next. A kind gets an entry only when its source reports success.
    map.clear();
    if (media && media->MFCObtainDefaultExtensionAndFilterForImport(map))
        m_filters[kSound] = map;
    map.clear();
    if (media && media->GetMovieDefaultExtensionAndFilterForImport(map)) {
        // MPEG-4 files are read by the same decoder as .m4v, whatever name
        // the framework's table gives them.
        if (!Lists(map, "mp4"))
            map["MPEG-4 Movie"].insert("mp4");
        m_filters[kMovie] = map;
    }
    // SWF movies are offered once something imports them.
    if (UT_FlashImportCommandMaker::_instance)
        m_filters[kSwf] = FilterMap{{"Flash", {"swf"}}};
    IM_FrameworkImpl* framework = IM_FrameworkImpl::GetInstance();
    map.clear();
    if (framework->GetAllDrawingImportersDialogFilter(map)) {
        // The built-in vector-art reader takes these files whatever the plug-ins.
        map["Illustrator Files"].insert("ai");
        m_filters[kVectorArt] = map;
    }
    map.clear();
    if (framework->GetAllBitmapImportersDialogFilter(map))
        m_bitmapImporters[kLayered] = map;
    // From here on the getters return the stored tables. An importer registered later is not seen
    // until ResetTables is called.
    m_built = true;
}

const IM_GeneralFileImporter::FilterTable& IM_GeneralFileImporter::GetFilterTable()
{
    if (!m_built)
        BuildExtensionList();
    return m_filters;
}

const IM_GeneralFileImporter::FilterTable& IM_GeneralFileImporter::GetBitmapImporterTable()
{
    if (!m_built)
        BuildExtensionList();
    return m_bitmapImporters;
}

bool IM_GeneralFileImporter::GetImportFilterTable(std::map<int, FilterMap>& table)
{
    // A copy, so that merging the layered formats below leaves m_filters alone and
    // IsFormatSupported can still tell layered files from plain images. Where a label exists in
    // both tables, the two extension sets are joined.
    table = GetFilterTable();
    // Layered images are imported from the same dialog, so the dialog offers
    // them, among the images.
    for (const auto& [key, map] : GetBitmapImporterTable())
        for (const auto& [label, extensions] : map)
            table[kImage][label].insert(extensions.begin(), extensions.end());
    return true;
}

bool IM_GeneralFileImporter::IsFormatSupported(const UT_String& extension, int kind)
{
    // Ignores case, so a file ending in "PNG" matches a listed "png".
    auto listed = [&extension](const FilterMap& map) {
        for (const auto& [label, extensions] : map)
            for (const std::string& known : extensions)
                if (UT_S2W(known).compare_nocase(extension) == 0)
                    return true;
        return false;
    };
    // Layered formats have their own table and are looked up only when kind is exactly kLayered.
    if (kind == kLayered) {
        for (const auto& [key, map] : GetBitmapImporterTable())
            if (listed(map))
                return true;
        return false;
    }
    // Here kind works as a bit mask: two kinds combined accept an extension listed under either of
    // them.
    for (const auto& [key, map] : GetFilterTable())
        if ((key & kind) != 0 && listed(map))
            return true;
    return false;
}

bool IM_GeneralFileImporter::IsFormatInSet(const UT_String& extension, int formatSet)
{
    return IsFormatSupported(extension, formatSet);
}

UT_String IM_GeneralFileImporter::GetAllDrawingImportersDialogFilter()
{
    UT_String filter;
    // Asks the framework on every call and does not use the stored tables, so the text can differ
    // from them after a plug-in change.
    IM_FrameworkImpl::GetInstance()->GetAllDrawingImportersDialogFilter(filter);
    return filter;
}

// ---- elements ----

bool IM_GeneralFileImporter::AddElement(unsigned int count, const UT_String& name, const AS_DopeSheetLevelType& kind,
                                        bool note, int creationParameter, const AS_CellIterator& it, bool notify,
                                        UT_ComplexCommand* command, bool placement)
{
    // The kind's number decides the command: 6 to 8 make an effect, 0 to 5 a level. For example, 7
    // goes to DC_CreateEffectCommand and 3 to DC_CreateLevelCommand.
    const int value = static_cast<int>(kind.Get());
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = it.GetDopeSheet();
    // Set before the check below, so the number is 1 even when there is no project or scene and
    // nothing is created. The return value is true in that case too.
    SetNumberOfAddedLevels(1);
    if (!project || !scene)
        return true;
    // With an empty selection only the group of the current position is kept, with 0 as the second
    // value: a position in group 2 gives (2, 0).
    const AS_COVisIdx column = it.IsEmptySelection()
                                   ? AS_COVisIdx(it.GetCurrentPos().m_visIdx.GetGroup(), 0)
                                   : it.GetCurrentPos().m_visIdx;
    const bool effect = value >= 6 && value <= 8;
    std::unique_ptr<UT_Command> create;
    if (effect)
        create = std::make_unique<DC_CreateEffectCommand>(project, notify, name, static_cast<int>(count), value,
                                                          column, scene->GetDopeSheetId());
    else
        // Kinds past 8 select no level type: the command creates nothing.
        create = std::make_unique<DC_CreateLevelCommand>(
            project, notify, count, name,
            AS_DopeSheetLevelType(static_cast<AS_DopeSheetLevelType::Kind>(value >= 0 && value <= 5 ? value : -1)),
            note, column, creationParameter, scene->GetDopeSheetId(), placement);
    if (command) {
        // Runs at once, and the caller's compound command receives what Execute returns; the undo
        // manager is not involved, so the caller decides what becomes of the compound.
        command->AddCommand(create->Execute());
    } else if (UT_UndoRedoManager* undo = project->GetUndoRedoManager()) {
        // The undo manager gets a plain pointer while create keeps ownership and deletes the
        // command on return. With neither a compound command nor an undo manager, the command is
        // dropped without running.
        undo->ExecuteCommand(create.get(),
                             UT_LoadString(UT_String(effect ? "Add an Element" : "Add new Elements"), nullptr));
    }
    return true;
}

bool IM_GeneralFileImporter::AddVectorElement(unsigned int count, const UT_String& name, int creationParameter,
                                              const AS_CellIterator& it, bool notify, UT_ComplexCommand* command,
                                              bool placement)
{
    return AddElement(count, name, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kVectorDrawing), false,
                      creationParameter, it, notify, command, placement);
}

// ---- bitmap element scaling ----

double IM_GeneralFileImporter::GetSceneBitmapRatio(const AS_CellIterator& it, const AS_BitmapLevelObj*,
                                                   const CAnimationSetObj* project)
{
    // The bitmap's width as a fraction of the camera's: 960 pixels against a camera width of 1920
    // give 0.5. The result is 0.0 when the cell has no bitmap drawing, a size is not positive or
    // the project is null.
    AS_DopeSheetDrawingObj* drawing = it.GetDrawing();
    auto* bitmapDrawing = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    BM_VZTBitmap* bitmap = bitmapDrawing ? bitmapDrawing->GetBitmap() : nullptr;
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0 || !project || project->GetCameraWidth() <= 0)
        return 0.0;
    return static_cast<double>(bitmap->GetWidth()) / static_cast<double>(project->GetCameraWidth());
}

UT_ComplexCommand* IM_GeneralFileImporter::ScaleBitmapLevel(const AS_BitmapLevelObj* level,
                                                            CAnimationSetObj* project, const AS_DopeSheetId& scene,
                                                            double scaleX, double scaleY)
{
    // Holds what each edit's Execute returns. The edits have already changed the level when this
    // method returns, and the caller owns the compound command.
    auto inverses = std::make_unique<UT_ComplexCommand>();
    const DopeSheetLevelId id = level->GetLevelId();
    auto edit = [&](DC_UpdateElementCommand::enElementDataType kind,
                    const DC_UpdateElementCommand::stElementData_t& data) {
        // The command lives only for this call; its result is all that is kept.
        DC_UpdateElementCommand command(project, id, kind, data, scene);
        inverses->AddCommand(command.Execute());
    };
    DC_UpdateElementCommand::stElementData_t data;
    data.keepProportions = false;
    // Applied before the two scales, which are separate edits and may differ from each other.
    edit(DC_UpdateElementCommand::eElementKeepProportions, data);
    data.value = scaleX;
    edit(DC_UpdateElementCommand::eElementScaleEW, data);
    data.value = scaleY;
    edit(DC_UpdateElementCommand::eElementScaleNS, data);
    return inverses.release();
}

UT_ComplexCommand* IM_GeneralFileImporter::ScaleBitmapLevelToSceneRes(const AS_CellIterator& it,
                                                                      CAnimationSetObj* project)
{
    auto* level = dynamic_cast<AS_BitmapLevelObj*>(it.GetCurrentBitmapLevelPtr());
    // A null result means that nothing was changed: the current level is no bitmap level, there is
    // no scene, or no ratio could be found.
    if (!level || !it.GetDopeSheet())
        return nullptr;
    const double ratio = GetSceneBitmapRatio(it, level, project);
    // An exact comparison is enough, since 0.0 is returned as a literal and a real ratio divides
    // two positive widths.
    if (ratio == 0.0)
        return nullptr;
    return ScaleBitmapLevel(level, project, it.GetDopeSheet()->GetDopeSheetId(), ratio, ratio);
}

UT_ComplexCommand* IM_GeneralFileImporter::ScaleAndOffsetBitmapLevel(const AS_CellIterator& it,
                                                                     CAnimationSetObj* project, bool, double offsetX,
                                                                     double offsetY, double scaleX, double scaleY)
{
    auto* level = dynamic_cast<AS_BitmapLevelObj*>(it.GetCurrentBitmapLevelPtr());
    if (!level || !it.GetDopeSheet())
        return nullptr;
    const AS_DopeSheetId scene = it.GetDopeSheet()->GetDopeSheetId();
    // The three scaling edits run first; the offset's result then joins them in the same compound
    // command, so the caller gets all four together and owns them.
    UT_ComplexCommand* inverses = ScaleBitmapLevel(level, project, scene, scaleX, scaleY);
    DC_UpdateElementCommand::stElementData_t data;
    data.x = offsetX;
    data.y = offsetY;
    // The z value is given as 0 whatever the caller passes for x and y.
    data.z = 0;
    DC_UpdateElementCommand offset(project, level->GetLevelId(), DC_UpdateElementCommand::eElementOffset, data,
                                   scene);
    inverses->AddCommand(offset.Execute());
    return inverses;
}
