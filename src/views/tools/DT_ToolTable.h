#pragma once
// Which tool objects the drawing tool manager makes: one row per tool type
// (1 vector and page, 2 bitmap, 3 sound, 4 media link) and tool id, with the
// function that makes the tool in its context. The libraries of the tools
// add their rows when they load; an id without a row has no tool object,
// which the manager treats as a disabled tool.

#include <functional>
#include <map>
#include <utility>

class CDrawTool;
class DT_ToolContext;

class DT_ToolTable {
public:
    using Maker = std::function<CDrawTool*(DT_ToolContext& context)>;

    static DT_ToolTable& Instance();

    // Replaces a row of the same type and id.
    void AddRow(int toolType, int toolId, Maker maker);
    void RemoveRow(int toolType, int toolId);
    // Null when there is no row.
    const Maker* Find(int toolType, int toolId) const;
    void Clear() { m_rows.clear(); }
    size_t Size() const { return m_rows.size(); }

private:
    std::map<std::pair<int, int>, Maker> m_rows;
};
