#pragma once
// The sound element editor as the cell commands reach it. The media
// subsystem installs the maker of its editor dialog and of the command that
// edits a sound element through that dialog; until one is installed there is
// no editor and editing a sound element does nothing.
//
// Use: make the dialog and the command, hand the command a progress window
// (setProgressWnd) and the dialog (setDialog), then EditProperties; when it
// answers true the command carries the change and is run through the undo
// manager like any other.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_Dialog.h"

#include <memory>

class AS_CellIterator;
class CAnimationSetObj;
class QWidget;

// The editor dialog; its contents are the media subsystem's.
class SE_SoundLevelEditorDlg : public UT_Dialog {
public:
    ~SE_SoundLevelEditorDlg() override;
};

// Edits the sound element at the iterator given to the maker.
class SE_EditSoundLevelCmd : public UT_Command {
public:
    ~SE_EditSoundLevelCmd() override;
    // Runs the dialog (setDialog) on the sound element, its bar drawn in the
    // colour given (0x00BBGGRR); true when the user changed something, which
    // Execute then applies. False when cancelled or when nothing changed.
    virtual bool EditProperties(unsigned long barColour) = 0;
};

class SE_SoundLevelEditing {
public:
    virtual ~SE_SoundLevelEditing();

    // The editor dialog on that parent (the caller owns it).
    virtual std::unique_ptr<SE_SoundLevelEditorDlg> CreateEditorDialog(QWidget* parent) = 0;
    // The edit command on the sound element at the iterator's position (the
    // caller owns it).
    virtual std::unique_ptr<SE_EditSoundLevelCmd> CreateEditCommand(CAnimationSetObj* project,
                                                                    const AS_CellIterator& iterator,
                                                                    const AS_DopeSheetId& scene) = 0;

    // The installed editor, or null.
    static SE_SoundLevelEditing* GetInstance();
    // Not owned; null takes it away. Returns the one installed before.
    static SE_SoundLevelEditing* Install(SE_SoundLevelEditing* editing);
};
