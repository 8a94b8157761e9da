#pragma once
// The modal dialog around the capture window. The shell creates it once at
// start-up (through its capture-dialog kind) and shows it with
// ShowDialog(false), capturing into the current element, or ShowDialog(true),
// whose first capture makes a new bitmap element. Each showing reconnects the
// device named in the list; each closing releases it.
//
// It is also the command target "ImageAcquisition": the camera command opens
// it; the scanner commands go to the exposure sheet's acquire commands.

#include "app/editors/VZS_EditorInterfaces.h"

#include <QDialog>
#include <QPointer>

class GUT_CmdUI;
class IA_ImageAcquisitionWindow;

class IA_ImageAcquisitionDialog : public QDialog, public IA_ImageAcquisitionDialogInterface {
    Q_OBJECT
public:
    // An empty title is the translated "Capture".
    explicit IA_ImageAcquisitionDialog(const QString& title, QWidget* parent = nullptr);
    ~IA_ImageAcquisitionDialog() override;

    QWidget* widget() override { return this; }
    // True when accepted; false without showing when the window could not load.
    bool ShowDialog(bool insertNewElement) override;

    IA_ImageAcquisitionWindow* window() const { return m_window; }

public slots:
    void OnFileCaptureDevice();
    void OnUpdateFileCaptureDevice(GUT_CmdUI* cmd);
    void OnFile_TWAIN_Acquire();
    void OnUpdateFile_TWAIN_Acquire(GUT_CmdUI* cmd);
    void OnFile_TWAIN_AcquireAndVectorize();
    void OnUpdateFile_TWAIN_AcquireAndVectorize(GUT_CmdUI* cmd);
    void OnFile_TWAIN_SelectSource();
    void OnUpdateFile_TWAIN_SelectSource(GUT_CmdUI* cmd);

private:
    QPointer<IA_ImageAcquisitionWindow> m_window;
};
