#pragma once
// A grid written in XML ("layout" of "row"s of "col"s) parsed into a grid
// layout on a container; cells hold kit widgets, spacers or nested layouts,
// with spans, alignment, fixed or stretching rows and columns.

#include <QDomNode>
#include <QVector>

class QGridLayout;
class QWidget;

class DUV_Layout {
public:
    // Installs a grid on the container, or nests one into its existing layout.
    DUV_Layout(QWidget* owner, QWidget* container);
    virtual ~DUV_Layout();
    DUV_Layout(const DUV_Layout&) = delete;
    DUV_Layout& operator=(const DUV_Layout&) = delete;

    bool parse(const QDomNode& node);
    bool parse(const QDomNode& node, int firstRow, int lastRow, int firstCol, int lastCol, Qt::Alignment alignment);
    void getNextEmptyCel(int row, int& column) const;
    void setUsedCels(int firstRow, int lastRow, int firstCol, int lastCol);

    QGridLayout* grid() const { return m_grid; }

private:
    QWidget* m_owner;
    QWidget* m_container;
    QGridLayout* m_grid;
    QVector<QVector<int>> m_used;
};
