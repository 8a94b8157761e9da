#include "export/dialogs/EX_ExportPrinterDlg.h"

#include "app/document/VZSDocument.h"
#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/geometry/UT_PageFormat.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "motion/SPO_Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

UT_String Text(const char* key) { return UT_LoadString(UT_String(key), "Localizable"); }
UT_String Key(const char* key) { return UT_String(key); }
const UT_String& Group()
{
    static const UT_String group(EX_ExportPrinterDlg::kGroup);
    return group;
}
int Load(const char* key, int fallback) { return PR_Preferences::LoadUserPref(Group(), Key(key), fallback); }
void Store(const char* key, int value) { PR_Preferences::StoreUserPref(Group(), Key(key), value); }

template <class Widget>
Widget* Find(QObject* root, const char* name)
{
    return root ? root->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

EX_ExportPrinterDlg::DocumentStateSource& StateSource()
{
    static EX_ExportPrinterDlg::DocumentStateSource source;
    return source;
}

std::function<bool(const QString&)>& FileRemover()
{
    static std::function<bool(const QString&)> remover;
    return remover;
}

void SetChecked(QAbstractButton* box, bool on)
{
    if (box)
        box->setChecked(on);
}

bool IsOn(const QAbstractButton* box) { return box && box->isChecked(); }

} // namespace

// ---------------------------------------------------------------- document state

void EX_ExportPrinterDlg::SetDocumentStateSource(DocumentStateSource source) { StateSource() = std::move(source); }

void EX_ExportPrinterDlg::SetFileRemover(std::function<bool(const QString&)> remover)
{
    FileRemover() = std::move(remover);
}

EX_ExportPrinterDlg::DocumentState EX_ExportPrinterDlg::ReadDocumentState(CAnimationSetObj* project)
{
    if (StateSource())
        return StateSource()(project);
    DocumentState state;
    const AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    state.lastVisibleFrame = cursor.GetMaxVisibleRange();
    state.singleCellSelection = cursor.IsEmptySelection() || cursor.IsOneCellSelection();
    state.currentFrame = cursor.GetCurrentFrame();
    state.templateScene = project && project->IsCurrDSaTemplate();
    MainApplication* application = MainApplication::Instance();
    if (VZSDocument* document = application ? application->GetWorkingDoc() : nullptr)
        if (SPO_SettingsMgr* settings = document->GetSPOSettingMgr()) {
            state.freePlaybackRange = settings->IsPlaybackFreeRange();
            state.playbackStart = settings->GetPlaybackStartFrame();
            state.playbackEnd = settings->GetPlaybackEndFrame();
        }
    return state;
}

// ---------------------------------------------------------------- construction

