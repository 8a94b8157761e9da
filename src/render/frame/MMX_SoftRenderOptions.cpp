/*
 * Keeps one process-wide atomic flag, so threads can get and set it without locking.
 */
#include "render/frame/MMX_SoftRenderOptions.h"

#include <atomic>

namespace {
std::atomic<bool> g_textureUseAA{true};
}

bool MMX_SoftRenderOptions_TextureUseAA() { return g_textureUseAA.load(); }

void MMX_SoftRenderOptions_SetTextureUseAA(bool on) { g_textureUseAA.store(on); }
