/*
 * Builds the about box in its constructor, from the preferences and the core configuration, and
 * opens a popup of rolling credits on request. The popup's movement rests on one offset, the y of
 * the strip's top edge: timer ticks and mouse drags change it and ask for a repaint, and painting
 * only reads it. A held flag stops the ticks while a mouse button is down, and a drag leaves its
 * last movement behind as the step the timer goes on with.
 */
#include "app/about/SU_AboutDlg.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigCore.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

using Core = UT_Config<UT_ConfigCore>;

QLabel* RichLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(text);
    return label;
}

} // namespace

SU_AboutDlg::SU_AboutDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // Without a core configuration the product name stays empty and the box still opens.
    const QString product = Core::GetInstance() != nullptr
                                ? Core::GetInstance()->BuildProductNameTextForDisplay().ToQString()
                                : QString();
    setWindowTitle(tr("About") + " " + product);

    auto* picture = new QLabel(this);
    picture->setObjectName("_pictureLabel");
    SetUpPictureLabel(picture, RM_RenderResource::RM_LoadImage(UT_String("vzs_about_kelt.png")));

    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    QLabel* userName = RichLabel(NameText(prefs->m_userName.ToQString()), this);
    userName->setObjectName("_userNameLabel");
    QLabel* company = RichLabel(NameText(prefs->m_copyright.ToQString()), this);
    company->setObjectName("_companyLabel");
    QLabel* productLabel = RichLabel("<b>" + product.toHtmlEscaped() + "</b>", this);
    productLabel->setObjectName("_productLabel");
    productLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* build = new QLabel(tr("Build ") + BuildNumber(), this);
    build->setObjectName("_buildLabel");
    build->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* notice = RichLabel("<b>" + tr("Made with care by Vorl Zask Animation.").toHtmlEscaped() + "</b>", this);
    notice->setObjectName("_noticeLabel");

    auto* creditsButton = new QPushButton(tr("Credits"), this);
    creditsButton->setObjectName("_creditsButton");
    // Takes the existing translation of "&Close" and drops the mnemonic mark, so no separate text
    // needs translating.
    QString closeText = tr("&Close");
    closeText.remove('&');
    auto* closeButton = new QPushButton(closeText, this);
    closeButton->setObjectName("_closeButton");
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(creditsButton, &QPushButton::clicked, this, &SU_AboutDlg::credits);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(0);
    layout->addWidget(picture);
    layout->addSpacing(10);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(userName, 0, 0);
    grid->addWidget(company, 1, 0);
    grid->addWidget(productLabel, 0, 1);
    grid->addWidget(build, 1, 1);
    grid->setRowStretch(2, 0);
    layout->addLayout(grid);
    layout->addSpacing(10);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(notice);
    row->addStretch(5);
    row->addWidget(creditsButton);
    row->addWidget(closeButton);
    layout->addLayout(row);
    // Ties the box to the size its contents ask for; the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Space pressed right after opening then closes the box instead of starting the credits.
    closeButton->setFocus();
}

SU_AboutDlg::~SU_AboutDlg() = default;

// A picture 500 or more pixels wide gets a thin grey frame. A narrower one, or a null image with
// width 0, gets none.
void SU_AboutDlg::SetUpPictureLabel(QLabel* label, const QImage& picture)
{
    label->setPixmap(QPixmap::fromImage(picture));
    if (picture.width() > 499) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(129, 129, 129));
        label->setPalette(palette);
    } else {
        label->setFrameStyle(QFrame::NoFrame);
        label->setAlignment(Qt::AlignVCenter);
    }
}

// A name of 100 characters is kept whole; one of 101 is cut to its first 99.
QString SU_AboutDlg::NameText(const QString& name)
{
    // Names are the user's own text: shown as written, never as markup.
    const QString shown = name.size() > 100 ? name.left(99) : name;
    return "<b>" + shown.toHtmlEscaped() + "</b>";
}

// Joins the version text and the build number, giving "5.0.13834" when there is no configuration
// to ask.
QString SU_AboutDlg::BuildNumber()
{
    const QString version = Core::GetInstance() != nullptr
                                ? Core::GetConfig(UT_ConfigCore::kString15_VersionText).ToQString()
                                : QStringLiteral("5.0");
    return version + "." + QStringLiteral("13834");
}

void SU_AboutDlg::credits()
{
    // Created on first use and kept as a child of the box, which deletes it; later clicks show the
    // same popup again.
    if (m_credits == nullptr)
        m_credits = new SU_CreditsPopup(this);
    m_credits->Popup();
}

// ---- credits ----