EX_ExportPrinterDlg::EX_ExportPrinterDlg(CAnimationSetObj* project, const std::vector<EX_ExporterBase*>& exporters,
                                         QWidget* parent)
    : UI_DialogController(nullptr, "ExportPrinterDlg"), m_project(project), m_exporters(exporters)
{
    LoadDialog("forms/ExportPrinterDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_exporter = new EX_PrinterExporter;
    m_state = ReadDocumentState(project);

    m_printerBox = Find<QGroupBox>(dialog, "printer");
    m_copiesBox = Find<QGroupBox>(dialog, "copies");
    m_decorationBox = Find<QGroupBox>(dialog, "decoration");
    m_printerList = Find<QComboBox>(dialog, "printerList");
    m_printToFile = Find<QCheckBox>(dialog, "printToFile");
    m_filename = Find<QLineEdit>(dialog, "filename");
    m_browse = Find<QPushButton>(dialog, "browse");
    m_asPdf = Find<QCheckBox>(dialog, "asPdf");
    m_pageProps = Find<QPushButton>(dialog, "pageProps");
    if (m_copiesBox) {
        m_numCopies = Find<QSpinBox>(m_copiesBox, "numCopies");
        m_collate = Find<QCheckBox>(m_copiesBox, "collate");
        m_collateImage = Find<QLabel>(m_copiesBox, "_collateImage");
    }
    if (auto* range = Find<QGroupBox>(dialog, "exportRange")) {
        m_from = Find<QLineEdit>(range, "from");
        m_to = Find<QLineEdit>(range, "to");
        m_all = Find<QRadioButton>(range, "all");
        m_frameRange = Find<QRadioButton>(range, "frameRange");
        m_selection = Find<QRadioButton>(range, "selection");
        m_freeRange = Find<QRadioButton>(range, "freeRange");
        m_individDrawingsOnly = Find<QCheckBox>(range, "individDrawingsOnly");
        m_keyFramesOnly = Find<QCheckBox>(range, "keyFramesOnly");
        m_rangeGroup = new QButtonGroup(range);
        int id = 0;
        for (QRadioButton* b : {m_all, m_frameRange, m_selection, m_freeRange}) {
            if (b)
                m_rangeGroup->addButton(b, id);
            ++id;
        }
    }
    if (auto* type = Find<QGroupBox>(dialog, "exportType")) {
        m_typeGroup = new QButtonGroup(type);
        int id = 0;
        for (const char* name : {"fullMovie", "spCurrentScene", "dmCurrentScene", "dmCurrentLevel"}) {
            if (auto* b = Find<QRadioButton>(type, name))
                m_typeGroup->addButton(b, id);
            ++id;
        }
    }
    if (auto* layout = Find<QGroupBox>(dialog, "layout")) {
        m_singlePage = Find<QRadioButton>(layout, "singlePage");
        m_multiDrawings = Find<QRadioButton>(layout, "multiDrawings");
        m_flipbook = Find<QRadioButton>(layout, "flipbook");
        m_bookletButton = Find<QRadioButton>(layout, "booklet");
        if (m_multiDrawings) {
            m_rows = Find<QSpinBox>(layout, "layoutRowNum");
            m_columns = Find<QSpinBox>(layout, "layoutColNum");
        }
        m_layoutGroup = new QButtonGroup(layout);
        int id = 0;
        for (QRadioButton* b : {m_singlePage, m_multiDrawings, m_flipbook, m_bookletButton}) {
            if (b)
                m_layoutGroup->addButton(b, id);
            ++id;
        }
    }
    if (m_decorationBox)
        m_sceneBorder = Find<QAbstractButton>(m_decorationBox, "isSceneBorder");

    if (m_printerList) {
        QStringList names;
        GetPrinterList(names);
        m_printerList->addItems(names);
        if (names.isEmpty() && m_pageProps)
            m_pageProps->setEnabled(false);
    }
    if (m_filename)
        m_filename->setReadOnly(true);
    // Without a booklet exporter OK would close the dialog and print nothing.
    if (m_bookletButton && !BookletOffered()) {
        m_bookletButton->setEnabled(false);
        m_bookletButton->setToolTip(Text("No booklet printer is installed.").ToQString());
    }
    // PostScript files are converted from the PDF by pdftops.
    if (m_asPdf && EX_PrinterExporter::PostScriptConverter().isEmpty()) {
        m_asPdf->setChecked(true);
        m_asPdf->setEnabled(false);
        m_asPdf->setToolTip(Text("PostScript files need poppler's pdftops, which is not installed.").ToQString());
    }

    if (m_printerList)
        connect(m_printerList, &QComboBox::currentTextChanged, this, &EX_ExportPrinterDlg::ChangePrinter);
    if (m_printToFile)
        connect(m_printToFile, &QCheckBox::stateChanged, this, &EX_ExportPrinterDlg::printToFileChanged);
    if (m_browse)
        connect(m_browse, &QPushButton::clicked, this, &EX_ExportPrinterDlg::OnBrowse);
    if (m_asPdf)
        connect(m_asPdf, &QCheckBox::stateChanged, this, &EX_ExportPrinterDlg::asPdfChanged);
    if (m_pageProps)
        connect(m_pageProps, &QPushButton::clicked, this, &EX_ExportPrinterDlg::SetUpPrinter);
    if (m_numCopies)
        connect(m_numCopies, &QSpinBox::valueChanged, this, &EX_ExportPrinterDlg::SetNumCopies);
    if (m_collate)
        connect(m_collate, &QCheckBox::stateChanged, this, &EX_ExportPrinterDlg::collateChanged);
    if (m_rangeGroup)
        connect(m_rangeGroup, &QButtonGroup::idClicked, this, &EX_ExportPrinterDlg::UpdateExportInterface);
    if (m_from)
        connect(m_from, &QLineEdit::editingFinished, this, &EX_ExportPrinterDlg::rangeFromChanged);
    if (m_to)
        connect(m_to, &QLineEdit::editingFinished, this, &EX_ExportPrinterDlg::rangeToChanged);
    // A validator holds back editingFinished for text it finds incomplete
    // ("0"); leaving the field must still correct it.
    for (QLineEdit* field : {m_from, m_to})
        if (field)
            field->installEventFilter(this);
    if (m_individDrawingsOnly)
        connect(m_individDrawingsOnly, &QCheckBox::stateChanged, this, &EX_ExportPrinterDlg::individDrawingsChanged);
    if (m_typeGroup)
        connect(m_typeGroup, &QButtonGroup::idClicked, this, &EX_ExportPrinterDlg::UpdateExportInterface);
    if (m_layoutGroup)
        connect(m_layoutGroup, &QButtonGroup::idClicked, this, &EX_ExportPrinterDlg::UpdateLayoutInterface);

    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    LoadPreferences();
}

EX_ExportPrinterDlg::~EX_ExportPrinterDlg() { delete m_exporter; }

void EX_ExportPrinterDlg::GetPrinterList(QStringList& names) { names = QPrinterInfo::availablePrinterNames(); }

bool EX_ExportPrinterDlg::BookletOffered() const
{
    for (EX_ExporterBase* e : m_exporters) {
        if (!dynamic_cast<EX_ComicStripExporter*>(e))
            continue;
        std::vector<EX_ExporterBase::FormatInfo> formats;
        e->GetFormatsInfo(formats);
        for (const EX_ExporterBase::FormatInfo& f : formats)
            if (f.formatId == EX_ComicStripExporter::kBookletLandscape ||
                f.formatId == EX_ComicStripExporter::kBookletPortrait)
                return true;
    }
    return false;
}

int EX_ExportPrinterDlg::CheckedId(const QButtonGroup* group) const { return group ? group->checkedId() : -1; }

void EX_ExportPrinterDlg::Select(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group ? group->button(id) : nullptr)
        b->setChecked(true);
}

