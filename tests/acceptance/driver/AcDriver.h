#pragma once
// The acceptance driver: the real program on a display of its own, driven
// only through real input and read only as a user reads it.
//
// One AcSession per journey: it starts Xvfb on a free display, openbox, a
// session bus with the accessibility bus, then the program (the test build's
// own vzstudio) with a fresh HOME and XDG folders. Input goes through XTest
// (clicks, drags with intermediate moves, keys, typed text); results come
// from screenshots of the screen, the windows the window manager lists, the
// accessibility tree (names, roles, enabled states, extents, texts) and the
// disk. Nothing calls into the program.
//
// Artefacts: build/<test>/acceptance/<journey>/ holds every kept screenshot
// and the program's log; a journey that passes keeps only its end shot.
#include "support/RunQueueClock.h"

#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class AcX11;
class AcAccessibility;

// The canvas back end of a run: the program's renderer preference.
enum class AcBackend { OpenGL, QPainter };
const char* AcBackendName(AcBackend backend);

// A window the window manager lists.
struct AcWindow {
    unsigned long id = 0;
    QString title;
    QRect rect;   // the client area, in screen coordinates
    qint64 pid = 0;
    bool dialog = false;  // a dialog or message box (its window type or owner)
    bool IsValid() const { return id != 0; }
};

// One object of the program's accessibility tree, as read when found.
struct AcNode {
    QString bus, path;
    QString name, role, description;
    QRect rect;            // on the screen
    quint64 states = 0;    // the accessibility state bits
    bool IsValid() const { return !path.isEmpty(); }
    bool Enabled() const;  // enabled and sensitive
    bool Showing() const;
    bool Focused() const;
    bool Checked() const;
    QPoint Centre() const { return rect.center(); }
};

// What to look for in the accessibility tree. Empty fields match anything;
// names match exactly unless a pattern is given.
struct AcQuery {
    QString role;
    QString name;
    QRegularExpression pattern;
    bool showingOnly = true;
    static AcQuery Role(const QString& role, const QString& name = QString())
    {
        AcQuery q;
        q.role = role;
        q.name = name;
        return q;
    }
    static AcQuery Match(const QString& role, const QString& regex)
    {
        AcQuery q;
        q.role = role;
        q.pattern = QRegularExpression(regex);
        return q;
    }
};

class AcSession;

// The session's own time: the run-queue clock of the program, its display
// server, window manager and session bus (see support/RunQueueClock.h).
class AcSessionClock : public vztest::RunQueueClock {
public:
    explicit AcSessionClock(const AcSession& session);
};

class AcSession {
public:
    // name: the journey's name, used for its artefact folder.
    AcSession(AcBackend backend, const QString& name, QSize screen = QSize(1920, 1080));
    ~AcSession();
    AcSession(const AcSession&) = delete;
    AcSession& operator=(const AcSession&) = delete;

    AcBackend Backend() const { return m_backend; }
    QString Home() const;               // the program's HOME
    // A folder outside HOME that every user can read (and only this
    // process's user write): for files an unprivileged run must not change.
    QString Shared() const;
    QString ArtefactFolder() const { return m_artefacts; }
    QString Display() const { return m_display; }
    // The environment the program runs in (its display, HOME and XDG
    // folders): for other programs a journey starts beside it.
    QProcessEnvironment Environment() const { return BaseEnvironment(); }
    // The address of the program's session bus (for a service a journey
    // starts on it, a secret store say).
    QString BusAddress() const { return m_busAddress; }

    // ---- the program
    // Writes one integer preference into the program's store before it starts.
    void SeedPreference(const QString& group, const QString& key, int value);
    void SeedPreference(const QString& group, const QString& key, const QString& value);
    // Puts a recording opener first on the program's PATH before it starts:
    // what the program hands the desktop to open (pages, files) is written
    // one a line to the returned file instead of opening.
    QString RecordOpenedUrls();
    // Starts the program with these arguments; unprivileged: as the user
    // "nobody" (HOME handed over to it), for journeys about permissions.
    void Start(const QStringList& args = {}, bool unprivileged = false);
    bool Running() const;
    // The program's and the display server's processes (0 when not running).
    qint64 ProgramPid() const;
    qint64 DisplayPid() const;
    QList<qint64> SessionPids() const; // the program, X server, window manager and bus
    // Waits for the program to end; false when it still runs after ms.
    bool WaitExit(int ms = 30000);
    int ExitCode() const;
    QString Log() const;                // what the program printed so far
    // The program's main window (title starting "Vorl Zask Studio").
    AcWindow MainWindow(int ms = 60000);

