#pragma once
// The scanner gateway the exposure sheet drives: one session with the
// platform's scanner sources, made on first use through the maker the
// acquisition subsystem installs at start-up. Without a maker there is no
// session (CreateInstance gives null) and scanning does nothing.

#include <functional>

class UT_TWAINListener;

class UT_TWAIN {
public:
    virtual ~UT_TWAIN();

    // The one session: the existing one, else a new one from the installed
    // maker (null without a maker).
    static UT_TWAIN* CreateInstance();
    // The session when one exists.
    static UT_TWAIN* Instance() { return s_instance; }
    using Maker = std::function<UT_TWAIN*()>;
    // Replaces the maker; an empty one removes it.
    static void InstallMaker(Maker maker);
    // Whether scanning can start: a session exists or a maker can make one.
    static bool IsAvailable();

    // Lets the user choose the source; the result code of the last request.
    virtual int selectDS() = 0;
    // Opens the current (or default) source; 0 on success.
    virtual int openDS() = 0;
    // Enables the source with its own interface and hands every acquired
    // image to listener until the source is disabled; the enable result.
    virtual int enableDS(UT_TWAINListener* listener) = 0;
    // As enableDS, but the source acquires at once with its current
    // settings, without showing its interface. A session that cannot do
    // that shows the interface.
    virtual int enableDSWithoutUI(UT_TWAINListener* listener) { return enableDS(listener); }
    // Disables, closes the source and the source manager, as far as open.
    virtual void closeCurrentState() = 0;

protected:
    UT_TWAIN() = default;
    static UT_TWAIN* s_instance;
};