// ---------------------------------------------------------------- preferences

void EX_ExportPrinterDlg::LoadPreferences()
{
    QPrinter* printer = m_exporter->ExportPrinter();
    m_savedOutputFormat = printer->outputFormat();
    const QString stored = PR_Preferences::LoadUserPref(Group(), Key("printerName"), UT_String(printer->printerName())).ToQString();
    if (m_printerList) {
        const int index = m_printerList->findText(stored, Qt::MatchExactly);
        if (index >= 0) {
            const QSignalBlocker quiet(m_printerList);
            m_printerList->setCurrentIndex(index);
        }
        ChangePrinter(m_printerList->currentText());
    }
    printer->setOutputFormat(QPrinter::NativeFormat);

    if (m_collate) {
        m_collate->setChecked(Load("collateCopies", m_collate->isChecked()) != 0);
        collateChanged(m_collate->checkState());
    }
    if (m_numCopies) {
        m_numCopies->setValue(Load("numberOfCopies", m_numCopies->value()));
        SetNumCopies(m_numCopies->value());
    }
    // The stored numbers come from a file the user can edit: a value outside
    // its setting's range keeps the printer's own.
    auto inRange = [](const char* key, int current, int low, int high) {
        const int v = Load(key, current);
        return v >= low && v <= high ? v : current;
    };
    printer->setColorMode(QPrinter::ColorMode(inRange("colorMode", printer->colorMode(), 0, 1)));
    printer->setDuplex(QPrinter::DuplexMode(inRange("doubleSidePrinting", printer->duplex(), 0, 3)));
    const int from = inRange("printerFromPage", printer->fromPage(), 0, 1 << 20);
    const int to = inRange("printerToPage", printer->toPage(), 0, 1 << 20);
    if ((from == 0) == (to == 0) && from <= to)
        printer->setFromTo(from, to);
    printer->setPageOrientation(
        QPageLayout::Orientation(inRange("orientation", printer->pageLayout().orientation(), 0, 1)));
    printer->setPageOrder(QPrinter::PageOrder(inRange("printerPageOrder", printer->pageOrder(), 0, 1)));
    printer->setPaperSource(
        QPrinter::PaperSource(inRange("printerPaperSource", printer->paperSource(), 0, QPrinter::LastPaperSource)));
    printer->setPrintRange(QPrinter::PrintRange(inRange("printerPrintRange", printer->printRange(), 0, 3)));
    printer->setResolution(inRange("printerResolution", printer->resolution(), 1, 9600));

    if (m_printToFile) {
        m_printToFile->setChecked(Load("printToFile", m_printToFile->isChecked()) != 0);
        printToFileChanged(m_printToFile->checkState());
    }
    const UT_String path = PR_Preferences::LoadUserPref(Group(), Key("UserPath"), UT_String());
    if (path.empty()) {
        m_file.InitUserDocumentsFolder();
        m_file.Add(UT_String("printOutput"));
    } else {
        m_file.IFileSpec(path);
    }
    SetUserPath();
    if (m_asPdf) {
        if (m_asPdf->isEnabled())
            m_asPdf->setChecked(Load("asPdf", m_asPdf->isChecked()) != 0);
        // The file's extension follows the box from the start.
        asPdfChanged(m_asPdf->checkState());
    }
    CapturePrinterGeometry();

    if (m_typeGroup) {
        int type = Load("type", 0);
        if (type == 0 && m_state.templateScene)
            type = 1;
        Select(m_typeGroup, type);
        m_exportType = CheckedId(m_typeGroup);
    }
    if (m_rangeGroup) {
        Select(m_rangeGroup, Load("range", 0));
        initRange();
        m_rangeStart = Load("start", m_rangeStart);
        m_rangeEnd = Load("end", m_rangeEnd);
        validateRange();
        m_individualDrawings = Load("individDrawingsOnly", IsOn(m_individDrawingsOnly)) != 0;
        SetChecked(m_keyFramesOnly, Load("keyFramesOnly", IsOn(m_keyFramesOnly)) != 0);
    }
    if (m_typeGroup)
        UpdateExportInterface();
    if (m_layoutGroup) {
        const int layout = Load("layout", 0);
        QAbstractButton* b = m_layoutGroup->button(layout);
        if (!b || !b->isEnabled())
            b = m_layoutGroup->button(0);
        if (b)
            b->setChecked(true);
        if (m_rows)
            m_rows->setValue(Load("layoutRowNum", m_rows->value()));
        if (m_columns)
            m_columns->setValue(Load("layoutColNum", m_columns->value()));
        UpdateLayoutInterface();
    }
    if (m_sceneBorder)
        m_sceneBorder->setChecked(Load("isSceneBorder", m_sceneBorder->isChecked()) != 0);
    if (QDialog* dialog = GetDialog())
        dialog->resize(dialog->minimumSizeHint());
}

