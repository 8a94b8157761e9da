/*
 * Fills the mapping form on construction and collects the answer in Accept. Widgets are looked up
 * by object name in the loaded form and tested for null before use, so one the form lacks is
 * passed over. The dialog writes through references to locals of Run, which copies them to its
 * caller only after OK.
 */
#include "media/lipsyncui/LS_MappingDlg.h"

#include "core/settings/RM_CoreResource.h"

#include <QApplication>
#include <climits>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>

namespace {

// This order is shared by the labels, the edits and the resulting mapping: index 0 is A, 6 is G
// and 7 is X.
constexpr const char* kMouths = "ABCDEFGX";

// Null when there is no dialog or it has no child of that name and type.
template <typename T>
T* find(QDialog* dialog, const char* name)
{
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

LipSyncMappingDlg::LipSyncMappingDlg(const UT_String& soundName, const std::vector<UT_String>& drawingNames,
                                     unsigned long& selected, std::vector<UT_String>& mapping, QWidget* parent)
    : UI_DialogController(nullptr, "LipSync Mapping")
    , m_soundName(soundName)
    , m_drawingNames(drawingNames)
    , m_selected(selected)
    , m_mapping(mapping)
{
    // The form has to be loaded before its widgets can be looked up.
    LoadDialog("forms/LS_MappingDlg.ui", parent);
    QDialog* dialog = GetDialog();
    m_soundPixmapLabel = find<QLabel>(dialog, "m_soundPixmapLabel");
    m_soundEdit = find<QLineEdit>(dialog, "m_soundEdit");
    m_destinationPixmapLabel = find<QLabel>(dialog, "m_destinationPixmapLabel");
    m_destinationComboBox = find<QComboBox>(dialog, "m_destinationComboBox");
    for (int i = 0; i < 8; ++i) {
        // For X this gives x, hence the object names m_xPixmapLabel and m_xEdit.
        const char lower = static_cast<char>(kMouths[i] - 'A' + 'a');
        m_mouthLabels[size_t(i)] = find<QLabel>(dialog, QStringLiteral("m_%1PixmapLabel").arg(lower).toLatin1());
        m_mouthEdits[size_t(i)] = find<QLineEdit>(dialog, QStringLiteral("m_%1Edit").arg(lower).toLatin1());
    }

    // The button colour is what the faded pictures are drawn against.
    const QColor button = QApplication::palette().color(QPalette::Current, QPalette::Button);
    // QColor::rgb sets the top byte to full alpha; the mask leaves only red, green and blue.
    const unsigned int colour = button.rgb() & 0xFFFFFFu;
    const RM_RenderResource::RM_Fade fade = RM_RenderResource::kFadeLight;
    if (m_soundPixmapLabel)
        m_soundPixmapLabel->setPixmap(QPixmap::fromImage(
            RM_RenderResource::RM_LoadFadeWhiteImage(UT_String("icons/element/sound_element.png"), fade, colour)));
    if (m_destinationPixmapLabel)
        m_destinationPixmapLabel->setPixmap(QPixmap::fromImage(
            RM_RenderResource::RM_LoadFadeWhiteImage(UT_String("icons/element/vector_element.png"), fade, colour)));
    for (int i = 0; i < 8; ++i)
        if (QLabel* label = m_mouthLabels[size_t(i)])
            label->setPixmap(RM_RenderResource::RM_LoadPixmap(
                UT_String(QStringLiteral("icons/LipSyncLib/Mouth%1_small.png").arg(QChar::fromLatin1(kMouths[i])))));

    if (m_soundEdit)
        m_soundEdit->setText(m_soundName.ToQString());
    if (m_destinationComboBox) {
        m_destinationComboBox->clear();
        for (const UT_String& name : m_drawingNames)
            m_destinationComboBox->addItem(name.ToQString());
    }
    // Each drawing name starts as the mouth's own letter.
    for (int i = 0; i < 8; ++i)
        if (QLineEdit* edit = m_mouthEdits[size_t(i)])
            edit->setText(QString(QChar::fromLatin1(kMouths[i])));

    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

LipSyncMappingDlg::~LipSyncMappingDlg() = default;

void LipSyncMappingDlg::Accept()
{
    const int index = m_destinationComboBox ? m_destinationComboBox->currentIndex() : -1;
    // No element at all reads back as -1: nothing to apply to.
    m_selected = static_cast<unsigned long>(static_cast<long>(index));
    m_mapping.clear();
    // A missing edit still adds an empty name, so the list keeps eight entries and each position
    // stays tied to its letter.
    for (QLineEdit* edit : m_mouthEdits)
        m_mapping.push_back(edit ? UT_String(edit->text()) : UT_String());
    UI_DialogController::Accept();
}

bool LipSyncMappingDlg::Run(QWidget* parent, const UT_String& soundName, const std::vector<UT_String>& drawingNames,
                            int& chosen, std::vector<UT_String>& mapping)
{
    unsigned long selected = 0;
    std::vector<UT_String> names;
    // The dialog keeps references to selected and names, so both are declared first and outlive
    // it.
    LipSyncMappingDlg dialog(soundName, drawingNames, selected, names, parent);
    if (dialog.Exec() != 1)
        return false;
    // An index of -1 was stored as the largest unsigned long, which is above INT_MAX and becomes
    // -1 again here; an index of 3 stays 3.
    chosen = selected > static_cast<unsigned long>(INT_MAX) ? -1 : static_cast<int>(selected);
    mapping = names;
    return true;
}
