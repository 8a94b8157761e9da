#pragma once
// Helpers for the tests of the icon, list and multiple list views: the GUI
// configuration's icon keys set for one test, and items that count their
// deletions and compare numerically.

#include "core/settings/GUT_ConfigGUI.h"
#include "gui/views/UI_MultipleListView.h"

#include <QPixmap>

// Sets the icon size and name-display switch for its lifetime.
class ScopedIconConfig {
public:
    using Gui = UT_Config<GUT_ConfigGUI>;
    ScopedIconConfig(int w, int h, bool names)
        : m_ints(Gui::_intConfigs), m_bools(Gui::_boolConfigs)
    {
        Gui::_intConfigs[GUT_ConfigGUI::LibraryIconWidth] = w;
        Gui::_intConfigs[GUT_ConfigGUI::LibraryIconHeight] = h;
        Gui::_boolConfigs[GUT_ConfigGUI::IconViewTexts] = names;
    }
    ~ScopedIconConfig()
    {
        Gui::_intConfigs = m_ints;
        Gui::_boolConfigs = m_bools;
    }

private:
    Gui::IntMap m_ints;
    Gui::BoolMap m_bools;
};

// Counts its deletions; sorts column 1 as numbers.
class CountedItem : public UI_MultipleListViewItem {
public:
    CountedItem(UI_MultipleListView* view, const QString& name, int* deaths = nullptr)
        : UI_MultipleListViewItem(view), m_deaths(deaths)
    {
        setText(0, name);
    }
    ~CountedItem() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    int compare(const UI_MultipleListViewItem* other, int column, bool ascending) const override
    {
        if (column == 1)
            return text(1).toInt() - other->text(1).toInt();
        return UI_MultipleListViewItem::compare(other, column, ascending);
    }

private:
    int* m_deaths;
};

inline QPixmap SolidPixmap(int size, QColor colour)
{
    QPixmap p(size, size);
    p.fill(colour);
    return p;
}
