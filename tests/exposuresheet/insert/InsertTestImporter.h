/*
 * Runs import commands on the project in CAnimationSetObj::s_pAS and keeps the inverse command
 * each one returns, so that tests can undo real insertions. Methods that receive a complex command
 * add their inverses to it and leave recording the step to the caller; the vector element and
 * in-memory image imports record theirs with the undo manager themselves. The cursor is passed by
 * reference, and where it stands afterwards differs between the methods. Public vectors note what
 * some of the methods were called with, for tests to read.
 */
#pragma once
// An importer for the insertion tests that inserts real cells through the
// image import command and the element creation command: images go one per
// frame into the bitmap element at the cursor; a layered file (a multi-page
// TIFF) becomes a new bitmap element named after it holding its first page;
// drawing-importer files (".svg") become new vector elements; sounds go
// into the sound element at the cursor; images in memory become drawings
// at the cursor, each its own step; every file
// whose name starts with "bad" fails with its message in the error list.

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DC_SoundCommands.h"
#include "sheetcommands/acquire/DC_ImportImageCommand.h"
#include "bitmap/BM_VZTBitmap.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "support/RunQueueClock.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include <string>
#include <vector>

// Creating the object registers it as the current importer and destroying it clears that
// registration, so a test keeps it alive for as long as it inserts, and has one at a time.
class InsertTestImporter : public DC_AbstractFileImporter {
public:
    InsertTestImporter() { _instance = this; }
    ~InsertTestImporter() override { _instance = nullptr; }

    // The layered set accepts only "tif" and every other kind only "png". The comparison is exact,
    // so "tiff", "PNG" or an extension with its dot is refused.
    bool IsFormatSupported(const UT_String& extension, int kind) override
    {
        if (kind == kSetLayeredBitmaps)
            return extension.utf8() == "tif";
        return extension.utf8() == "png";
    }
    bool IsFormatInSet(const UT_String& extension, int set) override { return IsFormatSupported(extension, set); }

