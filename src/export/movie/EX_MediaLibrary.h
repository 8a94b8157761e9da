#pragma once
// Hands an exported movie to the user's media library: here, a copy in the
// user's Videos folder (QStandardPaths::MoviesLocation). A taken name gets a
// number ("walk 2.mov", "walk 3.mov"...); nothing is ever overwritten.

#include <QString>

class PL_FileSpec;

class EX_MediaLibrary {
public:
    // The copy's path on success, an empty string when the folder cannot be
    // made or the copy fails.
    static QString SendToMediaLibrary(const PL_FileSpec& movie);
    // The library's folder.
    static QString LibraryFolder();
    // The first free name for fileName in folder.
    static QString FreeName(const QString& folder, const QString& fileName);
};
