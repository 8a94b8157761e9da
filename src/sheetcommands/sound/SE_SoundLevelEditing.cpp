/*
 * Keeps one program-wide pointer to the sound editor in use: Install swaps it and hands back the
 * previous one, GetInstance reads it, and the destructor clears it if it still points to the dying
 * editor.
 */
#include "sheetcommands/sound/SE_SoundLevelEditing.h"

namespace {
SE_SoundLevelEditing* s_installed = nullptr;
}

SE_SoundLevelEditorDlg::~SE_SoundLevelEditorDlg() = default;

SE_EditSoundLevelCmd::~SE_EditSoundLevelCmd() = default;

SE_SoundLevelEditing::~SE_SoundLevelEditing()
{
    // An editor that goes away stops being offered.
    if (s_installed == this)
        s_installed = nullptr;
}

SE_SoundLevelEditing* SE_SoundLevelEditing::GetInstance() { return s_installed; }

SE_SoundLevelEditing* SE_SoundLevelEditing::Install(SE_SoundLevelEditing* editing)
{
    SE_SoundLevelEditing* before = s_installed;
    s_installed = editing;
    return before;
}
