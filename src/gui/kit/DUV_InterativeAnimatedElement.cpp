#include "gui/kit/DUV_InterativeAnimatedElement.h"

#include "core/base/UT_Logging.h"
#include "gui/kit/DUV_Localizer.h"

#include <QAction>
#include <QActionEvent>
#include <QBuffer>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// --- DUV_Animation -----------------------------------------------------------

DUV_Animation::DUV_Animation(QObject* parent, const QString& fileName, bool cacheAll, bool replaceAfterLoop,
                             int speedPercent)
    : QMovie(fileName, QByteArray(), parent), m_replaceAfterLoop(replaceAfterLoop)
{
    m_refused = fileName.endsWith(".mng", Qt::CaseInsensitive) || QImageReader::imageFormat(fileName) == "mng";
    Setup(cacheAll, speedPercent);
}

DUV_Animation::DUV_Animation(QIODevice* device, const QByteArray& format, QObject* parent, bool cacheAll,
                             bool replaceAfterLoop, int speedPercent)
    : QMovie(device, format, parent), m_replaceAfterLoop(replaceAfterLoop)
{
    Setup(cacheAll, speedPercent);
}

void DUV_Animation::Setup(bool cacheAll, int speedPercent)
{
    connect(this, &QMovie::frameChanged, this, &DUV_Animation::OnFrameChanged);
    setCacheMode(cacheAll ? QMovie::CacheAll : QMovie::CacheNone);
    setSpeed(speedPercent);
}

bool DUV_Animation::isRunning() const
{
    return isUsable() && state() == QMovie::Running;
}

void DUV_Animation::ConnectTo(DUV_InterativeAnimatedElement* target)
{
    m_lastFrame = -1;
    connect(this, &DUV_Animation::LoopFinished, target, &DUV_InterativeAnimatedElement::OnCurrentMovieLoopFinished);
    connect(this, &DUV_Animation::NeedsReplacement, target,
            &DUV_InterativeAnimatedElement::OnCurrentMovieNeedsReplacement);
    connect(this, &QMovie::finished, target, &DUV_InterativeAnimatedElement::OnCurrentMovieNeedsReplacement);
}

void DUV_Animation::Disconnect()
{
    disconnect(this, &DUV_Animation::LoopFinished, nullptr, nullptr);
    disconnect(this, &DUV_Animation::NeedsReplacement, nullptr, nullptr);
    disconnect(this, &QMovie::finished, nullptr, nullptr);
    stop();
    m_lastFrame = -1;
}

void DUV_Animation::stopOnNextLoop()
{
    m_stopRequested = true;
    if (!isRunning())
        emit NeedsReplacement();
}

void DUV_Animation::OnFrameChanged(int frame)
{
    // One guard for all animations: a handler that switches movies must not
    // re-enter through the next movie's first frame.
    static bool busy = false;
    if (busy)
        return;
    busy = true;
    const int count = frameCount();
    if (count != 0 && m_lastFrame == count - 1 && frame == 0) {
        if (count == 1)
            setPaused(true);
        emit LoopFinished();
        if (m_replaceAfterLoop || m_stopRequested)
            emit NeedsReplacement();
    }
    m_lastFrame = frame;
    busy = false;
}

// --- DUV_InterativeAnimatedElement --------------------------------------------