void EX_ExportPrinterDlg::SavePreferences()
{
    QPrinter* printer = m_exporter->ExportPrinter();
    Store("printToFile", IsOn(m_printToFile));
    Store("asPdf", IsOn(m_asPdf));
    PR_Preferences::StoreUserPref(Group(), Key("UserPath"), m_file.GetFilePath());
    Store("collateCopies", m_copiesBox && IsOn(m_collate));
    Store("numberOfCopies", m_copiesBox && m_numCopies ? m_numCopies->value() : 1);
    if (m_rangeGroup) {
        m_rangeId = CheckedId(m_rangeGroup);
        m_rangeStart = m_from ? m_from->text().toInt() : 0;
        m_rangeEnd = m_to ? m_to->text().toInt() : 0;
    } else {
        m_rangeId = 0;
        m_rangeStart = m_rangeEnd = 0;
    }
    Store("range", m_rangeId);
    Store("start", m_rangeStart);
    Store("end", m_rangeEnd);
    Store("keyFramesOnly", m_rangeGroup && IsOn(m_keyFramesOnly));
    Store("individDrawingsOnly", m_individualDrawings);
    Store("layout", m_layoutGroup ? m_layoutId : -1);
    Store("layoutRowNum", m_rows ? m_rows->value() : 0);
    Store("layoutColNum", m_columns ? m_columns->value() : 0);
    m_exportType = m_typeGroup ? std::max(CheckedId(m_typeGroup), 0) : 0;
    Store("type", m_exportType);
    Store("isSceneBorder", m_decorationBox && IsOn(m_sceneBorder));
    PR_Preferences::StoreUserPref(Group(), Key("printerName"), UT_String(printer->printerName()));
    Store("colorMode", printer->colorMode());
    Store("doubleSidePrinting", printer->duplex());
    Store("orientation", printer->pageLayout().orientation());
    Store("printerPageOrder", printer->pageOrder());
    Store("printerPaperSource", printer->paperSource());
    Store("printerPrintRange", printer->printRange());
    Store("printerResolution", printer->resolution());
    Store("printerFromPage", printer->fromPage());
    Store("printerToPage", printer->toPage());
    Store("printerPageSize", int(printer->pageLayout().pageSize().id()));
}

