#pragma once
// The axes of the function-curve graph: tick marks, numeric labels and axis
// titles, laid over the graph (which keeps their margins free). It copies the
// graph's matrices; where ticks and labels go is computed by the pure
// functions below, so they can be checked without painting.

#include "core/geometry/VS_Matrix.h"
#include "core/strings/UT_String.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QPainter;
class QFontMetrics;

// One tick of an axis: its device position along the axis (y for the value
// axis, x for the frame axis), whether it is major (labelled), the world value
// it stands for and its label.
struct CRulerTick {
    int position = 0;
    bool major = false;
    double value = 0.0;
    QString label;
};

// The label of a major value tick: v rounded half away from zero, followed by
// the negative or positive sign label when those are on (0 stays bare).
QString RulerValueLabel(double v, bool signLabels, const QString& negative, const QString& positive);
// The label of a frame tick: frames are shown one-based.
QString RulerFrameLabel(double frame);

// Ticks of the value axis over the widget rectangle rect, through the
// graph's matrices. Nothing for a step of 0.
std::vector<CRulerTick> ComputeVerticalTicks(const VS_Matrix& deviceToWorld, const VS_Matrix& worldToDevice,
                                             const QRect& rect, const QRect& area, double step, double offset,
                                             bool signLabels, const QString& negative, const QString& positive);
// Ticks of the frame axis.
std::vector<CRulerTick> ComputeHorizontalTicks(const VS_Matrix& deviceToWorld, const VS_Matrix& worldToDevice,
                                               const QRect& rect, const QRect& area, double step);

class CRuler : public QWidget {
    Q_OBJECT
public:
    enum eAxisDirection { kVertical = 0, kHorizontal = 1, kBoth = 2 };

    CRuler(eAxisDirection direction, QWidget* parent, const char* name = nullptr);

    void SetMatrices(const VS_Matrix& deviceToWorld, const VS_Matrix& worldToDevice);
    VS_Vector DtoW(double x, double y) const;
    VS_Vector WtoD(double x, double y) const;
    void SetStep(eAxisDirection direction, double step);
    void SetPegOffset(eAxisDirection direction, double offset);
    void SetText(eAxisDirection direction, const UT_String& title);
    void SetNegPosLabel(eAxisDirection direction, bool on, const UT_String& negative, const UT_String& positive);
    virtual void InitArea();

    eAxisDirection GetDirection() const { return m_direction; }
    double GetStep(eAxisDirection d) const { return value(m_step, d); }
    double GetPegOffset(eAxisDirection d) const { return value(m_offset, d); }
    UT_String GetText(eAxisDirection d) const;
    const QRect& GetArea() const { return m_area; }
    const QFont& GetTitleFont() const { return m_titleFont; }
    const QFont& GetTickFont() const { return m_tickFont; }
    // Width of the vertical title's column, measured at the last paint.
    int GetTitleWidth() const { return m_titleWidth; }
    int GetTitleHeight() const { return m_titleHeight; }

    // The ticks this ruler draws now.
    std::vector<CRulerTick> VerticalTicks() const;
    std::vector<CRulerTick> HorizontalTicks() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <class T>
    static T value(const std::map<int, T>& m, eAxisDirection d)
    {
        auto it = m.find(d);
        return it == m.end() ? T() : it->second;
    }
    template <class F>
    void forEach(eAxisDirection d, F f)
    {
        if (d == kBoth) {
            f(kVertical);
            f(kHorizontal);
        } else {
            f(d);
        }
    }
    QColor background() const;
    void drawVerticalTitle(QPainter& p, const QRect& rect);
    void drawHorizontalTitle(QPainter& p, const QRect& rect);
    void drawVerticalTicks(QPainter& p, const QRect& rect);
    void drawHorizontalTicks(QPainter& p, const QRect& rect);

    eAxisDirection m_direction;
    std::map<int, bool> m_signLabels;
    std::map<int, double> m_step;
    std::map<int, double> m_offset;
    QRect m_area;
    std::map<int, UT_String> m_title;
    std::map<int, UT_String> m_negative;
    std::map<int, UT_String> m_positive;
    VS_Matrix m_deviceToWorld;
    VS_Matrix m_worldToDevice;
    QFont m_titleFont;
    QFont m_tickFont;
    bool m_titlePending = true;
    int m_titleHeight = 0;
    int m_titleWidth = 0;
};
