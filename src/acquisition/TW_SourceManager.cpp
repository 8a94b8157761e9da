/*
 * Keeps one process-wide pointer to the installed manager, through which DSM_Entry forwards each
 * request, and converts length-prefixed strings.
 */
#include "acquisition/TW_SourceManager.h"

#include <algorithm>
#include <cstring>

namespace {
TW_SourceManager* g_manager = nullptr;
}

TW_SourceManager::~TW_SourceManager()
{
    // A manager that was already replaced must not clear its successor.
    if (g_manager == this)
        g_manager = nullptr;
}

TW_SourceManager* TW_SourceManager::Installed() { return g_manager; }

void TW_SourceManager::Install(TW_SourceManager* manager) { g_manager = manager; }

TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    void* data)
{
    if (!g_manager)
        return TWRC_FAILURE;
    return g_manager->Entry(origin, dest, group, dat, msg, data);
}

void TW_SetStr32(TW_STR32& out, const std::string& text)
{
    std::memset(out, 0, sizeof(TW_STR32));
    const size_t n = std::min<size_t>(text.size(), 32);
    out[0] = static_cast<char>(n);
    std::memcpy(out + 1, text.data(), n);
}

std::string TW_GetStr32(const TW_STR32& in)
{
    // A length byte above 32 is cut, keeping the read inside the 34-byte array.
    const size_t n = std::min<size_t>(static_cast<unsigned char>(in[0]), 32);
    return std::string(in + 1, n);
}
