#pragma once
// A panel attached to the working document: it follows the global cursor and
// the project's document notifications, turning them into Refresh or
// RefreshForFrameChange calls while it is visible. A hidden panel drops them
// and refreshes when shown.

#include "document/project/AS_DopeSheetObservable.h"
#include "gui/panels/GUT_BasePanelDlg.h"

class TUI_DocumentInterface;

class GUT_PropertyPanel : public GUT_BasePanelDlg,
                          public AS_CellIteratorObserverInterface,
                          public AS_DopeSheetObserverInterface {
    Q_OBJECT
public:
    GUT_PropertyPanel(QWidget* parent, const char* name);
    // Leaves the global cursor; the application detaches the document first
    // with Initialize(nullptr).
    ~GUT_PropertyPanel() override;

    virtual void SetWorkingDoc(TUI_DocumentInterface* doc) = 0;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

    // Moves the panel's document observation to doc's project (null detaches).
    void Initialize(TUI_DocumentInterface* doc);
    // Reacts as to a selection change of the cursor.
    void UpdateForCurrentSelection();
    TUI_DocumentInterface* GetWorkingDoc() const { return m_doc; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TUI_DocumentInterface* m_doc = nullptr;
};
