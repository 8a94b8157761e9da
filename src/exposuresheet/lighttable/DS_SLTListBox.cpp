#include "exposuresheet/lighttable/DS_SLTListBox.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <algorithm>

namespace {

// The drawing behind a key in the open project, or null.
AS_DopeSheetDrawingObj* drawingOf(const AS_DrawingKey& key)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetDopeSheet(key.GetDopeSheetId()) : nullptr;
    if (!scene)
        return nullptr;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    for (int i = 0; i < order->GetSize(); ++i) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelPtr(static_cast<unsigned>(i)));
        if (level && level->GetCommonLevelId() == key.GetCommonLevelId())
            return level->GetDrawing(key.GetDrawingId());
    }
    return nullptr;
}

} // namespace

DS_SLTListBox::DS_SLTListBox(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("staticLightTable"));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void DS_SLTListBox::AddDrawing(const AS_DrawingKey& key)
{
    if (std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end())
        return;
    m_keys.push_back(key);
    AS_DopeSheetDrawingObj* drawing = drawingOf(key);
    addItem(drawing ? drawing->GetName().ToQString() : QString());
}

void DS_SLTListBox::OnAddDopeSheetSelection(const AS_CellIterator& cursor)
{
    AS_CellIterator copy(cursor);
    CDopeSheetObj* scene = cursor.GetDopeSheet();
    if (!scene || !copy.TopLeft())
        return;
    const int top = copy.GetTopFrame();
    const int bottom = copy.GetBottomFrame();
    do {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(copy.GetCurrentLevelPtr());
        if (!level)
            continue;
        for (int frame = top; frame <= bottom; ++frame)
            if (AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(frame)))
                AddDrawing(AS_DrawingKey(scene->GetDopeSheetId(), level->GetCommonLevelId(), drawing->GetDrawingId(),
                                         UT_Id(0)));
    } while (copy.NextTopLevel());
}
