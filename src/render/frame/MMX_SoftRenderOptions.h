#pragma once
// The media library's soft-render option for texture anti-aliasing: the
// software renderer smooths textures only while it is on. The media library
// sets it when it loads; until then it reads on.

bool MMX_SoftRenderOptions_TextureUseAA();
void MMX_SoftRenderOptions_SetTextureUseAA(bool on);
