/*
 * Loads the picked image files, previews one at a time and lets the user tune a keying filter,
 * collecting the settings as an ordered list of passes. OnBrowse fills m_images and the pixmap
 * cache, then UpdateCurrentBitmap brings one image into m_currentImage with the saved passes
 * applied. The slots of the sliders, boxes and effect lists store their value and call
 * RefreshImageWithKeying, which filters m_currentImage into m_shownPixmap for UpdatePreview. Keep
 * those two apart: the first is the filter's input, the second is what the view shows.
 */
#include "exposuresheet/dialogs/DS_ImportKeyingDlg.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_Util.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "gui/forms/CUI_EyeDropper.h"
#include "gui/forms/UI_ColorLabel.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Callers hold the result in a local, so it lives as long as the slow step in that scope. It is
// null when no cursor manager exists, so test it before use.
std::unique_ptr<GUT_WaitCursorInterface> WaitCursor()
{
    if (RM_CursorManagerInterface::m_instance)
        return RM_CursorManagerInterface::m_instance->SetWaitCursor();
    return nullptr;
}

template <class T> T* Find(QDialog* dialog, const char* name)
{
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// The cache cost of a pixmap in kilobytes, the unit of CacheLimitKB. A 1920 by 1080 pixmap of
// depth 32 takes 8294400 bytes and costs 8100. Depths under 8 count as one byte per pixel, and the
// floor of 1 keeps tiny or empty pixmaps from being free.
int CostKB(const QPixmap& pixmap)
{
    // The product is formed in 64 bits because width times height times depth can exceed an int
    // for large images.
    const qint64 bytes = qint64(pixmap.width()) * pixmap.height() * std::max(pixmap.depth(), 8) / 8;
    return int(std::max<qint64>(1, bytes >> 10));
}

} // namespace

int DS_ImportKeyingDlg::CacheLimitKB()
{
    return int(PR_Preferences::GetMaximumSingleBitmapSize() >> 10);
}

