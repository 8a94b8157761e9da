/*
 * Swaps the rows of the shared tool table for factories that create recording doubles. Every
 * double made by one table writes to that table's log, so calls to different tools keep their
 * relative order. A test fetches a double with Of, sets its flags to choose how it answers or
 * fails, sends events, then reads the log with Take. The table must outlive the doubles it made,
 * since each holds a pointer to the log.
 */
#pragma once
// Recording scene tools: each call a tool gets is written to one shared log
// as "<tool number> <call>", so that a test reads what the manager did in
// order. A table of them replaces the scene tool rows for its lifetime.

#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class RecordingSceneTool : public SP_CanvasTool {
public:
    RecordingSceneTool(int number, std::vector<std::string>* log) : number(number), log(log) {}

    void OnEnterTool() override { Note("enter"); }
    void OnExitTool() override { Note("exit"); }
    void OnEnterOverride() override { Note("enterOverride"); }
    void OnExitOverride() override { Note("exitOverride"); }
    void Refresh(SP_ToolContext&, bool overridden) override { Note(overridden ? "refresh replaced" : "refresh"); }
    int GetInteractiveCursor(SP_ToolContext&, const UT_Point&) override { return interactiveCursor; }
    int GetCursor(SP_ToolContext&, SP_PickableObject*) override { return cursor; }
    void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point& p, float) override
    {
        // The context and the log entry are stored before the throw, so a failed press still shows
        // in the log, but it starts no drag.
        lastContext = &context;
        Note("down " + Point(p));
        if (failOnPress)
            throw std::runtime_error("the tool failed");
        if (dragsOnPress)
            inDrag = true;
    }
    void OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point& p) override
    {
        Note("up " + Point(p));
        inDrag = false;
    }
    void OnMouseMove(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point* points, const float*,
                     unsigned count) override
    {
        // Writes the last point of the batch and the batch size: three points ending at (4, 5)
        // give tool 2 the entry "2 move 4,5 x3". count must be at least 1.
        Note("move " + Point(points[count - 1]) + " x" + std::to_string(count));
    }
    void OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point& p) override { Note("dbl " + Point(p)); }
    void OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point& p) override { Note("rup " + Point(p)); }
    bool OnKeyDown(SP_ToolContext&, PL_Keyboard::Key key, bool) override
    {
        // Logged before the throw, so a failing key is recorded too. Otherwise usesKeys is the
        // answer, as it is for key up.
        Note("key " + std::to_string(key.code()));
        if (failOnKey)
            throw std::runtime_error("the key failed");
        return usesKeys;
    }
    bool OnKeyUp(SP_ToolContext&, PL_Keyboard::Key key) override
    {
        Note("keyup " + std::to_string(key.code()));
        return usesKeys;
    }
    void SetSettingsMgr(SPO_SettingsMgr* settings) override
    {
        // The base class still receives the settings. The call is counted, not logged, so it does
        // not appear among the entries.
        SP_CanvasTool::SetSettingsMgr(settings);
        ++settingsCalls;
    }
    // With dragsOnPress set, this holds from a press until the button goes up or the tool is
    // reset.
    bool InInteractiveMode() override { return inDrag; }
    void ResetTool(SP_ToolContext&) override
    {
        Note("reset");
        inDrag = false;
    }

    static std::string Point(const UT_Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // Puts the tool number first: tool 3 pressed at (10, 20) gives "3 down 10,20". With a null log
    // nothing is recorded.
    void Note(const std::string& what)
    {
        if (log)
            log->push_back(std::to_string(number) + " " + what);
    }

    int number;
    std::vector<std::string>* log;
    // The two cursor queries return these values and leave no entry in the log.
    int cursor = 1;
    int interactiveCursor = 1;
    bool dragsOnPress = true;
    bool inDrag = false;
    bool usesKeys = false;
    bool failOnPress = false;
    bool failOnKey = false;
    int settingsCalls = 0;
    SP_ToolContext* lastContext = nullptr;
};

// Replaces the scene tool rows with recording tools of the given numbers;
// the rows there before come back at the end.
class RecordingSceneToolTable {
public:
    // The current rows are saved in the initialiser list, before the body replaces them.
    explicit RecordingSceneToolTable(std::vector<int> numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        : m_saved(SP_ToolTable::Instance().GetRows())
    {
        SP_ToolTable::Rows rows;
        // The row captures this, so tools created later write to this object's log. A number given
        // twice still makes one row.
        for (int n : numbers)
            rows[n] = [this, n]() -> SP_CanvasTool* { return new RecordingSceneTool(n, &log); };
        SP_ToolTable::Instance().SetRows(std::move(rows));
    }
    ~RecordingSceneToolTable() { SP_ToolTable::Instance().SetRows(std::move(m_saved)); }
    // A copy would restore the saved rows a second time, while the installed rows went on writing
    // to the first object's log.
    RecordingSceneToolTable(const RecordingSceneToolTable&) = delete;
    RecordingSceneToolTable& operator=(const RecordingSceneToolTable&) = delete;

    static RecordingSceneTool* Of(const SP_ScenePlanningToolManager& manager, int number)
    {
        // Gives null when the manager's tool is not a recording one.
        return dynamic_cast<RecordingSceneTool*>(manager.GetTool(number));
    }
    // The log since the last call, emptied.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    // The tools hold this vector's address, so Take empties it in place.
    std::vector<std::string> log;

private:
    SP_ToolTable::Rows m_saved;
};
