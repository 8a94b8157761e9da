/*
 * Each sender starts from a default record, sets its kind, fills the fields that kind uses and
 * passes the record to send. Fields left alone keep their defaults, so an observer has to look at
 * kind before it gives the other fields a meaning. Several fields serve more than one kind. Only
 * the drop brings an answer back, through a pointer to a local variable of the sender.
 */
#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"

void DS_WebVorlGridObservable::send(DS_WebVorlGridObserverInterface* sender, const DS_WebVorlGridUpdateData& data)
{
    // Through the virtual interface, so that a channel can watch its own deliveries.
    UpdateAllObserver(sender, data);
}

void DS_WebVorlGridObservable::WVGGridReOrder(DS_WebVorlGridObserverInterface* sender, int from, int to)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::GridReOrder;
    // Same layout as ListReOrder: the first index is where the item came from, the second where it
    // goes. Only kind tells the two apart.
    data.firstIndex = from;
    data.secondIndex = to;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVGSelectionChange(DS_WebVorlGridObserverInterface* sender)
{
    DS_WebVorlGridUpdateData data;
    // The record carries no range. An observer asks the grid for it, as DS_GridPanel does with
    // GetCellRange.
    data.kind = DS_WebVorlGridUpdateData::SelectionChange;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVGRenameCell(DS_WebVorlGridObserverInterface* sender, const UT_String& name,
                                             bool renameExposure)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::RenameCell;
    data.name = name;
    data.renameExposure = renameExposure;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVGRefreshList(DS_WebVorlGridObserverInterface* sender)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::RefreshList;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVLevelVisible(DS_WebVorlGridObserverInterface* sender, int index)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::LevelVisible;
    // A single index is stored in both fields, so reading either one gives the same result.
    data.firstIndex = data.secondIndex = index;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVListReOrder(DS_WebVorlGridObserverInterface* sender, int from, int to)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::ListReOrder;
    data.firstIndex = from;
    data.secondIndex = to;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVLevelHide(DS_WebVorlGridObserverInterface* sender, int index)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::LevelHide;
    // Hiding has its own kind instead of a flag on LevelVisible; the index is filled in the same
    // way.
    data.firstIndex = data.secondIndex = index;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVStartDrag(DS_WebVorlGridObserverInterface* sender)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::StartDrag;
    send(sender, data);
}

bool DS_WebVorlGridObservable::WVDropDrag(DS_WebVorlGridObserverInterface* sender, DD_DragObject* object,
                                          const DD_DropMode& mode, bool newColumn, bool insertFrames,
                                          AS_COVisIdx column, long frame)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::DropDrag;
    data.dragObject = object;
    data.dropMode = mode;
    data.newColumn = newColumn;
    data.insertFrames = insertFrames;
    data.column = column;
    // The record holds frames as int, so the long is narrowed here.
    data.frame = static_cast<int>(frame);
    // Starting from true means that a drop counts as taken unless an observer writes false, even
    // when nobody is listening.
    bool taken = true;
    // The pointer refers to this call's stack, so an observer may write through it only during
    // delivery and must not keep a copy of the record for later.
    data.dropTaken = &taken;
    send(sender, data);
    return taken;
}

void DS_WebVorlGridObservable::WVGUpdateDragExposure(DS_WebVorlGridObserverInterface* sender, AS_COVisIdx source,
                                                     int sourceFrame, AS_COVisIdx target, int endFrame)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::UpdateDragExposure;
    data.sourceColumn = source;
    data.sourceFrame = sourceFrame;
    // The shared column and frame fields describe the target end of the drag; the source has
    // fields of its own.
    data.column = target;
    data.frame = endFrame;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVGChangeColumnSize(DS_WebVorlGridObserverInterface* sender, AS_COVisIdx column,
                                                   int width)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::ChangeColumnSize;
    data.column = column;
    // A width of 80 travels as frame = 80, so an observer that skips the check of kind would take
    // it for a row.
    data.frame = width;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVScrollToLevel(DS_WebVorlGridObserverInterface* sender, int index)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::ScrollToLevel;
    data.firstIndex = data.secondIndex = index;
    send(sender, data);
}

void DS_WebVorlGridObservable::WVGImportSound(DS_WebVorlGridObserverInterface* sender, const UT_String& soundName)
{
    DS_WebVorlGridUpdateData data;
    data.kind = DS_WebVorlGridUpdateData::ImportSound;
    // The sound's name uses the same field as the new name in RenameCell.
    data.name = soundName;
    send(sender, data);
}
