/*
 * Runs a settings dialog with an on-demand preview of one bitmap, which is either a duplicate of
 * the caller's or the first file the user picks. Any change of type, filter or threshold marks the
 * preview stale, which enables the preview button again; pressing it renders a pixmap, puts it in
 * the scene and marks the preview current. UpdateGuiControlState derives the enabled state of the
 * controls from the bitmap, the stale flag and the chosen type, so whatever changes one of these
 * calls it afterwards. Settings pass from one dialog to the next through static members, which
 * Accept writes and the constructor reads.
 */
#include "exposuresheet/dialogs/DS_ImportVectorizeDlg.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_Util.h"
#include "bitmap/IM_BmpVectorize.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QButtonGroup>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <stdexcept>

unsigned char DS_ImportVectorizeDlg::s_lastThreshold = 70;
int DS_ImportVectorizeDlg::s_lastVectorizeType = 0;
int DS_ImportVectorizeDlg::s_lastFilter = 0;

namespace {

constexpr const char* kForm = "forms/DS_ImportVectorizeDlg.ui";
constexpr int kPreviewSize = 1024;
constexpr double kZoomStep = 1.1;

// Looks up a required control by name and type. A null dialog, a missing name and a wrong widget
// type all end in the same exception, so the rest of the class can use these pointers without
// testing them.
template <class T> T* Find(QDialog* dialog, const char* name)
{
    T* child = dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!child)
        throw std::runtime_error(std::string(kForm) + " lacks " + name);
    return child;
}

} // namespace

// The ids are the positions in the constructor's filters array, so the two must be changed
// together: id 2 is m_mean9Button and yields eMean9. With no button checked the group reports -1,
// which falls to the default.
unsigned int DS_ImportVectorizeDlg::FilterFlags(int buttonId)
{
    switch (buttonId) {
    case 1:
        return IM_BmpVectorize::eMean5;
    case 2:
        return IM_BmpVectorize::eMean9;
    case 3:
        return IM_BmpVectorize::eHighPass;
    case 4:
        return IM_BmpVectorize::eSharpening;
    default:
        return IM_BmpVectorize::eNoFilter;
    }
}

