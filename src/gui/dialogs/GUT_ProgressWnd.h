#pragma once
// The GUI's progress windows. GUT_ProgressWnd is the progress dialog handed
// to long operations as a UT_Progress. GUT_AdvancedProgress is a step window
// that lower layers feed through the static UT_ProgressLogger; while it lives
// its GUT_ProgressLoggerImpl is the one installed logger. Both show progress
// by pumping the event loop from inside the operation, so they are modal.

#include "core/base/UT_Progress.h"

#include <QDialog>
#include <QPointer>
#include <QProgressDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class GUT_ProgressWnd : public QProgressDialog, public UT_Progress {
    Q_OBJECT
public:
    GUT_ProgressWnd(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    void SetRange(unsigned lower, unsigned upper, unsigned step) override;
    unsigned GetLower() const override { return m_lower; }
    unsigned GetUpper() const override;
    unsigned GetStep() const override { return m_step; }
    void NextStep() override;
    bool Cancelled() const override { return wasCanceled(); }
    void SetPos(unsigned pos) override;
    unsigned GetPos() const override;
    void PeekAndPump() override;
    void SetMsg(const UT_String& text) override;
    void setCaption(const UT_String& text) override;
    void Show() override;
    void Hide() override;

    // Removes the Cancel button; Escape then does nothing and the close box
    // only hides the window.
    void DisallowCancel();
    bool IsCancellable() const { return m_cancellable; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void setBarValue(int value);

    QProgressBar* m_bar;
    unsigned m_lower = 0;
    unsigned m_step = 1;
    bool m_cancellable = true;
    Qt::WindowStates m_mainWindowState;
};

class GUT_ProgressLoggerImpl : public QObject, public UT_ProgressLogger {
    Q_OBJECT
public:
    GUT_ProgressLoggerImpl() = default;

    void ProcessLogStep(eStepType type, const UT_String& text) override { emit NewStep(type, text.ToQString()); }
    bool ProcessIsCanceled() override { return m_cancelled; }
    void ProcessUpdate() override { emit Update(); }

signals:
    void NewStep(UT_ProgressLogger::eStepType type, QString text);
    void Update();

public slots:
    void UserCancel() { m_cancelled = true; }

private:
    bool m_cancelled = false;
};

// Picture, bold headline, detail line and an optional Cancel button; no
// close, minimise or zoom buttons; 410 x 130.
class GUT_AdvancedProgressWidget : public QDialog {
    Q_OBJECT
public:
    GUT_AdvancedProgressWidget();

    void setMainText(const QString& text);
    void setStepText(const QString& text);
    void setPicture(const QPixmap& picture);
    void setShowCancelBtn(bool show);

    QString mainText() const;
    QString stepText() const;
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void UserCancel();

public slots:
    void OnCancelClick(bool);

protected:
    // Only the operation ends the window: Escape and close requests are ignored.
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* m_mainLabel;
    QLabel* m_stepLabel;
    QLabel* m_pictureLabel;
    QPushButton* m_cancel;
};

class GUT_AdvancedProgress : public QObject, public UT_Progress {
    Q_OBJECT
public:
    explicit GUT_AdvancedProgress(QObject* parent = nullptr);
    // Shows the completion text for 500 ms, then removes the window and
    // uninstalls the logger (also when an exception ends the operation).
    ~GUT_AdvancedProgress() override;

    void Init(const QPixmap& picture, const UT_String& title, const UT_String& mainText,
              const UT_String& completionText, bool cancellable);
    void Show(const QPixmap& picture, const UT_String& title, const UT_String& mainText,
              const UT_String& completionText, bool cancellable);
    void SetCancelMessage(const UT_String& headline, const UT_String& detail);
    // Empty: the window goes as soon as the operation ends.
    void SetCompletionText(const UT_String& text) { m_completionText = text; }

    void SetRange(unsigned, unsigned, unsigned) override {}
    unsigned GetLower() const override { return 0; }
    unsigned GetUpper() const override { return 0; }
    unsigned GetStep() const override { return 0; }
    void NextStep() override;
    bool Cancelled() const override { return UT_ProgressLogger::Canceled(); }
    void SetPos(unsigned) override {}
    unsigned GetPos() const override { return 0; }
    void PeekAndPump() override;
    void SetMsg(const UT_String&) override {}
    void setCaption(const UT_String&) override {}
    void Show() override;
    void Hide() override;

    GUT_AdvancedProgressWidget* Window() const { return m_window; }
    bool IsCancelled() const { return m_cancelled; }

protected slots:
    void OnNextStep(UT_ProgressLogger::eStepType type, QString text);
    void Update();
    void UserCancel();

private:
    UT_String m_completionText;
    GUT_AdvancedProgressWidget* m_window = nullptr;
    bool m_cancelled = false;
    UT_String m_cancelHeadline;
    UT_String m_cancelDetail;
};
