#pragma once
// Chooses the palettes to export and the palette file to write them to. It
// starts with only the current palette checked and a file named after it in
// the folder used last time (remembered under "UserFilePath" /
// "ExportImportPalette" when the dialog is accepted), refuses a destination
// whose folder does not exist, and asks before an existing file is
// overwritten. The panel writes the file after OK.

#include "core/platform/PL_FileSpecs.h"
#include "document/colour/CM_ColorDefs.h"
#include "gui/forms/UI_DialogController.h"

#include <list>

class CM_PaletteList;
class CUI_ExportPaletteList;
class QLineEdit;
class QPushButton;
class UI_OKCancelButtons;

class CUI_ExportPaletteDlg : public UI_DialogController {
    Q_OBJECT
public:
    static constexpr const char* kFolderKey = "ExportImportPalette";

    CUI_ExportPaletteDlg(QWidget* parent, CM_PaletteList* palettes, CM_ColorId_t& currentPalette);
    ~CUI_ExportPaletteDlg() override;

    // The checked palettes' ids, in list order (ids is emptied first).
    void getPaletteIDLst(std::list<CM_ColorId_t>& ids) const;
    void getFileSpec(PL_FileSpec& file) const { file = m_file; }

public slots:
    void OnPressSelectAll(bool);
    void OnPressClearAll(bool);
    void OnPressBrowse(bool);
    void Accept() override;

private:
    PL_FileSpec m_file;
    CM_PaletteList* m_palettes;
    CM_ColorId_t& m_current;
    UI_OKCancelButtons* m_buttons = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clearAll = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_destination = nullptr;
    CUI_ExportPaletteList* m_list = nullptr;
};
