#pragma once
// The effect panels on a real project: an effect element in the current
// scene, the panel built from its form and shown beside a focus sink, every
// command the panel runs recorded with its label, and sliders driven by the
// mouse through their handles.
#include "panels/scene/ScenePanelTestSupport.h"

#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "gui/fields/FieldTestSupport.h"
#include "scenetools/DC_EffectCommands.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

struct EffectCommand {
    std::string label;
    int kind = -1;    // channel or drop-shadow kind; -1 for the key commands
    double value = 0; // colour-transform value
    FX_UpdateDropShadowCommand::DropShadowData shadow;
};

class EffectPanelTest : public ScenePanelTest {
protected:
    void SetUp() override
    {
        ScenePanelTest::SetUp();
        CScenePanelBase::SetCommandObserver([this](const UT_Command& command, const UT_String& label) {
            EffectCommand r;
            r.label = label.utf8();
            if (auto* c = dynamic_cast<const DC_UpdateColorTransformCommand*>(&command)) {
                r.kind = c->GetChannel();
                r.value = c->GetValue();
            } else if (auto* d = dynamic_cast<const FX_UpdateDropShadowCommand*>(&command)) {
                r.kind = d->GetKind();
                r.shadow = d->GetData();
            }
            effectCommands.push_back(r);
        });
    }

    AS_EffectLevel* AddEffect(FX_Base* effect, int start = 0)
    {
        AS_EffectLevel* level = AS_EffectLevel::BuildLevel(UT_String("Effect"), doc.scene->GetNextLevelId(), effect);
        EXPECT_TRUE(doc.scene->AddLevel(level, false));
        level->SetStartFrame(start);
        return level;
    }

    static QStyleOptionSlider OptionOf(QSlider* s)
    {
        QStyleOptionSlider o;
        o.initFrom(s);
        o.orientation = s->orientation();
        o.minimum = s->minimum();
        o.maximum = s->maximum();
        o.sliderPosition = s->sliderPosition();
        o.sliderValue = s->value();
        o.singleStep = s->singleStep();
        o.pageStep = s->pageStep();
        o.upsideDown = s->invertedAppearance();
        o.subControls = QStyle::SC_All;
        return o;
    }
    static QRect HandleOf(QSlider* s)
    {
        QStyleOptionSlider o = OptionOf(s);
        return s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, s);
    }
    // The x where a drag that took the handle at its centre shows value.
    static int XOf(QSlider* s, int value)
    {
        QStyleOptionSlider o = OptionOf(s);
        const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderGroove, s);
        const QRect handle = HandleOf(s);
        const int offset = handle.center().x() - handle.x();
        const int span = groove.right() - handle.width() + 1 - groove.x();
        for (int x = -offset; x < s->width() + offset; ++x)
            if (QStyle::sliderValueFromPosition(s->minimum(), s->maximum(), x - offset - groove.x(), span) == value)
                return x;
        ADD_FAILURE() << "no position shows " << value;
        return 0;
    }

    // Presses the slider's handle, drags through values and releases;
    // during() runs after each step, with the mouse still down.
    void Drag(QSlider* s, const std::vector<int>& values, const std::function<void(int)>& during = {})
    {
        const QPoint start = HandleOf(s).center();
        QTest::mousePress(s, Qt::LeftButton, {}, start);
        if (during)
            during(s->value());
        for (int v : values) {
            QMouseEvent move(QEvent::MouseMove, QPointF(XOf(s, v), start.y()),
                             s->mapToGlobal(QPointF(XOf(s, v), start.y())), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(s, &move);
            EXPECT_EQ(s->value(), v);
            if (during)
                during(v);
        }
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(XOf(s, values.back()), start.y()));
    }

    QSlider* Slider(const char* name) const { return panel->findChild<QSlider*>(QString::fromLatin1(name)); }

    std::vector<EffectCommand> effectCommands;
};
