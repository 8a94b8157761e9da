// Drops on the exposure-sheet window's grid, delivered as the toolkit's drag
// events carrying each payload's drag data: cells of the sheet, elements of
// every kind, library files and outside files. Each lands as one undo step
// "Internal drop to dopesheet command" that undo and redo take to the stored
// bytes of before and after; outside files are imported after the event
// returned; what imports nothing, and damaged drag data, leave no trace.

#include "SheetDropFixture.h"

#include <QFileInfo>

namespace {

// Every test builds drag data, delivers it to a grid position and compares the scene with what it
// was. Successful drops run inside Trip, which performs the action, then undoes and redoes it, so
// expectations inside the lambda see the fresh drop and those after it see the redone scene.
// Refused or empty drops skip Trip and compare undo count and stored bytes directly. Outside files
// need an extra wait, since their import starts only after the event has returned.
const char* const kStep = "Internal drop to dopesheet command";

class WindowSheetDrops : public SheetDropTest {
protected:
    // A payload of whole elements of the source scene.
    std::unique_ptr<QMimeData> Elements(AS_DopeSheetLevelObj* level, int last)
    {
        AS_SPCompositionOrder* order = source->GetSPCompositionOrder();
        // The index is taken in the group of all elements, because the callers also pass sound and
        // media elements.
        const AS_COVisIdxCol columns{order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId())};
        DD_CellItrDragAdapter payload(*source, *order, columns, 0, last, DD_DragMode());
        return std::unique_ptr<QMimeData>(Mime(payload));
    }
    std::unique_ptr<QMimeData> LibraryFile(const TB_TemplateNode& node, DD_DragFileDescriptor* descriptor)
    {
        // The caller makes a new descriptor for each call and keeps no pointer to it; the payload
        // itself is gone when this returns, so only the mime data travels on.
        DD_DragObject payload(new DD_DragFile(node.GetId(), node.GetName()), descriptor, nullptr,
                              DD_DragObject::kDefaultDataVersion);
        return std::unique_ptr<QMimeData>(Mime(payload));
    }
    void ExpectOneDropStep(const UndoRoundTrip::Result& r)
    {
        EXPECT_TRUE(r.recorded);
        // Without this check a drop that recorded an empty step would pass the undo and redo
        // comparison.
        EXPECT_FALSE(r.before == r.done) << "the drop changed nothing";
        EXPECT_FALSE(Undo().IsUndoMarkOpen());
    }
};

TEST_F(WindowSheetDrops, CellsOfTheSheetDroppedFromElsewhereAreCopiedOverTheTarget)
{
    // As a drag of the timeline leaves it: the cursor on the dragged cells.
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // Frames 0 to 3 are chosen because A changes drawing inside them: 0 to 2 show "1" and 3 shows
    // "2".
    cursor.SetSelection(AS_COVisIdx::ColumnGroup, 0, Column(a), 3, Column(a));
    cursor.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::ColumnGroup, Column(a)));
    DD_CellItrDragAdapter payload(cursor, DD_DragMode());
    std::unique_ptr<QMimeData> data(Mime(payload));
    const auto r = Trip([&] {
        EXPECT_TRUE(Deliver(*data, Inside(4, Column(b))));
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), kStep);
    });
    ExpectOneDropStep(r);
    // After redo: B shows A's frames 0-3 from frame 4 on, copies of "1" and "2".
    EXPECT_EQ(Shown(b, 0), "x");
    EXPECT_FALSE(Shown(b, 4).empty());
    // Dropped at frame 4, source frame f lands at 4 + f. Frames 4 and 6 come from 0 and 2 and
    // share a drawing, while 7 comes from 3 and must differ. The copies' names are left open, so
    // the cells are compared with each other.
    EXPECT_EQ(Shown(b, 4), Shown(b, 6));
    EXPECT_NE(Shown(b, 6), Shown(b, 7));
    EXPECT_EQ(Shown(a, 0), "1") << "the source stays";
    // The drop selected its target cell.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 4);
    // The cursor stood on A at frame 0 before the drop, so frame 4 in B can only come from the
    // drop.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), Column(b));
}

