// The vector import run: the built-in vector-art reader and the drawing
// importer plug-ins over one list of files, with one report of their messages.

#include "import/plugins/IM_DrawingFactoryImpl.h"

#include "core/base/UT_Progress.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIterator.h"
#include "import/plugins/IM_FrameworkImpl.h"
#include "import/plugins/IM_PaletteManagerImpl.h"
#include "import/vectorart/IM_VectorArtReader.h"

#include <algorithm>
#include <set>

namespace {

UT_String Tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }

// These two extensions never reach a plug-in, even one that claims them; case is ignored, so "AI"
// and "Pdf" count too.
bool ReadByVectorArtReader(const PL_FileSpec& file)
{
    const UT_String extension = file.GetExtension();
    return extension.compare_nocase(UT_String("ai")) == 0 || extension.compare_nocase(UT_String("pdf")) == 0;
}

} // namespace

bool IM_DrawingFactoryImpl::ImportDrawingsFromList(const AS_CellIterator& at, const std::vector<PL_FileSpec>& files,
                                                   CAnimationSetObj* project, UT_String& errors, bool multiLayer,
                                                   UT_Progress* progress)
{
    // Both groups keep the order of the list, but the vector-art group is read first: of "a.xyz,
    // b.ai, c.xyz", b.ai comes before a.xyz and c.xyz.
    std::vector<PL_FileSpec> vectorArt, plugIn, unsupported;
    for (const PL_FileSpec& file : files)
        (ReadByVectorArtReader(file) ? vectorArt : plugIn).push_back(file);

    // InsertDrawings moves this copy past what it placed, so the next file's drawings follow on;
    // the caller's iterator stays where it was.
    AS_CellIterator working = at;
    UT_String report, messages;
    int count = 0;
    int read = 0;
    IM_FrameworkImpl* framework = IM_FrameworkImpl::GetInstance();
    IM_MessageHandlerImpl* handler = framework->GetMessageHandlerImpl();

    if (!vectorArt.empty()) {
        IM_VectorArtReader reader(working, vectorArt, project);
        if (reader.IsReady()) {
            Import_MessageHandler collector;
            {
                // The inner block ends the gateway's life right after the import, before the
                // collected texts are read.
                UT_MsgHandlerSetter gateway(&collector);
                read += reader.Import(false, progress, multiLayer);
            }
            collector.GetMessages(messages, count);
        }
    }
    UT_String text;
    int n = 0;
    handler->GetReport(text, n);
    if ((!text.empty() || !messages.empty()) && count < kMaxReportedMessages) {
        if (!text.empty())
            report += Tr("PDF and Illustrator files reported the following messages:\n") + text;
        report += messages;
        count += n;
    }
    bool complete = count < kMaxReportedMessages;
    std::set<SDK_MessageHandler::UnsupportedFeature> features;
    // Empties the shared handler, so that the first plug-in file is not charged with features
    // gathered earlier; the loop does the same after each file.
    handler->Reset(features);

    for (const PL_FileSpec& file : plugIn) {
        // Cancelling ends the loop only: drawings already placed stay, and the report below is
        // still written.
        if (progress && progress->Cancelled())
            break;
        SDK_DrawingImporter* importer = framework->GetDrawingImporterFor(file);
        if (!importer) {
            unsupported.push_back(file);
            continue;
        }
        IM_CancellationAdapter cancel(importer, progress);
        // Must come before Import: without a current project the framework has no undo manager and
        // no palette list to give.
        framework->SetCurrentProject(project);
        IM_DrawingFactoryImpl factory(multiLayer, progress);
        const SDK_FileSpec record = IM_MakeFileSpec(file.GetFilePath());
        // A negative result only keeps the file out of the count; its messages and any finished
        // drawings are still dealt with below.
        if (importer->Import(record, factory) >= 0)
            ++read;
        text.clear();
        n = 0;
        handler->GetReport(text, n);
        complete = count < kMaxReportedMessages;
        if (!text.empty() && count < kMaxReportedMessages) {
            // A file's block goes in whole, so the count can pass the limit: at 38, a file with 5
            // features makes 43, and later blocks are then left out.
            report += file.GetFilePath() + UT_String(":\n");
            count += n;
            report += text;
        }
        handler->Reset(features);
        if (!factory.GetResults().empty()) {
            // Taking the results is what keeps the factory's destructor from deleting drawings
            // that now sit in cells.
            const Results results = factory.TakeResults();
            InsertDrawings(project, working, results);
        }
        if (IM_PaletteManagerImpl* palettes = framework->GetPaletteManagerImpl())
            palettes->ResetUndoRedo();
    }

    if (!report.empty())
        errors += report;
    if (!unsupported.empty()) {
        // More than 40 messages leave no room: none listed, never a negative count.
        const int room = std::max(0, kMaxReportedMessages - count);
        // With a count of 37 and 5 unsupported files, room is 3: three are named and "..." stands
        // for the other two.
        const size_t k = std::min(unsupported.size(), static_cast<size_t>(room));
        complete = k >= unsupported.size();
        errors += UT_String("\n");
        for (size_t i = 0; i < k; ++i) {
            errors += UT_FormatMessage(Tr("The file %S is of an unsupported file format.").c_str(),
                                       unsupported[i].GetFilePath().c_str());
            errors += UT_String("\n");
        }
    }
    if (!complete)
        errors += UT_String("...");
    return read > 0;
}
