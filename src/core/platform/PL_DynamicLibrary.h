#pragma once
// Shared libraries that ship with the program, opened by absolute path from
// the installation's own library folders (the program's folder and its lib
// folder) and never looked up by bare name.

#include <QString>
#include <QStringList>

namespace oswUtil {
// The path of a library in the program's library folders: the folder holding
// name (or name + ".so"), else the program's folder, then "/" and the name.
// ".so" is not added here; DllOpen adds it. Names holding "/" give "".
QString getDynamicLibPath(const QString& name);
// The library folders, absolute and resolved, the program's folder first.
QStringList libraryFolders();
} // namespace oswUtil

QString DllBuildFrameworkName(const char* name);   // "dummy" for null
// Opens name + ".so" (immediate binding) when it lies in a library folder;
// null otherwise, with the reason in DllError().
void* DllOpen(QString name);
void* DllSymbol(void* handle, const char* name);
int DllClose(void* handle);
// The last failure's text on this thread (empty when none).
QString DllError();
