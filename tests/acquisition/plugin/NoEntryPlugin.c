/* A shared library that is not a capture plug-in: it lacks the entry point. */
int vz_not_a_capture_plugin(void) { return 42; }
