#pragma once
// The grid headers' style: everything goes to the grid's own style except
// whole header sections, which are composed here, and, on the element header,
// section labels, painted as the element's kind icon, its name ("Annotation-"
// before a note element's name) and a mark when the element has a note.

#include <QPixmap>
#include <QProxyStyle>

#include <map>

class DS_DopeSheetGridItem;

class DS_DopeSheetGridHeaderStyle : public QProxyStyle {
    Q_OBJECT
public:
    // item answers which element a section shows; it is not owned.
    DS_DopeSheetGridHeaderStyle(QWidget* header, const DS_DopeSheetGridItem* item);

    // Installs this style on the header; labels true paints element labels.
    void applyStyle(bool labels);
    void SetItem(const DS_DopeSheetGridItem* item) { m_item = item; }
    int GetAnnotationIconWidth() const { return m_annotation.width(); }
    QPixmap GetPixmap(int kind, bool note) const;
    // The text of a section label; empty when the section shows no element.
    QString LabelText(int column) const;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    QPixmap m_annotation;
    std::map<int, QPixmap> m_icons;
    std::map<int, QPixmap> m_noteIcons;
    bool m_labels = false;
    QWidget* m_header;
    const DS_DopeSheetGridItem* m_item;
};
