#include "webmessages/WM_Check.h"

#include <cstdio>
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
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

bool WM_CheckFailed(const char* condition, const char* file, int line)
{
    WM_Print(QStringLiteral("\nWM_ASSERT: \"") + QString::fromUtf8(condition) + QStringLiteral("\" in ") +
             QString::fromUtf8(baseName(file)) + QStringLiteral(" (") + QString::number(line) + QStringLiteral(")"));
    return false;
}

void WM_FailWith(const QString& message, const char* file, int line)
{
    WM_CheckFailed("0", file, line);
    WM_Print(QStringLiteral("\n") + message);
}
