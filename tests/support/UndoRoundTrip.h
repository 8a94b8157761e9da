#pragma once
// The one round trip every editing command is tested by: store the project,
// do, store, undo, store, redo, store. After redo the bytes equal those after
// the doing exactly; after undo they equal those before, except for the id
// counters named by the test, which may only advance (they are checked, then
// put back for the comparison, so the compare stays exact).
//
// The doing records itself on the project's undo manager: through
// ExecuteCommand, or by AddUndo of a reverse it already ran.

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct UndoIdCounter {
    std::string name;
    std::function<long long()> get;
    std::function<void(long long)> set;
};

struct UndoRoundTripHooks {
    std::function<void()> afterDo;
    std::function<void()> afterUndo;
    std::function<void()> afterRedo;
};

class UndoRoundTrip {
public:
    using Bytes = std::vector<unsigned char>;

    explicit UndoRoundTrip(CAnimationSetObj& project, std::vector<UndoIdCounter> counters = {})
        : m_project(project), m_counters(std::move(counters))
    {
    }

    // Replaces what Store() writes (e.g. only the live elements of a scene,
    // where undo keeps removed ones marked for redo).
    void SetStore(std::function<Bytes()> store) { m_store = std::move(store); }

    // Every scene of the project in its order, through the object store.
    Bytes Store() const
    {
        if (m_store)
            return m_store();
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            for (CDopeSheetObj* scene : m_project.GetDopeSheetOrder()) {
                store.SetColorContext(m_project.GetMainPaletteList(), scene->GetDopeSheetId());
                EXPECT_TRUE(store.StoreObject(scene));
            }
        }
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    struct Result {
        Bytes before, done, undone, redone;
        bool recorded = false;
    };

    // Runs doIt, then undo and redo through the project's undo manager, and
    // checks the bytes. The result keeps the four stores.
    Result Run(const std::function<void()>& doIt, const UndoRoundTripHooks& hooks = {})
    {
        UT_UndoRedoManager* manager = m_project.GetUndoRedoManager();
        Result r;
        r.before = Store();
        std::vector<long long> counted;
        for (const UndoIdCounter& c : m_counters)
            counted.push_back(c.get());
        const size_t undoBefore = manager->GetUndoCount();
        doIt();
        r.done = Store();
        r.recorded = manager->GetUndoCount() == undoBefore + 1;
        EXPECT_TRUE(r.recorded) << "the doing left no undo step";
        if (!r.recorded)
            return r;
        if (hooks.afterDo)
            hooks.afterDo();
        EXPECT_TRUE(manager->Undo());
        if (hooks.afterUndo)
            hooks.afterUndo();
        // Counters may only advance; compare with them put back.
        std::vector<long long> now;
        for (size_t i = 0; i < m_counters.size(); ++i) {
            now.push_back(m_counters[i].get());
            EXPECT_GE(now[i], counted[i]) << "id counter " << m_counters[i].name << " went back";
            m_counters[i].set(counted[i]);
        }
        r.undone = Store();
        for (size_t i = 0; i < m_counters.size(); ++i)
            m_counters[i].set(now[i]);
        EXPECT_TRUE(r.undone == r.before) << "undo did not give back the stored bytes";
        EXPECT_TRUE(manager->Redo());
        if (hooks.afterRedo)
            hooks.afterRedo();
        r.redone = Store();
        EXPECT_TRUE(r.redone == r.done) << "redo did not give the bytes of the doing";
        return r;
    }

    // A command run through ExecuteCommand under a label (the manager
    // leaves the command to its caller: destroyed here once it has run).
    Result RunCommand(std::unique_ptr<UT_Command> command, const UT_String& label,
                      const UndoRoundTripHooks& hooks = {})
    {
        return Run([&] {
            m_project.GetUndoRedoManager()->ExecuteCommand(command.get(), label);
            command.reset();
        }, hooks);
    }

private:
    CAnimationSetObj& m_project;
    std::vector<UndoIdCounter> m_counters;
    std::function<Bytes()> m_store;
};

// The same round trip for a command the test holds and a store of its own
// choosing (the whole project, one scene): do, undo, redo, then a second undo
// and redo, which must give the same bytes again.
struct CommandRoundTrip {
    QByteArray before;
    QByteArray after;
};

// stored() returns the project's bytes. The command stays the caller's.
inline CommandRoundTrip RunCommandRoundTrip(UT_UndoRedoManager& manager, UT_Command& command,
                                            const std::function<QByteArray()>& stored,
                                            const char* label = "Command")
{
    CommandRoundTrip trip;
    trip.before = stored();
    EXPECT_TRUE(manager.ExecuteCommand(&command, UT_String(label))) << label << ": no inverse";
    trip.after = stored();
    EXPECT_TRUE(manager.Undo()) << label;
    EXPECT_EQ(stored(), trip.before) << label << ": undo did not give back the bytes before";
    EXPECT_TRUE(manager.Redo()) << label;
    EXPECT_EQ(stored(), trip.after) << label << ": redo did not give back the bytes after";
    EXPECT_TRUE(manager.Undo()) << label;
    EXPECT_EQ(stored(), trip.before) << label << ": a second undo differs from the first";
    EXPECT_TRUE(manager.Redo()) << label;
    return trip;
}
