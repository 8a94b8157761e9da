#pragma once
// The scene-planning selection manager: it watches the project's document
// notifications and keeps the global cell cursor's selection valid, clearing
// it when the scene changes or the selected element is removed, and setting
// it again when a function of the selected element was edited. One global
// instance (SP_GlobalSelectionMgrObservable) lives for the whole run; each
// project's notification proxy adds it as an observer, and a change of the
// current scene calls Disconnect() then Initialize(project).

#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/OB_Observable.h"

class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class SP_CellIterator;

class SP_SelectionManager : public AS_DopeSheetObserverInterface, public AS_CellIteratorObserverInterface {
public:
    SP_SelectionManager();
    ~SP_SelectionManager() override;

    // Remembers the project and takes its current scene.
    void Initialize(CAnimationSetObj* project);
    // Takes the scene's order and the global cursor, observes the cursor and
    // clears its selection.
    void InitializeForDopesheet(CDopeSheetObj* scene);
    // Forgets project, order and cursor and stops observing the cursor.
    void Disconnect();

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData&) override {}

    // Notifications are ignored while the count is below 1.
    void Enable() { ++m_enabled; }
    void Disable() { --m_enabled; }
    int GetEnableCount() const { return m_enabled; }

    CAnimationSetObj* GetProject() const { return m_project; }
    AS_SPCompositionOrder* GetCompositionOrder() const { return m_order; }
    SP_CellIterator* GetCellIterator() const { return m_cursor; }

private:
    CAnimationSetObj* m_project = nullptr;
    AS_SPCompositionOrder* m_order = nullptr;
    SP_CellIterator* m_cursor = nullptr;
    int m_enabled = 1;
};

class SP_SelectionMgrObserverData {
public:
    int32_t m_kind = 0;
};

class SP_SelectionMgrObserverInterface {
public:
    virtual ~SP_SelectionMgrObserverInterface() = default;
    virtual void OnUpdateSPSelection(const SP_SelectionMgrObserverData& data) = 0;
};

// A selection manager with a list of selection observers (nothing sends
// through it yet).
class SP_SelectionMgrObservable
    : public SP_SelectionManager,
      public OB_Observable<SP_SelectionMgrObserverInterface, const SP_SelectionMgrObserverData,
                           &SP_SelectionMgrObserverInterface::OnUpdateSPSelection> {
public:
    // The global instance, built on first use and destroyed at exit.
    static SP_SelectionMgrObservable& Global();
};

// The global instance, for code that names it directly.
#define SP_GlobalSelectionMgrObservable (SP_SelectionMgrObservable::Global())