    // A failing file does not stop the rest; it only makes the result false. The cursor advances
    // after a success alone, so no gap is left: with a.png, bad.png and c.png from frame 5, a goes
    // to 5 and c to 6.
    bool ImportImageFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, UT_ComplexCommand* command,
                         bool notify, UT_Progress*, bool) override
    {
        bool ok = true;
        for (const PL_FileSpec& file : files) {
            if (Bad(file)) {
                ok = false;
                continue;
            }
            DC_ImportImageCommand import(CAnimationSetObj::s_pAS, notify, iterator, file,
                                         DD_DropMode(DD_DropMode::kInsert), Scene(iterator));
            // A null inverse means that nothing was imported, so there is nothing to undo and the
            // file is reported instead.
            if (UT_Command* inverse = import.Execute()) {
                command->AddCommand(inverse);
                iterator.SetCurrentFrame(iterator.GetCurrentFrame() + 1);
            } else {
                AddError(UT_FormatMessage("Cannot import file %S", file.GetName(true).c_str()));
                ok = false;
            }
        }
        return ok;
    }

    bool AddAndInsertIllustratorFile(int, const std::vector<PL_FileSpec>& files, bool, UT_ComplexCommand* command,
                                     AS_CellIterator& target, bool, UT_Progress*, bool notify, bool, bool,
                                     bool) override
    {
        // Noted before any file is looked at, so calls that fail are counted too, with the number
        // of files they were given.
        layeredCalls.push_back(files.size());
        for (const PL_FileSpec& file : files) {
            // Unlike the plain image import, this one gives up at the first failure. Inverses of
            // files already imported stay in the command, so the caller can still undo them.
            if (Bad(file))
                return false;
            QImageReader reader(QString::fromStdString(file.GetUTF8Path()));
            // A single read gives the first page. An unreadable file gives a null image, which
            // skips making the element and ends in a false result.
            QImage page = reader.read();
            // Both the cursor and the element it is on are remembered, because a column number
            // alone may point at a different element once the new one has been added.
            const AS_CellIterator cursor = target;
            AS_DopeSheetLevelObj* current = target.GetCurrentLevelPtr();
            const bool added = !page.isNull() && AddBitmapElement(1, file.GetName(false), 1, target, notify, command, false);
            CDopeSheetObj* scene = target.GetDopeSheet();
            AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
            // The new element must be in the visible order before the column lookups below, for
            // the old element as well as the new one.
            order->UpdateVisibleLevels();
            // Making the element and importing into it select it: the
            // images that follow go where the cursor was.
            auto restore = [&] {
                target = cursor;
                if (!current)
                    return;
                // The column is looked up again from the element's id. If the new element was
                // placed in front of it, the index saved in the cursor would be off by one.
                const AS_COVisIdx back(AS_COVisIdx::ColumnGroup,
                                       order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup,
                                                               order->GetIdxFromLevelId(current->GetLevelId())));
                target.SetSelection(cursor.GetCurrentFrame(), back, cursor.GetCurrentFrame(), back);
                target.SetCurrentPos(cursor.GetCurrentFrame(), back);
            };
            // Runs before the check, so the cursor is put back even when no element was made.
            restore();
            if (!added)
                return false;
            AS_DopeSheetLevelObj* made = FindByName(scene, file.GetName(false));
            if (!made)
                return false;
            // The page is imported through a separate cursor, set to frame 0 of the new element,
            // which leaves the caller's frame and column out of it.
            AS_CellIterator at = target;
            const AS_COVisIdx column(AS_COVisIdx::ColumnGroup,
                                     order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup,
                                                             order->GetIdxFromLevelId(made->GetLevelId())));
            at.SetCurrentPos(0, column);
            at.SetSelection(0, column, 0, column);
            auto* pixels = new BM_PixelMap<BM_PixelRgb24>(unsigned(page.width()), unsigned(page.height()));
            // Converting to RGB888 first gives three bytes per pixel, matching the 24-bit map,
            // whatever format the page had. Here the source comes first and the destination
            // second.
            BM_Util::Convert(page.convertToFormat(QImage::Format_RGB888), *pixels);
            DC_ImportImageCommand import(CAnimationSetObj::s_pAS, notify, at, new BM_VZTBitmap(pixels),
                                         DD_DropMode(DD_DropMode::kInsert), scene->GetDopeSheetId());
            UT_Command* inverse = import.Execute();
            // Importing can move the selection again, so the cursor is restored a second time,
            // once more ahead of the failure check.
            restore();
            if (!inverse)
                return false;
            command->AddCommand(inverse);
        }
        return true;
    }

    bool ImportIllustratorFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, bool notify, bool,
                               UT_Progress*) override
    {
        bool ok = true;
        for (const PL_FileSpec& file : files) {
            if (Bad(file)) {
                ok = false;
                continue;
            }
            // Each file gets its own complex command and so its own undo step. It is released to
            // the undo manager only when the element was made; otherwise it is deleted at the end
            // of the pass.
            auto complex = std::make_unique<UT_ComplexCommand>();
            if (AddElement(1, file.GetName(false), AS_DopeSheetLevelType(AS_DopeSheetLevelType::kVectorDrawing),
                           false, 0, iterator, notify, complex.get(), false))
                CAnimationSetObj::s_pAS->GetUndoRedoManager()->AddUndo(complex.release(), UT_String("Element"));
            // An importer may leave the cursor elsewhere.
            iterator.SetCurrentFrame(iterator.GetCurrentFrame() + 7);
        }
        return ok;
    }

    UT_String GetAllDrawingImportersDialogFilter() override { return UT_String("Drawings (*.svg)"); }

    // Sounds go into the sound element at the cursor's frame.
    bool ImportSoundFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, UT_ComplexCommand* command,
                         bool notify, UT_Progress*) override
    {
        bool ok = true;
        for (const PL_FileSpec& file : files) {
            if (Bad(file)) {
                ok = false;
                continue;
            }
            // The cursor is not moved between files, so several sounds all start from the same
            // position, where images would go to successive frames.
            if (UT_Command* inverse = DC_ImportSoundFile(CAnimationSetObj::s_pAS, notify, iterator, file,
                                                         Scene(iterator))) {
                command->AddCommand(inverse);
            } else {
                AddError(UT_FormatMessage("Cannot import file %S", file.GetName(true).c_str()));
                ok = false;
            }
        }
        return ok;
    }
    // An image in memory becomes a drawing at the cursor, its own step.
    bool ImportImageFromBuffer(const BM_Bitmap& bitmap, AS_CellIterator& iterator, bool notify,
                               UT_Progress*) override
    {
        // The frame is noted before the import is tried, so a failed attempt leaves an entry as
        // well.
        buffers.push_back(iterator.GetCurrentFrame());
        // The bitmap belongs to the caller and is read-only here, so the command gets a 32-bit
        // copy of the same size. This Convert takes the destination first, the reverse of the call
        // for layered pages.
        auto* copy = new BM_PixelMap<BM_PixelBgra32>(bitmap.GetWidth(), bitmap.GetHeight());
        BM_Util::Convert(*copy, bitmap);
        DC_ImportImageCommand import(CAnimationSetObj::s_pAS, notify, iterator, new BM_VZTBitmap(copy),
                                     DD_DropMode(DD_DropMode::kInsert), Scene(iterator));
        UT_Command* inverse = import.Execute();
        if (!inverse)
            return false;
        // No complex command is passed in, so the step has to be recorded here. Three images in
        // memory thus take three undos.
        CAnimationSetObj::s_pAS->GetUndoRedoManager()->AddUndo(inverse, UT_String("Import Image"));
        return true;
    }
    // The frames the images in memory went to.
    std::vector<int> buffers;
    bool ImportFlashFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        // Refused without an entry in the error list.
        return false;
    }
    // A movie goes in as its first frame, which ffmpeg writes beside it as
    // "<name>.first.png".
    bool ImportMovieFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, UT_ComplexCommand* command,
                         float alphaScale, UT_Progress*, bool notify, bool, bool) override
    {
        movieAlphas.push_back(alphaScale);
        // Exactly one movie is accepted. The size is tested first, so an empty list never reaches
        // files[0].
        if (files.size() != 1 || Bad(files[0]))
            return false;
        const QString movie = QString::fromStdString(files[0].GetUTF8Path());
        const QString frame = FirstFramePath(movie);
        QProcess ffmpeg;
        // The -y option overwrites a frame left by an earlier run instead of asking, which would
        // block the process. One video frame is written and then ffmpeg ends.
        ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"),
                     {"-y", "-loglevel", "error", "-i", movie, "-frames:v", "1", frame});
        // The exit code is read only once the process has finished; running out of time counts as
        // a failure just like a nonzero code.
        if (!vztest::WaitForFinished(ffmpeg, 60000) || ffmpeg.exitCode() != 0) {
            AddError(UT_FormatMessage("Cannot import file %S", files[0].GetName(true).c_str()));
            return false;
        }
        DC_ImportImageCommand import(CAnimationSetObj::s_pAS, notify, iterator, PL_FileSpec(UT_String(frame)),
                                     DD_DropMode(DD_DropMode::kInsert), Scene(iterator));
        UT_Command* inverse = import.Execute();
        if (!inverse)
            return false;
        command->AddCommand(inverse);
        return true;
    }
    // Appends to the full name and keeps the movie's extension: "clip.mov" gives
    // "clip.mov.first.png". The image is not removed by the import, and a test can find it through
    // this function.
    static QString FirstFramePath(const QString& movie) { return movie + ".first.png"; }
    std::vector<float> movieAlphas;

    std::vector<size_t> layeredCalls;

    // Returns the first element in composition order whose name matches exactly, or null when
    // there is none. Ids without an element are skipped.
    static AS_DopeSheetLevelObj* FindByName(CDopeSheetObj* scene, const UT_String& name)
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int i = 0; i < order->GetSize(); ++i)
            if (AS_DopeSheetLevelObj* level = scene->GetLevelPtr(order->GetLevelId(i)))
                if (level->GetLevelName() == name)
                    return level;
        return nullptr;
    }

private:
    bool Bad(const PL_FileSpec& file)
    {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. "bad.png" and "badge.png" fail, while "notbad.png" and "Bad.png" pass.
        if (file.GetName(true).utf8().rfind("bad", 0) != 0)
            return false;
        // The check also reports, so it is made once per file; a second call would list the same
        // file twice.
        AddError(UT_FormatMessage("Cannot import file %S", file.GetName(true).c_str()));
        return true;
    }
    static AS_DopeSheetId Scene(const AS_CellIterator& iterator)
    {
        // A cursor without a scene gives the id -1 instead of following a null pointer.
        return iterator.GetDopeSheet() ? iterator.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
    }
};
