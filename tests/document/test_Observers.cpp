/*
 * Checks how scene observers are told of changes: in order of registration, without the sender,
 * and predictably when the list changes during a pass. Recorders append name:category/kind to one
 * shared log, so a single comparison pins both the order and the content of the calls. The last
 * test sends messages through the cell iterator channel in the same way.
 */
#include "document/project/AS_DopeSheetObservable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The scene is only passed through by address here.
CDopeSheetObj& SomeScene()
{
    // No scene is ever constructed in these bytes, so the reference may be passed on and compared
    // but no member may be used. Being static, it has the same address for every caller.
    alignas(16) static char storage[64];
    return *reinterpret_cast<CDopeSheetObj*>(storage);
}

// The log is held by reference so that several recorders can share it, and it must outlive them.
struct Recorder : AS_DopeSheetObserverInterface {
    Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& d) override
    {
        log.push_back(name + ":" + std::to_string(d.m_category) + "/" + std::to_string(d.m_kind));
        // Keeps a copy so a test can inspect the fields after the call has returned. The pointers
        // inside still belong to the sender.
        last = d;
        // Runs after the entry is logged, so an observer that removes itself still shows up for
        // the current pass.
        if (action)
            action();
    }
    std::vector<std::string>& log;
    std::string name;
    AS_DopeSheetUpdateData last;
    std::function<void()> action;
};

TEST(Observers, OrderSenderAndDuplicates)
{
    std::vector<std::string> log;
    AS_DopeSheetObservable obs;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    obs.AddObserver(&a);
    obs.AddObserver(&b);
    obs.AddObserver(&c);
    CDopeSheetObj& scene = SomeScene();
    obs.NotifyCompositionOrder(nullptr, AS_DopeSheetUpdateData::CompositionOrderChanged, scene);
    EXPECT_EQ(log, (std::vector<std::string>{"a:4/28", "b:4/28", "c:4/28"}));
    EXPECT_EQ(a.last.m_scene, &scene);

    log.clear();
    // The sender is left out of its own message, so b hears nothing.
    obs.NotifyLevel(&b, AS_DopeSheetUpdateData::LevelRenamed, scene, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1/11", "c:1/11"}));

    // Twice registered: called twice; an absent observer removed: nothing.
    log.clear();
    obs.AddObserver(&a);
    Recorder stranger(log, "x");
    obs.RemoveObserver(&stranger);
    obs.NotifyAnimSettings(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:6/40", "b:6/40", "c:6/40", "a:6/40"}));
    // This message carries no scene and replaces the one recorded from the earlier calls.
    EXPECT_EQ(a.last.m_scene, nullptr);
    // Removes one registration, the earliest. The later one stays behind c, which gives the order
    // b, c, a below.
    obs.RemoveObserver(&a);
    log.clear();
    obs.NotifyPreferences(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b:7/40", "c:7/40", "a:7/40"}));
}

TEST(Observers, CurrentSceneChangeSendsChangingFirst)
{
    std::vector<std::string> log;
    AS_DopeSheetObservable obs;
    Recorder a(log, "a"), b(log, "b");
    obs.AddObserver(&a);
    obs.AddObserver(&b);
    CDopeSheetObj& scene = SomeScene();
    obs.NotifyDopeSheet(&b, AS_DopeSheetUpdateData::CurrentSceneChanged, scene);
    // One call sends two messages, kind 6 and then kind 5, and the sender b is left out of both. A
    // rename sends just one.
    EXPECT_EQ(log, (std::vector<std::string>{"a:0/6", "a:0/5"}));
    log.clear();
    obs.NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRenamed, scene);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0/8", "b:0/8"}));
}

TEST(Observers, RecordsCarryTheirFields)
{
    std::vector<std::string> log;
    AS_DopeSheetObservable obs;
    Recorder a(log, "a");
    obs.AddObserver(&a);
    CDopeSheetObj& scene = SomeScene();
    obs.NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, scene, {DopeSheetLevelId(3), DopeSheetLevelId(4)},
                        {AS_CommonLevelId(7)});
    EXPECT_EQ(a.last.m_levelIds, (std::vector<DopeSheetLevelId>{DopeSheetLevelId(3), DopeSheetLevelId(4)}));
    EXPECT_EQ(a.last.m_commonLevelIds, (std::vector<AS_CommonLevelId>{AS_CommonLevelId(7)}));
    // A message about a list of levels gives ids only and leaves the single level pointer null.
    EXPECT_EQ(a.last.m_level, nullptr);
    const AS_DrawingKey key(2, AS_CommonLevelId(7), DopeSheetDrawingId(9), UT_Id(11));
    obs.NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::DrawingAdded, key, scene, nullptr, nullptr);
    EXPECT_EQ(a.last.m_drawingKey, key);
    EXPECT_EQ(a.last.m_category, 2);
    obs.NotifyTimingAt(nullptr, AS_DopeSheetUpdateData::TimingChanged, &scene, nullptr);
    EXPECT_EQ(a.last.m_category, 3);
    EXPECT_EQ(a.last.m_scene, &scene);
    EXPECT_TRUE(AS_DrawingKey().IsEmpty());
    // Just the last field differs, which is enough to make the keys unequal. With 12 against 11
    // this key also sorts after the other.
    EXPECT_FALSE(AS_DrawingKey(2, AS_CommonLevelId(7), DopeSheetDrawingId(9), UT_Id(12)) == key);
    EXPECT_FALSE(AS_DrawingKey(2, AS_CommonLevelId(7), DopeSheetDrawingId(9), UT_Id(12)) < key);
    // Fields are compared in order, so 7 against 8 in the second decides, although the later
    // fields are smaller on the right.
    EXPECT_TRUE(key < AS_DrawingKey(2, AS_CommonLevelId(8), DopeSheetDrawingId(0), UT_Id(0)));
}

