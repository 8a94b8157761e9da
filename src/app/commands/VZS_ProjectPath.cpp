/*
 * Picks the main file of a project folder and returns other paths unchanged.
 */
#include "app/commands/VZS_ProjectPath.h"

PL_FileSpec VZS_ResolveProjectPath(const PL_FileSpec& file)
{
    PL_FileSpec path(file);
    if (!file.IsValid() || !file.IsFolder() || !file.HasExtension(UT_String("vzpd")))
        return path;
    // "/p/Cat.vzpd" gives "/p/Cat.vzpd/Cat.vzp" if that file exists.
    PL_FileSpec main(file);
    if (main.Add(file.GetName(false) + UT_String(".vzp")) == 0 && main.IsFile())
        return main;
    for (const PL_FileSpec& entry : file) {
        if (entry.IsFile() && entry.GetExtension().lower() == UT_String("vzp"))
            return entry;
    }
    return path;
}
