#include "colour/palette/CUI_ExportPaletteDlg.h"

#include "colour/palette/CUI_ExportPaletteList.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteFile.h"
#include "document/colour/CM_PaletteList.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <stdexcept>

namespace {

template <class T>
T* Find(QDialog* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr)
        throw std::runtime_error(std::string("The export form lacks the control ") + name);
    return w;
}

const UT_String& Extension() { return CM_PaletteFileReader::kFileExtension(); }

} // namespace

CUI_ExportPaletteDlg::CUI_ExportPaletteDlg(QWidget* parent, CM_PaletteList* palettes, CM_ColorId_t& currentPalette)
    : UI_DialogController(parent, "CUI_ExportPaletteDlg"), m_palettes(palettes), m_current(currentPalette)
{
    LoadDialog("forms/CUI_ExportPaletteDlg.ui", parent, true);
    QDialog* d = GetDialog();
    m_buttons = InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_buttons == nullptr)
        throw std::runtime_error("The export form lacks the control m_OKCancelButtons");
    m_buttons->getOKButton()->setText(tr("Export"));
    d->setWindowTitle(tr("Export Palette"));

    m_selectAll = Find<QPushButton>(d, "m_btnSelectAll");
    m_clearAll = Find<QPushButton>(d, "m_btnClearAll");
    m_browse = Find<QPushButton>(d, "m_browseButton");
    m_destination = Find<QLineEdit>(d, "m_destinationFileName");
    // No asterisk, angle bracket, question mark, double quote or bar.
    m_destination->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[^*<>?\"\\|]*$")), m_destination));
    m_list = Find<CUI_ExportPaletteList>(d, "m_exportPaletteList");
    m_list->SetPalette(palettes);

    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    const PL_FileSpec folder = GUT_GetUserFilePath(kFolderKey, documents);
    const CM_Palette* current = palettes ? palettes->GetPalette(currentPalette) : nullptr;
    // A slash in a palette's name would name a folder.
    QString name = current ? current->GetName().ToQString() : QString();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    QString path = folder.GetFilePath().ToQString();
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    m_file = PL_FileSpec(UT_String(path + name + QLatin1Char('.') + Extension().ToQString()));
    m_destination->setText(m_file.GetFilePath().ToQString());

    connect(m_selectAll, &QPushButton::clicked, this, &CUI_ExportPaletteDlg::OnPressSelectAll);
    connect(m_clearAll, &QPushButton::clicked, this, &CUI_ExportPaletteDlg::OnPressClearAll);
    connect(m_browse, &QPushButton::clicked, this, &CUI_ExportPaletteDlg::OnPressBrowse);
    m_list->CheckPalette(currentPalette, true);
}

CUI_ExportPaletteDlg::~CUI_ExportPaletteDlg() = default;

void CUI_ExportPaletteDlg::getPaletteIDLst(std::list<CM_ColorId_t>& ids) const { m_list->getCheckedPaletteIDLst(ids); }

void CUI_ExportPaletteDlg::OnPressSelectAll(bool) { m_list->CkeckAll(true); }

void CUI_ExportPaletteDlg::OnPressClearAll(bool) { m_list->CkeckAll(false); }

void CUI_ExportPaletteDlg::OnPressBrowse(bool)
{
    const QString filter = CM_PaletteFileReader::kFileFilter().ToQString();
    const QString chosen = QFileDialog::getSaveFileName(
        GetDialog(), tr("Save As"), m_destination->text(), filter, nullptr,
        QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    PL_FileSpec file{UT_String(chosen)};
    file.SetExtension(Extension());
    m_file = file;
    m_destination->setText(m_file.GetFilePath().ToQString());
}

void CUI_ExportPaletteDlg::Accept()
{
    const QString text = m_destination->text();
    PL_FileSpec file{UT_String(text)};
    if (!text.isEmpty())
        file.SetExtension(Extension());
    PL_FileSpec folder(file);
    const bool hasFolder = folder.Up() == 0;
    folder = PL_FileSpec(UT_String(QDir::cleanPath(folder.GetFilePath().ToQString())));
    const QFileInfo info(folder.GetFilePath().ToQString());
    if (text.isEmpty() || !file.IsValid() || !hasFolder || folder.GetFilePath().empty() || !folder.IsFolder() ||
        !info.isDir()) {
        UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), UT_String(tr("Invalid file name or file path")),
                      UT_String(), UT_String(), UT_String());
        return;
    }
    m_file = file;
    if (file.IsFile() && file.TestAccess(true) == 0) {
        const int answer =
            UT_MessageBox(UT_MessageHandler::kInformation, UT_String(tr("The file already exists")),
                          UT_String(tr("The file already exists.\n\nDo you want to overwrite it")),
                          UT_String(tr("Yes")), UT_String(tr("No")), UT_String());
        if (answer != 1)
            return;
    }
    GUT_SetUserFilePath(kFolderKey, folder);
    UI_DialogController::Accept();
}
