// The colour label with its colour dialog answered by the test, and the
// shared picker it steps around.

#include "gui/forms/UI_ColorLabel.h"

#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that UI_ColorLabel stores, paints and changes its colour, and that it makes the shared
// picker step aside. FakePicker counts the Hide and SetListener calls, and PickerInstalled puts it
// in the global slot for one scope. A click opens a modal colour dialog whose event loop lets
// DialogAnswer's timer accept or reject it, so the answer must be armed before the click. The
// picker must be installed before the label exists and stay until the label is destroyed, because
// the label's end is checked too.
struct FakePicker : UI_SharedColorPicker {
    int hides = 0;
    int listenerCalls = 0;
    // Starts as a non-null marker that is never dereferenced here, so finding nullptr later proves
    // that SetListener(nullptr) ran.
    CUI_ColorPickerListener* listener = reinterpret_cast<CUI_ColorPickerListener*>(0x1);
    void Hide() override { ++hides; }
    void SetListener(CUI_ColorPickerListener* l, bool) override
    {
        ++listenerCalls;
        listener = l;
    }
    CUI_ColorPickerListener* GetListener() const override { return listener; }
};

// The global pointer is cleared in the destructor body, while the picker member is still alive, so
// it never dangles.
struct PickerInstalled {
    FakePicker picker;
    PickerInstalled() { UI_SharedColorPicker::Install(&picker); }
    ~PickerInstalled() { UI_SharedColorPicker::Install(nullptr); }
};

// Answers the next colour dialog while it lives: a colour to accept, or an
// invalid one to cancel.
struct DialogAnswer {
    QTimer timer;
    bool seen = false;
    explicit DialogAnswer(QColor answer)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, answer] {
            auto* dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            // The timer repeats every 10 ms: ticks before the dialog is up find no QColorDialog,
            // and ticks after the answer find seen set.
            if (dlg == nullptr || seen)
                return;
            seen = true;
            if (answer.isValid()) {
                dlg->setCurrentColor(answer);
                dlg->accept();
            } else {
                dlg->reject();
            }
        });
        timer.start(10);
    }
};

} // namespace

TEST(ColorLabel, SetAndGetEmitNothing)
{
    UI_ColorLabel label(nullptr, "swatch");
    EXPECT_EQ(label.objectName(), "swatch");
    QSignalSpy spy(&label, &UI_ColorLabel::ColorChanged);
    label.SetColor(QColor(10, 200, 30));
    EXPECT_EQ(label.GetColor(), QColor(10, 200, 30));
    label.setEnabled(false); // another colour group: the same colour
    EXPECT_EQ(label.GetColor(), QColor(10, 200, 30));
    EXPECT_EQ(spy.count(), 0);
}

TEST(ColorLabel, PaintsTheWholeSwatch)
{
    UI_ColorLabel label;
    label.resize(20, 14);
    label.SetColor(QColor(0, 0, 255));
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    label.render(&image);
    EXPECT_EQ(QColor(image.pixel(10, 7)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(3, 3)), QColor(0, 0, 255));
}

TEST(ColorLabel, DialogAnswers)
{
    struct Case {
        QColor answer;
        bool emits;
    } cases[] = {
        {QColor(200, 0, 0), true},
        {QColor(1, 2, 3), false}, // the colour shown
        {QColor(), false},        // cancelled
    };
    for (const Case& c : cases) {
        // Declared before the label, so that it outlives the label even when the ASSERT below
        // leaves the test early.
        PickerInstalled installed;
        auto label = std::make_unique<UI_ColorLabel>();
        label->SetColor(QColor(1, 2, 3));
        QSignalSpy spy(label.get(), &UI_ColorLabel::ColorChanged);
        DialogAnswer answer(c.answer);
        label->click();
        EXPECT_TRUE(answer.seen);
        // The second case accepts the dialog with (1, 2, 3), the colour already set, so the count
        // must stay 0 although nothing was cancelled.
        ASSERT_EQ(spy.count(), c.emits ? 1 : 0) << c.answer.name().toStdString();
        if (c.emits) {
            EXPECT_EQ(spy.at(0).at(0).value<QColor>(), c.answer);
            EXPECT_EQ(label->GetColor(), c.answer);
        } else {
            EXPECT_EQ(label->GetColor(), QColor(1, 2, 3));
        }
        // The picker stepped aside before the dialog, and again when the label goes.
        EXPECT_EQ(installed.picker.hides, 1);
        EXPECT_EQ(installed.picker.listener, nullptr);
        label.reset();
        // Destroying the label adds one Hide and one SetListener call to those made by the click:
        // 1 + 1 = 2 of each.
        EXPECT_EQ(installed.picker.hides, 2);
        EXPECT_EQ(installed.picker.listenerCalls, 2);
    }
}

TEST(ColorLabel, NeverClickedLeavesThePickerAlone)
{
    PickerInstalled installed;
    {
        UI_ColorLabel label;
        label.SetColor(Qt::red);
    }
    EXPECT_EQ(installed.picker.hides, 0);
    EXPECT_EQ(installed.picker.listenerCalls, 0);
}
