#pragma once
// The widget kit's named styles, read once from "styles.xml" (found through the
// kit localizer) into prototypes; every request hands out a fresh copy that the
// caller owns. Names are looked up without regard to case; the first
// definition of a name wins.

#include <QMap>
#include <QString>

class DUV_Style;

class DUV_StyleFactory {
public:
    // A new copy of the named style, or null (null name, unknown name, no file).
    static DUV_Style* getStyle(const QString& name);
    // Reads one style file into the prototypes; false when it cannot be read.
    static bool loadStyles(const QString& path);
    // Forgets the prototypes; the next request reads the file again.
    static void Reset();

private:
    static bool _init;
    // Prototypes by lower-case name, owned (freed by Reset and at program end).
    struct StyleMap : QMap<QString, DUV_Style*> {
        ~StyleMap();
    };
    static StyleMap _styles;
};