// ---------------------------------------------------------------- slots

void EX_ExportPrinterDlg::CapturePrinterGeometry()
{
    QPrinter* printer = m_exporter->ExportPrinter();
    m_pageRect = printer->pageRect(QPrinter::DevicePixel);
    m_paperRect = printer->paperRect(QPrinter::DevicePixel);
    m_orientation = printer->pageLayout().orientation();
}

void EX_ExportPrinterDlg::ChangePrinter(const QString& name)
{
    m_exporter->ExportPrinter()->setPrinterName(name);
    CapturePrinterGeometry();
}

void EX_ExportPrinterDlg::SetNumCopies(int copies)
{
    m_exporter->ExportPrinter()->setCopyCount(copies);
    if (m_collate)
        m_collate->setEnabled(copies > 1);
}

void EX_ExportPrinterDlg::printToFileChanged(int state)
{
    const bool on = state == Qt::Checked;
    if (m_filename)
        m_filename->setEnabled(on);
    if (m_browse)
        m_browse->setEnabled(on);
    if (m_asPdf)
        m_asPdf->setEnabled(on && !EX_PrinterExporter::PostScriptConverter().isEmpty());
    if (m_copiesBox)
        m_copiesBox->setEnabled(!on);
}

void EX_ExportPrinterDlg::asPdfChanged(int state)
{
    m_pdfOrPostScript = state == Qt::Checked ? 1 : 2;
    filenameChanged();
}

void EX_ExportPrinterDlg::filenameChanged()
{
    const UT_String extension(m_pdfOrPostScript == 1 ? "pdf" : "ps");
    if (m_file.GetExtension().empty())
        m_file.AddExtension(extension);
    else
        m_file.SetExtension(extension);
    SetUserPath();
}

void EX_ExportPrinterDlg::SetUserPath()
{
    if (m_filename)
        m_filename->setText(m_file.GetDisplayFilePath(true).ToQString());
}

void EX_ExportPrinterDlg::OnBrowse()
{
    MainApplication* application = MainApplication::Instance();
    QWidget* main = application ? reinterpret_cast<QWidget*>(application->MainWindow()) : nullptr;
    if (main)
        main->setEnabled(false);
    const QString name = QFileDialog::getSaveFileName(nullptr, Text("Save As").ToQString(), m_file.GetFilePath().ToQString());
    if (main)
        main->setEnabled(true);
    if (!name.isEmpty()) {
        m_file.IFileSpec(UT_String(name));
        SetUserPath();
    }
}

