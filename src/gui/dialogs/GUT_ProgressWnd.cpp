/*
 * Shows the progress of long operations in two ways. The first is a progress dialog that counts
 * its own bar from zero whatever the lower bound and minimises the main window along with itself.
 * The second is a fixed-size window driven by log steps: Init installs a logger, its steps arrive
 * in OnNextStep, and a click on Cancel goes to the logger and then to UserCancel. Both rely on
 * events being processed during the work, so handlers can run in the middle of an operation.
 */
#include "gui/dialogs/GUT_ProgressWnd.h"

#include "core/platform/PL_Thread.h"
#include "gui/dialogs/GUT_MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>

// ---- Progress dialog ----

GUT_ProgressWnd::GUT_ProgressWnd(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QProgressDialog(parent, flags | Qt::Dialog | Qt::WindowMinimizeButtonHint)
    , m_bar(new QProgressBar(this))
{
    setBar(m_bar);
    setObjectName(QString::fromUtf8(name ? name : ""));
    if (modal) {
        setWindowModality(Qt::ApplicationModal);
        setModal(true);
        // The operation ends the window, not the bar reaching its maximum.
        setAutoClose(false);
        setAutoReset(false);
    }
    // The marker is removed after translation, so "C&ancel" reads "Cancel" and has no Alt
    // shortcut.
    setCancelButtonText(QObject::tr("C&ancel").remove('&'));
    setMinimumDuration(0);
    // Hidden until Show: no self-showing after the toolkit's delay.
    reset();
}

void GUT_ProgressWnd::setBarValue(int value)
{
    // A hidden dialog would show itself on a new value: set the bar alone.
    if (isVisible())
        setValue(value);
    else
        m_bar->setValue(value);
}

// The bar runs from 0 to the span: bounds of 10 and 60 give 0 to 50. An upper bound not above the
// lower gives 0 to 0, which Qt draws as a busy bar, and a span too large for int is capped.
void GUT_ProgressWnd::SetRange(unsigned lower, unsigned upper, unsigned step)
{
    m_lower = lower;
    m_step = step;
    const unsigned span = upper > lower ? upper - lower : 0;
    setRange(0, int(std::min<unsigned>(span, unsigned(INT32_MAX))));
}

unsigned GUT_ProgressWnd::GetUpper() const
{
    return m_lower + unsigned(std::max(0, maximum()));
}

// A bar that was reset holds -1; treating it as 0 makes a first step of 5 land on 5, not 4.
void GUT_ProgressWnd::NextStep()
{
    setBarValue(std::max(0, value()) + int(m_step));
}

// Positions at or below the lower bound give 0, since the unsigned subtraction would wrap. With a
// lower bound of 10, position 25 sets the bar to 15.
void GUT_ProgressWnd::SetPos(unsigned pos)
{
    setBarValue(pos > m_lower ? int(pos - m_lower) : 0);
}

unsigned GUT_ProgressWnd::GetPos() const
{
    return unsigned(std::max(0, value()));
}

void GUT_ProgressWnd::PeekAndPump()
{
    QCoreApplication::processEvents();
}

void GUT_ProgressWnd::SetMsg(const UT_String& text)
{
    setLabelText(text.ToQString());
}

void GUT_ProgressWnd::setCaption(const UT_String& text)
{
    setWindowTitle(text.ToQString());
}

void GUT_ProgressWnd::Show()
{
    if (m_bar->value() == -1)
        m_bar->setValue(0);
    show();
}

// The reset leaves the bar at -1, which Show recognises and turns into 0, so the dialog comes back
// empty.
void GUT_ProgressWnd::Hide()
{
    m_bar->reset();
    hide();
}

// Removing the button is not enough: the flag also stops Escape and the window's close button from
// cancelling, in reject and closeEvent.
void GUT_ProgressWnd::DisallowCancel()
{
    m_cancellable = false;
    setCancelButton(nullptr);
}

QSize GUT_ProgressWnd::sizeHint() const
{
    return QProgressDialog::sizeHint() + QSize(64, 0);
}

// Minimising this dialog stores the main window's state and minimises it too; restoring brings
// that state back, so a maximised main window returns maximised. The oldState test keeps other
// state changes from restoring it.
bool GUT_ProgressWnd::event(QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange) {
        if (QWidget* main = GUT_MainWindow::Get(); main && main != this) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(e);
            if (isMinimized()) {
                m_mainWindowState = main->windowState();
                main->setWindowState(main->windowState() | Qt::WindowMinimized);
            } else if (change->oldState() & Qt::WindowMinimized) {
                main->setWindowState(m_mainWindowState & ~Qt::WindowMinimized);
                main->show();
            }
        }
        return QWidget::event(e);
    }
    return QProgressDialog::event(e);
}

