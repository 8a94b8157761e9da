/*
 * Builds a link-like button from two child labels that do the drawing, while the button itself
 * takes the mouse. Initialize stores the index and fills the labels; it can run again on the same
 * widget, because it replaces the layout. Enter, leave, press and release just swap the text
 * label's font. A click travels from the base class's clicked signal through OnLabelClicked and
 * leaves as Clicked with the stored index.
 */
#include "app/startup/SU_FileLabelWidget.h"

#include "app/startup/SU_Tutorial.h"
#include "core/settings/RM_CursorManagerInterface.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

void PointingHand(QWidget* widget)
{
    if (RM_CursorManagerInterface::m_instance != nullptr)
        RM_CursorManagerInterface::m_instance->ChangeCursor(RM_CursorManagerInterface::kPointingHand, widget);
    else
        widget->setCursor(Qt::PointingHandCursor);
}

} // namespace

SU_FileLabelWidget::SU_FileLabelWidget(QWidget* parent)
    : QAbstractButton(parent), m_iconLabel(new QLabel(this)), m_textLabel(new QLabel(this))
{
    setFocusPolicy(Qt::NoFocus);
    m_normalFont.setPixelSize(12);
    m_hoverFont.setPixelSize(11);
    m_hoverFont.setUnderline(true);
    m_pressedFont.setPixelSize(11);
    m_pressedFont.setUnderline(true);
    // The labels draw; clicks belong to the button.
    m_iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A caption that looks like markup is shown letter for letter; the label's default would try
    // to render it.
    m_textLabel->setTextFormat(Qt::PlainText);
    connect(this, &QAbstractButton::clicked, this, &SU_FileLabelWidget::OnLabelClicked);
}

SU_FileLabelWidget::~SU_FileLabelWidget() = default;

// n counts the characters dropped from the end. "Untitled" is tried whole, then as "Untitle...",
// "Untitl..." and so on, until the text fits or n reaches 8 and leaves "..." alone.
QString SU_FileLabelWidget::CutToWidth(const QString& caption, const QFontMetrics& metrics, int width)
{
    QString shown = caption;
    // Stops at "..." alone when even that is too wide.
    for (qsizetype n = 1; metrics.horizontalAdvance(shown) > width && n <= caption.size(); ++n)
        shown = caption.left(caption.size() - n) + QStringLiteral("...");
    return shown;
}

void SU_FileLabelWidget::Initialize(int index, const UT_String& caption, const UT_String& tooltip,
                                    const UT_String& statusTip, const QPixmap* icon)
{
    m_index = index;
    m_caption = caption;
    if (icon != nullptr && !icon->isNull()) {
        m_iconLabel->setPixmap(*icon);
        m_iconLabel->setVisible(true);
    } else {
        m_iconLabel->clear();
        m_iconLabel->setVisible(false);
    }

    m_textLabel->setFont(m_normalFont);
    // The cut depends on maximumWidth, so the caller must set the maximum width before calling
    // Initialize; a later change does not cut the caption again.
    const int available = maximumWidth() - m_iconLabel->width() / 2;
    m_textLabel->setText(CutToWidth(caption.ToQString(), QFontMetrics(m_textLabel->font()), available));
    m_textLabel->setVisible(true);

    // A widget refuses a second layout, so the old one goes first. Deleting a layout leaves its
    // labels alone, as they are children of the widget.
    delete m_layout;
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_iconLabel, 0, Qt::AlignCenter);
    m_layout->addWidget(m_textLabel);
    m_layout->addStretch();

    // "<p>" first makes the toolkit wrap the tip as rich text.
    QString tip = tooltip.ToQString();
    if (!tip.startsWith(QLatin1String("<p>")))
        tip.prepend(QLatin1String("<p>"));
    setToolTip(tip);
    setStatusTip(statusTip.ToQString());
}

void SU_FileLabelWidget::Initialize(const SU_Tutorial& entry)
{
    const QPixmap icon = entry.icon();
    Initialize(entry.tutorialID(), entry.caption(), entry.tooltip(), entry.target(), &icon);
}

QString SU_FileLabelWidget::ShownText() const { return m_textLabel->text(); }

void SU_FileLabelWidget::OnLabelClicked(bool) { emit Clicked(m_index); }

// The base class leaves paintEvent pure virtual, so an override has to exist; the child labels
// paint themselves.
void SU_FileLabelWidget::paintEvent(QPaintEvent*) {}

void SU_FileLabelWidget::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (!isEnabled())
        return;
    m_textLabel->setFont(m_hoverFont);
    PointingHand(this);
}

void SU_FileLabelWidget::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_textLabel->setFont(m_normalFont);
}

void SU_FileLabelWidget::mousePressEvent(QMouseEvent* event)
{
    m_textLabel->setFont(m_pressedFont);
    QAbstractButton::mousePressEvent(event);
}

void SU_FileLabelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Set before the base call, which emits clicked and so runs the receivers' code; nothing here
    // touches the label afterwards.
    m_textLabel->setFont(m_hoverFont);
    QAbstractButton::mouseReleaseEvent(event);
}