void EX_ExportPrinterDlg::SetUpPrinter()
{
    QPrinter* printer = m_exporter->ExportPrinter();
    const QPrinter::OutputFormat format = printer->outputFormat();
    printer->setOutputFormat(QPrinter::NativeFormat);
    QPageSetupDialog setup(printer, GetDialog());
    if (setup.exec() == QDialog::Accepted)
        CapturePrinterGeometry();
    printer->setOutputFormat(format);
}

void EX_ExportPrinterDlg::collateChanged(int)
{
    m_exporter->ExportPrinter()->setCollateCopies(IsOn(m_collate));
    if (m_collateImage) {
        const char* image = IsOn(m_collate) ? "icons/collate_on.png" : "icons/collate_off.png";
        m_collateImage->setPixmap(QPixmap(RM_CoreResource::RM_GetResourcePath(UT_String(image)).ToQString()));
    }
}

void EX_ExportPrinterDlg::individDrawingsChanged(int state) { m_individualDrawings = state == Qt::Checked; }

bool EX_ExportPrinterDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_from)
            rangeFromChanged();
        else if (watched == m_to)
            rangeToChanged();
    }
    return UI_DialogController::eventFilter(watched, event);
}

void EX_ExportPrinterDlg::rangeFromChanged()
{
    if (m_from)
        m_rangeStart = m_from->text().toInt();
    validateRange();
}

void EX_ExportPrinterDlg::rangeToChanged()
{
    if (m_to)
        m_rangeEnd = m_to->text().toInt();
    validateRange();
}

void EX_ExportPrinterDlg::initRange()
{
    const int last = m_state.lastVisibleFrame + 1;
    m_rangeStart = 1;
    m_rangeEnd = last;
    // One validator serves both fields.
    auto* validator = new QIntValidator(1, last, GetDialog());
    if (m_from)
        m_from->setValidator(validator);
    if (m_to)
        m_to->setValidator(validator);
    m_rangeStart = m_state.playbackStart + 1;
    m_rangeEnd = m_state.playbackEnd + 1;
    if (m_from)
        m_from->setText(QString::asprintf("%i", m_rangeStart));
    if (m_to)
        m_to->setText(QString::asprintf("%i", m_rangeEnd));
}

void EX_ExportPrinterDlg::validateRange()
{
    const int last = m_state.lastVisibleFrame + 1;
    if (m_rangeEnd > last || m_rangeEnd < 0)
        m_rangeEnd = last;
    if (m_rangeStart < 1)
        m_rangeStart = 1;
    if (m_rangeEnd < 1)
        m_rangeEnd = 1;
    if (m_rangeStart > m_rangeEnd)
        m_rangeStart = m_rangeEnd;
    if (m_from) {
        const QSignalBlocker quiet(m_from);
        m_from->setText(QString::asprintf("%i", m_rangeStart));
    }
    if (m_to) {
        const QSignalBlocker quiet(m_to);
        m_to->setText(QString::asprintf("%i", m_rangeEnd));
    }
}

void EX_ExportPrinterDlg::UpdateExportInterface()
{
    const int type = m_typeGroup ? CheckedId(m_typeGroup) : 0;
    auto enable = [](QWidget* w, bool on) {
        if (w)
            w->setEnabled(on);
    };
    switch (type) {
    case 1:
        m_singleSelection = !m_state.freePlaybackRange;
        enable(m_selection, false);
        enable(m_freeRange, !m_singleSelection);
        if (IsOn(m_selection))
            SetChecked(m_freeRange, true);
        break;
    case 2:
    case 3:
        m_singleSelection = m_state.singleCellSelection;
        enable(m_selection, !m_singleSelection);
        enable(m_freeRange, false);
        break;
    default:
        SetChecked(m_all, true);
        enable(m_selection, false);
        enable(m_freeRange, false);
        break;
    }
    if (m_singleSelection && (IsOn(m_selection) || IsOn(m_freeRange)))
        SetChecked(m_all, true);
    enable(m_frameRange, type != 0);
    if (type == 0 && IsOn(m_frameRange))
        SetChecked(m_all, true);
    enable(m_from, IsOn(m_frameRange));
    enable(m_to, IsOn(m_frameRange));
    if (m_individDrawingsOnly) {
        const bool on = type == 3;
        m_individDrawingsOnly->setEnabled(on);
        const QSignalBlocker quiet(m_individDrawingsOnly);
        m_individDrawingsOnly->setChecked(on && m_individualDrawings);
    }
}