TEST_F(WindowSheetDrops, ElementsOfEveryKindDroppedRightOfTheLastColumnBecomeNewElements)
{
    struct Row {
        const char* what;
        AS_DopeSheetLevelObj* level;
        int last;
        int kind;
    };
    const Row rows[] = {
        {"vector", v, 3, AS_DopeSheetLevelType::kVectorDrawing},
        {"bitmap", bm, 2, AS_DopeSheetLevelType::kBitmap},
        {"sound", s, 11, AS_DopeSheetLevelType::kSound},
        {"media", m, 0, AS_DopeSheetLevelType::kMediaLink},
    };
    // The rows build on one another: each new element stays in the scene, so the count and the
    // place right of the last column are taken afresh for every row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<QMimeData> data = Elements(row.level, row.last);
        const int elements = Order()->GetSize();
        const auto r = Trip([&] {
            EXPECT_TRUE(Deliver(*data, RightOfLast(2)));
            EXPECT_EQ(Undo().GetUndoLabel().utf8(), kStep);
        });
        ExpectOneDropStep(r);
        ASSERT_EQ(Order()->GetSize(), elements + 1);
        // The new element is looked up by the source element's name, which therefore has to
        // survive the drop.
        AS_DopeSheetLevelObj* made = InsertTestImporter::FindByName(scene, row.level->GetLevelName());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetLevelType().Get(), row.kind);
    }
}

TEST_F(WindowSheetDrops, LibraryFilesLandAsElementsOrCells)
{
    const std::string picture = env.file("picture.png");
    ASSERT_TRUE(MakeMagickImage(picture, 6, 4));
    const std::string movieFile = env.file("clip.mov");
    // The file holds just the word "movie". The import provider stands in for a decoder, so the
    // content need not be a real clip.
    WriteFileBytes(movieFile, "movie");
    auto& image = Library(std::make_unique<sheetdrop::FileEntry>("Picture", picture, "png"));
    auto& sound = Library(std::make_unique<sheetdrop::FileEntry>("Tone", env.file("tone.wav"), "wav"));
    auto& movie = Library(std::make_unique<sheetdrop::MovieEntry>("Clip", movieFile));
    auto& walk = Library(std::make_unique<sheetdrop::SceneTemplate>(source, v));

    {
        SCOPED_TRACE("an image of the library as a new element");
        std::unique_ptr<QMimeData> data = LibraryFile(image, new DD_DragImageFileDescriptor);
        const int columns = Columns();
        ExpectOneDropStep(Trip([&] { EXPECT_TRUE(Deliver(*data, RightOfLast(0))); }));
        ASSERT_EQ(Columns(), columns + 1);
        EXPECT_EQ(AtColumn(columns)->GetLevelType().Get(), AS_DopeSheetLevelType::kBitmap);
    }
    {
        SCOPED_TRACE("a movie of the library through the import provider");
        std::unique_ptr<QMimeData> data = LibraryFile(movie, new DD_DragMovieFileDescriptor);
        const int clips = provider.clips;
        ExpectOneDropStep(Trip([&] { EXPECT_TRUE(Deliver(*data, RightOfLast(0))); }));
        // The provider's counter proves that the movie went through it; the element alone would
        // not show who made it.
        EXPECT_GT(provider.clips, clips);
        // The element is named after the file, clip.mov, and not after the library entry "Clip".
        // The sound below is found under its entry's name, "Tone", although its file is tone.wav.
        EXPECT_NE(InsertTestImporter::FindByName(scene, UT_String("clip")), nullptr);
    }
    {
        SCOPED_TRACE("a template of the library: its cells as a new element");
        std::unique_ptr<QMimeData> data = LibraryFile(walk, new DD_DragTemplateFileDescriptor);
        const int columns = Columns();
        ExpectOneDropStep(Trip([&] { EXPECT_TRUE(Deliver(*data, RightOfLast(0))); }));
        ASSERT_EQ(Columns(), columns + 1);
        auto* made = dynamic_cast<AS_DrawingLevelObj*>(AtColumn(columns));
        ASSERT_NE(made, nullptr);
        // The drop is at frame 0, so the template's frames keep their numbers: "p" at 0 and "q" at
        // 3.
        EXPECT_EQ(Shown(made, 0), "p");
        EXPECT_EQ(Shown(made, 3), "q");
    }
    {
        SCOPED_TRACE("a sound of the library as a new sound element");
        std::unique_ptr<QMimeData> data = LibraryFile(sound, new DD_DragSoundFileDescriptor);
        ExpectOneDropStep(Trip([&] { EXPECT_TRUE(Deliver(*data, RightOfLast(2))); }));
        auto* made = dynamic_cast<AS_SoundLevel*>(InsertTestImporter::FindByName(scene, UT_String("Tone")));
        ASSERT_NE(made, nullptr);
        ASSERT_FALSE(made->GetCells().empty());
    }
    // The count covers all four drops together, so it does not tell which of them asked.
    EXPECT_GT(optionDialogs, 0) << "file drops ask for import options";
}

