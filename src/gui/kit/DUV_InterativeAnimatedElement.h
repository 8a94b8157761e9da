#pragma once
// A tool button whose face is an animated image with an optional line of text
// under it. Each state (normal, on, disabled, over, down, press, release and
// the "on" variants of over and down) has its own movie found from one base
// path by a suffix; a state without a file gets an image generated from
// another state. Hover and press movies may play to the end of their loop
// before the element switches back.

#include "gui/kit/DUV_BuilderFactory.h"

#include <QFlags>
#include <QMovie>
#include <QPixmap>
#include <QToolButton>

#include <map>

class QLabel;
class DUV_InterativeAnimatedElement;

// A movie that reports the end of each loop.
class DUV_Animation : public QMovie {
    Q_OBJECT
public:
    DUV_Animation(QObject* parent, const QString& fileName, bool cacheAll, bool replaceAfterLoop, int speedPercent);
    DUV_Animation(QIODevice* device, const QByteArray& format, QObject* parent, bool cacheAll,
                  bool replaceAfterLoop, int speedPercent);

    // A movie that the element may show: valid, and not an MNG (played here
    // only where an image plug-in happens to read it; treated as absent).
    bool isUsable() const { return isValid() && !m_refused; }
    bool isRunning() const;
    void ConnectTo(DUV_InterativeAnimatedElement* target);
    void Disconnect();
    void stopOnNextLoop();
    bool replaceAfterLoop() const { return m_replaceAfterLoop; }
    bool stopRequested() const { return m_stopRequested; }
    int lastFrame() const { return m_lastFrame; }

signals:
    void LoopFinished();
    void NeedsReplacement();

public slots:
    void OnFrameChanged(int frame);

private:
    void Setup(bool cacheAll, int speedPercent);

    bool m_replaceAfterLoop;
    bool m_refused = false;
    int m_lastFrame = 0;
    bool m_stopRequested = false;
};

class DUV_InterativeAnimatedElement : public QToolButton {
    Q_OBJECT
public:
    enum ElementStateFlag {
        Normal = 0,
        On = 1,
        Disabled = 2,
        MouseOver = 4,
        MouseDown = 8,
        MousePress = 16,
        MouseRelease = 32,
    };
    Q_DECLARE_FLAGS(ElementState, ElementStateFlag)

    using Generator = QPixmap (DUV_InterativeAnimatedElement::*)(const QPixmap&) const;
    struct StateInfo {
        QString name;
        QString suffix;
        unsigned priority = 0;
        bool replaceAfterLoop = false;
        DUV_Animation* animation = nullptr;
        QPixmap textImage;
        Generator generator = nullptr;
        int source = 0;
    };

    DUV_InterativeAnimatedElement(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~DUV_InterativeAnimatedElement() override;

    void setBaseImagePath(const QString& path, bool cacheAll, int speedPercent, bool generateTextImages);
    void setShowLabel(bool show);
    void setUseTextImage(bool use);
    void overWriteActionText(const QString& text);
    static QString RemoveParenthesis(const QString& text);
    bool haveValidAnimationFor(int state) const;
    bool haveValidTextImageFor(int state) const;
    int selectPriorityElementState();
    void ChangeCurrentAnimation(int state);

    // The state generators (each returns a pixmap of the source's size).
    QPixmap generateNormalOnImage(const QPixmap& source) const;
    QPixmap generateDisabledImage(const QPixmap& source) const;
    QPixmap generateMouseOverImage(const QPixmap& source) const;
    QPixmap generateMouseDownImage(const QPixmap& source) const;

    // Read access for the dialog loader and the tests.
    DUV_Animation* currentAnimation() const { return m_current; }
    DUV_Animation* animationFor(int state) const;
    QPixmap textImageFor(int state) const;
    QLabel* imageLabel() const { return m_imageLabel; }
    QLabel* textLabel() const { return m_textLabel; }
    ElementState persistentState() const { return m_persistent; }
    ElementState transientState() const { return m_transient; }
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool on) { m_interactive = on; }
    QString overrideText() const { return m_overrideText; }
    bool useTextImage() const { return m_useTextImage; }
    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    // Only valid http and https addresses are handed to the desktop.
    static bool IsOpenableUrl(const QString& url);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void OnCurrentMovieLoopFinished();
    void OnCurrentMovieNeedsReplacement();
    void OnToggle(bool on);
    void OnClicked(bool checked);
    void ReselectCurrentMovie();
    void ReselectCurrentMovieOnNextLoop();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    void ScheduleReselect();
    QPixmap ShrinkImage(const QPixmap& source) const;

    QLabel* m_imageLabel;
    QLabel* m_textLabel;
    ElementState m_persistent;
    ElementState m_transient;
    std::map<int, StateInfo> m_states;
    std::map<int, int> m_selectionCache;
    bool m_interactive = false;
    DUV_Animation* m_current = nullptr;
    QString m_overrideText;
    bool m_useTextImage = false;
    QString m_url;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DUV_InterativeAnimatedElement::ElementState)

class DUV_InterativeAnimatedElementBuilder : public DUV_WidgetBuilder {
public:
    void polish(QWidget* widget) override;

protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags flags, DUV_Style* style) override;
};
