#pragma once
// Fills the shell's web-message kinds (VZS_ComponentFactory): the provider's
// start, close and context question, the quit popup (without parent, as the
// quit happens with no window left to own it) and the side dialog the start
// page is nested in. The program calls it once before the application starts.

void WM_InstallWebMessages();
