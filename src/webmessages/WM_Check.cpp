#include "webmessages/WM_Check.h"

#include "core/base/UT_Logging.h"

#include <cstring>

namespace {

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

void WM_Print(const QString& text)
{
    qCDebug(lcWebMessages).noquote() << text;
}

void WM_Warn(const QString& text)
{
    qCWarning(lcWebMessages).noquote() << text;
}

bool WM_CheckFailed(const char* condition, const char* file, int line)
{
    qCWarning(lcWebMessages).noquote() << QStringLiteral("WM_ASSERT: \"") + QString::fromUtf8(condition) +
                                              QStringLiteral("\" in ") + QString::fromUtf8(baseName(file)) +
                                              QStringLiteral(" (") + QString::number(line) + QStringLiteral(")");
    return false;
}

void WM_FailWith(const QString& message, const char* file, int line)
{
    WM_CheckFailed("0", file, line);
    WM_Warn(message);
}
