#pragma once
// Puts the scene manager and the camera and scene drop-down handlers into
// the shell's component factory (the library does this as it loads).
void SQ_InstallScenes();
