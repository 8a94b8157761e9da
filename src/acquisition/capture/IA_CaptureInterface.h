#pragma once
// The one link from the capture panel to the project: the panel hands it
// each captured and filtered frame, asks it for the drawing to lay under the
// live picture, and listens to its signals for what changed in the project.

#include "core/strings/UT_String.h"

#include <QImage>
#include <QObject>

class IA_CaptureInterface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IA_CaptureInterface() override = default;

signals:
    void refDopeSheetChanged();
    void refDrawingChanged();
    void playbackStopped();
    void playbackStarted();
    // A captured frame came without an image.
    void NoConnection();

public slots:
    virtual void captured(const QImage& image) = 0;
    virtual QImage getReferenceDrawing() = 0;
    virtual void SetCurrentDecoratedLevelName(const UT_String& name) = 0;
    virtual void SetInsertLevel(bool insert) = 0;
};
