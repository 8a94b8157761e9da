#pragma once
// The GUI thread's identity: recorded once by the code that sets up on it,
// asked by code that may run on another thread and must then post its work
// to the GUI thread instead of acting directly.

class BAPP_Application {
public:
    // Records the calling thread as the GUI thread.
    static void setupMainThread();
    // True on the recorded thread; false anywhere before one is recorded.
    static bool isMainThread();
};
