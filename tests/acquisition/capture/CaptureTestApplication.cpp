#include "CaptureTestApplication.h"

#include "document/drawings/AS_CellIteratorObservable.h"

void CaptureTestApplication::OnGlobalNextFrame()
{
    ++nextFrames;
    if (refuseNextFrame)
        return;
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    const bool hadSelection = !cursor.IsEmptySelection();
    if (!cursor.NextFrameUnbounded())
        return;
    if (hadSelection)
        cursor.SetSelectionToCurrentPos();
    AS_CellIteratorObserverData data(hadSelection ? AS_CellIteratorObserverData::SelectionChanged
                                                  : AS_CellIteratorObserverData::FrameMoved);
    data.m_value = -1;
    cursor.UpdateAllObserver(nullptr, data);
}

QApplication* VzMakeTestApplication(int& argc, char** argv)
{
    return new CaptureTestApplication(argc, argv);
}
