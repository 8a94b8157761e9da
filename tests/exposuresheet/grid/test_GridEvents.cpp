/*
 * Sends through a bare DS_WebVorlGridObservable, with no grid or scene behind it, and checks the
 * records that reach its observers. A table pairs senders with the fields they must fill, a
 * separate test covers the drop with its mode and pointer, and the last one checks the order of
 * delivery. The first argument of a send names the observer to leave out, so null reaches everyone
 * registered. Kinds are compared as plain numbers, so renumbering them fails here.
 */
#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"
#include "exposuresheet/grid/GridRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Data = DS_WebVorlGridUpdateData;

TEST(GridEvents, DefaultRecord)
{
    const Data d;
    EXPECT_TRUE(d.name.empty());
    // (1, -1) is the value of a column nobody set. The ChangeColumnSize case below relies on it to
    // show that sourceColumn was left alone.
    EXPECT_EQ(d.sourceColumn, AS_COVisIdx(1, -1));
    EXPECT_EQ(d.column, AS_COVisIdx(1, -1));
    EXPECT_EQ(d.dropMode, DD_DropMode());
    EXPECT_EQ(d.dragObject, nullptr);
}

// One row of the table: send makes a single call on a fresh channel, and check looks at the one
// record that came out.
struct SenderCase {
    const char* what;
    std::function<void(DS_WebVorlGridObservable&)> send;
    std::function<void(const Data&)> check;
};

TEST(GridEvents, EachSenderFillsItsFields)
{
    // The two columns differ in their second number, as do frames 3 and 11 in the drag case, so a
    // sender that swapped source and target would be caught.
    const AS_COVisIdx c3(3, 4), c5(3, 6);
    const std::vector<SenderCase> cases = {
        {"GridReOrder", [](auto& o) { o.WVGGridReOrder(nullptr, 2, 5); },
         [](const Data& d) {
             EXPECT_EQ(d.kind, 0);
             EXPECT_EQ(d.firstIndex, 2);
             EXPECT_EQ(d.secondIndex, 5);
         }},
        {"SelectionChange", [](auto& o) { o.WVGSelectionChange(nullptr); },
         [](const Data& d) { EXPECT_EQ(d.kind, 1); }},
        {"RenameCell", [](auto& o) { o.WVGRenameCell(nullptr, UT_String("B2"), true); },
         [](const Data& d) {
             EXPECT_EQ(d.kind, 2);
             EXPECT_EQ(d.name.utf8(), "B2");
             EXPECT_TRUE(d.renameExposure);
         }},
        {"RefreshList", [](auto& o) { o.WVGRefreshList(nullptr); }, [](const Data& d) { EXPECT_EQ(d.kind, 3); }},
        {"LevelVisible", [](auto& o) { o.WVLevelVisible(nullptr, 7); },
         [](const Data& d) {
             EXPECT_EQ(d.kind, 4);
             // A sender with a single index stores it in both fields, here 7 and 7.
             EXPECT_EQ(d.firstIndex, 7);
             EXPECT_EQ(d.secondIndex, 7);
         }},
        {"ListReOrder", [](auto& o) { o.WVListReOrder(nullptr, 3, 1); },
         [](const Data& d) {
             EXPECT_EQ(d.kind, 5);
             EXPECT_EQ(d.firstIndex, 3);
             EXPECT_EQ(d.secondIndex, 1);
         }},
        {"LevelHide", [](auto& o) { o.WVLevelHide(nullptr, 9); },
         [](const Data& d) {
             EXPECT_EQ(d.kind, 6);
             EXPECT_EQ(d.firstIndex, 9);
             EXPECT_EQ(d.secondIndex, 9);
         }},
        {"StartDrag", [](auto& o) { o.WVStartDrag(nullptr); }, [](const Data& d) { EXPECT_EQ(d.kind, 8); }},
        {"UpdateDragExposure", [&](auto& o) { o.WVGUpdateDragExposure(nullptr, c3, 3, c5, 11); },
         [&](const Data& d) {
             EXPECT_EQ(d.kind, 10);
             EXPECT_EQ(d.sourceColumn, c3);
             EXPECT_EQ(d.sourceFrame, 3);
             EXPECT_EQ(d.column, c5);
             EXPECT_EQ(d.frame, 11);
         }},
        {"ChangeColumnSize", [&](auto& o) { o.WVGChangeColumnSize(nullptr, c3, 40); },
         [&](const Data& d) {
             EXPECT_EQ(d.kind, 11);
             EXPECT_EQ(d.column, c3);
             // The new size travels in the frame field; this kind has no field of its own for it.
             EXPECT_EQ(d.frame, 40);
             // Only the fields of the kind are set.
             EXPECT_EQ(d.sourceColumn, AS_COVisIdx(1, -1));
         }},
        {"ScrollToLevel", [](auto& o) { o.WVScrollToLevel(nullptr, 12); },
         [](const Data& d) {
             EXPECT_EQ(d.kind, 12);
             EXPECT_EQ(d.firstIndex, 12);
             EXPECT_EQ(d.secondIndex, 12);
         }},
        {"ImportSound", [](auto& o) { o.WVGImportSound(nullptr, UT_String("beep.wav")); },
         [](const Data& d) {
             EXPECT_EQ(d.kind, 13);
             EXPECT_EQ(d.name.utf8(), "beep.wav");
         }},
    };
    for (const SenderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Channel and recorder are new for each row, so a count of 1 means that this send
        // delivered exactly one record.
        DS_WebVorlGridObservable channel;
        GridRecorder rec;
        channel.AddObserver(&rec);
        c.send(channel);
        // An assertion that ends the test, because the next line reads the first record and must
        // not do so on an empty vector.
        ASSERT_EQ(rec.records.size(), 1u);
        c.check(rec.records[0]);
    }
}