void EX_ExportPrinterDlg::UpdateLayoutInterface()
{
    if (m_bookletButton) {
        const bool booklet = IsOn(m_bookletButton);
        // The file's field and button serve only while printing to a file,
        // page set-up only with a printer to set up.
        const bool toFile = !booklet && IsOn(m_printToFile);
        if (m_printToFile)
            m_printToFile->setEnabled(!booklet);
        if (m_filename)
            m_filename->setEnabled(toFile);
        if (m_browse)
            m_browse->setEnabled(toFile);
        if (m_pageProps)
            m_pageProps->setEnabled(m_printerList && m_printerList->count() > 0);
        if (m_asPdf)
            m_asPdf->setEnabled(toFile && !EX_PrinterExporter::PostScriptConverter().isEmpty());
    }
    if (m_multiDrawings) {
        const bool grid = IsOn(m_multiDrawings);
        if (m_rows)
            m_rows->setEnabled(grid);
        if (m_columns)
            m_columns->setEnabled(grid);
    }
}

// ---------------------------------------------------------------- OK

void EX_ExportPrinterDlg::Accept()
{
    QPrinter* printer = m_exporter->ExportPrinter();
    printer->setOutputFileName(QString());
    m_layoutId = m_layoutGroup ? std::max(CheckedId(m_layoutGroup), 0) : 0;
    const bool booklet = m_layoutId == EX_PrinterExporter::kBooklet;
    const bool toFile = IsOn(m_printToFile) && !booklet;
    if (toFile) {
        const QString path = m_file.GetFilePath().ToQString();
        const QFileInfo info(path);
        const QFileInfo parent(QDir::cleanPath(info.absolutePath()));
        if (path.isEmpty() || info.isDir() || !parent.isDir()) {
            UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), Text("Invalid File Name parameter."), UT_String(),
                          UT_String(), UT_String());
            return;
        }
        printer->setOutputFileName(path);
        if (info.exists() || info.isSymLink()) {
            const UT_String name(info.fileName());
            const int answer = UT_MessageBox(
                UT_MessageHandler::kInformation, Text("Save As"),
                UT_FormatMessage(Text("%1$S already exists.  Do you want to replace it?").c_str(), name.c_str()),
                Text("Yes"), Text("No"), UT_String());
            if (answer != 1) {
                printer->setOutputFileName(QString());
                return;
            }
            const bool removed = FileRemover() ? FileRemover()(path) : QFile::remove(path);
            if (!removed) {
                printer->setOutputFileName(QString());
                UT_MessageBox(UT_MessageHandler::kError, Text("Save As"),
                              UT_FormatMessage(Text("Cannot replace %1$S. The file is read-only or opened in another application").c_str(), name.c_str()),
                              Text("Ok"), UT_String(), UT_String());
                return;
            }
        }
    }
    const int rows = m_rows ? m_rows->value() : 0;
    const int columns = m_columns ? m_columns->value() : 0;
    const int decoration = m_decorationBox && IsOn(m_sceneBorder) ? EX_PrinterExporter::kOutline : 0;
    if (toFile)
        printer->setColorMode(QPrinter::Color);
    int copies = 1;
    bool collate = false;
    if (m_copiesBox && m_copiesBox->isEnabled()) {
        copies = m_numCopies ? m_numCopies->value() : 1;
        collate = IsOn(m_collate);
    }
    if (booklet) {
        m_booklet = true;
        const bool landscape = PR_Preferences::GetInstance() ? PR_Preferences::GetInstance()->m_pageOrientation == 0 : true;
        m_orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        // The button is disabled without a booklet exporter; a stale form or
        // preference must not close the dialog without printing either.
        if (!SetComicStripExporter(landscape ? EX_ComicStripExporter::kBookletLandscape
                                             : EX_ComicStripExporter::kBookletPortrait)) {
            m_booklet = false;
            return;
        }
    } else {
        m_booklet = false;
        m_exporter->InitLayout(EX_PrinterExporter::Layout(m_layoutId), rows, columns,
                               EX_PrinterExporter::Decoration(decoration), toFile, m_paperRect, m_pageRect,
                               m_orientation);
    }
    m_exporter->SetCopies(copies, collate);
    SavePreferences();
    UI_DialogController::Accept();
}