// Set-up runs in a fixed order: find the controls, give them their start values, connect them,
// build the scene, then reset the state. The start values are set before the connections, so they
// do not start a refresh while the scene is still missing.
DS_ImportKeyingDlg::DS_ImportKeyingDlg(QWidget* parent) : UI_DialogController(nullptr, "Import with keying Dialog")
{
    LoadDialog("forms/DS_ImportKeyingDlg.ui", parent, true);
    QDialog* d = GetDialog();
    m_pickedColour = Find<UI_ColorLabel>(d, "_pickedColour");
    m_pickButton = Find<QToolButton>(d, "_pickColourToolButton");
    m_intensityCombo = Find<QComboBox>(d, "_effectFilterIntensityCB");
    m_kindCombo = Find<QComboBox>(d, "_keyingTypeComboBox");
    m_effectCombo = Find<QComboBox>(d, "_effectComboBox");
    m_matteBox = Find<QCheckBox>(d, "_matteCheckBox");
    m_lumaBox = Find<QCheckBox>(d, "_lumaCorrection");
    m_damierBox = Find<QCheckBox>(d, "_damier");
    m_minimumSlider = Find<QSlider>(d, "_minimumSlider");
    m_maximumSlider = Find<QSlider>(d, "_maximumSlider");
    m_lblMinimum = Find<QLabel>(d, "_lblMinimum");
    m_lblIntensity = Find<QLabel>(d, "_lblIntensity");
    m_lblMaximum = Find<QLabel>(d, "_lblMaximum");
    m_view = Find<QGraphicsView>(d, "_previewGV");
    m_previousButton = Find<QPushButton>(d, "_previousImageButton");
    m_nextButton = Find<QPushButton>(d, "_nextImageButton");
    m_applyAllButton = Find<QPushButton>(d, "_applyAllButton");
    m_zoomInButton = Find<QPushButton>(d, "_zoomInBtn");
    m_zoomOutButton = Find<QPushButton>(d, "_zoomOutBtn");
    m_browseButton = Find<QPushButton>(d, "_browseBtn");
    m_filesText = Find<QLineEdit>(d, "_filesTxt");
    m_lblCurrentImage = Find<QLabel>(d, "_lblCurrentImage");
    m_lblImageTitle = Find<QLabel>(d, "_lblImageTitle");
    if (UI_OKCancelButtons* pair = InstallOKCancelButtons(UT_String("m_OKCancelButtons")))
        m_okButton = pair->getOKButton();
    // Later methods use these controls without testing them, so a form that lacks one is stopped
    // here. The OK button is not part of the test and may stay null.
    if (!m_pickedColour || !m_pickButton || !m_intensityCombo || !m_kindCombo || !m_effectCombo || !m_matteBox ||
        !m_lumaBox || !m_damierBox || !m_minimumSlider || !m_maximumSlider || !m_lblMinimum || !m_lblIntensity ||
        !m_lblMaximum || !m_view || !m_previousButton || !m_nextButton || !m_applyAllButton || !m_zoomInButton ||
        !m_zoomOutButton || !m_browseButton || !m_filesText || !m_lblCurrentImage || !m_lblImageTitle)
        throw std::runtime_error("forms/DS_ImportKeyingDlg.ui lacks a control of the keying dialog");

    for (QPushButton* zoom : {m_zoomInButton, m_zoomOutButton}) {
        zoom->setEnabled(false);
        zoom->setAutoRepeat(true);
    }
    m_pickButton->setCheckable(true);
    m_pickedColour->SetColor(Qt::black);
    m_intensityCombo->clear();
    m_intensityCombo->addItem(tr("Low"), 0);
    m_intensityCombo->addItem(tr("High"), 1);
    m_kindCombo->clear();
    const char* kinds[] = {"None", "Chroma Keying (YUV)", "Chroma Keying (RGB)", "Luma Keying (YUV)"};
    // The row number is the value used: OnKeyingTypeChanged casts it straight to t_ColorSpace. The
    // order of these names must therefore follow that enumeration.
    for (int i = 0; i < 4; ++i)
        m_kindCombo->addItem(QString::fromLatin1(kinds[i]), i);
    m_effectCombo->clear();
    const char* effects[] = {"None", "Gaussian", "Mean", "Erode", "Dilate", "Distance"};
    // As with the kinds, OnEffectChange casts the row to t_EffectFilter, so the rows cannot be
    // reordered on their own.
    for (int i = 0; i < 6; ++i)
        m_effectCombo->addItem(QString::fromLatin1(effects[i]), i);
    m_effectCombo->setCurrentIndex(0);
    for (QCheckBox* box : {m_matteBox, m_lumaBox, m_damierBox})
        box->setCheckable(true);
    m_lumaBox->setChecked(false);
    m_lumaBox->setEnabled(false);
    m_damierBox->setChecked(true);
    m_lblIntensity->setEnabled(false);
    m_intensityCombo->setEnabled(false);
    for (QSlider* slider : {m_minimumSlider, m_maximumSlider})
        slider->setRange(0, 255);
    m_minimumSlider->setValue(5);
    m_maximumSlider->setValue(20);
    m_previousButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    m_applyAllButton->setEnabled(false);

    connect(m_pickedColour, &UI_ColorLabel::ColorChanged, this,
            qOverload<const QColor&>(&DS_ImportKeyingDlg::OnColorChanged));
    connect(m_pickButton, &QToolButton::clicked, this, &DS_ImportKeyingDlg::ManageColorPicking);
    connect(m_intensityCombo, &QComboBox::activated, this, &DS_ImportKeyingDlg::OnEffectFilterIntensityChanged);
    // The activated signal comes from a user's choice and not from setCurrentIndex. Init,
    // ManageColorPicking and others rely on this: they move the row silently and then call
    // OnKeyingTypeChanged themselves when they want its effect.
    connect(m_kindCombo, &QComboBox::activated, this, [this] { OnKeyingTypeChanged(false); });
    connect(m_effectCombo, &QComboBox::activated, this, [this] { OnEffectChange(true); });
    connect(m_matteBox, &QCheckBox::clicked, this, &DS_ImportKeyingDlg::OnUseMatte);
    connect(m_lumaBox, &QCheckBox::clicked, this, &DS_ImportKeyingDlg::OnLumaCorrection);
    connect(m_damierBox, &QCheckBox::clicked, this, &DS_ImportKeyingDlg::OnHideDamier);
    // Unlike activated, valueChanged also fires when code calls setValue. OnMinimumChanged and
    // OnMaximumChanged depend on that to store a corrected value.
    connect(m_minimumSlider, &QSlider::valueChanged, this, &DS_ImportKeyingDlg::OnMinimumChanged);
    connect(m_maximumSlider, &QSlider::valueChanged, this, &DS_ImportKeyingDlg::OnMaximumChanged);
    for (QSlider* slider : {m_minimumSlider, m_maximumSlider}) {
        connect(slider, &QSlider::sliderPressed, this, &DS_ImportKeyingDlg::SliderPressed);
        connect(slider, &QSlider::sliderReleased, this, &DS_ImportKeyingDlg::SliderReleased);
    }
    connect(m_previousButton, &QPushButton::clicked, this, &DS_ImportKeyingDlg::OnPreviousImage);
    connect(m_nextButton, &QPushButton::clicked, this, &DS_ImportKeyingDlg::OnNextImage);
    connect(m_applyAllButton, &QPushButton::clicked, this, &DS_ImportKeyingDlg::OnSaveKeyingParameters);
    connect(m_zoomInButton, &QPushButton::clicked, this, &DS_ImportKeyingDlg::OnZoomInPreview);
    connect(m_zoomOutButton, &QPushButton::clicked, this, &DS_ImportKeyingDlg::OnZoomOutPreview);
    connect(m_browseButton, &QPushButton::clicked, this, &DS_ImportKeyingDlg::OnBrowse);

    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    m_view->setRenderHint(QPainter::Antialiasing, true);
    m_scene = new QGraphicsScene(m_view);
    m_scene->setSceneRect(0, 0, 200, 200);
    m_view->setScene(m_scene);

    // The limit must be in the same unit as CostKB, or the cache would hold far too much or almost
    // nothing.
    m_pixmapCache.setMaxCost(CacheLimitKB());
    Init();
    // Init moves the rows without a signal, so this call is what brings the enabled states in line
    // with the kind "None".
    OnKeyingTypeChanged(true);
}

