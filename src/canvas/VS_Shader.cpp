/*
 * Default cache behaviour for shaders: nothing is stored or read back, and freeing one amounts to
 * marking it dirty.
 */
#include "canvas/VS_Shader.h"

#include "core/base/UT_Logging.h"

#include <QDebug>

unsigned VS_Shader::FreeMemoryToFile(UT_String&)
{
    FreeMemory();
    return 0;
}

unsigned VS_Shader::WriteFile(UT_String&)
{
    return 0;
}

unsigned VS_Shader::WriteUsingSingleFile(DB_File*)
{
    return 0;
}

void VS_Shader::FreeMemory()
{
    qCDebug(lcCache) << "VS_Shader::FreeMemory";
    // The call is virtual, so a derived SetDirty runs here; this is how a texture shader frees its
    // texture.
    SetDirty(true);
}

void VS_Shader::Load(const UT_String&, unsigned)
{
    qCDebug(lcCache) << "VS_Shader::Load";
}

void VS_Shader::LoadUsingSingleFile(DB_File*) {}

void VS_Shader::RemovedFromCache(const UT_String&) const {}

bool VS_Shader::GetStencilRegion(const VS_Vector&, const VS_Vector&, VS_Vector&, VS_Vector&) const
{
    return false;
}