    // ---- waiting
    // Polls until ready() holds; false (and a test failure naming what) when
    // it does not within ms.
    bool WaitFor(const std::function<bool()>& ready, int ms, const QString& what);
    // Waits until the screen (or the area) stops changing: quiet shots
    // 100 ms apart all alike (more for what may pause a while, as playback
    // over a held drawing does).
    void WaitStill(QRect area = QRect(), int ms = 10000, int quiet = 2);
    // A round trip through the program's event loop (its accessibility
    // bridge answers on the loop's thread): what was sent before it has been
    // read, and what that asked for is at most one pass away.
    void Sync();

    // ---- windows
    QList<AcWindow> Windows() const;
    AcWindow FindWindow(const QRegularExpression& title) const;
    AcWindow WaitWindow(const QRegularExpression& title, int ms = 30000);
    // The first dialog window (a message box, say) that shows.
    AcWindow WaitDialog(int ms = 30000);
    bool WaitNoWindow(const QRegularExpression& title, int ms = 30000);
    AcWindow ActiveWindow() const;
    void Activate(const AcWindow& window);

    // ---- accessibility
    QList<AcNode> FindAll(const AcQuery& query, const AcNode& within = AcNode());
    AcNode Find(const AcQuery& query, const AcNode& within = AcNode());
    // Waits for the first match; an invalid node (and a failure) when none.
    AcNode WaitNode(const AcQuery& query, int ms = 20000, const AcNode& within = AcNode());
    AcNode Refresh(const AcNode& node);     // its current states and extents
    QString Text(const AcNode& node);       // the text of an editable or label
    QList<AcNode> Children(const AcNode& node);

    // ---- input (XTest)
    void MoveTo(QPoint p);
    void Click(QPoint p, int button = 1);
    void Click(const AcNode& node) { Click(node.Centre()); }
    void DoubleClick(QPoint p);
    // Presses at the first point, moves through every point with steps
    // intermediate moves between each two, releases at the last. With
    // releaseWhen, the pointer rests at the last point (moving a pixel to
    // and fro, as a hand does) until releaseWhen holds or releaseWaitMs
    // passed, as a user holds a drag over a target until it shows it takes it.
    void Drag(const QList<QPoint>& path, int steps = 8, int button = 1,
              const std::function<bool()>& releaseWhen = {}, int releaseWaitMs = 0);
    // A key with modifiers: "ctrl+s", "alt+F4", "Return", "ctrl+shift+z".
    void Key(const QString& combo);
    void Type(const QString& text);

    // ---- menus
    // Opens the menu bar's menus along the path and returns the last item
    // (left open); Choose clicks it and waits until the menus have gone.
    AcNode MenuItem(const QStringList& path);
    void Choose(const QStringList& path);
    void CloseMenus();
    bool MenuShowing();

    // ---- message boxes
    // The next message box the program shows (a dialog titled with the
    // product's name; progress windows pass by) and its text as a screen
    // reader reads it (empty for an unprivileged run).
    struct Message {
        AcWindow window;
        QString text;
        bool IsValid() const { return window.IsValid(); }
    };
    Message WaitMessage(int ms = 60000);

    // ---- screenshots
    QImage Shot(QRect area = QRect()) const;
    // Shoots and keeps the shot as an artefact <name>.png.
    QImage Keep(const QString& name, QRect area = QRect());

private:
    // One preference in the store's typed form ("int", "string").
    void SeedTyped(const QString& group, const QString& key, const QString& type, const QJsonValue& value);
    void StartDisplay(QSize screen);
    void StartWindowManager();
    void StartBus();
    void StopAll();
    QProcessEnvironment BaseEnvironment() const;
    AcAccessibility& A11y();

    AcBackend m_backend;
    QString m_name;
    QString m_artefacts;
    QTemporaryDir m_root;
    QString m_display;
    QString m_openerFolder; // the recording opener's folder, when asked for
    bool m_unprivileged = false;
    QProcess m_xvfb, m_wm, m_bus, m_program;
    QString m_busAddress;
    std::unique_ptr<AcX11> m_x;
    std::unique_ptr<AcAccessibility> m_a11y;
};

// The two back ends, for journeys run as a table over them.
inline QList<AcBackend> AcBackends() { return {AcBackend::OpenGL, AcBackend::QPainter}; }

// The running test's name with its parameter, usable as a folder name.
QString AcTestName();
