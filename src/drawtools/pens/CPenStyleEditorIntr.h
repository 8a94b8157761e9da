#pragma once
// What the pen-list commands tell the pen-style panel: a pen was put into
// the list at an index, or the pen at an index left it. The panel
// implements it; the commands hold it without owning it.

class CPenStyle;

class CPenStyleEditorIntr {
public:
    virtual ~CPenStyleEditorIntr() = default;
    virtual void OnAddCommandExecute(const CPenStyle& style, int index) = 0;
    virtual void OnDeleteCommandExecute(int index) = 0;
};
