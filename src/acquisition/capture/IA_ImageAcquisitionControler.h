#pragma once
// Turns captured frames into drawings of the open project, each capture one
// undo step: into the cell under the global cursor, one frame on when that
// cell already shows a drawing (a capture never replaces one), as a bitmap
// through the general importer or vectorised into a vector element. Armed
// with SetInsertLevel(true), the next capture first creates a new bitmap
// element "Image Capture" (its own undo step) and the flag clears.
//
// It also gives the onion skin the panel lays under the live picture: the
// drawing of the chosen bitmap element at the frame the next capture will
// land on, and it turns cursor and document notices into its signals.
//
// A project must be open while it lives. GUI thread only.

#include "acquisition/capture/IA_CaptureInterface.h"

#include "document/project/AS_DopeSheetObservable.h"

class CAnimationSetObj;

class IA_ImageAcquisitionControler : public IA_CaptureInterface,
                                     public AS_CellIteratorObserverInterface,
                                     public AS_DopeSheetObserverInterface {
    Q_OBJECT
public:
    explicit IA_ImageAcquisitionControler(QObject* parent = nullptr);
    ~IA_ImageAcquisitionControler() override;

    void captured(const QImage& image) override;
    QImage getReferenceDrawing() override;
    void SetCurrentDecoratedLevelName(const UT_String& name) override { m_referenceName = name; }
    void SetInsertLevel(bool insert) override { m_insertLevel = insert; }

    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;

    bool InsertLevel() const { return m_insertLevel; }
    const UT_String& ReferenceLevelName() const { return m_referenceName; }
    const UT_String& CaptureLevelName() const { return m_captureName; }

private:
    void CreateCaptureLevel();

    // The project registered with: unregistered from the same one.
    CAnimationSetObj* m_project = nullptr;
    UT_String m_referenceName;
    UT_String m_captureName;
    bool m_insertLevel = false;
};
