#pragma once
// Start-up of the scene-planning tools: installs the scene-planning part of
// the scene renderer (AS_DopeSheetRenderer::m_spRendering) once, and with it
// the pickable factory of the scene renderers. Runs when this library loads;
// further calls change nothing and return true.
bool Sg_InitSP();