DS_ImportKeyingDlg::~DS_ImportKeyingDlg()
{
    delete m_eyeDropper.data();
    RemovePreviewItem();
}

// The pixmap is copied out because the cache owns its object and may delete it at a later insert.
bool DS_ImportKeyingDlg::CachedPixmap(int index, QPixmap& pixmap) const
{
    if (const QPixmap* cached = m_pixmapCache.object(index)) {
        pixmap = *cached;
        return true;
    }
    return false;
}

void DS_ImportKeyingDlg::CachePixmap(int index, const QPixmap& pixmap)
{
    // The cache takes ownership of the new pixmap. One that costs more than the whole limit is
    // deleted at once, and older ones can be dropped to make room. A missing entry is thus normal,
    // and UpdateCurrentBitmap reads the file again.
    m_pixmapCache.insert(index, new QPixmap(pixmap), CostKB(pixmap));
}

void DS_ImportKeyingDlg::RemovePreviewItem()
{
    if (m_previewItem) {
        // removeItem hands ownership back to the caller, so the delete that follows is the item's
        // single release. Clearing the pointer lets UpdatePreview create a new item.
        if (m_scene)
            m_scene->removeItem(m_previewItem);
        delete m_previewItem;
        m_previewItem = nullptr;
    }
}

// Returns to the state with no files and no passes. The constructor and OnBrowse use it, so
// choosing new files also drops the passes saved for the old ones.
void DS_ImportKeyingDlg::Init()
{
    m_lblCurrentImage->setText(QStringLiteral("0/0"));
    m_lblImageTitle->setText(QString());
    m_filesText->setText(QString());
    // Cache keys are positions in m_images. Left in place, the old entry 0 would be shown for the
    // first file of the next choice.
    m_pixmapCache.clear();
    m_images.clear();
    m_passes.clear();
    m_files.clear();
    RemovePreviewItem();
    m_shownPixmap = QPixmap();
    m_currentImage = QImage();
    m_savedPixmap = QPixmap();
    m_savedImage = QImage();
    m_savedTransform = QTransform();
    m_currentIndex = 0;
    m_dragging = false;
    m_reduced = false;
    m_kindCombo->setCurrentIndex(0);
    m_kindCombo->setEnabled(false);
    m_effectCombo->setCurrentIndex(0);
}

