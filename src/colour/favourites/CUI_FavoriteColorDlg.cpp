/*
 * Builds the favourite-colour panel and hands its widgets to a manager that does the colour work.
 * The loader reads the form, places it in a new panel and calls FinishCreate, which finds the
 * pots, adds the sampler and creates the manager. Until then the manager is null, so the entry
 * points that use it test for that first.
 */
#include "colour/favourites/CUI_FavoriteColorDlg.h"

#include "app/document/TUI_PrjFile.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "gui/panels/TUI_DocumentInterface.h"
#include "colour/favourites/CUI_ColorSampling.h"
#include "colour/favourites/CUI_FavoriteColor.h"
#include "colour/favourites/CUI_MainColorPickerMgr.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/settings/UT_SkinsManager.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QFile>
#include <QFrame>
#include <QVBoxLayout>

namespace {

const char* const kForm = "forms/CUI_FavotieColorDlg.ui";

// The shell makes the panel through its favoriteColor kind.
struct PanelInstaller {
    PanelInstaller()
    {
        VZS_ComponentFactory::Instance().favoriteColor = VZS_ComponentFactory::FavoriteColor{
            [](QWidget* parent) -> GUT_PropertyPanel* { return CUI_FavoriteColorDlg::loader(parent); }};
    }
};

const PanelInstaller g_installer;

} // namespace

CUI_FavoriteColorDlg* CUI_FavoriteColorDlg::loader(QWidget* parent)
{
    UI_WidgetFactory factory;
    QWidget* form = nullptr;
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(kForm));
    QFile file(path.ToQString());
    // An empty path is never opened, and both failures leave form null, which leads to the one
    // message below.
    if (!path.empty() && file.open(QIODevice::ReadOnly))
        form = factory.load(&file, parent);
    if (!form)
        UT_ErrorMessage(UT_String((std::string("The form \"") + kForm + "\" cannot be loaded.").c_str()));
    auto* panel = new CUI_FavoriteColorDlg(parent, "");
    auto* layout = new QVBoxLayout(panel);
    if (form)
        layout->addWidget(form);
    // Must follow addWidget: FinishCreate searches the panel's children, and the form's pots are
    // among them only once the layout has moved the form into the panel.
    panel->FinishCreate();
    return panel;
}

CUI_FavoriteColorDlg::CUI_FavoriteColorDlg(QWidget* parent, const char*)
    : GUT_PropertyPanel(parent, "CUI_FavoriteColorDlgForm")
{
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
}

CUI_FavoriteColorDlg::~CUI_FavoriteColorDlg()
{
    // The manager (and the pots' signals) go before the pots do.
    delete m_manager;
    m_manager = nullptr;
}

CUI_ColorSampling* CUI_FavoriteColorDlg::Sampler() const
{
    // Found by the name FinishCreate gives it, so the result is null before that call.
    return findChild<CUI_ColorSampling*>("MainColorSampling");
}

void CUI_FavoriteColorDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    // The order of this list counts: the first pot is the one selected at the start, pot i is
    // announced as number i + 1, and a colours file fills the pots by index.
    const QList<CUI_FavoriteColor*> pots = findChildren<CUI_FavoriteColor*>();
    auto* frame = findChild<QFrame*>("colorSampling");
    if (!frame) {
        // A form without the frame: the sampler exists but is not shown.
        frame = new QFrame(this);
        frame->hide();
    }
    auto* layout = qobject_cast<QBoxLayout*>(frame->layout());
    if (!layout)
        layout = new QVBoxLayout(frame);
    auto* sampler = new CUI_ColorSampling(frame, "MainColorSampling");
    UT_SkinsManager* skins = UT_SkinsManager::GetInstance();
    // The spectrum must be in place before the manager's FinishCreate, which looks up every pot's
    // colour in it.
    sampler->SetColorSamplingImage(skins->LoadPixmap(UT_String("colorPalette/spectrum.png")).toImage());
    sampler->SetColorIndicatorImage(
        skins->LoadPixmap(UT_String("colorPalette/ColorPickerSamplingIndicator.png")).toImage());
    layout->addWidget(sampler);
    // Names for screen readers: the pots by their place, the spectrum.
    sampler->setAccessibleName(tr("Colour Spectrum"));
    for (int i = 0; i < pots.size(); ++i)
        if (pots[i]->accessibleName().isEmpty())
            pots[i]->setAccessibleName(tr("Favourite Colour %1").arg(i + 1));
    // No preview is passed, so the manager's preview branches stay idle in this panel.
    m_manager = new CUI_MainColorPickerMgrEx(this, sampler, nullptr, pots);
    m_manager->FinishCreate();
    UI_DialogController::CorrectCustomFont(this);
}

void CUI_FavoriteColorDlg::SetWorkingDoc(TUI_DocumentInterface* doc)
{
    // The cast also fails on a null document; the pots then keep the colours they have.
    const auto* package = dynamic_cast<const TUI_PrjFile*>(doc);
    if (!package || !m_manager)
        return;
    // Stays empty if GetFile does not fill it, and Load returns at once on an empty path.
    UT_String path;
    package->GetFile(UT_String("colors"), path);
    m_manager->Load(path);
}

void CUI_FavoriteColorDlg::OnEditCurrentColor()
{
    if (m_manager)
        m_manager->EditSelectedColor();
}