DUV_InterativeAnimatedElement::DUV_InterativeAnimatedElement(QWidget* parent, const char* name, Qt::WindowFlags)
    : QToolButton(parent), m_imageLabel(new QLabel(this)), m_textLabel(new QLabel(this))
{
    setObjectName(QString::fromUtf8(name));
    m_textLabel->setText("NOT SET");
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_imageLabel);
    layout->addStretch();
    layout->addWidget(m_textLabel);
    m_imageLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setAlignment(Qt::AlignCenter);
    layout->setAlignment(m_imageLabel, Qt::AlignCenter);
    layout->setAlignment(m_textLabel, Qt::AlignCenter);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);

    using E = DUV_InterativeAnimatedElement;
    auto add = [this](int key, const char* n, const char* suffix, unsigned priority, bool replace, Generator g,
                      int source) {
        StateInfo s;
        s.name = n;
        s.suffix = suffix;
        s.priority = priority;
        s.replaceAfterLoop = replace;
        s.generator = g;
        s.source = source;
        m_states[key] = s;
    };
    add(0, "Normal", "", 0, false, nullptr, 0);
    add(1, "Normal-on", "_on", 2, false, &E::generateNormalOnImage, 0);
    add(2, "Disabled", "_disabled", 99, false, &E::generateDisabledImage, 0);
    add(4, "MouseOver", "_over", 1, false, &E::generateMouseOverImage, 0);
    add(5, "MouseOver-on", "_on_over", 6, true, &E::generateMouseOverImage, 1);
    add(8, "MouseDown", "_click", 3, false, &E::generateMouseDownImage, 4);
    add(9, "MouseDown-on", "_on_click", 7, true, &E::generateMouseDownImage, 5);
    add(16, "MousePress", "_press", 4, true, nullptr, 0);
    add(32, "MouseRelease", "_release", 5, true, nullptr, 0);
}

DUV_InterativeAnimatedElement::~DUV_InterativeAnimatedElement()
{
    setBaseImagePath(QString(), true, 100, false);
}

DUV_Animation* DUV_InterativeAnimatedElement::animationFor(int state) const
{
    const auto it = m_states.find(state);
    return it == m_states.end() ? nullptr : it->second.animation;
}

QPixmap DUV_InterativeAnimatedElement::textImageFor(int state) const
{
    const auto it = m_states.find(state);
    return it == m_states.end() ? QPixmap() : it->second.textImage;
}

void DUV_InterativeAnimatedElement::setBaseImagePath(const QString& path, bool cacheAll, int speedPercent,
                                                     bool generateTextImages)
{
    if (m_current) {
        m_current->Disconnect();
        m_current = nullptr;
    }
    for (auto& [key, s] : m_states) {
        delete s.animation;
        s.animation = nullptr;
        s.textImage = QPixmap();
    }
    if (path.isEmpty())
        return;

    const QString absolute = QFileInfo(path).absoluteFilePath();
    {
        DUV_Animation test(nullptr, absolute, cacheAll, m_states[0].replaceAfterLoop, speedPercent);
        if (!test.isUsable()) {
            qCWarning(lcGui).noquote()
                << "ERROR in DUV_InterativeAnimatedElement::setBaseImagePath: no normal image, file "
                   "not found or bad format ("
                << absolute << ")";
            qCWarning(lcGui).noquote() << "QMovie number of supported file format "
                                       << QMovie::supportedFormats().size();
            return;
        }
    }
    const QString base = path.left(path.size() - 4);
    const QString extension = path.right(4);

    for (auto& [key, s] : m_states) {
        // Text image: its own file, else made from the source state's.
        QPixmap text(QFileInfo(base + s.suffix + "_text.png").absoluteFilePath());
        if (text.isNull() && s.generator) {
            const int from = haveValidTextImageFor(s.source) ? s.source : 0;
            const QPixmap source = m_states[from].textImage;
            if (!source.isNull())
                text = generateTextImages ? (this->*s.generator)(source) : source.copy();
        }
        // Movie file: the base's extension, else the first of .gif, .png, .mng that exists.
        QString file = base + s.suffix + extension;
        if (!QFileInfo::exists(file)) {
            for (const char* ext : {".gif", ".png", ".mng"}) {
                file = base + s.suffix + ext;
                if (QFileInfo::exists(file))
                    break;
            }
        }
        auto* animation = new DUV_Animation(this, QFileInfo(file).absoluteFilePath(), cacheAll, s.replaceAfterLoop,
                                            speedPercent);
        if (!animation->isUsable() && s.generator) {
            const int from = haveValidAnimationFor(s.source) ? s.source : 0;
            DUV_Animation* source = m_states[from].animation;
            if (source && source->jumpToFrame(0)) {
                const QPixmap generated = (this->*s.generator)(source->currentPixmap());
                auto* buffer = new QBuffer;
                buffer->open(QIODevice::WriteOnly);
                if (generated.save(buffer, "png")) {
                    buffer->close();
                    buffer->open(QIODevice::ReadOnly);
                    delete animation;
                    animation = new DUV_Animation(buffer, "png", this, cacheAll, s.replaceAfterLoop, speedPercent);
                    buffer->setParent(animation); // the movie reads it for as long as it lives
                } else {
                    delete buffer;
                }
            }
            if (!animation->isUsable())
                qCWarning(lcGui).noquote() << "ERROR: Cannot generate image [Image = " + QFileInfo(path).fileName() +
                                                  "], [State = " + s.name + "]";
        }
        if (animation->isUsable()) {
            s.animation = animation;
            s.textImage = text;
        }
        // An invalid animation stays a child of the element until it goes.
    }
    ChangeCurrentAnimation(0);
}

