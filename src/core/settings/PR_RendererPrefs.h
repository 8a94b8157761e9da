#pragma once
// Renderer preferences read where the preferences object may not be loaded
// yet (the OpenGL canvas's format is chosen before the first window).

// "Renderer" / "OpenGLFSAA" as stored, on when never stored (the base
// configuration's default), so a first run draws as every later one.
bool PR_StoredFullScreenAntiAliasing();