void DS_ImportKeyingDlg::LaunchBrowser()
{
    OnBrowse();
    // OnBrowse has already fitted the image once. The second fit runs from the event loop, so it
    // uses the size the view has by then.
    QTimer::singleShot(100, this, &DS_ImportKeyingDlg::FitInView);
}

void DS_ImportKeyingDlg::GetPixmapInfoAndKeyingParameters(std::vector<PixmapInfo>& images,
                                                          std::list<KeyingParameters>& passes)
{
    // Settings still active in the controls become the last pass, so the user need not press the
    // apply button first. Because they are added to m_passes itself, each further call with a kind
    // selected adds them again.
    if (m_kindCombo->currentIndex() != 0)
        m_passes.push_back({m_effect, m_colorSpace, m_keyColor, m_minimum, m_maximum, m_intensity,
                            m_lumaCorrection});
    images = m_images;
    passes = m_passes;
}

// Returns false after telling the user when the file cannot be read. On success the loaded bitmap
// belongs to this method, which converts it into image and deletes it. The cursor may be null.
bool DS_ImportKeyingDlg::LoadFile(QImage& image, const PL_FileSpec& file, GUT_WaitCursorInterface* cursor)
{
    BM_System* system = BM_System::GetInstance();
    BM_Bitmap* bitmap = system ? system->Load(file, 0, true) : nullptr;
    // There is no shared error log: an unreadable file is reported here.
    if (!bitmap) {
        // The wait cursor is switched off while the message waits for an answer, and on again for
        // the files that remain.
        if (cursor)
            cursor->Disable();
        QString text = tr("Cannot import file %S");
        text.replace(QLatin1String("%S"), file.GetName(true).ToQString());
        UT_MessageBox(UT_MessageHandler::kError, UT_String("Error"), UT_String(text), UT_String(), UT_String(),
                      UT_String());
        if (cursor)
            cursor->Enable();
        return false;
    }
    BM_Util::Convert(*bitmap, image);
    delete bitmap;
    return true;
}

void DS_ImportKeyingDlg::OnBrowse()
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
    auto cursor = WaitCursor();
    // A cancelled choice leaves before Init, so the current images, passes and preview survive.
    if (chosen.empty())
        return;
    Init();
    QString names;
    for (const PL_FileSpec& file : chosen) {
        QImage image;
        if (!LoadFile(image, file, cursor.get()) || image.isNull())
            continue;
        m_files.push_back(file);
        // The index counts loaded images, not chosen files. If the second of three files fails,
        // the first gets 0 and the third gets 1, which keeps cache keys and list positions equal.
        const int index = int(m_images.size());
        m_images.push_back({file, index});
        CachePixmap(index, QPixmap::fromImage(image));
    }
    for (const PixmapInfo& info : m_images)
        names += info.file.GetName(true).ToQString() + QStringLiteral(", ");
    m_filesText->setText(names);
    // If no file could be loaded, the list is empty and this call takes the path that shows 0/0
    // and turns the kind list off.
    UpdateCurrentBitmap(0);
    FitInView();
}

// Makes the image at index current: takes it from the cache or the file, applies the saved passes,
// then refreshes the preview and buttons. An index out of range or an unreadable image falls
// through to the lower half, which empties the preview.
void DS_ImportKeyingDlg::UpdateCurrentBitmap(int index)
{
    const int count = int(m_images.size());
    bool shown = false;
    if (count > 0 && index >= 0 && index < count) {
        m_kindCombo->setEnabled(true);
        m_currentIndex = index;
        m_lblCurrentImage->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
        QPixmap cached;
        if (CachedPixmap(index, cached)) {
            m_shownPixmap = cached;
            m_currentImage = cached.toImage();
        } else {
            QImage image;
            if (LoadFile(image, m_images[index].file, nullptr) && !image.isNull())
                m_currentImage = image;
            else
                m_currentImage = QImage();
            m_shownPixmap = QPixmap::fromImage(m_currentImage);
            if (!m_shownPixmap.isNull())
                CachePixmap(index, m_shownPixmap);
        }
        UpdateWithSavedKeying();
        if (!m_shownPixmap.isNull()) {
            // The backdrop must have the size of the image being filtered, so it is rebuilt for
            // each image.
            m_checkerboard = IMA_Filters::CreateDamier(m_currentImage.width(), m_currentImage.height());
            UpdatePreview(false);
            OnKeyingTypeChanged(true);
            UpdateControls();
            shown = true;
        }
    } else {
        m_lblCurrentImage->setText(QStringLiteral("0/0"));
    }
    if (shown)
        return;
    m_kindCombo->setCurrentIndex(0);
    m_kindCombo->setEnabled(false);
    m_effectCombo->setCurrentIndex(0);
    // The index is kept even when the image could not be shown. UpdateControls then works from it,
    // and the user can step past an unreadable file.
    m_currentIndex = index;
    RemovePreviewItem();
    m_shownPixmap = QPixmap();
    if (m_scene)
        m_scene->invalidate(QRectF(), QGraphicsScene::ItemLayer);
    OnKeyingTypeChanged(true);
    UpdateControls();
}