DS_ImportVectorizeDlg::DS_ImportVectorizeDlg(QWidget* parent, bool withFileSelection, const BM_Bitmap* bitmap)
    : UI_DialogController(nullptr, "Import and Vectorize Dialog")
{
    LoadDialog(kForm, parent, true);
    QDialog* d = GetDialog();

    auto* typeGroup = Find<QGroupBox>(d, "_vectTypeGroup");
    m_typeButtons = new QButtonGroup(typeGroup);
    m_typeButtons->addButton(Find<QRadioButton>(d, "_blackNWhiteRBtn"), 0);
    m_typeButtons->addButton(Find<QRadioButton>(d, "_withTextureRBtn"), 1);
    // Gives the group a checked button in case the remembered id matches none further down.
    m_typeButtons->button(0)->setChecked(true);
    auto* filtersGroup = Find<QGroupBox>(d, "m_filtersGroup");
    m_filterButtons = new QButtonGroup(filtersGroup);
    const char* filters[] = {"m_noFilterButton", "m_mean5Button", "m_mean9Button", "m_highpassButton",
                             "m_sharpeningButton"};
    for (int id = 0; id < 5; ++id)
        m_filterButtons->addButton(Find<QRadioButton>(d, filters[id]), id);
    m_filterButtons->button(0)->setChecked(true);
    // clicked fires on user action and not on setChecked, so checking buttons from code, as the
    // restore below does, does not run the slot.
    for (QAbstractButton* button : m_typeButtons->buttons() + m_filterButtons->buttons())
        connect(button, &QAbstractButton::clicked, this, &DS_ImportVectorizeDlg::OnParametersChange);

    m_thresholdEdit = Find<QSpinBox>(d, "m_thresholdEdit");
    m_view = Find<QGraphicsView>(d, "_previewGV");
    m_previewButton = Find<QPushButton>(d, "_previewBtn");
    m_zoomInButton = Find<QPushButton>(d, "_zoomInBtn");
    m_zoomOutButton = Find<QPushButton>(d, "_zoomOutBtn");
    m_filesGroup = Find<QGroupBox>(d, "_filesSelectionGroup");
    m_filesText = Find<QLineEdit>(d, "_filesTxt");
    m_browseButton = Find<QPushButton>(d, "_browseBtn");
    connect(m_thresholdEdit, &QSpinBox::valueChanged, this, &DS_ImportVectorizeDlg::OnSpinBoxValueChanged);
    connect(m_previewButton, &QPushButton::clicked, this, &DS_ImportVectorizeDlg::OnPressPreviewBtn);
    connect(m_zoomInButton, &QPushButton::clicked, this, &DS_ImportVectorizeDlg::OnZoomInPreview);
    connect(m_zoomOutButton, &QPushButton::clicked, this, &DS_ImportVectorizeDlg::OnZoomOutPreview);
    m_zoomInButton->setAutoRepeat(true);
    m_zoomOutButton->setAutoRepeat(true);

    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    m_view->setRenderHint(QPainter::Antialiasing, true);
    // The view is the scene's parent, so deleting the view also deletes the scene and its preview
    // item.
    m_scene = new QGraphicsScene(m_view);
    m_scene->setSceneRect(0, 0, 200, 200);
    m_view->setScene(m_scene);

    // Has to come before the setValue calls below: they can emit valueChanged, whose slot runs
    // UpdateGuiControlState, and that uses the controls found above as well as m_okButton.
    UI_OKCancelButtons* pair = InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (!pair)
        throw std::runtime_error(std::string(kForm) + " lacks m_OKCancelButtons");
    m_okButton = pair->getOKButton();
    m_filesText->setReadOnly(true);

    if (withFileSelection) {
        m_filesGroup->show();
        m_browseButton->show();
        m_filesText->show();
        connect(m_browseButton, &QPushButton::clicked, this, &DS_ImportVectorizeDlg::OnBrowse);
    } else {
        m_filesGroup->hide();
        m_browseButton->hide();
        m_filesText->hide();
        if (bitmap)
            m_bitmap.reset(bitmap->Duplicate());
    }

    m_thresholdEdit->setValue(70);
    // The range must be set before the remembered value is restored. A spin box stops at 99 by
    // default, so a stored 100 would be cut to 99.
    m_thresholdEdit->setRange(0, 100);

    m_thresholdEdit->setValue(s_lastThreshold);
    // button() returns null for an id that is not in the group, in which case the default checked
    // earlier stays.
    if (QAbstractButton* type = m_typeButtons->button(s_lastVectorizeType))
        type->setChecked(true);
    if (QAbstractButton* filter = m_filterButtons->button(s_lastFilter))
        filter->setChecked(true);
    // Restoring is not a change: no preview exists yet either way.
    m_previewUpToDate = false;
    UpdateGuiControlState();

    // A zero timer fires only when an event loop runs, so the file chooser opens after
    // construction has finished and not from inside the constructor.
    if (withFileSelection)
        QTimer::singleShot(0, this, &DS_ImportVectorizeDlg::OnBrowse);
}

// m_view is a QPointer, so if the view has already been destroyed this deletes null, which does
// nothing.
DS_ImportVectorizeDlg::~DS_ImportVectorizeDlg()
{
    m_bitmap.reset();
    delete m_view.data();
}

// For example, 70 x 2.55 is about 178.5 and gives 178, while 0 gives 0.
unsigned char DS_ImportVectorizeDlg::GetThreshold() const
{
    // Truncated in double precision: 100 x 2.55 is just below 255.
    const double value = m_thresholdEdit->value() * 2.55;
    return static_cast<unsigned char>(std::min(255, static_cast<int>(value)));
}

