#pragma once
// The process-wide side of the web messages that every other part stands on:
// the application context handed over at start-up, the one configuration
// (read on first use, contexts without a default message pruned) and the
// lookup of resource files, where the product-and-language sub-folder
// overrides the shared folder file by file.
//
// The provider's message handling (start, refresh, listeners, cache) builds
// on these statics; attachAppContext and forgetConfig are the first and last
// steps of its start and close.

#include <QString>

class WM_AppContext;
class WM_Config;

class WM_MessageProvider {
public:
    // The configuration, created on first use from "wmessageconfig.xml"
    // found by getResourceFilePath, then pruned: a context whose default
    // message file is in neither resource folder is removed.
    static WM_Config* config();
    // Absolute path of a resource file, sub-folder first; empty when there is
    // none. Names are confined to the resource folders: an absolute name or
    // one whose ".." leaves the folder finds nothing.
    static QString getResourceFilePath(const QString& name);
    // Whether the (pruned) configuration has a context with this id.
    static bool isSupportedContext(int id);
    // The context given at start-up; null (after a failed check) without one.
    static const WM_AppContext* appContext();

    // Start: the application's context (not owned).
    static void attachAppContext(const WM_AppContext* context);
    // Close: the configuration is deleted and the context forgotten; a later
    // config() reads the file again.
    static void forgetConfig();

private:
    static WM_Config* _config;
    static const WM_AppContext* _appContext;
};