void DS_ImportKeyingDlg::UpdateWithSavedKeying()
{
    if (m_passes.empty() || m_currentImage.isNull())
        return;
    GUT_ProgressWnd progress(GetDialog(), "Keying", true);
    // Each pass works on the result of the one before, so the order of m_passes matters. With two
    // passes, the second sees the pixels the first has already changed.
    QImage input = m_currentImage.copy();
    QImage output;
    bool complete = true;
    for (const KeyingParameters& pass : m_passes) {
        // Reset before each pass, so that a null output afterwards means this pass gave nothing
        // and not that an old result was left over.
        output = QImage();
        IMA_Filters::filterKeying(pass.colorSpace, pass.keyColor, int(pass.minimum), int(pass.maximum), pass.effect,
                                  pass.intensity, false, true, input, output, QImage(), pass.lumaCorrection,
                                  &progress);
        if (output.isNull()) {
            complete = false;
            break;
        }
        input = output;
    }
    progress.Hide();
    // All passes count or none: if one fails, the image stays as it was loaded instead of being
    // shown half keyed.
    if (complete && !output.isNull()) {
        m_currentImage = output;
        m_shownPixmap = QPixmap::fromImage(m_currentImage);
    }
}

// Filters source with the current settings and returns the result. Kind "None" gives a plain copy,
// and a filter that yields nothing gives the source back, so a non-null source never turns into an
// empty preview. The two flags change the members themselves and so outlast the call.
QImage DS_ImportKeyingDlg::ApplyKeying(const QImage& source, bool forceCheckerboard, bool noMatte,
                                       UT_Progress* progress)
{
    if (forceCheckerboard)
        m_showCheckerboard = true;
    if (noMatte)
        m_useMatte = false;
    QImage result;
    if (m_colorSpace >= IMA_Filters::eChromaYUV && m_colorSpace <= IMA_Filters::eLumaYUV) {
        // The filter takes "hide the backdrop", the box says "show it".
        IMA_Filters::filterKeying(m_colorSpace, m_keyColor, int(m_minimum), int(m_maximum), m_effect, m_intensity,
                                  m_useMatte, !m_showCheckerboard, source, result, m_checkerboard,
                                  m_lumaCorrection, progress);
    } else {
        result = source.copy();
    }
    if (result.isNull())
        result = source;
    return result;
}

void DS_ImportKeyingDlg::RefreshImageWithKeying(bool restoreTransform)
{
    if (m_currentImage.isNull() || m_shownPixmap.isNull())
        return;
    std::unique_ptr<GUT_ProgressWnd> progress;
    if (!m_dragging)
        progress = std::make_unique<GUT_ProgressWnd>(GetDialog(), "Keying", true);
    // The input is m_currentImage and never the last result, so moving a slider from 5 to 30 and
    // back does not pile up effects. During a drag no progress window is made, and the filter gets
    // a null progress.
    m_shownPixmap = QPixmap::fromImage(ApplyKeying(m_currentImage, false, false, progress.get()));
    if (progress)
        progress->Hide();
    if (restoreTransform && m_view)
        m_view->setTransform(m_savedTransform);
    UpdatePreview(false);
}