SU_CreditsPopup::SU_CreditsPopup(QWidget* parent, QTimer* timer) : QWidget(parent, Qt::Popup)
{
    setObjectName("SU_CreditsPopup");
    m_strip = RM_RenderResource::RM_LoadPixmap(UT_String("vzs_credits.png"));
    m_background = RM_RenderResource::RM_LoadPixmap(UT_String("CreditsBG.png"));
    setFixedSize(m_background.size());
    m_step = 1;
    // The strip starts just below the bottom edge and rolls up into view.
    m_offset = height();
    m_stripX = m_background.width() / 2 - m_strip.width() / 2;
    const int margin = UT_Config<GUT_ConfigGUI>::GetInstance() != nullptr
                           ? UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::CreditsMargin)
                           : 18;
    // QRect built from two points includes both corners, hence the -1. With a background 200 high
    // and a margin of 18, rows 18 to 181 show the strip.
    m_clip = QRect(QPoint(m_stripX, margin),
                   QPoint(m_stripX + m_strip.width() - 1, m_background.height() - margin - 1));

    QPalette palette = this->palette();
    const QColor corner =
        m_background.isNull() ? palette.color(QPalette::Window) : QColor(m_background.toImage().pixel(0, 0));
    // The brush goes in after the colour because each call replaces the whole entry for the role.
    // The corner pixel's colour stays as the brush's own colour behind the pixmap.
    palette.setColor(QPalette::All, QPalette::Window, corner);
    if (!m_background.isNull())
        palette.setBrush(QPalette::All, QPalette::Window, QBrush(corner, m_background));
    setPalette(palette);
    setAutoFillBackground(true);

    // A timer passed in is neither started nor owned here: its owner starts it and decides when
    // ticks come. The popup's own timer starts at once and keeps running while the popup is
    // hidden.
    if (timer != nullptr) {
        m_timer = timer;
        m_timer->setInterval(25);
    } else {
        m_timer = new QTimer(this);
        m_timer->setInterval(25);
        m_timer->start();
    }
    connect(m_timer, &QTimer::timeout, this, &SU_CreditsPopup::OnTimer);
}

SU_CreditsPopup::~SU_CreditsPopup() = default;

void SU_CreditsPopup::Popup()
{
    // Each showing begins afresh, whatever position, speed or direction the last one ended with.
    m_held = false;
    m_step = 1;
    m_offset = height();
    // A popup window is placed by its own position: centred over the about
    // box, not left at the screen's corner.
    if (QWidget* over = parentWidget() ? parentWidget()->window() : nullptr) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(over->geometry().center());
        move(frame.topLeft());
    }
    show();
}

// A positive step moves the strip up, a negative one down. A tick that finds it past either end
// spends itself on the jump to the other end. With a strip 600 high in a window of 200, the offset
// falls from 200 to -601 and the next tick puts it back to 200.
void SU_CreditsPopup::OnTimer()
{
    if (m_held)
        return;
    if (m_offset < -m_strip.height())
        m_offset = height();
    else if (m_offset > height())
        m_offset = -m_strip.height();
    else
        m_offset -= m_step;
    update();
}

// The same jump for drags, which can carry the strip past an end while the timer is held.
void SU_CreditsPopup::Wrap()
{
    if (m_offset < -m_strip.height())
        m_offset = height();
    else if (m_offset > height())
        m_offset = -m_strip.height();
}

void SU_CreditsPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(m_clip);
    painter.drawPixmap(m_stripX, m_offset, m_strip);
}

void SU_CreditsPopup::mousePressEvent(QMouseEvent* event)
{
    m_held = true;
    m_lastY = event->position().toPoint().y();
    // Keeps the direction but drops the speed of an earlier drag; a step of 0 becomes 1.
    m_step = m_step < 0 ? -1 : 1;
    // The base class closes a popup when the press falls outside it, so the event has to be passed
    // on.
    QWidget::mousePressEvent(event);
}

void SU_CreditsPopup::mouseMoveEvent(QMouseEvent* event)
{
    const int y = event->position().toPoint().y();
    // Positive when the mouse moves up. From y 120 to 112 the delta is 8: the strip rises 8 pixels
    // now, and if the button is released next, the timer goes on at 8 pixels a tick.
    const int delta = m_lastY - y;
    m_step = delta;
    m_offset -= delta;
    Wrap();
    m_lastY = y;
    QWidget::mouseMoveEvent(event);
    update();
}

void SU_CreditsPopup::mouseReleaseEvent(QMouseEvent* event)
{
    // Ticks move the strip again from where the drag left it.
    m_held = false;
    QWidget::mouseReleaseEvent(event);
}
