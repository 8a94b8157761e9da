/*
 * Fills the registry with the product's user-visible strings and translates them when they are
 * read. The maps hold the untranslated source texts, which double as lookup keys for the
 * translator, so changing a text here also detaches it from its existing translations.
 */
#include "core/settings/UT_ConfigStrings.h"

#include <QCoreApplication>

UT_ConfigStrings::~UT_ConfigStrings() = default;

void UT_ConfigStrings::Init(BoolMap&, IntMap&, StringMap& strings)
{
    // An ampersand marks the letter after it as the keyboard mnemonic in Qt menus, so "Cu&t Cell"
    // answers to T.
    strings[kRenameLibrary] = UT_String("&Rename Library...");
    strings[kInsertCell] = UT_String("&Insert Cell");
    strings[kInsertCellDialog] = UT_String("&Insert Cell...");
    strings[kCopyCell] = UT_String("&Copy Cell");
    strings[kCutCell] = UT_String("Cu&t Cell");
    strings[kPasteCell] = UT_String("&Paste Cell");
    strings[kDeleteCell] = UT_String("&Delete Cell");
    strings[kExposureSheet] = UT_String("Exposure Sheet");
    strings[kExportTemplate] = UT_String("Export Template");
    strings[kImportTemplate] = UT_String("Import Template");
    strings[kStrokes] = UT_String("Stro&kes");
    strings[kTranslationContext] = UT_String("Vorl Zask Studio");
    // Named generically: the product does not depend on any particular
    // media library application.
    strings[kMediaLibraryNeeded] =
        UT_String("%S needs a media library application to export your animation to a portable "
                  "player. Please make sure it is installed correctly.");
    // Qt file dialogs split this text at each ";;" into separate filter entries, with the patterns
    // in parentheses.
    strings[kOpenDocumentFilter] = UT_String(
        "All Supported Documents (*.vzpd *.vzp *.rvpd *.rvp *.kvp *.dol1 *.dol2 *.dol3);;"
        "Vorl Zask Studio Documents (*.vzpd *.vzp);;Ravlo Documents (*.rvpd *.rvp);;"
        "Strivo Documents(*.kvp *.kvpd);;Doodlia Documents (*.dol1 *.dol2 *.dol3);;All files (*)");
}

UT_String UT_ConfigStrings::GetTranslatedConfigString(StringConfig_t key)
{
    // The context is itself a registry string and is used untranslated. Both std::string locals
    // must outlive the translate call, which reads their bytes through c_str.
    const std::string context = UT_W2S(UT_Config<UT_ConfigStrings>::GetConfig(kTranslationContext));
    const UT_String original = UT_Config<UT_ConfigStrings>::GetConfig(key);
    const std::string text = UT_W2S(original);
    const QString translated = QCoreApplication::translate(context.c_str(), text.c_str());
    // The translator reads its key as UTF-8; an untranslated text comes back
    // as that reading, which would garble 8-bit characters, so keep ours.
    if (translated == QString::fromUtf8(text.c_str()))
        return original;
    return UT_String(translated);
}

template class UT_Config<UT_ConfigStrings>;
