// What the timeline's Import command asks of the general importer: the
// open-dialog filter built from the kinds the importer takes, and the
// vector-art and plug-in imports at the global cell iterator.

#include "sheetcommands/DC_AbstractFileImporter.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"

#include <memory>

namespace {

struct KindFormats {
    int kind;
    const char* name;
    std::vector<const char*> extensions;
};

// The common formats of each kind, in the order the filter lists them.
const std::vector<KindFormats>& Formats()
{
    static const std::vector<KindFormats> formats = {
        {DC_AbstractFileImporter::kImage, "Images",
         {"png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff", "tga", "psd", "pct", "pict"}},
        {DC_AbstractFileImporter::kVectorArt, "Vector Art", {"ai", "eps", "pdf", "svg"}},
        {DC_AbstractFileImporter::kSound, "Sounds", {"wav", "aif", "aiff", "mp3", "ogg", "flac"}},
        {DC_AbstractFileImporter::kMovie, "Movies", {"mov", "avi", "mp4", "m4v", "mpg", "mpeg", "mkv", "webm"}},
        {DC_AbstractFileImporter::kSwf, "SWF Movies", {"swf"}},
    };
    return formats;
}

UT_String Patterns(const std::vector<UT_String>& extensions)
{
    UT_String patterns;
    for (const UT_String& extension : extensions) {
        if (!patterns.empty())
            patterns += UT_String(" ");
        patterns += UT_String("*.") + extension;
    }
    return patterns;
}

} // namespace

std::vector<UT_String> DC_AbstractFileImporter::GetExtensionsForImport(int kind)
{
    std::vector<UT_String> out;
    for (const KindFormats& formats : Formats()) {
        if (formats.kind != kind)
            continue;
        // Images the importer plug-ins serve are offered with the images.
        for (const char* extension : formats.extensions)
            if (IsFormatSupported(UT_String(extension), kind) ||
                (kind == kImage && IsFormatSupported(UT_String(extension), kPlugInFormats)))
                out.emplace_back(extension);
    }
    return out;
}

void DC_AbstractFileImporter::GetAllFilterForImport(UT_String& filter, int kinds)
{
    std::vector<UT_String> all;
    UT_String entries;
    for (const KindFormats& formats : Formats()) {
        if ((kinds & formats.kind) == 0)
            continue;
        const std::vector<UT_String> extensions = GetExtensionsForImport(formats.kind);
        if (extensions.empty())
            continue;
        all.insert(all.end(), extensions.begin(), extensions.end());
        entries += UT_String(";;") + UT_LoadString(UT_String(formats.name), nullptr) + UT_String(" (") + Patterns(extensions) +
                   UT_String(")");
    }
    filter = all.empty() ? UT_String()
                         : UT_LoadString(UT_String("All Supported Files"), nullptr) + UT_String(" (") + Patterns(all) + UT_String(")") +
                               entries;
}

bool DC_AbstractFileImporter::AddAndInsertVectorArtFile(int kind, const std::vector<PL_FileSpec>& files,
                                                        bool keepLayers, UT_Progress* progress, bool,
                                                        bool newElements, bool scaleImages)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    UT_UndoRedoManager* undo = project ? project->GetUndoRedoManager() : nullptr;
    if (!undo || files.empty())
        return false;
    // The vector-art kind and the plug-in kind name the same sets as the
    // layered imports.
    const int set = kind == kVectorArt ? kSetDrawingImporters : kSetLayeredBitmaps;
    AS_CellIterator target = AS_GlobalCellIteratorObservable;
    auto complex = std::make_unique<UT_ComplexCommand>();
    const bool imported = AddAndInsertIllustratorFile(set, files, keepLayers, complex.get(), target,
                                                      !target.IsEmptySelection(), progress, true, false, newElements,
                                                      scaleImages);
    if (!complex->IsEmpty())
        undo->AddUndo(complex.release(), UT_LoadString(UT_String("Insert Files"), nullptr));
    return imported;
}
