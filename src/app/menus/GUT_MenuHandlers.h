#pragma once
// The four menus of the menu bar that fill themselves each time they open:
// language (nothing of its own), page format (every offered format in both
// orientations), skin (appearance; takes effect at the next start) and
// goodies (the entries of the goodies files, plus the maker's goodies page).
// Each handler answers only its own drop-down type.

#include "app/startup/SU_Tutorial.h"
#include "core/geometry/UT_PageFormat.h"
#include "gui/commands/GUT_DropDownButtonHandler.h"

#include <QObject>

#include <map>
#include <vector>

class PR_Preferences;

class GUT_LanguageMenuHandler : public QObject, public GUT_DropDownButtonHandler {
public:
    explicit GUT_LanguageMenuHandler(QObject* parent);
    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(eDropDownType type, int id) override;

private:
    PR_Preferences* m_prefs;
};

class GUT_PageFormatMenuHandler : public QObject, public GUT_DropDownButtonHandler {
public:
    explicit GUT_PageFormatMenuHandler(QObject* parent);
    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(eDropDownType type, int id) override;
    // Item id to format: format i of the offered list in portrait is 2i,
    // in landscape 2i + 1; filled at the first opening.
    const std::map<unsigned long, UT_PageFormat>& Formats() const { return m_formats; }

private:
    std::map<unsigned long, UT_PageFormat> m_formats;
    PR_Preferences* m_prefs;
};

class GUT_SkinMenuHandler : public QObject, public GUT_DropDownButtonHandler {
public:
    explicit GUT_SkinMenuHandler(QObject* parent);
    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(eDropDownType type, int id) override;

private:
    PR_Preferences* m_prefs;
};

class GUT_TutorialsMenuHandler : public QObject, public GUT_DropDownButtonHandler {
public:
    // The id of the goodies web page item.
    static constexpr int kGoodiesOnlineId = 12345;

    explicit GUT_TutorialsMenuHandler(QObject* parent);
    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(eDropDownType type, int id) override;
    const std::vector<SU_Tutorial>& Tutorials() const { return m_tutorials; }
    // The maker's page of downloadable goodies.
    static UT_String GoodiesAddress();

private:
    std::vector<SU_Tutorial> m_tutorials;
};
