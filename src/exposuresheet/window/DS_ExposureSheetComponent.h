#pragma once
// Makes the exposure-sheet window the shell's exposure-sheet component: the
// shell creates it once, without parent, when a document opens.

void DS_InstallExposureSheet();