// Translates the button id into the vectoriser's constant. Anything but id 1, including -1 for no
// checked button, counts as black and white.
int DS_ImportVectorizeDlg::GetVectorizeType() const
{
    return m_typeButtons->checkedId() == 1 ? IM_BmpVectorize::eWithTexture : IM_BmpVectorize::eBlackAndWhite;
}

unsigned int DS_ImportVectorizeDlg::GetFilter() const { return FilterFlags(m_filterButtons->checkedId()); }

// Without a bitmap both preview and OK are off, so a file dialog cannot be accepted by its button
// until a picture has loaded. Filter and threshold can be edited only for black and white;
// choosing texture greys them out but keeps their values. Zoom needs a visible preview item.
void DS_ImportVectorizeDlg::UpdateGuiControlState()
{
    m_previewButton->setEnabled(m_bitmap && !m_previewUpToDate);
    if (m_okButton)
        m_okButton->setEnabled(m_bitmap != nullptr);
    const bool zoom = m_previewItem && m_previewItem->isVisible();
    m_zoomInButton->setEnabled(zoom);
    m_zoomOutButton->setEnabled(zoom);
    const bool blackAndWhite = m_typeButtons->checkedId() != 1;
    for (QAbstractButton* button : m_filterButtons->buttons())
        button->setEnabled(blackAndWhite);
    m_thresholdEdit->setEnabled(blackAndWhite);
}

void DS_ImportVectorizeDlg::OnParametersChange()
{
    m_previewUpToDate = false;
    UpdateGuiControlState();
}

void DS_ImportVectorizeDlg::OnSpinBoxValueChanged(int)
{
    m_previewUpToDate = false;
    UpdateGuiControlState();
}

void DS_ImportVectorizeDlg::OnUpdateFinished()
{
    m_previewUpToDate = true;
    UpdateGuiControlState();
}

// Only the fully checked state triggers a preview; unchecking leaves the picture as it is.
void DS_ImportVectorizeDlg::OnToggleAutoRefresh(int state)
{
    if (state == Qt::Checked)
        OnUpdatePreview();
}

void DS_ImportVectorizeDlg::OnPressPreviewBtn() { OnUpdatePreview(); }

// Renders in the calling thread and returns when the picture is in place. With an import provider
// the vectoriser draws the preview from the current settings; otherwise the bitmap itself is
// shown, and the settings have no effect on the picture.
void DS_ImportVectorizeDlg::OnUpdatePreview()
{
    std::unique_ptr<IM_BmpVectorize> vectorizer;
    if (UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance)
        vectorizer.reset(provider->CreateBmpVectorize(AS_GlobalCellIteratorObservable, CAnimationSetObj::s_pAS,
                                                      UT_ImportProviderAbstract::eBlackAndWhite, false));
    QPixmap pixmap;
    if (vectorizer) {
        vectorizer->Init(m_bitmap.get());
        GUT_ProgressWnd progress(m_view, "Preview", true);
        progress.Show();
        vectorizer->GetPreview(pixmap, UT_Rect(0, 0, kPreviewSize, kPreviewSize), GetThreshold(), GetFilter(),
                               m_typeButtons->checkedId() == 1 ? 1u : 0u, &progress);
        progress.Hide();
    } else if (m_bitmap) {
        // No vectoriser to ask: the page itself, so the user still sees
        // what would be vectorised.
        QImage page;
        BM_Util::Convert(*m_bitmap, page);
        if (!page.isNull()) {
            // Only shrinks, never enlarges: a 2048 x 1024 page becomes 1024 x 512, while a 300 x
            // 200 page keeps its size.
            if (page.width() > kPreviewSize || page.height() > kPreviewSize)
                page = page.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // On opaque white, as a vectorised preview is.
            QImage shown(page.size(), QImage::Format_RGB32);
            shown.fill(Qt::white);
            // The temporary painter is destroyed at the end of this statement, so painting has
            // finished before the image is converted to a pixmap.
            QPainter(&shown).drawImage(0, 0, page);
            pixmap = QPixmap::fromImage(shown);
        }
    }
    // A cancelled or failed preview shows as an empty picture.
    vectorizer.reset();
    OnNewPrevew(pixmap);
    // A null rectangle stands for the whole scene.
    m_scene->invalidate(QRectF(), QGraphicsScene::ItemLayer);
    OnUpdateFinished();
}