TEST(GridEvents, DropCarriesTheModeWholeAndThePointer)
{
    // Several parts of the mode are set away from the plain insert mode, so a record that carried
    // only some of them would compare unequal.
    DD_DropMode mode(DD_DropMode::kInsert);
    mode.SetMove(true);
    mode.SetMotion(true);
    mode.SetSkew(true);
    mode.SetDrawingMode(2);
    // A made-up address with no object behind it. It is only compared, so the channel must pass it
    // on without reading through it.
    auto* object = reinterpret_cast<DD_DragObject*>(0x1000);
    DS_WebVorlGridObservable channel;
    GridRecorder rec;
    channel.AddObserver(&rec);
    channel.WVDropDrag(nullptr, object, mode, true, false, AS_COVisIdx(3, 2), 17);
    ASSERT_EQ(rec.records.size(), 1u);
    const Data& d = rec.records[0];
    EXPECT_EQ(d.kind, 9);
    EXPECT_EQ(d.dragObject, object);
    EXPECT_EQ(d.dropMode, mode);
    // The two flags are sent with different values, so exchanging them would show.
    EXPECT_TRUE(d.newColumn);
    EXPECT_FALSE(d.insertFrames);
    EXPECT_EQ(d.column, AS_COVisIdx(3, 2));
    EXPECT_EQ(d.frame, 17);
    // A copy is a full copy.
    Data copy;
    copy = d;
    EXPECT_EQ(copy.dropMode, mode);
    EXPECT_EQ(copy.dragObject, object);
}

TEST(GridEvents, SenderIsSkippedOthersCalledInOrder)
{
    // All three observers write their id into the same vector, which turns the order of the calls
    // into something that can be compared.
    struct Ordered : DS_WebVorlGridObserverInterface {
        std::vector<int>* log;
        int id;
        void OnUpdateWebVorlGrid(const Data&) override { log->push_back(id); }
    };
    std::vector<int> log;
    Ordered a, b, c;
    a.log = b.log = c.log = &log;
    a.id = 1, b.id = 2, c.id = 3;
    DS_WebVorlGridObservable channel;
    channel.WVGSelectionChange(nullptr); // nobody registered: nothing happens
    channel.AddObserver(&a);
    channel.AddObserver(&b);
    channel.AddObserver(&c);
    channel.WVGRefreshList(nullptr);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    log.clear();
    // Naming b as the sender leaves out b alone; a and c are still called, in the order they were
    // added.
    channel.WVGRefreshList(&b);
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
}

} // namespace
