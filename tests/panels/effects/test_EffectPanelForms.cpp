// The effect panels' forms: each builds its panel through the widget factory
// with every control the panel looks up, the sliders over their ranges and
// the fields' texts before any refresh.
#include "EffectPanelTestSupport.h"

#include "panels/effects/FXUI_ColorTransform.h"
#include "panels/effects/FXUI_DropShadow.h"

#include "gui/forms/UI_ColorLabel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QValidator>

namespace {

// Parameters 0 to 3 are the multipliers and 4 to 7 the offsets, so the index alone decides which
// range and which sample text a control is checked against.
TEST(EffectPanelForms, ColourTransformFormHasEveryControl)
{
    std::unique_ptr<FXUI_ColorTransform> p(LoadScenePanel<FXUI_ColorTransform>("forms/ColorTransformForm.ui"));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < FXUI_ColorTransform::kParamCount; ++i) {
        SCOPED_TRACE(i);
        auto* s = p->findChild<QSlider*>(FXUI_ColorTransform::SliderName(i));
        auto* f = p->findChild<QLineEdit*>(FXUI_ColorTransform::FieldName(i));
        ASSERT_TRUE(s && f);
        // A multiplier's slider counts 500 positions for 1.0, so 0 to 1000 covers 0 to 2, and 1.25
        // stands at 625. An offset's slider holds the offset itself.
        EXPECT_EQ(s->minimum(), i < 4 ? 0 : -255);
        EXPECT_EQ(s->maximum(), i < 4 ? 1000 : 255);
        ASSERT_NE(f->validator(), nullptr);
        // The multiplier is typed with a comma, so its validator has to accept that as a decimal
        // separator.
        QString text = i < 4 ? QStringLiteral("1,25") : QStringLiteral("-40");
        int pos = 0;
        EXPECT_EQ(f->validator()->validate(text, pos), QValidator::Acceptable);
        EXPECT_EQ(FXUI_ColorTransform::ParamOfField(f->objectName()), i);
        EXPECT_EQ(FXUI_ColorTransform::ParamOfSlider(s->objectName()), i);
    }
    // A name that belongs to no parameter gives -1, which cannot be mistaken for parameter 0.
    EXPECT_EQ(FXUI_ColorTransform::ParamOfField("sink"), -1);
    for (const char* name : {"addPoint", "removePoint"}) {
        auto* b = p->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->icon().isNull()) << name;
    }
    EXPECT_NE(p->findChild<QCheckBox*>("flattenCB"), nullptr);
    // Before any refresh the fields show the numbers' start values.
    EXPECT_EQ(p->findChild<QLineEdit*>("multRedEdit")->text(), "1.00");
    // A field name the panel does not know counts as changed.
    EXPECT_TRUE(p->IsDataChanged("noSuchField"));
}

TEST(EffectPanelForms, DropShadowFormHasEveryControl)
{
    std::unique_ptr<FXUI_DropShadow> p(LoadScenePanel<FXUI_DropShadow>("forms/FXUI_DropShadow.ui"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->HasPlacementFields());
    // The panel finds its controls by object name, so renaming one in the form breaks the lookup
    // tested here.
    for (const char* name :
         {"_xAxisXLE", "_xAxisYLE", "_yAxisXLE", "_yAxisYLE", "_originXLE", "_originYLE", "_alphaLineEdit"})
        EXPECT_NE(p->findChild<QLineEdit*>(name), nullptr) << name;
    auto* slider = p->findChild<QSlider*>("_alphaSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 255);
    EXPECT_NE(p->findChild<QCheckBox*>("_hideElements"), nullptr);
    EXPECT_NE(p->findChild<QPushButton*>("_resetB"), nullptr);
    EXPECT_NE(p->findChild<UI_ColorLabel*>("_colorLabel"), nullptr);
    EXPECT_TRUE(p->IsDataChanged("noSuchField"));
}

TEST(EffectPanelForms, ShownOpacityGivesBackEveryStoredStep)
{
    // The stored opacity is a float, and alpha / 255 is seldom exact in it. Turning it back must
    // still land on the same step, for instance 128 / 255 on 128 and not on 127.
    for (int alpha = 0; alpha <= 255; ++alpha)
        EXPECT_EQ(FXUI_DropShadow::ShownOpacity(static_cast<float>(alpha / 255.0)), alpha);
}

} // namespace
