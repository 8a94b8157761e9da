#pragma once
// The working document as the GUI sees it: the open project with what it
// takes to create, open, save and close it. The shell implements it; panels
// receive it to reach the project. Its slots are routed commands (File Save,
// Save As, Edit Undo and Redo reach them by name).

#include "core/platform/PL_FileSpecs.h"

#include <QObject>

class CAnimationSetObj;
class GUT_CmdUI;
class SPO_SettingsMgr;

class TUI_DocumentInterface : public QObject {
    Q_OBJECT
public:
    explicit TUI_DocumentInterface(QObject* parent = nullptr) : QObject(parent) {}
    ~TUI_DocumentInterface() override = default;

    // A new, empty project.
    virtual void InitDocument() = 0;
    // A project opened from file.
    virtual void InitDocument(const PL_FileSpec& file) = 0;
    virtual CAnimationSetObj* GetAnimationSet() = 0;
    virtual const CAnimationSetObj* GetAnimationSet() const = 0;
    virtual SPO_SettingsMgr* GetSPOSettingMgr() = 0;
    // globalsOnly: only the global template libraries; force: write even
    // when nothing changed. True on success.
    virtual bool DoFileSave(bool globalsOnly, bool force) = 0;
    // Asks about unsaved changes; true when closing may go on.
    virtual bool CanCloseDocument(bool quitting) = 0;
    virtual bool IsDocumentDirty() const = 0;

public slots:
    virtual bool save() { return true; }
    virtual void updateSave(GUT_CmdUI*) const {}
    virtual bool saveAs() { return false; }
    virtual void undo() {}
    virtual void updateUndo(GUT_CmdUI*) const {}
    virtual void redo() {}
    virtual void updateRedo(GUT_CmdUI*) const {}
    // Projects of the sibling products and documents of the other animation
    // product: zip archives that open converted.
    static bool ItIsConsumerProductProjectFile(const PL_FileSpec& file);
};
