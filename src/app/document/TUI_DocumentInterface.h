#pragma once
// The document the application works on, as the command router sees it:
// File > Save and Save As and Edit > Undo and Redo reach these slots by
// name when the document is the router's active document.

#include "core/platform/PL_FileSpecs.h"

#include <QObject>

class CAnimationSetObj;
class GUT_CmdUI;
class SPO_SettingsMgr;

class TUI_DocumentInterface : public QObject {
    Q_OBJECT
public:
    explicit TUI_DocumentInterface(QObject* parent = nullptr) : QObject(parent) {}
    ~TUI_DocumentInterface() override;

    // A new, empty project.
    virtual void InitDocument() = 0;
    // Opens a project from a file; throws std::runtime_error on failure.
    virtual void InitDocument(const PL_FileSpec& file) = 0;
    virtual CAnimationSetObj* GetAnimationSet() = 0;
    virtual const CAnimationSetObj* GetAnimationSet() const = 0;
    virtual SPO_SettingsMgr* GetSPOSettingMgr() = 0;
    // The save engine: globalsOnly saves only the global template libraries;
    // force writes even when nothing changed. True on success.
    virtual bool DoFileSave(bool globalsOnly, bool force) = 0;
    // The close question; true when closing may go on.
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
    // Project files of the sibling products and documents of the other
    // animation product (zip archives): "dol1", "dol2", "dol3", "rvp", "kvp",
    // compared ignoring case.
    static bool ItIsConsumerProductProjectFile(PL_FileSpec file);
};
