// The combo box's text field: read-only unless the box was made editable.
#include "gui/fields/TUComboBox.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TextFields, ComboBoxTypingOnlyWhenEditable)
{
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        TUComboBox box(editable, nullptr, "kinds");
        EXPECT_EQ(box.objectName(), "kinds");
        box.addItems({"one", "two"});
        ASSERT_NE(box.lineEdit(), nullptr);
        EXPECT_EQ(box.lineEdit()->isReadOnly(), !editable);
        box.setCurrentIndex(1);
        box.lineEdit()->selectAll();
        QTest::keyClicks(box.lineEdit(), "zed");
        EXPECT_EQ(box.lineEdit()->text(), editable ? "zed" : "two");
        // A replaced text field follows the same rule.
        auto* replaced = new QLineEdit;
        box.setLineEdit(replaced);
        EXPECT_EQ(replaced->isReadOnly(), !editable);
    }
    TUComboBox plain(nullptr, "plain");
    EXPECT_FALSE(plain.IsEditable());
    EXPECT_TRUE(plain.lineEdit()->isReadOnly());
}

}  // namespace
