#pragma once
// One image into a bitmap element as a new drawing exposed for one frame at
// the iterator's cell (the cells from there move one frame down), from an
// image file or from a bitmap in memory; and the scanner listener that turns
// every page of an acquisition into such an import, all of them one undo
// step "Import Image".

#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/payloads/DD_DropMode.h"
#include "sheetcommands/DC_Command.h"
#include "sheetcommands/acquire/UT_TWAINListener.h"

class BM_VZTBitmap;

class DC_ImportImageCommand : public DC_Command {
public:
    DC_ImportImageCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                          const PL_FileSpec& file, DD_DropMode mode, const AS_DopeSheetId& scene);
    // Takes bitmap over: it goes to the new drawing, or is freed when the
    // import does not happen (or the command is never run).
    DC_ImportImageCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                          BM_VZTBitmap* bitmap, DD_DropMode mode, const AS_DopeSheetId& scene);
    ~DC_ImportImageCommand() override;

    // The command that removes the new cell and drawing again; null, with
    // nothing changed, when the file cannot be loaded or the iterator's
    // element is not a bitmap element.
    UT_Command* Execute() override;
    void RestoreContext() override;
    void Dump() const override {}
    size_t GetSize() const override { return sizeof(*this); }

private:
    PL_FileSpec m_file;
    BM_VZTBitmap* m_bitmap; // owned until it goes to a drawing
    AS_CellIterator m_iterator;
    DD_DropMode m_mode;
};

// The scanner listener: Start opens an undo mark, every page is imported at
// the caller's iterator, which then moves one frame on; End closes the mark
// as "Import Image", or cancels it when no page was imported.
class DC_TWAINAcquireImageCommandCreator : public UT_TWAINListener {
public:
    DC_TWAINAcquireImageCommandCreator(CAnimationSetObj* project, bool notify, AS_CellIterator& iterator,
                                       DD_DropMode mode, const AS_DopeSheetId& scene);
    void Start() override;
    void AddImage(BM_UncompressedBitmap* image) override;
    void End() override;

    bool HasAdded() const { return m_added; }

private:
    CAnimationSetObj* m_project;
    bool m_notify;
    AS_CellIterator& m_iterator;
    DD_DropMode m_mode;
    const AS_DopeSheetId& m_scene;
    bool m_added = false;
};
