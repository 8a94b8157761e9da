#include "gui/dialogs/UI_WindowState.h"

#include "core/store/DB_Exception.h"
#include "gui/commands/GUT_CommandRouter.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

int clampToInt(long long v)
{
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

bool onScreen(const QPoint& p)
{
    return QGuiApplication::screenAt(p) != nullptr;
}

QWidget* targetOf(QWidget* widget)
{
    return UI_WindowState::IsMDIWindow(widget) ? widget->parentWidget() : widget;
}

} // namespace

UI_WindowState::WindowInfo_t::WindowInfo_t()
    : rect(QPoint(0, 0), QPoint(-1, -1))
    , splitterSizes(4, 0)
{
}

UI_WindowState* UI_WindowState::Get()
{
    static std::unique_ptr<UI_WindowState> service(new UI_WindowState);
    return service.get();
}

bool UI_WindowState::IsMDIWindow(const QWidget* widget)
{
    if (!widget)
        return false;
    const auto* frame = qobject_cast<const QMdiSubWindow*>(widget->parentWidget());
    return frame && frame->widget() == widget && frame->mdiArea();
}

QRect UI_WindowState::ReferenceRect(const QWidget* widget)
{
    if (!widget)
        return QRect();
    if (widget->isWindow() || !widget->parentWidget()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }
    return QRect(QPoint(0, 0), widget->parentWidget()->size());
}

void UI_WindowState::RelativePosFromAbsolutePos(int& x, int& y, int& w, int& h, const QRect& ref)
{
    const long long W = ref.width(), H = ref.height();
    if (W <= 0 || H <= 0)
        return;
    x = clampToInt((static_cast<long long>(x) - ref.left()) * 100 / W);
    y = clampToInt((static_cast<long long>(y) - ref.top()) * 100 / H);
    w = clampToInt(static_cast<long long>(w) * 100 / W);
    h = clampToInt(static_cast<long long>(h) * 100 / H);
}

void UI_WindowState::AbsolutePosFromRelativePos(int& x, int& y, int& w, int& h, const QRect& ref)
{
    const long long W = ref.width(), H = ref.height();
    if (W <= 0 || H <= 0)
        return;
    x = clampToInt(W * x / 100 + ref.left());
    y = clampToInt(H * y / 100 + ref.top());
    w = clampToInt(W * w / 100);
    h = clampToInt(H * h / 100);
}

void UI_WindowState::EnsureWidgetIsVisible(const QWidget* widget, int& x, int& y, int& w, int& h, int defX,
                                           int defY, int defW, int defH)
{
    if (!widget)
        return;
    if (widget->isWindow()) {
        if (!onScreen(QPoint(x, y))) {
            x = defX;
            y = defY;
        }
        if (onScreen(QPoint(clampToInt(0LL + x + w), clampToInt(0LL + y + h))))
            return;
        w = defW;
        h = defH;
        if (onScreen(QPoint(clampToInt(0LL + x + w), clampToInt(0LL + y + h))))
            return;
        x = defX;
        y = defY;
        return;
    }
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return;
    const int pw = parent->width(), ph = parent->height();
    if (x < 0 || y < 22 || x > pw || y > ph) {
        x = defX;
        y = defY;
    }
    auto fits = [&] { return 0LL + x + w <= pw && 0LL + y + h <= ph; };
    if (fits())
        return;
    w = defW;
    h = defH;
    if (fits())
        return;
    x = defX;
    y = defY;
}

void UI_WindowState::SaveState(WindowInfo_t& info, QWidget* widget, bool relative)
{
    if (!widget)
        return;
    if (GUT_NullTarget::RespondsToSlot(widget, "1SaveState()"))
        GUT_NullTarget::PerformSlot(widget, "1SaveState()");

    QWidget* measured = targetOf(widget);
    const bool maximised = measured->isMaximized();
    int x, y, w, h;
    if (maximised && measured->isWindow()) {
        // A maximised window is recorded by its normal placement: the
        // geometry it returns to, with the frame's offset of today.
        const QRect normal = measured->normalGeometry();
        const QPoint frameOffset = measured->geometry().topLeft() - measured->frameGeometry().topLeft();
        x = normal.x() - frameOffset.x();
        y = normal.y() - frameOffset.y();
        w = normal.width();
        h = normal.height();
    } else {
        if (maximised)
            measured->showNormal();
        x = measured->frameGeometry().left();
        y = measured->frameGeometry().top();
        w = measured->geometry().width();
        h = measured->geometry().height();
    }

    if (relative)
        RelativePosFromAbsolutePos(x, y, w, h, ReferenceRect(measured));
    info.relative = relative;
    info.rect = QRect(x, y, w, h);

    if (measured->isHidden())
        info.visibility = kHidden;
    else if (measured->isMinimized())
        info.visibility = kMinimized;
    else if (maximised)
        info.visibility = kMaximized;
    else
        info.visibility = kNormal;

    if (maximised && !measured->isMaximized()) {
        if (measured->isHidden())
            measured->setWindowState(measured->windowState() | Qt::WindowMaximized);
        else
            measured->showMaximized();
    }
}

