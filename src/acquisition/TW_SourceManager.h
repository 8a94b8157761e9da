#pragma once
// The source manager the session talks to: its one entry point answers
// every request (DSM_Entry). The acquisition subsystem installs the SANE
// source manager at start-up; tests may install their own.

#include "acquisition/TW_Protocol.h"

class TW_SourceManager {
public:
    virtual ~TW_SourceManager();
    // One request; dest is null for requests to the manager itself.
    virtual TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                            void* data) = 0;

    // The installed manager (not owned), or null.
    static TW_SourceManager* Installed();
    static void Install(TW_SourceManager* manager);
};

// The platform's entry: forwards to the installed manager; TWRC_FAILURE
// without one.
TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    void* data);
