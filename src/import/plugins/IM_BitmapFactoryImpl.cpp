/*
 * Collects the bitmaps a layered-image reader hands over and inserts them into a project as
 * elements. ImportFiles makes a fresh reader and factory for each file; the reader calls back into
 * AddBitmap, which copies the pixels and stores them with a name and placement in m_bitmaps, and
 * InsertBitmaps then turns that list into commands. The factory owns each bitmap until an import
 * command takes it over and its pointer is set to null. A file that cannot be read goes into the
 * caller's lists or error text and the run goes on, while a failed insertion or a cancel ends it.
 */
#include "import/plugins/IM_BitmapFactoryImpl.h"

#include "import/layered/PSD_DrawingImporter.h"
#include "import/plugins/IM_FrameworkImpl.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/acquire/DC_ImportImageCommand.h"

#include <cstring>
#include <memory>
#include <new>
#include <set>

namespace {

UT_String nameOf(const unsigned short* name)
{
    if (!name)
        return UT_String();
    // A name is at most one file path long.
    size_t n = 0;
    // The bound is tested before the unit is read, so a name that fills the whole limit without a
    // closing zero ends there.
    while (n < SDK_FileSpec::kMaxUnits && name[n] != 0)
        ++n;
    return UT_String(name, n);
}

// A pixel map of the pixel type holding width x height pixels copied from
// the importer, or null when the size is refused or no buffer came.
template <class P, class S>
BM_PixelMap<P>* copyPixels(int width, int height, const S* pixels, bool persistent)
{
    // Rows are copied as raw bytes, which works only while both pixel types have the same size.
    // Only the size is checked here: a changed channel order in either type would still compile
    // and give wrong colours.
    static_assert(sizeof(P) == sizeof(S));
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    // Holds the map until release() at the end, so the early return for a missing buffer frees it.
    std::unique_ptr<BM_PixelMap<P>> map;
    try {
        map = std::make_unique<BM_PixelMap<P>>(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                               typename BM_PixelMap<P>::OwnerPersData(true, persistent));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    BM_BufferRef ref;
    map->GetRef(ref, true);
    unsigned char* data = map->GetData(ref);
    if (!data)
        return nullptr;
    // The source rows are packed, while the map's rows are GetRowBytes() apart, hence one copy per
    // row. For 3 pixels of 4 bytes, 12 bytes are copied, the source moves on by 3 pixels and the
    // target by its own row length. The size_t casts keep the products from overflowing int on
    // large images.
    const size_t rowBytes = size_t(width) * sizeof(P);
    for (int y = 0; y < height; ++y)
        std::memcpy(data + size_t(y) * map->GetRowBytes(), pixels + size_t(y) * size_t(width), rowBytes);
    return map.release();
}

AS_DopeSheetId sceneOf(const AS_CellIterator& at)
{
    return at.GetDopeSheet() ? at.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId();
}

} // namespace

// Takes the values in the order PSD_DrawingImporter::LayerValues gives them. A shorter list is
// accepted: a field without a value is not assigned here and keeps what its declaration gives it.
IM_BitmapFactoryImpl::ScaleOffset::ScaleOffset(const std::vector<double>& values, bool v) : visible(v)
{
    if (values.size() > 0)
        xOffset = values[0];
    if (values.size() > 1)
        yOffset = values[1];
    if (values.size() > 2)
        xScale = values[2];
    if (values.size() > 3)
        yScale = values[3];
}

IM_BitmapFactoryImpl::IM_BitmapFactoryImpl(bool layers, UT_Progress* progress)
    : m_progress(progress), m_layers(layers)
{
}

IM_BitmapFactoryImpl::~IM_BitmapFactoryImpl() { ClearBitmaps(true); }

// With deleteThem false the list is dropped and the bitmaps are left to whoever else holds them.
// Entries already taken over by a command hold null, which delete ignores, so clearing after a
// full or partial insertion frees just the leftovers.
void IM_BitmapFactoryImpl::ClearBitmaps(bool deleteThem)
{
    if (deleteThem)
        for (Entry& e : m_bitmaps)
            delete e.first.first;
    m_bitmaps.clear();
}

SDK_Framework* IM_BitmapFactoryImpl::GetFramework() { return IM_FrameworkImpl::GetInstance(); }

bool IM_BitmapFactoryImpl::CancelImport()
{
    if (!m_progress)
        return false;
    // Pending events are handled before the flag is read, so a cancel that is still waiting in the
    // queue counts at once.
    m_progress->PeekAndPump();
    return m_progress->Cancelled();
}

void IM_BitmapFactoryImpl::AddBitmap(const unsigned short* name, int width, int height, std::vector<double> values,
                                     bool visible, const SDK_RGBA_Base<unsigned char>* pixels)
{
    // Kept in memory while the pixels go in, then free to be swapped out.
    BM_PixelMap<BM_PixelRgba32>* map = copyPixels<BM_PixelRgba32>(width, height, pixels, true);
    // A refused size or a lack of memory drops this bitmap silently: the importer gets no error,
    // and the list is simply one entry shorter.
    if (!map)
        return;
    map->GetBuffer().SetPersistent(false);
    ScaleOffset placement(values, visible);
    placement.xOffset *= kOffsetScale;
    // The sign flips because document offsets grow downwards and scene offsets upwards. Placement
    // relies on the offsets being scaled and flipped already.
    placement.yOffset *= -kOffsetScale;
    auto* bitmap = new BM_VZTBitmap(map);
    m_bitmaps.emplace_back(std::make_pair(bitmap, nameOf(name)), placement);
}

void IM_BitmapFactoryImpl::AddBitmap(const unsigned short* name, int width, int height, std::vector<double> values,
                                     bool visible, const SDK_RGBA_Base<short>* pixels)
{
    BM_PixelMap<BM_PixelRgba64>* map = copyPixels<BM_PixelRgba64>(width, height, pixels, false);
    if (!map)
        return;
    // Offsets go the same way as for 8-bit bitmaps: y up in the scene.
    ScaleOffset placement(values, visible);
    placement.xOffset *= kOffsetScale;
    placement.yOffset *= -kOffsetScale;
    auto* bitmap = new BM_VZTBitmap(map);
    m_bitmaps.emplace_back(std::make_pair(bitmap, nameOf(name)), placement);
}

// Returns x offset, y offset, x scale and y scale. A 1600 x 1200 document has r = 0.75, so its
// offsets stay as they are; at 1920 x 1080 r is 0.5625 and they shrink to 0.75 of their value. A
// zero width gives zero offsets instead of a division by zero.
std::vector<double> IM_BitmapFactoryImpl::Placement(const ScaleOffset& v, unsigned width, unsigned height,
                                                    int cameraWidth, int cameraHeight, bool resolution)
{
    // The offsets were scaled for the 4:3 field when the bitmap was added;
    // dividing by that aspect, not the camera's, keeps each layer where it
    // sits in its document under a camera of any shape.
    (void)cameraHeight;
    constexpr double kFieldAspect = 0.75;
    const double r = width ? double(height) / double(width) : 0.0;
    std::vector<double> out{r * v.xOffset / kFieldAspect, r * v.yOffset / kFieldAspect, v.xScale, v.yScale};
    // Matches document pixels to camera pixels: a document 960 wide under a camera 1920 wide gives
    // f = 0.5, which halves the offsets and the scales alike.
    if (resolution && cameraWidth != 0) {
        const double f = double(width) / double(cameraWidth);
        for (double& x : out)
            x *= f;
    }
    return out;
}

// Returns false when a bitmap could not be given an element; the ones before it stay inserted and
// the rest still belong to the caller's list. The position in at is only read and copied, so a
// later call with the same iterator starts from the same cell.
bool IM_BitmapFactoryImpl::InsertBitmaps(CAnimationSetObj* project, AS_CellIterator& at, std::vector<Entry>& bitmaps,
                                         unsigned width, unsigned height, UT_ComplexCommand* command, bool orderFlag,
                                         bool /*layers*/, bool resolution)
{
    if (!project)
        return bitmaps.empty();
    AS_CellIterator elementCopy(at);
    AS_CellIterator cellCopy(at);
    const AS_COVisIdx column = at.GetCurrentPos().m_visIdx;
    CDopeSheetObj* scene = at.GetDopeSheet();
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    UT_UndoRedoManager* undo = project->GetUndoRedoManager();
    const UT_String label("scale");
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        Entry& entry = bitmaps[i];
        // The first bitmap goes into the caller's own cell and each later one needs a new element.
        // A missing importer therefore does not stop a single-bitmap file, but fails at the second
        // bitmap.
        if (i > 0) {
            if (!importer)
                return false;
            // A layer's own name is used as it is; an unnamed layer comes
            // with its file's path, which gives the file's name.
            const UT_String& given = entry.first.second;
            UT_String name = !given.empty() && given[0] == '/' ? PL_FileSpec(given).GetDisplayName() : given;
            // The cut comes before the search for a unique name: two long names sharing their
            // first 16 units become equal only through it.
            if (name.size() > 16)
                name = UT_String(name.substr(0, 16));
            if (scene)
                name = scene->UniqLevelName(name);
            // Noted before the creation so that a changed last id proves a level was added.
            // Without this comparison an older level could be taken for the new one and receive
            // the bitmap.
            const int32_t lastId = scene ? scene->GetLastLevelId() : 0;
            if (!importer->AddBitmapElement(1, name, 1, elementCopy, true, command, orderFlag))
                return false;
            // The bitmap goes to the element just made, wherever the creation
            // put it beside the caller's column; by index only when it cannot
            // be found.
            AS_COVisIdx target(column.GetGroup(), orderFlag ? column.GetIndex() : column.GetIndex() + 1);
            AS_SPCompositionOrder* order = cellCopy.GetCompositionOrder();
            if (scene && order && scene->GetLastLevelId() != lastId) {
                const AS_COVisIdx made =
                    order->GetVisIdxFromLevelId(column.GetGroup(), DopeSheetLevelId(scene->GetLastLevelId()));
                if (made.GetIndex() >= 0)
                    target = made;
            }
            cellCopy.SetCurrentPos(elementCopy.GetCurrentFrame(), target);
            cellCopy.SetSelectionToCurrentPos();
        }
        DD_DropMode mode;
        mode.SetWriteMode(DD_DropMode::kInsert);
        mode.SetReadMode(DD_DropMode::kRemove);
        // The command takes the bitmap over.
        DC_ImportImageCommand import(project, true, cellCopy, entry.first.first, mode, sceneOf(at));
        // Ownership has passed to the command; leaving the pointer set would make ClearBitmaps
        // delete the bitmap a second time.
        entry.first.first = nullptr;
        if (command)
            command->AddCommand(import.Execute());
        else
            undo->ExecuteCommand(&import, label);

        // The width and height are the document's, not this layer's, so all layers of a file share
        // one conversion and keep their relative positions.
        const std::vector<double> p = Placement(entry.second, width, height, project->GetCameraWidth(),
                                                project->GetCameraHeight(), resolution);
        // Scaling and hiding go to the element that received the bitmap.
        UT_ComplexCommand* scale =
            importer ? importer->ScaleAndOffsetBitmapLevel(cellCopy, project, resolution, p[0], p[1], p[2], p[3])
                     : nullptr;
        if (scale) {
            if (command)
                command->AddCommand(scale);
            else
                undo->AddUndo(scale, label);
        }
        if (!entry.second.visible) {
            if (AS_SPCompositionOrder* order = cellCopy.GetCompositionOrder())
                order->SetSceneVisible(order->GetIdxFromLevelId(cellCopy.GetCurrentLevelId()), false);
        }
    }
    return true;
}

