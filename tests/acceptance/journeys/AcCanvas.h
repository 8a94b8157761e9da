#pragma once
// The drawing view of a new project as the canvas journeys use it: tools
// chosen by their buttons in the drawing tool palette, points given inside
// the view, shots of the view, ink (the new project's pen and paint colour)
// looked for in them.
#include "acceptance/journeys/AcJourneys.h"

#include <QHash>

// The ink of the canvas journeys: "Colour 17" of a new project's palette,
// which they choose in the Colour Palette panel as a user does (the pen
// takes the colour chosen there).
inline const QColor kAcInk(158, 11, 14);
// The row of that colour in the panel's list.
inline constexpr int kAcInkRow = 16;

// Shows the Colour Palette panel (its tab, or Window > Colour Palette) and
// chooses the colour at a row of its list as a user does: a click in the
// list, Home, then the Down key to the row. True when the list was found;
// opened tells whether the Window menu had to show the panel.
bool AcChooseColourRow(AcSession& s, int row, bool* opened = nullptr);

// Chooses the ink ("Colour 17") as the pen's colour in the Colour Palette
// panel, as a user does, and closes the panel again when the Window menu had
// to show it (the views get their room back). True when the panel was found.
bool AcChooseInk(AcSession& s);

// Whether a pixel shows the ink (as drawn, give or take the back ends'
// rounding and smoothing).
bool AcIsInk(QRgb c);
// How many pixels of ink lie within radius of p (a square).
int AcInkCount(const QImage& shot, QPoint p, int radius = 4);
inline bool AcInked(const QImage& shot, QPoint p, int radius = 4) { return AcInkCount(shot, p, radius) > 0; }
// True when a horizontal stroke through p is broken near p: some column
// within reach of p has no ink within 4 pixels of p's row.
bool AcGapNear(const QImage& shot, QPoint p, int reach = 8);
// How many pixels within radius of p are reddish: ink, or ink washed
// lighter (as a piece the scissor holds is shown).
int AcReddishCount(const QImage& shot, QPoint p, int radius = 4);
// The box of every ink pixel of the area (the whole shot when empty).
QRect AcInkBox(const QImage& shot, QRect area = QRect());

class AcCanvas {
public:
    // Starts the program with a new project and finds its drawing view.
    // args: the program's command line.
    explicit AcCanvas(AcSession& s, const QRegularExpression& window = AcProjectTitle("Untitled"),
                      const QStringList& args = {});
    bool IsValid() const { return m_view.IsValid(); }
    AcSession& Session() { return m_s; }
    QRect Rect() const { return m_view.rect; }
    // A point of the view (its own coordinates) on the screen.
    QPoint At(QPoint local) const { return m_view.rect.topLeft() + local; }
    QList<QPoint> At(const QList<QPoint>& local) const;

    // Clicks the palette's button named after the tool ("Brush Tool").
    void Tool(const QString& name);
    void Drag(const QList<QPoint>& local, int steps = 8) { m_s.Drag(At(local), steps); }
    void Click(QPoint local) { m_s.Click(At(local)); }
    // The view once it is still, kept as an artefact when named.
    QImage Look(const QString& name = QString());
    // The view once it differs from before and is still.
    QImage LookChanged(const QImage& before, const QString& name, int ms = 10000);
    // The view once it shows `expected` (an undo or redo may reach the view
    // in more than one paint on a busy machine), or as it is after `ms`.
    QImage LookAs(const QImage& expected, const QString& name, int ms = 10000);
    // Next frame by its key, the view there, previous frame by its key.
    QImage NextFrameAndBack(const QString& name);

private:
    AcSession& m_s;
    AcNode m_view;
    QHash<QString, AcNode> m_buttons;
};
