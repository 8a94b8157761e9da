#pragma once
// Stand-in for the application bundle: the read-only resource folder that the
// build copies next to the program, and the user's preferred localisations.

#include <string>
#include <vector>

namespace PL_Bundle {

// Folder holding the running program.
std::string ExecutableFolder();

// The resource folder: $VZ_RESOURCES when set, otherwise "resources" beside the
// program. Tests may point it elsewhere with SetResourceFolder.
std::string ResourceFolder();
void SetResourceFolder(const std::string& folder); // empty restores the default

// Localisations in order of preference, e.g. {"fr", "en"}; always ends with "en".
std::vector<std::string> PreferredLocalizations();
void SetPreferredLocalizations(const std::vector<std::string>& langs); // empty restores the default

// The path of a resource, looked up as "<lang>.lproj/<sub>/<file>" for each
// preferred localisation, then as "<sub>/<file>"; empty when absent.
std::string FindResource(const std::string& subFolder, const std::string& fileName);

} // namespace PL_Bundle
