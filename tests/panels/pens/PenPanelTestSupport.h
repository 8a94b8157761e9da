/*
 * Gives the pen tests a fixture that works in stages: SetUp makes the fixture's own project the
 * open one and finds its pen list, Open fills the list and shows the editor, and the test then
 * acts by keys, mouse and notifications. The results can be read in three places that should agree
 * or differ as a test demands: the list's pens through Pen, the pen in force through Current, and
 * the widgets themselves. The open project and the pen in force are global, so TearDown unbinds
 * the editor before it clears the project.
 */
#pragma once
// The pen-style editor on a real project: built from its form through the
// widget factory, bound to a project whose pen list the test fills, shown in
// a window beside a field that takes the focus away. The pen list's stored
// bytes are what undo and redo are checked by.

#include "panels/scene/ScenePanelTestSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "panels/pens/CPenSizeListBox.h"
#include "panels/pens/CPenStyleEditorDlg.h"
#include "panels/pens/GTL_ShapeComboBox.h"
#include "vector/graphics/CPenStyle.h"

#include <QAbstractButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <vector>

// Fields stand in the order of the CPenStyle constructor's arguments, so {5, 30, 4, 1, "Pen 2"} is
// a pen from 5 to 30 with smoothing 4 and shape 1.
struct PenValues {
    unsigned minimum, maximum, smoothing;
    int shape;
    const char* name;
};

class PenEditorTest : public ::testing::Test {
protected:
    using Bytes = std::vector<unsigned char>;

    void SetUp() override
    {
        CAnimationSetObj::SetOpenProject(doc.project.get());
        list = dynamic_cast<CPenStyleList*>(doc.project->GetPenStyles());
        ASSERT_NE(list, nullptr);
        GR_GlobalPenStyleManager().InitPenStyles();
    }
    void TearDown() override
    {
        // The editor is null when a test ended before Open built it.
        if (editor)
            editor->Initialize(nullptr);
        // Deletes the editor and the sink too, as both are children of the host; neither pointer
        // may be used afterwards.
        host.reset();
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    // Fills the list, builds the editor and shows it bound to the project.
    void Open(const std::vector<PenValues>& pens)
    {
        while (list->Size() > 0)
            list->RemovePen(0);
        // Each pen is added at the current end, so row numbers follow the order of the vector.
        for (const PenValues& p : pens)
            list->AddPen(CPenStyle(p.minimum, p.maximum, p.smoothing, p.shape, UT_String(p.name)), list->Size());
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        editor = LoadScenePanel<CPenStyleEditorDlg>("forms/DUI_PenStyleEditor.ui");
        ASSERT_NE(editor, nullptr);
        layout->addWidget(editor);
        sink = new QLineEdit(host.get());
        sink->setObjectName("sink");
        layout->addWidget(sink);
        // Binding comes after the filling, so the editor starts out with the test's pens.
        editor->Initialize(&doc);
        host->show();
        host->activateWindow();
        // Key input and the focus checks in Type need an active window, not just a visible one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    template <class T>
    T* Child(const char* name) const
    {
        // Searches at any depth and gives null when no child has both this name and this type.
        return editor->findChild<T*>(QString::fromLatin1(name));
    }
    CPenSizeListBox* ListBox() const { return Child<CPenSizeListBox>("penSizeListBox"); }
    QLineEdit* Field(const char* name) const { return Child<QLineEdit>(name); }
    QSlider* Slider(const char* name) const { return Child<QSlider>(name); }
    QAbstractButton* Button(const char* name) const { return Child<QAbstractButton>(name); }
    // This is the list's own pen, not a copy: a setter called on it changes the list without
    // passing through the editor.
    CPenStyle& Pen(unsigned row) const { return *list->At(row); }
    CPenStyle& Current() const { return *GR_GlobalPenStyleObservable().m_penInForce; }
    UT_UndoRedoManager& Undo() const { return *doc.project->GetUndoRedoManager(); }

    Bytes ListBytes() const
    {
        // The inner block ends the store before the buffer is read, so whatever its destructor
        // still writes is in the bytes.
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            list->Store(store);
        }
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    // Replaces the field's text by key presses and commits it with Return.
    void Type(const char* name, const char* text, bool thenLeave = true)
    {
        QLineEdit* field = Field(name);
        ASSERT_NE(field, nullptr) << name;
        field->setFocus(Qt::MouseFocusReason);
        VZ_WAIT_TRUE(field->hasFocus());
        field->selectAll();
        // The field is emptied first, so typing 15 over 12 takes it through an empty text and 1
        // before 15.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromUtf8(text));
        QTest::keyClick(field, Qt::Key_Return);
        // With thenLeave the field gets both a Return and a loss of focus, so a test that counts
        // one undo step also proves that leaving does not commit again.
        if (thenLeave) {
            sink->setFocus(Qt::TabFocusReason);
            VZ_WAIT_TRUE(sink->hasFocus());
        }
        QApplication::processEvents();
    }

    // Clicks row of the pen list in its name column.
    QPoint RowPoint(int row) const
    {
        const QRect r = ListBox()->visualRect(ListBox()->model()->index(row, 0));
        return QPoint(r.left() + 110, r.center().y());
    }
    void ClickRow(int row) const { QTest::mouseClick(ListBox()->viewport(), Qt::LeftButton, {}, RowPoint(row)); }

    // Drags the slider's handle with the mouse until it shows value.
    static void DragSlider(QSlider* slider, int value)
    {
        // The method is protected in QSlider. The using declaration makes its name reachable, yet
        // the pointer taken is still one to a QSlider member, so it can be called on any slider.
        struct Opener : QSlider {
            using QSlider::initStyleOption;
        };
        QStyleOptionSlider option;
        (slider->*(&Opener::initStyleOption))(&option);
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QRect groove =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
        // The handle's left edge can travel the groove less its own width: a groove of 110 pixels
        // and a handle of 10 leave 100, where value 20 of a range 0 to 50 lies at 40.
        const int span = groove.width() - handle.width();
        const int from = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), slider->value(), span);
        const int to = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span);
        QPoint at = handle.center();
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        const int steps = 6;
        const QPoint start = at;
        for (int i = 1; i <= steps; ++i) {
            // Multiplying before dividing makes the last move land exactly on the target: 16
            // pixels are covered as 2, 5, 8, 10, 13 and 16.
            at = start + QPoint((to - from) * i / steps, 0);
            QTest::mouseMove(slider, at);
        }
        // Rounding can miss the value by a little, so the mouse is nudged pixel by pixel with the
        // button still down. The limit ends the loop when no pixel yields the value.
        for (int tries = 0; slider->value() != value && tries < 40; ++tries) {
            at += QPoint(slider->value() < value ? 1 : -1, 0);
            QTest::mouseMove(slider, at);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    }

    // As the drawing tool manager toggles the pen's pressure: kind 4.
    static void NotifyPressureOrListMode(bool inList)
    {
        OB_PenStyleUpdateData data;
        data.kind = OB_PenStyleUpdateData::PressureToggled;
        // 1 stands for list mode and 0 for line-style mode. Sending 1 while already in list mode
        // makes the editor take up a changed pressure.
        data.value2 = inList ? 1 : 0;
        GR_GlobalPenStyleObservable().UpdateAllObserver(nullptr, data);
    }

    // Declared first and so destroyed last: the list pointer leads into this document's project.
    TestDocument doc;
    CPenStyleList* list = nullptr;
    std::unique_ptr<QWidget> host;
    CPenStyleEditorDlg* editor = nullptr;
    QLineEdit* sink = nullptr;
};