void UI_WindowState::SaveSplitterSizes(WindowInfo_t& info, QWidget* widget)
{
    if (!widget)
        return;
    size_t i = 0;
    for (QSplitter* splitter : widget->findChildren<QSplitter*>()) {
        for (int size : splitter->sizes()) {
            if (i < info.splitterSizes.size())
                info.splitterSizes[i] = size;
            ++i;
        }
    }
}

void UI_WindowState::LoadSplitterSizes(const WindowInfo_t& info, QWidget* widget, std::vector<int> defaults,
                                       bool useDefaults)
{
    if (!widget)
        return;
    size_t i = 0;
    for (QSplitter* splitter : widget->findChildren<QSplitter*>()) {
        QList<int> sizes;
        for (int pane = 0; pane < splitter->count(); ++pane, ++i) {
            if (!useDefaults && i < info.splitterSizes.size())
                sizes << info.splitterSizes[i];
            else if (i < defaults.size())
                sizes << defaults[i];
        }
        if (sizes.isEmpty())
            continue;
        if (sizes.last() == -1) {
            const int full = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
            sizes[sizes.indexOf(-1)] = full;
        }
        splitter->setSizes(sizes);
    }
}

void UI_WindowState::LoadGeometry(const WindowInfo_t& info, QWidget* widget, int defX, int defY, int defW,
                                  int defH, bool)
{
    if (!widget)
        return;
    QWidget* target = targetOf(widget);
    const QRect ref = ReferenceRect(target);
    int x = info.rect.left(), y = info.rect.top(), w = info.rect.width(), h = info.rect.height();
    if (info.relative)
        AbsolutePosFromRelativePos(x, y, w, h, ref);
    AbsolutePosFromRelativePos(defX, defY, defW, defH, ref);
    EnsureWidgetIsVisible(target, x, y, w, h, defX, defY, defW, defH);

    if (target->isWindow()) {
        // Nothing of the placement is to be seen.
        target->hide();
        target->setWindowState(target->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized |
                                                          Qt::WindowFullScreen));
        target->resize(1, 1);
        target->move(-1000, -1000);
        target->hide();
    }
    target->move(0, 0);
    target->resize(std::max(0, w), std::max(0, h));
    target->move(x, y);
    if (target != widget)
        target->hide();
}

void UI_WindowState::LoadVisibility(const WindowInfo_t& info, QWidget* widget, Visibility_t visibility,
                                    bool forceVisibility)
{
    if (!widget)
        return;
    QWidget* target = targetOf(widget);
    const int v = forceVisibility ? int(visibility) : info.visibility;
    switch (v) {
    case kHidden: target->hide(); break;
    case kMinimized: target->showMinimized(); break;
    case kNormal: target->showNormal(); break;
    case kMaximized: target->showMaximized(); break;
    default: break;
    }
}

void UI_WindowState::LoadState(const WindowInfo_t& info, QWidget* widget, int defX, int defY, int defW, int defH,
                               Visibility_t visibility, bool forceVisibility)
{
    if (!widget)
        return;
    LoadGeometry(info, widget, defX, defY, defW, defH, forceVisibility);
    LoadVisibility(info, widget, visibility, forceVisibility);
    if (GUT_NullTarget::RespondsToSlot(widget, "1RestoreState(bool)"))
        GUT_NullTarget::PerformSlotWithArg(widget, "1RestoreState(bool)", forceVisibility);
}

QDataStream& operator<<(QDataStream& stream, const UI_WindowState::WindowInfo_t& info)
{
    stream << qint32(info.windowId) << info.rect << info.relative << qint32(info.visibility)
           << qint32(info.splitterSizes.size());
    for (int size : info.splitterSizes)
        stream << qint32(size);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, UI_WindowState::WindowInfo_t& info)
{
    auto check = [&stream](const char* field) {
        if (stream.status() != QDataStream::Ok)
            throw DB_Exception((std::string("window record: cannot read the ") + field).c_str());
    };
    auto refuse = [&stream](const char* why) {
        stream.setStatus(QDataStream::ReadCorruptData);
        throw DB_Exception(why);
    };

    UI_WindowState::WindowInfo_t read;
    qint32 id = 0, visibility = 0, count = 0;
    stream >> id;
    check("window id");
    stream >> read.rect;
    check("rectangle");
    stream >> read.relative;
    check("relative flag");
    stream >> visibility;
    check("visibility");
    stream >> count;
    check("splitter count");
    if (count < 0)
        refuse("window record: negative splitter count");
    if (count > kMaxSplitterSizes)
        refuse("window record: splitter count too large");
    if (QIODevice* device = stream.device(); device && !device->isSequential() &&
                                             device->bytesAvailable() < qint64(count) * 4)
        refuse("window record: splitter count beyond the end of the record");
    read.splitterSizes.assign(size_t(count), 0);
    for (qint32 i = 0; i < count; ++i) {
        qint32 size = 0;
        stream >> size;
        check("splitter sizes");
        read.splitterSizes[size_t(i)] = size;
    }
    read.windowId = id;
    read.visibility = visibility;
    info = std::move(read);
    return stream;
}
