/*
 * Helpers shared by the two hosts of property panels. LoadPanel turns a form into a finished,
 * hidden panel or reports that it could not, and MakeBlankPage supplies what the hosts show
 * instead. CurrentEffectKind reads the global cursor afresh on each call and keeps no state, so
 * its answer can change between two calls.
 */
#include "panels/propertybar/PropertyHostForms.h"

#include "core/base/UT_Logging.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/panels/GUT_PropertyPanel.h"

#include <QFile>
#include <QIcon>
#include <QPalette>
#include <QWidget>

namespace PropertyHostForms {

QString MissingFormLine(const char* form)
{
    return QStringLiteral("Unable to load the panel form %1").arg(QString::fromLatin1(form));
}

GUT_PropertyPanel* LoadPanel(const char* form, QWidget* parent)
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(form));
    QWidget* root = nullptr;
    {
        // The inner block closes the file as soon as the widgets are built. An empty path or a
        // file that does not open leaves root null.
        QFile file(path.ToQString());
        if (!path.empty() && file.open(QIODevice::ReadOnly)) {
            UI_WidgetFactory factory;
            root = factory.load(&file, parent);
        }
    }
    // A dynamic_cast of null gives null, so a missing file and a top-level widget of the wrong
    // class take the same way out. Deleting a null root does nothing; deleting a real one also
    // removes it from its parent.
    auto* panel = dynamic_cast<GUT_PropertyPanel*>(root);
    if (!panel) {
        // The host shows a blank page in its place and goes on.
        delete root;
        qCWarning(lcPanels).noquote() << MissingFormLine(form);
        return nullptr;
    }
    // The panel's set-up runs when its child widgets already exist. Hiding it leaves the host to
    // decide when it appears.
    panel->FinishCreate();
    panel->hide();
    return panel;
}

int CurrentEffectKind()
{
    AS_EffectLevel* level = AS_GlobalCellIteratorObservable.GetCurrentEffectLevelPtr();
    if (!level)
        return kNoEffectLevel;
    // A level without an effect fails both casts and counts as kOtherEffect, which is distinct
    // from kNoEffectLevel.
    FX_Base* effect = level->GetEffect();
    if (dynamic_cast<FX_DropShadow*>(effect))
        return kDropShadowEffect;
    if (dynamic_cast<FX_ColorTransform*>(effect))
        return kColorTransformEffect;
    return kOtherEffect;
}

QWidget* MakeBlankPage(QWidget* parent, const char* name)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    page->setMinimumSize(128, 200);
    return page;
}

void DressHostWindow(QWidget* window, const QString& title)
{
    window->setWindowTitle(title);
    const UT_String icon =
        RM_CoreResource::RM_GetResourcePath(UT_CoreConfig::GetConfig(UT_ConfigCore::kString13_SmallAppIcon));
    if (!icon.empty())
        window->setWindowIcon(QIcon(icon.ToQString()));
    // Inactive looks like active: the panels do not grey out when another
    // window has the focus.
    QPalette palette = window->palette();
    // NoRole lies inside the counted range but names no colour, so it is skipped. Only the
    // inactive group is overwritten; disabled widgets keep their own colours.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        if (r == QPalette::NoRole)
            continue;
        palette.setColor(QPalette::Inactive, r, palette.color(QPalette::Active, r));
    }
    window->setPalette(palette);
}

} // namespace PropertyHostForms
