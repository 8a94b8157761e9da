/*
 * Edits the export settings of a movie component, translating between its atom container and the
 * form's controls. The constructor takes the container, fills the lists, hides what the format
 * does not use and then lets showSettings select the current values. Settings goes the other way,
 * writing the controls over the container it started from, so entries without a control are
 * carried along. Run ties this together for one modal session, and Install registers Run with the
 * component class.
 */
#include "export/dialogs/EX_MovieSettingsDialog.h"

#include "export/EX_MovieExportComponent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>

#include <algorithm>

namespace {

template <class Widget>
Widget* Find(QDialog* dialog, const char* name)
{
    return dialog ? dialog->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

QString Tr(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

// The trailing space in codes such as "rle " is part of the four characters. A codec not listed
// here is still offered, under its number in hexadecimal.
QString CodecName(uint32_t codec)
{
    switch (codec) {
    case EX_FourCC("rle "): return Tr("Animation");
    case EX_FourCC("mp4v"): return Tr("MPEG-4 Video");
    case EX_FourCC("png "): return Tr("PNG");
    case EX_FourCC("jpeg"): return Tr("Photo - JPEG");
    case EX_FourCC("cvid"): return Tr("Cinepak");
    case EX_FourCC("avc1"): return Tr("H.264");
    case EX_FourCC("dvc "): return Tr("DV");
    case EX_FourCC("tiff"): return Tr("TIFF");
    case EX_FourCC("BMPf"): return Tr("BMP");
    default: return QString::number(codec, 16);
    }
}

// A value that is not in the list selects the first entry: a depth of 16 shows as the 24 entry,
// and Settings then writes 24.
void SelectData(QComboBox* box, uint32_t value)
{
    if (!box)
        return;
    const int i = box->findData(value);
    box->setCurrentIndex(i >= 0 ? i : 0);
}

// The fallback is used when the box is missing or has nothing selected, as when its list is empty.
uint32_t Data(const QComboBox* box, uint32_t otherwise)
{
    return box && box->currentIndex() >= 0 ? box->currentData().toUInt() : otherwise;
}

// The bytes are binary and may contain zeros, so the length is passed explicitly.
void Put(QT_AtomContainer& c, uint32_t parent, uint32_t child, const std::string& bytes)
{
    QT_AtomContainerInsertParameter(c, parent, child, bytes.size(), bytes.data());
}

} // namespace

EX_MovieSettingsDialog::EX_MovieSettingsDialog(EX_MovieExportComponent& component, const QImage& sample,
                                               QWidget* parent)
    : UI_DialogController(nullptr, "Movie Settings"), m_component(component),
      m_settings(component.GetSettingsAsAtomContainer())
{
    LoadDialog("forms/MovieExportSettings.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_codec = Find<QComboBox>(dialog, "m_cbCodec");
    m_quality = Find<QComboBox>(dialog, "m_cbQuality");
    m_depth = Find<QComboBox>(dialog, "m_cbDepth");
    m_standard = Find<QComboBox>(dialog, "m_cbStandard");
    m_rate = Find<QSpinBox>(dialog, "m_sbFrameRate");
    m_keyFrames = Find<QSpinBox>(dialog, "m_sbKeyFrames");
    m_width = Find<QSpinBox>(dialog, "m_sbWidth");
    m_height = Find<QSpinBox>(dialog, "m_sbHeight");
    m_sound = Find<QCheckBox>(dialog, "m_chSound");
    m_sample = Find<QLabel>(dialog, "m_lbSample");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    const bool sequence = component.Format() == EX_MovieExportComponent::kImageSequence;
    const bool dv = component.Format() == EX_MovieExportComponent::kDVStream;
    if (dialog)
        dialog->setWindowTitle(sequence ? Tr("Image Sequence Settings") : Tr("Movie Settings"));
    // The item's data keeps the raw codec code; the translated name is for display only.
    if (m_codec)
        for (uint32_t codec : component.Codecs())
            m_codec->addItem(CodecName(codec), codec);
    // The values are multiples of 0x100, which showSettings counts on when it masks off the low
    // byte.
    if (m_quality) {
        const std::pair<const char*, uint32_t> qualities[] = {
            {"Least", 0}, {"Low", 0x100}, {"Normal", 0x200}, {"High", 0x300}, {"Best", 0x400}};
        for (const auto& [text, value] : qualities)
            m_quality->addItem(Tr(text), value);
    }
    if (m_depth) {
        m_depth->addItem(Tr("Millions of Colours"), 24u);
        m_depth->addItem(Tr("Millions of Colours+"), 32u);
        m_depth->addItem(Tr("Best Depth"), 0u);
    }
    // The data is the byte stored under kDVStandard: 1 for NTSC, 0 for PAL.
    if (m_standard) {
        m_standard->addItem(Tr("NTSC (720 x 480, 29.97 frames per second)"), 1u);
        m_standard->addItem(Tr("PAL (720 x 576, 25 frames per second)"), 0u);
    }
    // Only the controls that mean something for the format are shown.
    const char* const dvOnly[] = {"_standardLabel", "m_cbStandard"};
    const char* const notDv[] = {"_rateLabel", "m_sbFrameRate", "_widthLabel", "m_sbWidth", "_heightLabel", "m_sbHeight",
                                 "_keyLabel", "m_sbKeyFrames"};
    // A DV stream shows the standard only, an image sequence neither group, and other formats the
    // rate, size and key frame controls. Settings tests the same conditions, so a hidden control
    // is not written.
    for (const char* name : dvOnly)
        if (auto* w = Find<QWidget>(dialog, name))
            w->setVisible(dv);
    for (const char* name : notDv)
        if (auto* w = Find<QWidget>(dialog, name))
            w->setVisible(!dv && !sequence);
    if (m_sound)
        m_sound->setVisible(!sequence);
    // The sample is fitted into 240 x 180 with its proportions kept: 1920 x 1080 becomes 240 x
    // 135.
    if (m_sample && !sample.isNull())
        m_sample->setPixmap(QPixmap::fromImage(sample.scaled(240, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // This has to follow the filling of the lists, because SelectData searches them for the
    // current values.
    showSettings();
}

EX_MovieSettingsDialog::~EX_MovieSettingsDialog() = default;

void EX_MovieSettingsDialog::showSettings()
{
    EX_SpatialSettings sp;
    // When no spatial settings can be read, the form starts at 24 bits and "Normal" quality.
    if (!EX_SpatialSettings::Read(m_settings, sp)) {
        sp.depth = 24;
        sp.spatialQuality = 0x200;
    }
    SelectData(m_codec, sp.codecType);
    // Dropping the low byte maps in-between qualities to the listed step below: 0x3FF selects
    // 0x300, "High".
    SelectData(m_quality, sp.spatialQuality & ~0xFFu);
    SelectData(m_depth, uint32_t(sp.depth));
    EX_TemporalSettings tp;
    if (EX_TemporalSettings::Read(m_settings, tp)) {
        // The rate is 16.16 fixed point, so the shift keeps whole frames: 25 << 16 shows 25, and
        // 29.97 shows 29. A rate below one frame shows as 1.
        if (m_rate)
            m_rate->setValue(std::max(1, tp.frameRate >> 16));
        if (m_keyFrames)
            m_keyFrames->setValue(tp.keyFrameRate);
    }
    int32_t fixed = 0;
    // Sizes are 16.16 fixed point too. If the entry cannot be read, the box keeps the form's
    // value.
    if (m_width && EX_ReadFixedSize(m_settings, EX_MovieExportComponent::kWidth, fixed))
        m_width->setValue(fixed >> 16);
    if (m_height && EX_ReadFixedSize(m_settings, EX_MovieExportComponent::kHeight, fixed))
        m_height->setValue(fixed >> 16);
    uint8_t flag = 1;
    // Sound is ticked unless the container has the entry and it is zero.
    if (m_sound)
        m_sound->setChecked(!QT_AtomContainerGetParameter(m_settings, 0, EX_MovieExportComponent::kSoundEnabled, 1,
                                                          &flag) ||
                            flag != 0);
    // The flag is set again because the sound lookup may have changed it. With no stored standard,
    // 1 selects NTSC.
    flag = 1;
    QT_AtomContainerGetParameter(m_settings, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kDVStandard,
                                 1, &flag);
    SelectData(m_standard, flag);
}

QT_AtomContainer EX_MovieSettingsDialog::Settings() const
{
    QT_AtomContainer c = m_settings;
    EX_SpatialSettings sp;
    // Reading the present values first keeps the fields of the structure that have no control
    // here.
    EX_SpatialSettings::Read(c, sp);
    sp.codecType = Data(m_codec, sp.codecType);
    sp.spatialQuality = Data(m_quality, 0x200);
    sp.depth = int16_t(Data(m_depth, 24));
    Put(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kSpatial, sp.Bytes());
    const bool sequence = m_component.Format() == EX_MovieExportComponent::kImageSequence;
    const bool dv = m_component.Format() == EX_MovieExportComponent::kDVStream;
    if (!sequence && !dv) {
        EX_TemporalSettings tp;
        EX_TemporalSettings::Read(c, tp);
        // The shift returns the rate to 16.16 fixed point: 24 becomes 1572864.
        if (m_rate)
            tp.frameRate = int32_t(m_rate->value()) << 16;
        if (m_keyFrames)
            tp.keyFrameRate = m_keyFrames->value();
        Put(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kTemporal, tp.Bytes());
        // The size is stored as big-endian 16.16: a width of 640 becomes 0x02800000, the bytes 02
        // 80 00 00.
        if (m_width)
            Put(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kWidth,
                EX_BigEndian32(uint32_t(m_width->value()) << 16));
        if (m_height)
            Put(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kHeight,
                EX_BigEndian32(uint32_t(m_height->value()) << 16));
    }
    if (dv)
        Put(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kDVStandard,
            std::string(1, char(Data(m_standard, 1))));
    // The sound flag sits under parent 0, not under kVideoMedia, and showSettings reads it from
    // there.
    if (!sequence && m_sound)
        Put(c, 0, EX_MovieExportComponent::kSoundEnabled, std::string(1, char(m_sound->isChecked() ? 1 : 0)));
    return c;
}

int EX_MovieSettingsDialog::Run(EX_MovieExportComponent& component, const QImage& sample, bool& cancelled)
{
    EX_MovieSettingsDialog dialog(component, sample, nullptr);
    // Any result other than 1 counts as a cancel: the component's settings are not set and 0 is
    // returned. Otherwise the caller gets the component's own result. The dialog object outlives
    // Exec, so Settings can still read its controls.
    cancelled = dialog.Exec() != 1;
    if (cancelled)
        return 0;
    return component.SetSettingsFromAtomContainer(dialog.Settings());
}

void EX_MovieSettingsDialog::Install() { EX_MovieExportComponent::InstallDialog(&EX_MovieSettingsDialog::Run); }