void DUV_InterativeAnimatedElement::setShowLabel(bool show) { m_textLabel->setVisible(show); }

void DUV_InterativeAnimatedElement::setUseTextImage(bool use)
{
    const bool turnsOn = use && !m_useTextImage;
    m_useTextImage = use;
    if (turnsOn)
        m_textLabel->setText(QString());
    ScheduleReselect();
}

void DUV_InterativeAnimatedElement::overWriteActionText(const QString& text)
{
    m_overrideText = RemoveParenthesis(text);
    if (!text.isEmpty() && !m_useTextImage)
        m_textLabel->setText(RemoveParenthesis(text));
}

QString DUV_InterativeAnimatedElement::RemoveParenthesis(const QString& input)
{
    QString text = input;
    for (int i = text.indexOf('('); i >= 0; i = text.indexOf('(')) {
        if (i + 2 < text.size() && text[i + 2] == ')') {
            const int close = text.indexOf(')', i);
            text.remove(i, close - i + 1);
        } else {
            text.remove(i, 1);
        }
    }
    return text;
}

bool DUV_InterativeAnimatedElement::haveValidAnimationFor(int state) const
{
    const auto it = m_states.find(state);
    return it != m_states.end() && it->second.animation && it->second.animation->isUsable();
}

bool DUV_InterativeAnimatedElement::haveValidTextImageFor(int state) const
{
    const auto it = m_states.find(state);
    return it != m_states.end() && !it->second.textImage.isNull();
}

int DUV_InterativeAnimatedElement::selectPriorityElementState()
{
    const int requested = int(m_persistent | m_transient);
    if (m_selectionCache.find(requested) == m_selectionCache.end()) {
        int best = 0;
        for (const auto& [key, s] : m_states) {
            if (key == 0)
                continue;
            if ((key & requested) == key && s.priority > m_states[best].priority && haveValidAnimationFor(key))
                best = key;
        }
        m_selectionCache[requested] = best;
    }
    m_transient = {};
    return m_selectionCache[requested];
}

void DUV_InterativeAnimatedElement::ChangeCurrentAnimation(int state)
{
    if (!haveValidAnimationFor(state)) {
        qCWarning(lcGui).noquote()
            << "WARNING: DUV_InterativeAnimatedElement::ChangeCurrentAnimation : trying to set a "
               "invalid movie ["
            << state << "]";
        return;
    }
    StateInfo& s = m_states[state];
    if (m_useTextImage && !s.textImage.isNull())
        m_textLabel->setPixmap(s.textImage);
    if (s.animation != m_current) {
        if (m_current)
            m_current->Disconnect();
        m_current = s.animation;
        m_current->ConnectTo(this);
        m_imageLabel->setMovie(m_current);
        if (!m_current->isRunning())
            m_current->start();
    }
}

QPixmap DUV_InterativeAnimatedElement::generateNormalOnImage(const QPixmap& source) const
{
    return QIcon(source).pixmap(source.size(), QIcon::Selected, QIcon::On);
}

QPixmap DUV_InterativeAnimatedElement::generateDisabledImage(const QPixmap& source) const
{
    return QIcon(source).pixmap(source.size(), QIcon::Disabled, QIcon::Off);
}

QPixmap DUV_InterativeAnimatedElement::ShrinkImage(const QPixmap& source) const
{
    const QPixmap scaled =
        source.scaledToWidth(std::max(1, source.width() - 3), Qt::SmoothTransformation);
    QPixmap result(source.size());
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawPixmap((source.width() - scaled.width()) / 2, (source.height() - scaled.height()) / 2, scaled);
    return result;
}

