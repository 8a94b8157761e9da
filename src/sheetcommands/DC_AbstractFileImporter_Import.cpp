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

// One row for each kind. The name becomes the entry's label in the dialog filter, and the
// extensions have no dot, as IsFormatSupported expects them.
struct KindFormats {
    int kind;
    const char* name;
    std::vector<const char*> extensions;
};

// The common formats of each kind, in the order the filter lists them.
const std::vector<KindFormats>& Formats()
{
    // Built at the first call, so it does not depend on the order of static initialisation, and
    // the returned reference stays valid afterwards.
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

} // namespace

std::vector<UT_String> DC_AbstractFileImporter::GetExtensionsForImport(int kind)
{
    std::vector<UT_String> out;
    for (const KindFormats& formats : Formats()) {
        // Compared as a whole value, not as bits: a mask such as kImage | kSound matches no row
        // and gives an empty list.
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

bool DC_AbstractFileImporter::GetImportFilterTable(std::map<int, ImportFilterMap>& table)
{
    table.clear();
    for (const KindFormats& formats : Formats()) {
        // Creates the kind's entry even if none of its extensions is accepted. Such a kind has no
        // labels and so adds nothing to the filter.
        ImportFilterMap& labels = table[formats.kind];
        for (const UT_String& extension : GetExtensionsForImport(formats.kind))
            labels[formats.name].insert(UT_W2S(extension));
    }
    return true;
}

// Builds three strings in one pass: the entry for everything, the group entries and the single
// labels. They are joined only at the end, because the first is not complete until every kind has
// been visited. With kSwf alone, and swf accepted, the untranslated result is "All Supported Files
// (*.swf );;SWF Movies (*.swf )".
void DC_AbstractFileImporter::GetAllFilterForImport(UT_String& filter, int kinds)
{
    // Emptied first, so the early return below does not leave the caller's old text in place.
    filter = UT_String();
    std::map<int, ImportFilterMap> table;
    if (!GetImportFilterTable(table) || table.empty())
        return;
    // The group entries' headings; SWF's stays untranslated.
    auto groupHeading = [](int kind) -> UT_String {
        switch (kind) {
        case kSwf: return UT_String("Flash");
        case kImage: return UT_LoadString(UT_String("Supported Image Formats"), nullptr);
        case kSound: return UT_LoadString(UT_String("Supported Sound Formats"), nullptr);
        case kVectorArt: return UT_LoadString(UT_String("All Illustrator Supported Files"), nullptr);
        case kMovie: return UT_LoadString(UT_String("Supported Movie Formats"), nullptr);
        default: return UT_String();
        }
    };
    UT_String all = UT_LoadString(UT_String("All Supported Files"), nullptr) + UT_String(" (");
    UT_String groups, labels;
    // The map is ordered by the value of the kind, so SWF (0x1) comes first, then images, sounds,
    // vector art and movies (0x10000). Extensions come in byte order, not in the order of
    // Formats().
    for (const auto& [kind, entries] : table) {
        if ((kind & kinds) == 0)
            continue;
        // The base table has one label per kind and so never makes a group entry; a table with
        // more labels does.
        const bool grouped = entries.size() >= 2;
        UT_String group = grouped ? groupHeading(kind) + UT_String(" (") : UT_String();
        for (const auto& [label, extensions] : entries) {
            UT_String entry = UT_S2W(label) + UT_String(" (");
            for (const std::string& extension : extensions) {
                // The trailing space is part of the match: without it "*.tif" would be found
                // inside "*.tiff " and dropped as a duplicate.
                const UT_String pattern = UT_String("*.") + UT_S2W(extension) + UT_String(" ");
                // Listed once, where it first appears.
                if (all.find(pattern) != UT_String::npos)
                    continue;
                // This string is also the record of what has been listed, so a pattern must be
                // added here for the test above to skip it later, across labels and kinds alike.
                all += pattern;
                if (grouped)
                    group += pattern;
                entry += pattern;
            }
            labels += entry + UT_String(");;");
        }
        if (grouped)
            groups += group + UT_String(");;");
    }
    all += UT_String(");;");
    filter = all + groups + labels;
    // Each entry ends with the separator, so the last one leaves a surplus ";;" to cut off.
    if (filter.size() >= 2 && filter.substr(filter.size() - 2) == UT_String(";;"))
        filter = filter.substr(0, filter.size() - 2);
}

bool DC_AbstractFileImporter::AddAndInsertVectorArtFile(int kind, const std::vector<PL_FileSpec>& files,
                                                        bool keepLayers, UT_Progress* progress, bool,
                                                        bool newElements, bool scaleImages)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    UT_UndoRedoManager* undo = project ? project->GetUndoRedoManager() : nullptr;
    // Checked before importing, since without an undo manager the finished import could not be
    // recorded.
    if (!undo || files.empty())
        return false;
    // The vector-art kind and the plug-in kind name the same sets as the
    // layered imports.
    const int set = kind == kVectorArt ? kSetDrawingImporters : kSetLayeredBitmaps;
    // The import takes its iterator by non-const reference, so it is given this local one instead
    // of the global.
    AS_CellIterator target = AS_GlobalCellIteratorObservable;
    auto complex = std::make_unique<UT_ComplexCommand>();
    // An empty selection is passed as "column does not exist", which places the import beside the
    // last column; the two literals are notify = true and after = false.
    const bool imported = AddAndInsertIllustratorFile(set, files, keepLayers, complex.get(), target,
                                                      !target.IsEmptySelection(), progress, true, false, newElements,
                                                      scaleImages);
    // Depends on the recorded commands, not on the result: an import that fails part way can still
    // be undone for what it did. release() gives up ownership as the command passes to the undo
    // manager; an empty one is freed here.
    if (!complex->IsEmpty())
        undo->AddUndo(complex.release(), UT_LoadString(UT_String("Insert Files"), nullptr));
    return imported;
}
