#pragma once
// What the application builds around an open document and tears down before
// the project goes: the shell's view of the tool managers and editor
// environments (their classes live in the libraries above it) and the
// members that hold them while a document is open.

#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"

#include <QList>

class QObject;
class QWidget;

// A tool manager of the pair every document gets: the drawing one and the
// scene-planning one are twins, and exactly one of them receives the views'
// tool messages.
class VZS_ToolManager {
public:
    virtual ~VZS_ToolManager() = default;
    virtual void SetTwinToolManager(VZS_ToolManager* twin) = 0;
    // true: this manager becomes the current one, its twin stops being it;
    // false: the twin becomes current.
    virtual void SetCurrentToolManager(bool current) = 0;
    virtual bool IsCurrentToolManager() const = 0;
};

// Owning handles: the environments keep the managers alive after the
// document set-up let go of its own.
using VZS_ToolManagerPtr = SmPtr<VZS_ToolManager>;

// One editor environment (drawing, camera, top or side view): its canvas
// view, view transform and the handles on the tool managers it talks to.
class VZS_EditorEnvironment {
public:
    virtual ~VZS_EditorEnvironment() = default;
    virtual UT_String GetName() const = 0;
};

// The members a document's set-up fills; every one is null (or empty) while
// no document is open.
struct VZS_DocumentParts {
    QObject* playbackControl = nullptr;
    VZS_EditorEnvironment* drawingEnvironment = nullptr;
    VZS_EditorEnvironment* cameraEnvironment = nullptr;
    VZS_EditorEnvironment* topEnvironment = nullptr;
    VZS_EditorEnvironment* sideEnvironment = nullptr;
    QWidget* dopeSheetView = nullptr;
    // The canvas windows showing the environments; deleted with them.
    QList<QWidget*> canvasWindows;

    bool IsEmpty() const
    {
        return !playbackControl && !drawingEnvironment && !cameraEnvironment && !topEnvironment &&
               !sideEnvironment && !dopeSheetView && canvasWindows.isEmpty();
    }
};

// What the new-project dialog asks for a new project.
struct VZS_NewProjectParams {
    UT_String name;
    int frameRate = 12;
    int width = 500;
    int height = 375;
};
