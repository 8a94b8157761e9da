#pragma once
// The about box: the product's picture, the template author's name and
// company, the product name, the build number and a notice, with Credits and
// Close. Credits opens a popup over the box in which the credits strip
// scrolls upwards over a background and can be dragged.

#include <QDialog>
#include <QPixmap>
#include <QRect>

class QImage;
class QLabel;
class QTimer;
class SU_CreditsPopup;

class SU_AboutDlg : public QDialog {
    Q_OBJECT
public:
    SU_AboutDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                Qt::WindowFlags flags = Qt::WindowFlags());
    ~SU_AboutDlg() override;

    // Frames the picture when it is 500 pixels wide or more, else centres it
    // vertically without a frame.
    static void SetUpPictureLabel(QLabel* label, const QImage& picture);
    // The rich text of a name: at most 100 characters (longer ones keep 99),
    // escaped, in bold.
    static QString NameText(const QString& name);
    // "5.0.13834".
    static QString BuildNumber();

    SU_CreditsPopup* CreditsPopup() const { return m_credits; }

public slots:
    void credits();

private:
    SU_CreditsPopup* m_credits = nullptr;
};

class SU_CreditsPopup : public QWidget {
    Q_OBJECT
public:
    // timer drives the scrolling; without one the popup makes its own. A
    // given timer is connected and set to 25 ms but started by its owner.
    explicit SU_CreditsPopup(QWidget* parent, QTimer* timer = nullptr);
    ~SU_CreditsPopup() override;

    void Popup();

    int Offset() const { return m_offset; }
    int Step() const { return m_step; }
    int StripX() const { return m_stripX; }
    QRect ClipRect() const { return m_clip; }
    bool Held() const { return m_held; }
    const QPixmap& Strip() const { return m_strip; }
    const QPixmap& Background() const { return m_background; }
    QTimer* Timer() const { return m_timer; }

public slots:
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Wrap();

    QPixmap m_strip;
    QPixmap m_background;
    int m_offset = 0;
    int m_step = 1;
    QRect m_clip;
    int m_stripX = 0;
    bool m_held = false;
    int m_lastY = 0;
    QTimer* m_timer = nullptr;
};