// Puts m_shownPixmap into the scene, reusing the item if there is one. With fit false the user's
// zoom is left alone, which is why refreshes pass false.
void DS_ImportKeyingDlg::UpdatePreview(bool fit)
{
    if (!m_scene || !m_view || m_shownPixmap.isNull())
        return;
    if (!m_previewItem) {
        m_previewItem = new QGraphicsPixmapItem(m_shownPixmap);
        m_scene->addItem(m_previewItem);
    } else {
        m_previewItem->setPixmap(m_shownPixmap);
    }
    // The scene rectangle follows the pixmap, since the scroll range of the view depends on it.
    m_scene->setSceneRect(0, 0, m_shownPixmap.width(), m_shownPixmap.height());
    if (fit)
        m_view->fitInView(m_previewItem->boundingRect(), Qt::KeepAspectRatio);
    m_previewItem->setVisible(true);
    m_scene->invalidate(QRectF(), QGraphicsScene::ItemLayer);
}

void DS_ImportKeyingDlg::FitInView() { UpdatePreview(true); }

void DS_ImportKeyingDlg::OnZoomInPreview()
{
    if (m_view)
        m_view->scale(1.1, 1.1);
}

void DS_ImportKeyingDlg::OnZoomOutPreview()
{
    if (m_view)
        m_view->scale(1.0 / 1.1, 1.0 / 1.1);
}

void DS_ImportKeyingDlg::OnKeyingTypeChanged(bool forceRefresh)
{
    // With no current row the index is -1, which becomes 0 and means no keying.
    const int row = std::clamp(m_kindCombo->currentIndex(), 0, 3);
    m_colorSpace = IMA_Filters::t_ColorSpace(row);
    const bool enabled = row != 0;
    // A chroma kind chosen by hand does not refilter the preview, while "None" and the luma kind
    // do. Callers that need the preview redrawn whatever the kind pass true.
    const bool refresh = forceRefresh || row == 0 || row == 3;
    EnableKeying(enabled, refresh);
}

void DS_ImportKeyingDlg::EnableKeying(bool enabled, bool refresh)
{
    // Row 3 is the luma kind. It works without a key colour, so the colour controls are off and
    // luma correction is on; the two chroma kinds have it the other way round.
    const bool luma = enabled && m_kindCombo->currentIndex() == 3;
    const bool pick = enabled && !luma;
    m_lumaBox->setEnabled(luma);
    m_pickButton->setEnabled(pick);
    m_pickedColour->setEnabled(pick);
    for (QWidget* w : std::initializer_list<QWidget*>{m_minimumSlider, m_maximumSlider, m_lblMinimum, m_lblMaximum,
                                                      m_effectCombo, m_matteBox, m_damierBox, m_applyAllButton})
        w->setEnabled(enabled);
    // This comes after the loop because OnEffectChange asks whether the effect list is enabled
    // before it enables the intensity.
    OnEffectChange(refresh);
}

void DS_ImportKeyingDlg::OnEffectChange(bool refresh)
{
    m_effect = IMA_Filters::t_EffectFilter(std::clamp(m_effectCombo->currentIndex(), 0, 5));
    const bool on = m_effect != IMA_Filters::eNoEffect && m_kindCombo->currentIndex() != 0 &&
                    m_effectCombo->isEnabled();
    m_intensityCombo->setEnabled(on);
    m_lblIntensity->setEnabled(on);
    auto cursor = WaitCursor();
    if (refresh)
        RefreshImageWithKeying(false);
}

void DS_ImportKeyingDlg::OnEffectFilterIntensityChanged()
{
    // "Low" passes 1.0 to the filter and "High" passes 2.0.
    m_intensity = m_intensityCombo->currentIndex() == 1 ? 2.0 : 1.0;
    RefreshImageWithKeying(false);
}

// Keeps the minimum below the maximum. With the maximum at 20, a move to 25 is not stored; the
// slider is set to 19, and the nested call of this slot stores 19.
void DS_ImportKeyingDlg::OnMinimumChanged(int value)
{
    if (m_maximum > value)
        m_minimum = value;
    else
        m_minimumSlider->setValue(m_maximumSlider->value() - 1);
    RefreshImageWithKeying(false);
}

