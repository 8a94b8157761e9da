#pragma once
// Serves the quick-playback folder to the user's browser from 127.0.0.1, as
// the SWF player's page cannot run from a file: address (browsers refuse a
// page there the fetches the player makes for its code and the movie).
//
// One server per run, started on first use on a free port, in a thread of
// its own so that serving never waits for the program's event loop. Every
// address starts with a random token of the run: other programs on the
// machine cannot guess an address, and nothing outside the playback folder
// is served (no "..", no link leading out, regular files only). Read-only:
// GET and HEAD.

#include "core/strings/UT_String.h"

class MMX_SwfPlaybackServer {
public:
    // The web address of a file inside the playback folder, the server
    // started on the way; empty when the file is outside the folder or the
    // server cannot listen.
    static UT_String AddressOf(const UT_String& playbackFolder, const UT_String& file);
    // Ends the server (tests, and the run's end).
    static void Stop();
};
