#pragma once
// The product's private temporary folder, and the instance files through which
// copies of the program running at the same time see each other.

#include "core/strings/UT_String.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class QTimer;

// The folder under which caches, instance files and unzipped projects live:
// core configuration string 2, a per-user folder under the user's cache folder
// (never a shared, predictable one), created 0700 and refused when it is a
// symbolic link or belongs to another user.
class UT_TempFolder {
public:
    // The folder, ending with "/", created and made private on the way; an
    // empty string when it cannot be made private.
    static UT_String Get();
    // The configured path without creating or checking anything.
    static UT_String GetConfigured();
    // Creates the folder (missing parents included) with mode 0700. An existing
    // folder must be a real folder owned by the effective user; its mode is
    // narrowed to 0700. False when the folder cannot be used.
    static bool MakePrivate(const UT_String& path);
    // Points the program at another folder (tests); an empty text restores the
    // configured one.
    static void SetOverride(const UT_String& folder);
};

class UT_MultipleInstancesUtil : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // An instance file older than this belongs to a copy that is gone.
    static constexpr qint64 kLifeSeconds = 600;
    static constexpr int kRefreshMs = 300000;

    // The process's instance, created on first use; creating it writes this
    // copy's instance file and starts its refresh timer.
    static UT_MultipleInstancesUtil* Instance();
    // True while the instance exists (the file of this copy is present).
    static bool Exists() { return s_instance != nullptr; }

    // The time source of the stamps and of the liveness test (tests inject one);
    // an empty function restores the system clock.
    static void SetClock(Clock clock);
    static QDateTime Now();

    // True when the temporary folder holds another copy's live instance file;
    // stale files of other copies are deleted on the way.
    bool IsThereOtherInstance() const;

    // This copy's id: a braced UUID, the base name of its instance file.
    const UT_String& Id() const { return m_id; }
    // The path of this copy's instance file.
    UT_String FilePath() const;

public slots:
    // Replaces this copy's instance file with one stamped with the current time.
    void LogMyInstance() const;
    // Deletes the instance, which removes this copy's instance file.
    void OnAppClosing();

private:
    UT_MultipleInstancesUtil();
    ~UT_MultipleInstancesUtil() override;

    static UT_MultipleInstancesUtil* s_instance;

    UT_String m_id;
    QTimer* m_timer = nullptr;
    mutable UT_String m_writtenPath;  // the file written last, removed at the end
};