TEST(Observers, ChangesDuringAPass)
{
    std::vector<std::string> log;
    AS_DopeSheetObservable obs;
    Recorder a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    obs.AddObserver(&a);
    obs.AddObserver(&b);
    obs.AddObserver(&c);
    // a removes c and adds d; b removes itself.
    a.action = [&] {
        // c is removed before its turn and is not called in this pass. d is added during the pass
        // and has to wait for the next one.
        obs.RemoveObserver(&c);
        obs.AddObserver(&d);
    };
    b.action = [&] { obs.RemoveObserver(&b); };
    obs.NotifyAnimSettings(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:6/40", "b:6/40"}));
    // Left in place, the action would add d a second time on the next pass.
    a.action = nullptr;
    log.clear();
    obs.NotifyAnimSettings(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:6/40", "d:6/40"}));

    // An observer that removes an earlier one does not make the pass skip
    // a later one.
    log.clear();
    AS_DopeSheetObservable second;
    second.AddObserver(&a);
    second.AddObserver(&b);
    second.AddObserver(&c);
    // Replaces the earlier action, which worked on the other observable. Removing a shifts the
    // list under the running pass, and c must still get its turn.
    b.action = [&] { second.RemoveObserver(&a); };
    second.NotifyAnimSettings(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:6/40", "b:6/40", "c:6/40"}));
}

struct CursorFollower : AS_CellIteratorObserverInterface {
    std::vector<int> states;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& d) override
    {
        states.push_back(d.m_state);
        // Neither message sent below sets a value, so both carry the default of -1.
        EXPECT_EQ(d.m_value, -1);
    }
};

TEST(Observers, CursorChannelInstantiation)
{
    AS_CellIteratorObservableBase channel;
    CursorFollower f, g;
    channel.AddObserver(&f);
    channel.AddObserver(&g);
    channel.UpdateAllObserver(&g, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SceneReset));
    channel.UpdateAllObserver(nullptr, AS_CellIteratorObserverData());
    // f gets the reset as 3 and the default message as 2, while g sent the reset and so sees just
    // the second.
    EXPECT_EQ(f.states, (std::vector<int>{3, 2}));
    EXPECT_EQ(g.states, (std::vector<int>{2}));
    // Copies copy the observer list.
    AS_CellIteratorObservableBase copy(channel);
    // The copy holds the same observer pointers, so both channels would call the same two objects.
    EXPECT_EQ(copy.GetObserverCount(), 2u);
}

} // namespace
