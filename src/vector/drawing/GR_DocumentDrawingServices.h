#pragma once
// The document reaches drawing objects through AS_DrawingObjServices; the
// vector library installs its implementation when it loads. This puts it
// back after a program installed others.
void GR_InstallDocumentDrawingServices();
