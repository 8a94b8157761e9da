#pragma once
// The exposure-sheet gesture record and the channel that carries it. The grid
// and the element list only describe what the user did; their observer (the
// controller) decides and performs the change. Each sender builds one record
// on its stack, delivers it synchronously and lets it die.

#include "core/strings/UT_String.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/OB_Observable.h"

class DD_DragObject;

class DS_WebVorlGridUpdateData {
public:
    enum Kind : int {
        GridReOrder = 0,
        SelectionChange = 1,
        RenameCell = 2,
        RefreshList = 3,
        LevelVisible = 4,
        ListReOrder = 5,
        LevelHide = 6,
        // 7 is not used.
        StartDrag = 8,
        DropDrag = 9,
        UpdateDragExposure = 10,
        ChangeColumnSize = 11,
        ScrollToLevel = 12,
        ImportSound = 13,
    };

    DS_WebVorlGridUpdateData() = default;
    DS_WebVorlGridUpdateData(const DS_WebVorlGridUpdateData&) = default;
    DS_WebVorlGridUpdateData& operator=(const DS_WebVorlGridUpdateData&) = default;

    // Not owned; valid only while the record is delivered.
    DD_DragObject* dragObject = nullptr;
    int kind = SelectionChange;
    UT_String name;
    int firstIndex = 0;
    int secondIndex = 0;
    AS_COVisIdx sourceColumn{AS_COVisIdx::AllGroup, -1};
    int sourceFrame = 0;
    DD_DropMode dropMode;
    AS_COVisIdx column{AS_COVisIdx::AllGroup, -1};
    // For ChangeColumnSize: the new width in pixels.
    int frame = 0;
    bool newColumn = false;
    bool insertFrames = false;
    bool renameExposure = false;
    // For DropDrag: true on delivery; an observer that took nothing sets it
    // false, so the drag's source learns that no action happened.
    bool* dropTaken = nullptr;
};

class DS_WebVorlGridObserverInterface {
public:
    virtual ~DS_WebVorlGridObserverInterface() = default;
    virtual void OnUpdateWebVorlGrid(const DS_WebVorlGridUpdateData& data) = 0;
};

using DS_WebVorlGridObservableBase =
    OB_Observable<DS_WebVorlGridObserverInterface, const DS_WebVorlGridUpdateData,
                  &DS_WebVorlGridObserverInterface::OnUpdateWebVorlGrid>;

// The channel. The first argument of every sender is the observer that caused
// the event, which is not called back; the grid and the element list pass null.
class DS_WebVorlGridObservable : public DS_WebVorlGridObservableBase {
public:
    void WVGGridReOrder(DS_WebVorlGridObserverInterface* sender, int from, int to);
    void WVGSelectionChange(DS_WebVorlGridObserverInterface* sender);
    void WVGRenameCell(DS_WebVorlGridObserverInterface* sender, const UT_String& name, bool renameExposure);
    void WVGRefreshList(DS_WebVorlGridObserverInterface* sender);
    void WVLevelVisible(DS_WebVorlGridObserverInterface* sender, int index);
    void WVListReOrder(DS_WebVorlGridObserverInterface* sender, int from, int to);
    void WVLevelHide(DS_WebVorlGridObserverInterface* sender, int index);
    void WVStartDrag(DS_WebVorlGridObserverInterface* sender);
    // False when the observer that handled the drop took nothing.
    bool WVDropDrag(DS_WebVorlGridObserverInterface* sender, DD_DragObject* object, const DD_DropMode& mode,
                    bool newColumn, bool insertFrames, AS_COVisIdx column, long frame);
    void WVGUpdateDragExposure(DS_WebVorlGridObserverInterface* sender, AS_COVisIdx source, int sourceFrame,
                               AS_COVisIdx target, int endFrame);
    void WVGChangeColumnSize(DS_WebVorlGridObserverInterface* sender, AS_COVisIdx column, int width);
    void WVScrollToLevel(DS_WebVorlGridObserverInterface* sender, int index);
    void WVGImportSound(DS_WebVorlGridObserverInterface* sender, const UT_String& soundName);

private:
    void send(DS_WebVorlGridObserverInterface* sender, const DS_WebVorlGridUpdateData& data);
};