// The base handler closes through reject, which does nothing once cancelling is disallowed and
// would leave the dialog open, so that case accepts the event itself. Otherwise cancel() makes
// wasCanceled() true for the running operation.
void GUT_ProgressWnd::closeEvent(QCloseEvent* e)
{
    if (!m_cancellable) {
        // Hidden as by any accepted close; the operation goes on.
        e->accept();
        return;
    }
    QProgressDialog::closeEvent(e);
    cancel();
}

void GUT_ProgressWnd::reject()
{
    if (!m_cancellable)
        return;
    QProgressDialog::reject();
    cancel();
}

// ---- Advanced progress window ----

GUT_AdvancedProgressWidget::GUT_AdvancedProgressWidget()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_mainLabel(new QLabel(this))
    , m_stepLabel(new QLabel(this))
    , m_pictureLabel(new QLabel(this))
    , m_cancel(new QPushButton(QObject::tr("C&ancel"), this))
{
    setModal(true);
    setFixedSize(410, 130);
    m_mainLabel->setObjectName("mainLabel");
    m_stepLabel->setObjectName("stepLabel");
    m_pictureLabel->setObjectName("pictureLabel");
    m_cancel->setObjectName("cancel");

    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(20);
    outer->addWidget(m_pictureLabel);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    outer->addLayout(column);

    // Puts a widget in a row of its own; stretch in front pushes it right, as for Cancel, and
    // stretch behind keeps the labels left.
    auto row = [column](QWidget* a, bool stretchFirst) {
        auto* r = new QHBoxLayout;
        r->setContentsMargins(0, 0, 0, 0);
        if (stretchFirst)
            r->addStretch();
        r->addWidget(a);
        if (!stretchFirst)
            r->addStretch();
        column->addLayout(r);
    };
    column->addStretch();
    row(m_mainLabel, false);
    row(m_stepLabel, false);
    column->addStretch();
    row(m_cancel, true);
    column->addStretch();

    QFont bold = m_mainLabel->font();
    bold.setWeight(QFont::Bold);
    // A font sized in pixels reports -1 here and is only made bold.
    if (bold.pointSizeF() > 0)
        bold.setPointSizeF(bold.pointSizeF() + 2);
    m_mainLabel->setFont(bold);
    connect(m_cancel, &QPushButton::clicked, this, &GUT_AdvancedProgressWidget::OnCancelClick);
}

void GUT_AdvancedProgressWidget::setMainText(const QString& text)
{
    m_mainLabel->setText(text);
    m_stepLabel->clear();
}

void GUT_AdvancedProgressWidget::setStepText(const QString& text)
{
    m_stepLabel->setText(text);
}

void GUT_AdvancedProgressWidget::setPicture(const QPixmap& picture)
{
    m_pictureLabel->setPixmap(picture);
}

void GUT_AdvancedProgressWidget::setShowCancelBtn(bool show)
{
    m_cancel->setVisible(show);
}

QString GUT_AdvancedProgressWidget::mainText() const { return m_mainLabel->text(); }
QString GUT_AdvancedProgressWidget::stepText() const { return m_stepLabel->text(); }

void GUT_AdvancedProgressWidget::OnCancelClick(bool)
{
    emit UserCancel();
}

// Close requests from the window system are refused, so they neither hide the window nor emit
// UserCancel.
void GUT_AdvancedProgressWidget::closeEvent(QCloseEvent* e)
{
    e->ignore();
}

// ---- Advanced progress ----