bool EX_ExportPrinterDlg::SetComicStripExporter(unsigned long formatId)
{
    m_comicStripExporter = nullptr;
    for (EX_ExporterBase* e : m_exporters) {
        if (!dynamic_cast<EX_ComicStripExporter*>(e))
            continue;
        std::vector<EX_ExporterBase::FormatInfo> formats;
        e->GetFormatsInfo(formats);
        for (const EX_ExporterBase::FormatInfo& f : formats)
            if (f.formatId == formatId) {
                m_comicStripExporter = e;
                m_comicStripFormat = formatId;
            }
    }
    auto* chosen = dynamic_cast<EX_ComicStripExporter*>(m_comicStripExporter);
    if (!chosen)
        return false;
    QPrinter* printer = m_exporter->ExportPrinter();
    printer->setPageOrientation(m_orientation);
    const int format = PR_Preferences::GetInstance() ? PR_Preferences::GetInstance()->m_pageFormat : UT_PageFormat::eLetter;
    const UT_PageFormat page(UT_PageFormat::eFormat(format), UT_PageFormat::ePortrait);
    printer->setPageSize(QPageSize(page.getQTformat()));
    printer->setFullPage(true);
    printer->setCopyCount(1);
    chosen->SetExportPrinter(printer);
    return true;
}

EX_ExporterBase* EX_ExportPrinterDlg::GetExporter()
{
    return m_booklet ? m_comicStripExporter : static_cast<EX_ExporterBase*>(m_exporter);
}

// ---------------------------------------------------------------- frames

EX_ExportPrinterDlg::IteratorChoice EX_ExportPrinterDlg::GetIteratorChoice() const
{
    IteratorChoice c;
    if (!m_rangeGroup) {
        if (m_exportType == 0) {
            c.wholeProject = true;
        } else {
            c.scenePlanning = true;
            c.first = c.last = m_state.currentFrame + 1;
        }
        return c;
    }
    c.dataType = (IsOn(m_keyFramesOnly) ? 1 : 0) | (IsOn(m_individDrawingsOnly) ? 2 : 0);
    const int range = m_rangeId;
    switch (m_exportType) {
    case 0: c.wholeProject = true; break;
    case 1:
        c.scenePlanning = true;
        if (range == 1) {
            c.first = m_rangeStart;
            c.last = m_rangeEnd;
        } else if (range >= 2) {
            c.first = m_state.playbackStart + 1;
            c.last = m_state.playbackEnd + 1;
        }
        break;
    default:
        c.currentElement = m_exportType == 3;
        if (range == 1) {
            c.first = m_rangeStart;
            c.last = m_rangeEnd;
        } else if (range >= 2) {
            c.first = 0;
            c.last = -1;
        }
        break;
    }
    return c;
}

void EX_ExportPrinterDlg::GetIterator(AS_SceneExportIterator& iterator) const
{
    const IteratorChoice c = GetIteratorChoice();
    const auto type = AS_SceneExportIterator::DataType(c.dataType);
    if (c.wholeProject)
        iterator.InitIterator(m_project, type);
    else if (c.scenePlanning)
        iterator.InitIterator(m_project, true, type, c.first, c.last);
    else if (c.currentElement)
        iterator.InitIterator(m_project, type, true, c.first, c.last);
    else
        iterator.InitIterator(m_project, false, type, c.first, c.last);
}
