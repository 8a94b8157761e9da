// The undo labels and messages of the exposure-sheet commands are in the
// English string table.
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace {

// The table is searched as plain text and not parsed, so an entry counts only with the exact
// spelling, case, spacing and closing semicolon built in the loop below. An entry whose value
// differs from its key also counts as absent.
TEST(SheetStrings, EveryLabelAndMessageIsInTheEnglishTable)
{
    // VZ_SOURCE_ROOT must be defined as a string literal, because it is joined to the literal
    // beside it at compile time.
    QFile file(QStringLiteral(VZ_SOURCE_ROOT "/resources/en.lproj/Localizable.strings"));
    // Stops the test on a failed open. Going on would leave the table empty and report each text
    // as absent, hiding the real cause.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString table = QString::fromUtf8(file.readAll());
    const char* const texts[] = {
        "Insert Blank Cell",
        "Create Numbered Cell",
        "Create Page",
        "Remove Page",
        "Delete Cells",
        "Create Cycle",
        "Advanced Cycle",
        "Change Label",
        "Change Exposure",
        "Add Exposure",
        "Remove Exposure",
        "Duplicate Page",
        "Clear Drawing",
        "Add an Element",
        "Add new Elements",
        "Add Scene",
        "Delete Scene",
        "Change Scene Properties",
        "Change Animation Properties",
        "Paste",
        "Reorder Scene",
        "Hide Scene",
        "Show Scene",
        "Delete Element",
        "Clone Element",
        "Duplicate Element",
        "Reorder Element",
        "Rename Drawing Element",
        "Rename Image Element",
        "Rename Sound Element",
        "Rename Peg Element",
        "Rename Camera Element",
        "Rename Media Element",
        "Rename Effect Element",
        "Rename element",
        "Rename",
        "Lock",
        "Unlock",
        "Unlock All",
        "Lock All Others",
        "Set As Annotation Element",
        "Unset As Annotation Element",
        "Show",
        "Hide",
        "Show Annotation Elements",
        "Hide Annotation Elements",
        "Unable to create the level(s) using the given name.",
        "Import Sound",
        "Remove Sound",
        "Change the Start Frame",
        "Show Lip-Sync",
        "Hide Lip-Sync",
        "Rename Cell",
        "Recompute Lip-Sync",
        "L&ock Drawing",
        "UnL&ock Drawing",
        "Reset Media",
        "Modify Cell Note...",
        "Modify Element Note...",
        "Modify Element Note",
        "Rename Drawing",
        "Insert Files",
        "Following errors occurred during insertion:",
        "Cannot import file %S",
        "Unsupported file format: %1$S",
        "Bitmap Vectorization Import",
        "Drawing",
    };
    for (const char* text : texts) {
        // One arg() call fills both %1 places, so "Paste" gives "Paste" = "Paste"; with the
        // quotes. Text put in by that call is not scanned again, which keeps the %1$S of the file
        // format message intact. A second arg() call would replace it.
        const QString entry = QStringLiteral("\"%1\" = \"%1\";").arg(QString::fromUtf8(text));
        // A failed search does not end the loop, so one run lists all absent texts by name.
        EXPECT_TRUE(table.contains(entry)) << text;
    }
}

} // namespace
