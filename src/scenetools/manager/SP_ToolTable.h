#pragma once
// Which scene tool objects the scene tool manager makes: one row per tool
// number with the function that makes the tool. The tools' sources add their
// rows when the library loads; a number without a row has no tool object,
// which the manager treats as an inactive tool.

#include <functional>
#include <map>

class SP_CanvasTool;

class SP_ToolTable {
public:
    using Maker = std::function<SP_CanvasTool*()>;
    using Rows = std::map<int, Maker>;

    static SP_ToolTable& Instance();

    // Replaces a row of the same number.
    void AddRow(int toolNumber, Maker maker);
    void RemoveRow(int toolNumber);
    // Null when there is no row.
    const Maker* Find(int toolNumber) const;
    // The whole table, to put it back after a test replaced rows.
    const Rows& GetRows() const { return m_rows; }
    void SetRows(Rows rows) { m_rows = std::move(rows); }

private:
    Rows m_rows;
};

// Adds a row from a static object: `const SP_ToolRow row(8, [] { return new T; });`
struct SP_ToolRow {
    SP_ToolRow(int toolNumber, SP_ToolTable::Maker maker)
    {
        SP_ToolTable::Instance().AddRow(toolNumber, std::move(maker));
    }
};