void DS_ImportVectorizeDlg::OnNewPrevew(QPixmap previewPixmap)
{
    // The first preview creates the item, sizes the scene and fits the view. Later ones only swap
    // the pixmap, so the user's zoom and scroll position survive a change of settings.
    if (m_previewItem) {
        m_previewItem->setPixmap(previewPixmap);
    } else {
        m_previewItem = m_scene->addPixmap(previewPixmap);
        m_scene->setSceneRect(0, 0, previewPixmap.width(), previewPixmap.height());
        // The item fills the view; the rest is reached by scrolling.
        m_view->fitInView(m_previewItem, Qt::KeepAspectRatioByExpanding);
    }
    m_previewItem->setVisible(true);
    m_scene->invalidate(QRectF(), QGraphicsScene::ItemLayer);
    UpdateGuiControlState();
}

// Scales the view and not the pixmap, so nothing is rendered again. Zooming out uses the
// reciprocal factor, so one step in and one step out cancel, apart from rounding.
void DS_ImportVectorizeDlg::OnZoomInPreview() { m_view->scale(kZoomStep, kZoomStep); }

void DS_ImportVectorizeDlg::OnZoomOutPreview() { m_view->scale(1.0 / kZoomStep, 1.0 / kZoomStep); }

void DS_ImportVectorizeDlg::OnBrowse()
{
    BM_System* system = BM_System::GetInstance();
    if (!system || !system->Initialize())
        return;
    UT_String extensions, filter;
    system->GetExtensionAndFilterForImport(extensions, filter);
    PL_FileSpec pictures;
    pictures.IFileSpec(PL_FileSpec::kPicturesFolder);
    const std::vector<PL_FileSpec> chosen =
        GUT_FileDialog::GetOpenFileName(true, pictures, filter, GetDialog(), "ImageImport", UT_String());
    // Cancelling the chooser keeps the earlier files, bitmap and preview state.
    if (chosen.empty())
        return;
    m_files = chosen;
    QString names;
    // Each name is followed by the separator, so two files A and B read "A, B, " with a trailing
    // comma.
    for (const PL_FileSpec& file : m_files)
        names += file.GetName(true).ToQString() + QStringLiteral(", ");
    m_filesText->setText(names);
    // Only the first file is loaded: it is the one the preview shows.
    m_bitmap.reset(system->Load(m_files.front(), 0, false));
    m_previewUpToDate = false;
    UpdateGuiControlState();
}

void DS_ImportVectorizeDlg::Accept()
{
    const int threshold = m_thresholdEdit->value();
    if (threshold < 0 || threshold > 100) {
        UT_MessageBox(UT_MessageHandler::kWarning, UT_String("Error"),
                      UT_String(tr("Please enter an integer between 0 and 100.")), UT_String(), UT_String(),
                      UT_String());
        return;
    }
    // Stores the percentage and not the 0-255 value from GetThreshold, since the constructor puts
    // it straight back into the spin box. The check above keeps it within an unsigned char.
    // Nothing is stored on Cancel, so the next dialog opens with the settings accepted before.
    s_lastThreshold = static_cast<unsigned char>(threshold);
    s_lastVectorizeType = m_typeButtons->checkedId();
    s_lastFilter = m_filterButtons->checkedId();
    UI_DialogController::Accept();
}