TEST_F(WindowSheetDrops, OutsideFilesAreImportedAfterTheEventReturnedAndOnlyRead)
{
    const std::string picture = env.file("frame.png");
    ASSERT_TRUE(MakeMagickImage(picture, 6, 4));
    QFile file(QString::fromStdString(picture));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Content and time are both noted before the drop, because rewriting the same bytes would
    // leave the content equal but change the time.
    const QDateTime modified = QFileInfo(file).lastModified();
    std::unique_ptr<QMimeData> data(Files({picture}));

    const auto r = Trip([&] {
        const size_t steps = Undo().GetUndoCount();
        EXPECT_TRUE(Deliver(*data, Inside(1, Column(img))));
        // Nothing is imported inside the drop event: the mark waits open.
        EXPECT_EQ(Undo().GetUndoCount(), steps);
        EXPECT_TRUE(Undo().IsUndoMarkOpen());
        EXPECT_TRUE(Impl()->HasPendingFileDrop());
        // The wait has to stay inside the lambda. Otherwise Trip would start undoing while the
        // import is pending and the undo mark still open.
        VZ_WAIT_TRUE(!Impl()->HasPendingFileDrop());
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), kStep);
    });
    ExpectOneDropStep(r);
    EXPECT_NE(img->GetDrawing(1u), nullptr) << "the image is the cell at the drop's frame";
    // The dropped path was only read.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Closing and reopening puts the read position back at the start, so the whole file is
    // compared.
    EXPECT_EQ(file.readAll(), bytes);
    // A new QFileInfo asks the file system again instead of repeating a remembered time.
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
}

TEST_F(WindowSheetDrops, AnImportThatMakesNothingLeavesNoStep)
{
    const std::string bad = env.file("bad.png");
    // The picture is made exactly like frame.png above and dropped on the same cell; only its name
    // differs from the import that succeeds.
    ASSERT_TRUE(MakeMagickImage(bad, 6, 4));
    std::unique_ptr<QMimeData> data(Files({bad}));
    const QByteArray before = Stored();
    const size_t steps = Undo().GetUndoCount();
    // The event is still accepted, since at this point nobody knows that the import will yield
    // nothing.
    EXPECT_TRUE(Deliver(*data, Inside(1, Column(img))));
    // Checking before the import has run would prove nothing, as the step count is unchanged until
    // then in the successful case too.
    VZ_WAIT_TRUE(!Impl()->HasPendingFileDrop());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    // The drop opened the mark, so the import has to close it even with nothing to record; left
    // open, it would take in later edits.
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_EQ(Stored(), before);
}

TEST_F(WindowSheetDrops, DamagedDragDataIsRefusedWithoutAChange)
{
    UT_RecordingMessageHandler messages;
    // The setter is declared after the handler it points to and so is destroyed before it.
    UT_MsgHandlerSetter setter(&messages);
    AS_CellIterator cells(scene, Order());
    cells.SetSelection(AS_COVisIdx::ColumnGroup, 0, Column(a), 3, Column(a));
    DD_CellItrDragAdapter payload(cells, DD_DragMode());
    std::unique_ptr<QMimeData> good(Mime(payload));
    // These are the cells and the target of the copy test above, where the intact data is
    // accepted, so a refusal here comes from the damage alone.
    const QByteArray bytes = good->data(DD_MimeWrapper::MimeType());
    const QByteArray before = Stored();
    const size_t steps = Undo().GetUndoCount();
    // Cut short inside the header, inside the data object, and one byte
    // flipped in every tenth place of the data.
    std::vector<QByteArray> damaged{bytes.left(bytes.size() / 3), bytes.left(bytes.size() - 7)};
    QByteArray flipped = bytes;
    // With 200 bytes this changes positions 100, 110 and so on to 190. The first half stays
    // intact, so reading gets past the start before it meets the damage. XOR with a non-zero value
    // alters every byte it touches.
    for (qsizetype i = bytes.size() / 2; i < flipped.size(); i += 10)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
    damaged.push_back(flipped);
    for (const QByteArray& d : damaged) {
        QMimeData data;
        data.setData(DD_MimeWrapper::MimeType(), d);
        // The return value is left unchecked: what counts is that the scene stays as it was, not
        // whether the event was accepted.
        Deliver(data, Inside(4, Column(b)));
        // Work the drop may have put off runs here, so that a late change or an open mark is
        // caught with the data that caused it.
        QApplication::processEvents();
        EXPECT_FALSE(Undo().IsUndoMarkOpen());
    }
    // The count and the bytes are compared once after all three deliveries, so a change made by
    // any of them would show.
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(messages.records.empty()) << "the damage is told";
}

} // namespace