// The mirror of OnMinimumChanged: with the minimum at 5, a move to 3 sets the slider to 6, and the
// nested call stores 6.
void DS_ImportKeyingDlg::OnMaximumChanged(int value)
{
    if (m_minimum < value)
        m_maximum = value;
    else
        m_maximumSlider->setValue(m_minimumSlider->value() + 1);
    RefreshImageWithKeying(false);
}

void DS_ImportKeyingDlg::OnUseMatte()
{
    m_useMatte = m_matteBox->isChecked();
    RefreshImageWithKeying(false);
}

void DS_ImportKeyingDlg::OnLumaCorrection()
{
    m_lumaCorrection = m_lumaBox->isChecked();
    RefreshImageWithKeying(false);
}

void DS_ImportKeyingDlg::OnHideDamier()
{
    m_showCheckerboard = m_damierBox->isChecked();
    RefreshImageWithKeying(false);
}

// Prepares a cheaper preview for the time of a drag. When the image has more pixels than the
// viewport, the picture on screen takes its place as the filter's input. At 800 by 600, a slider
// step then filters 480000 pixels instead of 2073600 for a 1920 by 1080 image.
void DS_ImportKeyingDlg::SliderPressed()
{
    if (m_dragging)
        return;
    m_dragging = true;
    QWidget* viewport = m_view->viewport();
    const qint64 viewArea = qint64(viewport->width()) * viewport->height();
    const qint64 imageArea = qint64(m_currentImage.width()) * m_currentImage.height();
    // A small image is filtered whole. m_dragging is set already, so its refreshes still run
    // without a progress window, and m_reduced stays false for SliderReleased.
    if (m_currentImage.isNull() || viewArea >= imageArea)
        return;
    m_reduced = true;
    m_savedPixmap = m_shownPixmap;
    m_savedImage = m_currentImage;
    // Saved before UpdatePreview(true), which refits the view to the grab and so loses the user's
    // zoom.
    m_savedTransform = m_view->transform();
    const int shape = m_view->frameShape();
    m_view->setFrameShape(QFrame::NoFrame);
    const QPixmap grab = viewport->grab();
    m_view->setFrameShape(QFrame::Shape(shape));
    m_shownPixmap = grab;
    m_currentImage = grab.toImage();
    m_checkerboard = IMA_Filters::CreateDamier(m_currentImage.width(), m_currentImage.height());
    UpdatePreview(true);
}

void DS_ImportKeyingDlg::SliderReleased()
{
    if (!m_dragging)
        return;
    // Cleared before the refresh, so that the full-size filtering shows its progress window.
    m_dragging = false;
    if (m_reduced) {
        m_currentImage = m_savedImage;
        m_shownPixmap = m_savedPixmap;
        // During the drag the backdrop had the size of the grab, so it is rebuilt to match the
        // restored image before the refresh uses it.
        m_checkerboard = IMA_Filters::CreateDamier(m_currentImage.width(), m_currentImage.height());
        m_reduced = false;
        RefreshImageWithKeying(true);
    } else {
        RefreshImageWithKeying(false);
    }
}

// The button's checked state tells whether picking starts or ends. Starting remembers the kind and
// turns keying off; ending restores that kind and filters with the colour now in m_keyColor.
void DS_ImportKeyingDlg::ManageColorPicking()
{
    if (m_pickButton->isChecked()) {
        m_kindBeforePicking = m_kindCombo->currentIndex();
        m_kindCombo->setCurrentIndex(0);
        // The preview must be redrawn without keying before ConnectEyeDropper grabs it, or the
        // user would pick from already keyed pixels or the checkerboard.
        OnKeyingTypeChanged(true);
        // Picking keeps the button reachable while the kind is off.
        m_pickButton->setEnabled(true);
        ConnectEyeDropper();
    } else {
        m_kindCombo->setCurrentIndex(m_kindBeforePicking);
        {
            auto cursor = WaitCursor();
            OnKeyingTypeChanged(true);
        }
        DisconnectEyeDropper();
    }
}