// Returns the bitmap count of the last file that yielded any, not a sum over the files, and 0 when
// an insertion failed or no import succeeded. Files with an unsupported mode or too large a size
// go into their own lists; the other failures and the readers' messages are appended to errors.
int IM_BitmapFactoryImpl::ImportFiles(const AS_CellIterator& at, const std::vector<PL_FileSpec>& files,
                                      CAnimationSetObj* project, UT_ComplexCommand* command, UT_String& errors,
                                      bool orderFlag, bool layers, std::vector<PL_FileSpec>& unsupportedModeFiles,
                                      UT_String& unsupportedModeList, UT_String& tooLargeList, bool resolution,
                                      unsigned long maxBytes, UT_Progress* progress)
{
    IM_FrameworkImpl* framework = IM_FrameworkImpl::GetInstance();
    IM_MessageHandlerImpl* messages = framework->GetMessageHandlerImpl();
    std::set<SDK_MessageHandler::UnsupportedFeature> features;
    messages->Reset(features);
    AS_CellIterator iterator(at);
    UT_String report;
    std::vector<PL_FileSpec> failed;
    // Files refused for a reason the reader gave: each is listed with it.
    UT_String refused;
    auto refuse = [&](const PL_FileSpec& file, const std::string& reason) {
        refused += file.GetFilePath();
        refused += ": ";
        refused += UT_String(reason.c_str());
        refused += "\n";
    };
    int result = 0;
    bool anyRead = false;
    for (const PL_FileSpec& file : files) {
        if (progress && progress->Cancelled())
            break;
        const SDK_FileSpec spec = IM_MakeFileSpec(file.GetFilePath());
        PSD_DrawingImporter reader(maxBytes);
        bool supportedMode = true;
        if (!reader.IsSizeOkAndSupportedMode(spec, supportedMode)) {
            // The reason is tested first because supportedMode may still hold its initial true
            // when the header was refused, which would list the file as too large.
            if (!reader.GetReason().empty()) {
                refuse(file, reader.GetReason());
            } else if (supportedMode) {
                tooLargeList += file.GetDisplayFilePath(true);
                tooLargeList += "\n";
            } else {
                unsupportedModeFiles.push_back(file);
                unsupportedModeList += file.GetDisplayFilePath(true);
                unsupportedModeList += "\n";
            }
            continue;
        }
        framework->SetCurrentProject(project);
        IM_BitmapFactoryImpl factory(layers, progress);
        if (reader.Import(spec, factory, layers) <= 0) {
            if (!reader.GetReason().empty())
                refuse(file, reader.GetReason());
            else
                failed.push_back(file);
        } else
            anyRead = true;

        UT_String text;
        int count = 0;
        // Fetched for each file so the text can stand under that file's path; the Reset below
        // follows failed imports too, ahead of the next file.
        messages->GetReport(text, count);
        if (!text.empty()) {
            if (report.empty())
                report += UT_LoadString(UT_String("PSD files reported the following messages:\n"), nullptr);
            report += file.GetFilePath();
            report += ":\n";
            report += text;
        }
        messages->Reset(features);

        // Tested apart from the import's result: bitmaps added before a read failed are still
        // inserted, although the file is also listed as refused or failed.
        if (!factory.m_bitmaps.empty()) {
            result = static_cast<int>(factory.m_bitmaps.size());
            const bool placed = InsertBitmaps(project, iterator, factory.m_bitmaps, reader.GetDocumentWidth(),
                                              reader.GetDocumentHeight(), command, orderFlag, layers, resolution);
            // Runs before placed is looked at, so the bitmaps left over from an insertion that
            // stopped halfway are freed as well.
            factory.ClearBitmaps(true);
            if (!placed) {
                result = 0;
                break;
            }
        }
        if (progress) {
            progress->NextStep();
            if (progress->Cancelled())
                break;
        }
    }
    if (!anyRead)
        result = 0;
    if (!report.empty())
        errors += report;
    if (!refused.empty()) {
        // The general heading is added only while errors is empty. The report block brings its
        // own, so a run with both messages and refusals shows it once.
        if (errors.empty())
            errors += UT_LoadString(UT_String("PSD files reported the following messages:\n"), nullptr);
        errors += UT_LoadString(UT_String("\nCannot be imported:\n"), nullptr);
        errors += refused;
    }
    if (!failed.empty()) {
        UT_String text = UT_LoadString(UT_String("\nUnsupported Features:\n"), nullptr);
        for (const PL_FileSpec& file : failed) {
            text += file.GetFilePath();
            text += "\n";
        }
        if (errors.empty())
            errors += UT_LoadString(UT_String("PSD files reported the following messages:\n"), nullptr);
        errors += "\n";
        errors += text;
    }
    return result;
}