QPixmap DUV_InterativeAnimatedElement::generateMouseOverImage(const QPixmap& source) const
{
    return ShrinkImage(source);
}

QPixmap DUV_InterativeAnimatedElement::generateMouseDownImage(const QPixmap& source) const
{
    return ShrinkImage(source);
}

bool DUV_InterativeAnimatedElement::IsOpenableUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

QSize DUV_InterativeAnimatedElement::sizeHint() const { return QWidget::sizeHint(); }

QSize DUV_InterativeAnimatedElement::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const QSize a = m_imageLabel->sizeHint(), b = m_textLabel->sizeHint();
    return QSize(m.left() + m.right() + std::max(a.width(), b.width()), m.top() + m.bottom() + a.height() + b.height());
}

void DUV_InterativeAnimatedElement::OnCurrentMovieLoopFinished() {}

void DUV_InterativeAnimatedElement::OnCurrentMovieNeedsReplacement() { ScheduleReselect(); }

void DUV_InterativeAnimatedElement::OnToggle(bool on)
{
    m_persistent.setFlag(On, on);
    ScheduleReselect();
}

void DUV_InterativeAnimatedElement::OnClicked(bool)
{
    if (m_url.isEmpty())
        return;
    // The desktop handler would start programs for file: and other schemes.
    if (!IsOpenableUrl(m_url)) {
        qCWarning(lcGui).noquote() << "WARNING: DUV_InterativeAnimatedElement: refusing to open" << m_url;
        return;
    }
    QDesktopServices::openUrl(QUrl(m_url, QUrl::StrictMode));
}

void DUV_InterativeAnimatedElement::ReselectCurrentMovie() { ChangeCurrentAnimation(selectPriorityElementState()); }

void DUV_InterativeAnimatedElement::ReselectCurrentMovieOnNextLoop()
{
    if (m_current)
        m_current->stopOnNextLoop();
}

void DUV_InterativeAnimatedElement::ScheduleReselect()
{
    QTimer::singleShot(0, this, &DUV_InterativeAnimatedElement::ReselectCurrentMovie);
}

void DUV_InterativeAnimatedElement::paintEvent(QPaintEvent*) {}

void DUV_InterativeAnimatedElement::mousePressEvent(QMouseEvent* event)
{
    if (!m_interactive || event->button() != Qt::LeftButton)
        return;
    m_persistent |= MouseDown;
    m_transient |= MousePress;
    ReselectCurrentMovie();
    QToolButton::mousePressEvent(event);
}

void DUV_InterativeAnimatedElement::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_interactive || event->button() != Qt::LeftButton)
        return;
    m_persistent &= ~ElementState(MouseDown);
    m_transient |= MouseRelease;
    if (m_current && m_current == animationFor(MousePress))
        m_current->stopOnNextLoop();
    else
        ReselectCurrentMovie();
    QToolButton::mouseReleaseEvent(event);
}

void DUV_InterativeAnimatedElement::enterEvent(QEnterEvent* event)
{
    if (m_interactive) {
        m_persistent |= MouseOver;
        ScheduleReselect();
    }
    QToolButton::enterEvent(event);
}

void DUV_InterativeAnimatedElement::leaveEvent(QEvent* event)
{
    if (m_interactive) {
        m_persistent &= ~ElementState(MouseOver);
        if (m_current)
            m_current->stopOnNextLoop();
    }
    QToolButton::leaveEvent(event);
}

void DUV_InterativeAnimatedElement::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && m_current && !m_current->isRunning())
        m_current->start();
    QToolButton::showEvent(event);
}

void DUV_InterativeAnimatedElement::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous() && m_current && m_current->isRunning())
        m_current->stop();
    QToolButton::hideEvent(event);
}

void DUV_InterativeAnimatedElement::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_persistent.setFlag(Disabled, !isEnabled());
        ScheduleReselect();
    }
    QToolButton::changeEvent(event);
}

void DUV_InterativeAnimatedElement::actionEvent(QActionEvent* event)
{
    QToolButton::actionEvent(event);
    if (!m_useTextImage && m_overrideText.isEmpty() && event->action())
        m_textLabel->setText(RemoveParenthesis(event->action()->iconText()));
}