GUT_AdvancedProgress::GUT_AdvancedProgress(QObject* parent)
    : QObject(parent)
{
    UT_ProgressLogger::SetImpl(new GUT_ProgressLoggerImpl);
}

GUT_AdvancedProgress::~GUT_AdvancedProgress()
{
    // The completion text is held for the user to read; a window that never
    // came up has nobody to read it, so a quick operation ends at once.
    if (m_window && m_window->isVisible() && !m_completionText.empty()) {
        m_window->setMainText(m_completionText.ToQString());
        // The new text is only painted when events run, so they run before the pause.
        QCoreApplication::processEvents();
        PL_Thread::Snooze(500);
    }
    delete m_window;
    m_window = nullptr;
    UT_ProgressLogger::SetImpl(nullptr);
}

// Can be called again: the old window is replaced, and a new logger is connected to the new one.
// The window stays hidden until Show or the first logged step.
void GUT_AdvancedProgress::Init(const QPixmap& picture, const UT_String& title, const UT_String& mainText,
                                const UT_String& completionText, bool cancellable)
{
    m_completionText = completionText;
    delete m_window;
    m_window = new GUT_AdvancedProgressWidget;
    m_window->setWindowTitle(title.ToQString());
    m_window->setPicture(picture);
    m_window->setMainText(mainText.ToQString());
    m_window->setShowCancelBtn(cancellable);
    m_window->hide();

    auto* logger = new GUT_ProgressLoggerImpl;
    UT_ProgressLogger::SetImpl(logger);
    // A click on Cancel marks the logger first, then runs our cancellation.
    connect(logger, &GUT_ProgressLoggerImpl::NewStep, this, &GUT_AdvancedProgress::OnNextStep);
    connect(logger, &GUT_ProgressLoggerImpl::Update, this, &GUT_AdvancedProgress::Update);
    // Slots run in the order of connection, so this line has to stay before the next.
    connect(m_window, &GUT_AdvancedProgressWidget::UserCancel, logger, &GUT_ProgressLoggerImpl::UserCancel);
    connect(m_window, &GUT_AdvancedProgressWidget::UserCancel, this, &GUT_AdvancedProgress::UserCancel);
}

void GUT_AdvancedProgress::Show(const QPixmap& picture, const UT_String& title, const UT_String& mainText,
                                const UT_String& completionText, bool cancellable)
{
    Init(picture, title, mainText, completionText, cancellable);
    m_window->show();
    QCoreApplication::processEvents();
}

void GUT_AdvancedProgress::SetCancelMessage(const UT_String& headline, const UT_String& detail)
{
    m_cancelHeadline = headline;
    m_cancelDetail = detail;
}

void GUT_AdvancedProgress::NextStep()
{
    QCoreApplication::processEvents();
}

void GUT_AdvancedProgress::PeekAndPump()
{
    QCoreApplication::processEvents();
}

void GUT_AdvancedProgress::Show()
{
    if (m_window)
        m_window->show();
}

void GUT_AdvancedProgress::Hide()
{
    if (m_window)
        m_window->hide();
}

// Brings up a hidden window, even one hidden by Hide, and lets events run, so a click on Cancel
// can be handled inside a log call. Once m_cancelled is set, steps are dropped and the cancel
// message stays.
void GUT_AdvancedProgress::OnNextStep(UT_ProgressLogger::eStepType type, QString text)
{
    if (m_cancelled || !m_window)
        return;
    if (m_window->isHidden())
        m_window->show();
    if (type == UT_ProgressLogger::eMainStep)
        m_window->setMainText(text);
    else
        m_window->setStepText(text);
    QCoreApplication::processEvents();
}

void GUT_AdvancedProgress::Update()
{
    QCoreApplication::processEvents();
}

// The flag is set after the two messages because OnNextStep discards text once it is set. Without
// a headline it is not set here, and later steps still show. UpdateObserverForCancel runs in both
// cases.
void GUT_AdvancedProgress::UserCancel()
{
    if (!m_cancelHeadline.empty()) {
        UT_ProgressLogger::LogStep(UT_ProgressLogger::eMainStep, m_cancelHeadline);
        UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep, m_cancelDetail);
        m_cancelled = true;
    }
    UpdateObserverForCancel();
}
