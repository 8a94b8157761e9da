#pragma once
// The widget kit's one lookup for texts, resource paths and help strings. The
// application registers its own at start-up; until then a base localizer that
// returns every argument unchanged stands in. A null argument stays null: the
// kit tests results for null to tell whether an attribute was given at all.

#include <QString>

class DUV_Localizer {
public:
    DUV_Localizer() = default;
    virtual ~DUV_Localizer();
    DUV_Localizer(const DUV_Localizer&) = delete;
    DUV_Localizer& operator=(const DUV_Localizer&) = delete;

    virtual QString GetString(const QString& text) const;
    virtual QString GetResourcePath(const QString& name) const;
    virtual QString GetHelpString(const QString& key) const;

    // Takes ownership; destroys the localizer registered before, unless it is
    // the same one.
    static void Register(DUV_Localizer* localizer);
    // The registered localizer, a base one registered on first use; never null.
    static DUV_Localizer* Instance();

private:
    static DUV_Localizer* _instance;
};
