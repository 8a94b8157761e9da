#include "colour/palette/CUI_TexturePropertiesDlg.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/platform/PL_DeviceContext.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_MainWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cstring>
#include <stdexcept>

namespace {

template <class T>
T* Find(QDialog* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr)
        throw std::runtime_error(std::string("The texture form lacks the control ") + name);
    return w;
}

// The image of a bitmap payload as 32-bit BGRA (the toolkit's ARGB32 in
// memory); null when it has none.
QImage ToImage(BM_VZTBitmap& payload)
{
    BM_Bitmap* bitmap = payload.GetBitmap(false);
    if (bitmap == nullptr || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
        return QImage();
    BM_PixelMap<BM_PixelBgra32> bgra(bitmap->GetWidth(), bitmap->GetHeight());
    if (!Sg_Convert(bgra, *bitmap))
        return QImage();
    QImage image(static_cast<int>(bgra.GetWidth()), static_cast<int>(bgra.GetHeight()), QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    BM_BufferRef ref;
    bgra.GetRef(ref, true);
    for (int y = 0; y < image.height(); ++y) {
        const unsigned char* row = bgra.GetPixelAddressAt(0, static_cast<unsigned>(y));
        if (row == nullptr)
            return QImage();
        std::memcpy(image.scanLine(y), row, size_t(image.width()) * 4);
    }
    return image;
}

} // namespace

CUI_TexturePropertiesDlg::CUI_TexturePropertiesDlg(QWidget* parent, const UT_String& name, int width, int height,
                                                   bool tile, const PL_Bitmap& preview)
    : UI_DialogController(parent, "CUI_TexturePropertiesDlg"), m_name(name), m_tile(tile)
{
    LoadDialog("forms/CUI_TexturePropertiesDlg.ui", parent, true);
    QDialog* d = GetDialog();
    m_nameEdit = Find<QLineEdit>(d, "name");
    m_widthEdit = Find<QLineEdit>(d, "width");
    m_heightEdit = Find<QLineEdit>(d, "height");
    m_tileBox = Find<QCheckBox>(d, "tile");
    m_preview = Find<QLabel>(d, "preview");
    auto* browse = Find<QPushButton>(d, "browse");

    m_nameEdit->setText(m_name.ToQString());
    // The field named "height" shows the width and "width" the height; the
    // form captions each by what it shows.
    m_heightEdit->setText(QString::number(width));
    m_widthEdit->setText(QString::number(height));
    m_heightEdit->setEnabled(false);
    m_widthEdit->setEnabled(false);
    m_tileBox->setChecked(tile);
    if (QPixmap* pixmap = preview.GetQPixmap())
        m_preview->setPixmap(*pixmap);

    connect(browse, &QPushButton::clicked, this, &CUI_TexturePropertiesDlg::OnDirBrowse);
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

CUI_TexturePropertiesDlg::~CUI_TexturePropertiesDlg() = default;

QPixmap CUI_TexturePropertiesDlg::MakePreview(const QImage& image)
{
    const QImage square = image.convertToFormat(QImage::Format_ARGB32)
                              .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = square.pixel(x, y);
            painter.setPen(QColor(qRed(p), qGreen(p), qBlue(p)));
            painter.drawPoint(x, y);
        }
    return pixmap;
}

void CUI_TexturePropertiesDlg::OnDirBrowse()
{
    UT_String extensions, filter;
    if (BM_System* system = BM_System::GetInstance())
        system->GetExtensionAndFilterForImport(extensions, filter);
    PL_FileSpec pictures;
    pictures.InitUserPicturesFolder();
    const std::vector<PL_FileSpec> files =
        GUT_FileDialog::GetOpenFileName(false, pictures, filter, GUT_MainWindow::Get(), "TextureImport", UT_String());
    if (files.size() != 1)
        return;

    m_file = files.front();
    BM_VZTBitmap payload;
    // Only an image the codec gave counts; a missing reduced copy does not.
    payload.Load(m_file, false, false, UT_String());
    if (payload.GetWidth() <= 0) {
        m_file = PL_FileSpec();
        return;
    }
    const QImage image = ToImage(payload);
    if (image.isNull()) {
        m_file = PL_FileSpec();
        return;
    }
    m_heightEdit->setText(QString::number(image.width()));
    m_widthEdit->setText(QString::number(image.height()));
    m_preview->setPixmap(MakePreview(image));
}

void CUI_TexturePropertiesDlg::Accept()
{
    m_name = UT_String(m_nameEdit->text());
    m_tile = m_tileBox->isChecked();
    UI_DialogController::Accept();
}
