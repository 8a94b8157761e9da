#pragma once
// One clickable line of the start page's lists: an optional 16 x 16 icon and
// a caption cut to the width it may take ("..." marks a cut), underlined
// while the pointer is over it, like a link. Clicked reports its index.

#include "core/strings/UT_String.h"

#include <QAbstractButton>
#include <QFont>

class QHBoxLayout;
class QLabel;
class QPixmap;
class SU_Tutorial;

class SU_FileLabelWidget : public QAbstractButton {
    Q_OBJECT
public:
    explicit SU_FileLabelWidget(QWidget* parent);
    ~SU_FileLabelWidget() override;

    void Initialize(int index, const UT_String& caption, const UT_String& tooltip, const UT_String& statusTip,
                    const QPixmap* icon);
    // The entry's id, caption, tool tip, target (as status tip) and icon.
    void Initialize(const SU_Tutorial& entry);

    int Index() const { return m_index; }
    const UT_String& Caption() const { return m_caption; }
    // The caption as shown, perhaps cut.
    QString ShownText() const;
    QLabel* TextLabel() const { return m_textLabel; }
    QLabel* IconLabel() const { return m_iconLabel; }
    const QFont& NormalFont() const { return m_normalFont; }
    const QFont& HoverFont() const { return m_hoverFont; }

    // The longest start of caption that, with "...", fits into width for
    // the metrics (the caption whole when it fits; "..." alone at worst).
    static QString CutToWidth(const QString& caption, const QFontMetrics& metrics, int width);

signals:
    void Clicked(int id);

public slots:
    void OnLabelClicked(bool b);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_index = 0;
    UT_String m_caption;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QFont m_normalFont;
    QFont m_hoverFont;
    QFont m_pressedFont;
    QHBoxLayout* m_layout = nullptr;
};
