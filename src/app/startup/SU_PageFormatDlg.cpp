/*
 * Registers the page form with the form loader and lets it edit the page format and orientation
 * held in the preferences. FinishCreate must run once the form's children exist, since it looks
 * them up by name and shows the stored choice in them. The widgets reach the preferences through
 * OnCreateClicked alone, and GetNewProjectParams reads the preferences rather than the widgets, so
 * a selection counts only after Create.
 */
#include "app/startup/SU_PageFormatDlg.h"

#include "core/geometry/UT_PageFormat.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigCore.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QRadioButton>

namespace {

// Registration is a side effect of initialising this constant, so a form file can name the class
// without a caller registering it first.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("SU_PageFormatDlg", [](QWidget* parent, const QString& name) -> QWidget* {
        auto* w = new SU_PageFormatDlg(parent);
        w->setObjectName(name);
        return w;
    });
    return true;
}();

} // namespace

SU_PageFormatDlg::SU_PageFormatDlg(QWidget* parent) : SU_NewProjectWidgetInterface(parent)
{
    QString product;
    if (const UT_ConfigCore* config = UT_CoreConfig::GetInstance())
        product = config->BuildProductNameTextForDisplay().ToQString();
    setWindowTitle(product + QStringLiteral(" - ") + tr("Page format"));
    const UT_String icon =
        RM_CoreResource::RM_GetResourcePath(UT_CoreConfig::GetConfig(UT_ConfigCore::kString13_SmallAppIcon));
    if (!icon.empty())
        setWindowIcon(QIcon(icon.ToQString()));
}

SU_PageFormatDlg::~SU_PageFormatDlg() = default;

void SU_PageFormatDlg::FinishCreate(bool withCreate, bool withCancel)
{
    m_withCreate = withCreate;
    const PR_Preferences* prefs = PR_Preferences::GetInstance();

    auto* portrait = findChild<QRadioButton*>(QStringLiteral("_Portrait"));
    auto* landscape = findChild<QRadioButton*>(QStringLiteral("_Landscape"));
    if (portrait != nullptr && landscape != nullptr) {
        m_orientation = new QButtonGroup(this);
        // The button ids are the enum values themselves, so checkedId() can be stored as the
        // orientation with no mapping.
        m_orientation->addButton(portrait, UT_PageFormat::ePortrait);
        m_orientation->addButton(landscape, UT_PageFormat::eLandscape);
        // A stored orientation that matches neither button leaves both as the form set them.
        if (QAbstractButton* chosen = m_orientation->button(prefs->m_pageOrientation))
            chosen->setChecked(true);
    }

    m_pageFormat = findChild<QComboBox*>(QStringLiteral("_PageFormat"));
    if (m_pageFormat != nullptr) {
        // Each format goes first, so the list shows them in reverse order.
        for (UT_PageFormat::eFormat format : UT_PageFormat::getList())
            m_pageFormat->insertItem(0, UT_PageFormat::getPageFormatText(format).ToQString(), int(format));
        const QString current =
            UT_PageFormat::getPageFormatText(static_cast<UT_PageFormat::eFormat>(prefs->m_pageFormat)).ToQString();
        // findText gives -1 when no text matches, which leaves the combo box without a current
        // entry. Searching by text makes the reversed order irrelevant.
        m_pageFormat->setCurrentIndex(m_pageFormat->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }

    if (auto* cancel = findChild<QAbstractButton*>(QStringLiteral("Cancel"))) {
        if (withCancel)
            connect(cancel, &QAbstractButton::clicked, this, &SU_PageFormatDlg::OnCancelClicked);
        else
            cancel->hide();
    }
    if (auto* create = findChild<QAbstractButton*>(QStringLiteral("Create"))) {
        if (withCreate)
            connect(create, &QAbstractButton::clicked, this, &SU_PageFormatDlg::OnCreateClicked);
        else
            create->hide();
    }
    if (auto* spacing = findChild<QFrame*>(QStringLiteral("spacing")); spacing != nullptr && !(withCreate && withCancel))
        spacing->hide();

    // Nothing here can be typed wrongly, so validity is reported once; a host must connect before
    // calling FinishCreate to hear it.
    emit ValidityOfParameters(true);
}

void SU_PageFormatDlg::GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const
{
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    name = tr("Untitled");
    frameRate = 1;
    const QSize size =
        UT_PageFormat::sizeForCameraView(static_cast<UT_PageFormat::eFormat>(prefs->m_pageFormat),
                                         static_cast<UT_PageFormat::eOrientation>(prefs->m_pageOrientation));
    width = size.width();
    height = size.height();
}

void SU_PageFormatDlg::OnCreateClicked(bool)
{
    // Stored before the signal, because a directly connected host that calls GetNewProjectParams
    // in its slot gets the size computed from the preferences.
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    if (m_pageFormat != nullptr)
        prefs->m_pageFormat = m_pageFormat->currentData(Qt::UserRole).toInt();
    if (m_orientation != nullptr)
        prefs->m_pageOrientation = m_orientation->checkedId();
    emit CreateClicked();
}

void SU_PageFormatDlg::OnCancelClicked(bool) { emit CancelClicked(); }