void DS_ImportKeyingDlg::ConnectEyeDropper()
{
    if (m_eyeDropper)
        return;
    // Only the preview is grabbed, never the screen: other windows stay out.
    // The viewport is the view less its frame and scroll bars, and it is the
    // widget that receives the pointer.
    QWidget* viewport = m_view->viewport();
    const QImage grab = viewport->grab().toImage();
    // Hand dragging would use the same mouse presses that pick a colour, so it is off until
    // DisconnectEyeDropper turns it on again.
    m_view->setDragMode(QGraphicsView::NoDrag);
    m_eyeDropper = new CUI_EyeDropper(viewport, grab, QPoint(0, 0), viewport->size());
    if (m_previewItem)
        m_previewItem->setCursor(m_view->cursor());
    connect(m_eyeDropper.data(), &CUI_EyeDropper::ColorChanged, this,
            qOverload<QRgb>(&DS_ImportKeyingDlg::OnColorChanged));
    connect(m_eyeDropper.data(), &CUI_EyeDropper::ColorSelected, this, &DS_ImportKeyingDlg::OnColorSelected);
}

void DS_ImportKeyingDlg::DisconnectEyeDropper()
{
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    delete m_eyeDropper.data();
    // A null pointer lets the next ConnectEyeDropper create a new one, since that method returns
    // early while one exists.
    m_eyeDropper = nullptr;
    if (m_previewItem)
        m_previewItem->setCursor(m_view->cursor());
}

void DS_ImportKeyingDlg::OnColorChanged(QRgb color)
{
    // Signals from anything but the current eyedropper are ignored. A direct call has no sender
    // and passes.
    if (sender() && sender() != m_eyeDropper.data())
        return;
    m_pickedColour->SetColor(QColor(color));
}

void DS_ImportKeyingDlg::OnColorSelected(QRgb color)
{
    if (sender() && sender() != m_eyeDropper.data())
        return;
    m_pickedColour->SetColor(QColor(color));
    // The key colour is stored before picking ends, because ManageColorPicking then filters the
    // image with it.
    ColorPicked();
    m_pickButton->setChecked(false);
    // ManageColorPicking deletes the eyedropper, which is still emitting the signal that led here.
    // The timer lets that call return first. The uncheck above emits no clicked signal, so the end
    // of picking has to be started by hand.
    QTimer::singleShot(1, this, &DS_ImportKeyingDlg::ManageColorPicking);
}

void DS_ImportKeyingDlg::ColorPicked() { m_keyColor = m_pickedColour->GetColor(); }

void DS_ImportKeyingDlg::OnColorChanged(const QColor& color)
{
    m_pickedColour->SetColor(color);
    m_keyColor = color;
}

// Turns the current settings into a saved pass for all images. The kind goes to "None" first,
// because UpdateCurrentBitmap then reloads the image and runs every pass, the new one included;
// otherwise the same key would be applied twice.
void DS_ImportKeyingDlg::OnSaveKeyingParameters()
{
    m_passes.push_back({m_effect, m_colorSpace, m_keyColor, m_minimum, m_maximum, m_intensity, m_lumaCorrection});
    m_kindCombo->setCurrentIndex(0);
    UpdateCurrentBitmap(m_currentIndex);
}

void DS_ImportKeyingDlg::OnPreviousImage()
{
    // Both buttons stay off while the image is loaded and keyed. UpdateControls then sets them for
    // the new index.
    m_previousButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    UpdateCurrentBitmap(m_currentIndex - 1);
}

void DS_ImportKeyingDlg::OnNextImage()
{
    m_previousButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    UpdateCurrentBitmap(m_currentIndex + 1);
}

void DS_ImportKeyingDlg::UpdateControls()
{
    // Taken as int so that an empty list gives count - 1 = -1 and leaves the next button off; the
    // unsigned size would wrap round. With three images, index 0 allows next, index 2 allows
    // previous and index 1 allows both.
    const int count = int(m_images.size());
    m_previousButton->setEnabled(m_currentIndex > 0);
    m_nextButton->setEnabled(m_currentIndex < count - 1);
    const bool zoom = !m_shownPixmap.isNull() && count > 0;
    m_zoomInButton->setEnabled(zoom);
    m_zoomOutButton->setEnabled(zoom);
    if (count > 0 && m_currentIndex >= 0 && m_currentIndex < count)
        m_lblImageTitle->setText(m_images[m_currentIndex].file.GetName(true).ToQString());
    else
        m_lblImageTitle->setText(QString());
}