// --- builder -----------------------------------------------------------------

void DUV_InterativeAnimatedElementBuilder::polish(QWidget* widget)
{
    auto* element = qobject_cast<DUV_InterativeAnimatedElement*>(widget);
    if (!element)
        return;
    DUV_Localizer* loc = DUV_Localizer::Instance();
    const QString overrideText = loc->GetString(element->property("overrideText").toString());
    const QString image = loc->GetResourcePath(element->property("image").toString());
    if (overrideText.isNull() && image.isNull())
        return;
    int speed = element->property("SpeedPercentage").toInt();
    if (speed == 0)
        speed = 100;
    element->setBaseImagePath(image, !element->property("DisabledCacheMovie").toBool(), speed,
                              element->property("EnabledTextImageTransformation").toBool());
    element->setInteractive(element->property("IsButton").toBool());
    element->setShowLabel(element->property("ShowLabel").toBool());
    element->setUseTextImage(element->property("UseTextImage").toBool());
    element->overWriteActionText(overrideText);
    element->imageLabel()->setScaledContents(element->property("ScaledContent").toBool());

    const QString actionName = element->property("action").toString();
    if (QAction* action = DUV_BuilderFactory::getAction(actionName)) {
        element->setDefaultAction(action);
        DUV_BuilderFactory::setActionUsed(actionName, element);
    }
    if (element->isCheckable())
        QObject::connect(element, &QAbstractButton::toggled, element, &DUV_InterativeAnimatedElement::OnToggle,
                         Qt::UniqueConnection);
    element->setUrl(element->property("url").toString());
    const QString slot = element->property("slot").toString();
    if (!slot.isNull())
        QObject::connect(element, SIGNAL(clicked()), element->window(),
                         QString("%1%2").arg(1).arg(slot).toLatin1().constData(), Qt::UniqueConnection);
    QObject::connect(element, &QAbstractButton::clicked, element, &DUV_InterativeAnimatedElement::OnClicked,
                     Qt::UniqueConnection);
}

QWidget* DUV_InterativeAnimatedElementBuilder::_build(const QDomNode&, const QDomElement& e, QWidget*,
                                                      QWidget* parent, const QString& name, Qt::WindowFlags flags,
                                                      DUV_Style* style)
{
    if (!e.hasAttribute("text") && !e.hasAttribute("image"))
        return nullptr;
    auto* element = new DUV_InterativeAnimatedElement(parent, name.toUtf8().constData(), flags);
    setCommonAttributes(element, e);
    setStyleAttributes(element, style);
    auto flag = [&e](const char* n) { return e.attribute(n) == "true"; };
    const QString actionName = e.attribute("action");
    QAction* action = DUV_BuilderFactory::getAction(actionName);
    element->setCheckable(flag("toggle") || (action && action->isCheckable()));
    element->setAutoRepeat(flag("autorepeat"));
    const int fixedWidth = e.attribute("fixedWidth", "0").toInt();
    const int fixedHeight = e.attribute("fixedHeight", "0").toInt();
    if (fixedWidth != 0)
        element->setFixedWidth(fixedWidth);
    if (fixedHeight != 0)
        element->setFixedHeight(fixedHeight);
    element->setIconSize(element->size());

    element->setProperty("overrideText", e.attribute("text"));
    element->setProperty("image", e.attribute("image"));
    element->setProperty("DisabledCacheMovie", flag("DisabledCacheMovie"));
    element->setProperty("SpeedPercentage", e.attribute("SpeedPercentage", "100").toInt());
    element->setProperty("EnabledTextImageTransformation", flag("EnabledTextImageTransformation"));
    element->setProperty("IsButton", flag("IsButton"));
    element->setProperty("ShowLabel", flag("ShowLabel"));
    element->setProperty("UseTextImage", flag("UseTextImage"));
    element->setProperty("ScaledContent", flag("ScaledContent"));
    element->setProperty("action", actionName);
    element->setProperty("url", e.attribute("url"));
    if (e.hasAttribute("slot"))
        element->setProperty("slot", e.attribute("slot"));
    polish(element);
    return element;
}
