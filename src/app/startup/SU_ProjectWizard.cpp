/*
 * Assembles the start page from a loaded form, fills its lists and turns clicks into signals for
 * the host. FinishCreate must come first: it checks the named children, loads the nested
 * new-project form and creates the lists that InitializeContents then fills. A chosen list entry
 * is parked in m_selection before the signal goes out, and GetSelectedFile hands it over and
 * clears it. A new project takes another path: its values stay in the nested form, and
 * GetNewProjectParams forwards to it.
 */
#include "app/startup/SU_ProjectWizard.h"

#include "app/commands/VZS_RecentFileList.h"
#include "app/shell/MainApplication.h"
#include "app/startup/SU_FileListWidget.h"
#include "app/startup/SU_NewProjectWidgetInterface.h"
#include "app/startup/SU_Tutorial.h"
#include "app/startup/SU_WebButtonWidget.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/widgets/UI_FileIconProvider.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>
#include <list>
#include <stdexcept>
#include <string>

namespace {

const bool s_registered = [] {
    // The page returned here is unfinished: FinishCreate still has to run before
    // InitializeContents or GetNewProjectParams can use its members.
    UI_WidgetFactory::RegisterClass("SU_ProjectWizard", [](QWidget* parent, const QString& name) -> QWidget* {
        auto* page = new SU_ProjectWizard(parent);
        page->setObjectName(name);
        return page;
    });
    return true;
}();

// The maker's web site; the paths and queries are the pages' own.
const char* const kELearningAddress = "https://www.vorlzask.com/products/vorlZaskStudio/eLearning/?sl=US";
const char* const kForumAddress = "https://www.vorlzask.com/support/forums/vorlZaskStudio/?sl=US";

// Finds a descendant by type and object name, so a child of the right name but the wrong class
// counts as absent. A missing required child throws; a missing optional one comes back null, and
// the caller must test for it.
template <class T>
T* Child(QWidget* page, const char* name, bool required)
{
    T* child = page->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr && required)
        throw std::runtime_error(std::string("The start page's form has no ") + name + ".");
    return child;
}

} // namespace

SU_ProjectWizard::SU_ProjectWizard(QWidget* parent) : SU_ProjectWizardInterface(parent)
{
    // The picture tiles the page from its top-left corner once the host
    // switches background filling on.
    const QImage background = RM_RenderResource::RM_LoadImage(UT_String("vzs_projectwizard.png"));
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, QPalette::Light, QBrush(background));
    setPalette(palette);
    setBackgroundRole(QPalette::Light);
}

SU_ProjectWizard::~SU_ProjectWizard() = default;

void SU_ProjectWizard::FinishCreate()
{
    // 1. The new-project section, with its Create button.
    auto* newFrame = Child<QFrame>(this, "m_NewProjectFrame", true);
    auto* recentFrame = Child<QFrame>(this, "m_RecentFileFrame", true);
    auto* tutorialFrame = Child<QFrame>(this, "m_TutorialFileFrame", false);
    // Called for the exception alone: both group boxes must exist, though their pointers are not
    // needed here.
    Child<QGroupBox>(this, "m_newProjectGpr", true);
    Child<QGroupBox>(this, "m_OpenRecentGpr", true);
    {
        QFile form(RM_CoreResource::RM_GetResourcePath(UT_String("forms/SU_NewProjectWidget.ui")).ToQString());
        UI_WidgetFactory factory;
        QWidget* loaded = form.open(QIODevice::ReadOnly) ? factory.load(&form, newFrame) : nullptr;
        // A form whose root is another class gives null in the cast, just like a file that does
        // not open. The loaded widget is then deleted before the throw, so it does not linger in
        // the frame.
        m_newProjectWidget = qobject_cast<SU_NewProjectWidgetInterface*>(loaded);
        if (m_newProjectWidget == nullptr) {
            delete loaded;
            throw std::runtime_error("The new-project form \"forms/SU_NewProjectWidget.ui\" could not be loaded.");
        }
    }
    m_newProjectWidget->FinishCreate(true, false);
    auto* newLayout = new QVBoxLayout(newFrame);
    newLayout->setContentsMargins(0, 0, 0, 0);
    newLayout->addWidget(m_newProjectWidget, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    m_newProjectWidget->show();

    // 2. The lists, as wide as their frames allow.
    auto makeList = [](QFrame* frame) {
        auto* list = new SU_FileListWidget(frame);
        auto* layout = new QVBoxLayout(frame);
        layout->addWidget(list, 0, Qt::AlignLeft);
        // Both side margins are taken off, using the left one twice. A frame limited to 300 with
        // margins of 9 gives 300 - 18 = 282, and a frame narrower than its margins gives 0 rather
        // than a negative width.
        list->setMaximumWidth(std::max(0, frame->maximumWidth() - 2 * layout->contentsMargins().left()));
        list->show();
        return list;
    };
    m_recentList = makeList(recentFrame);
    if (tutorialFrame != nullptr)
        m_tutorialList = makeList(tutorialFrame);

    // 3.
    m_dontShowAgain = Child<QCheckBox>(this, "m_dontShowAgain", false);
    // 4.
    MakeWebButtons();
    // 5. Before the connection, so showing the preference writes nothing.
    if (m_dontShowAgain != nullptr)
        m_dontShowAgain->setChecked(PR_Preferences::GetInstance()->PreferredStartup() != 0);
    // 6.
    SetFontsAndPalette();
    // 7.
    UI_DialogController::LoadToolTips(this);
    // 8.
    connect(m_newProjectWidget, &SU_NewProjectWidgetInterface::CreateClicked, this,
            &SU_ProjectWizard::OnBtnCreateClicked);
    // The form's Enter key and its Create button share one slot, so both go through the same range
    // check.
    connect(m_newProjectWidget, &SU_NewProjectWidgetInterface::KeyEnterPress, this,
            &SU_ProjectWizard::OnBtnCreateClicked);
    connect(m_recentList, &SU_FileListWidget::FileSelected, this, &SU_ProjectWizard::OnRecentFileSelected);
    if (m_dontShowAgain != nullptr)
        connect(m_dontShowAgain, &QCheckBox::stateChanged, this, &SU_ProjectWizard::OnDontShowChkBoxClicked);
    if (m_tutorialList != nullptr)
        connect(m_tutorialList, &SU_FileListWidget::FileSelected, this, &SU_ProjectWizard::OnTutorialFileSelected);
}

void SU_ProjectWizard::MakeWebButtons()
{
    // Deleting the earlier buttons lets this run again without stacking duplicates; on the first
    // call both pointers are null and nothing happens.
    delete m_eLearningButton;
    delete m_forumButton;
    struct Button {
        SU_WebButtonWidget** member;
        const char* normal;
        const char* hover;
        QString tip;
        const char* address;
        QPoint at;
    };
    const Button buttons[] = {
        {&m_eLearningButton, "icons/elearning_off_icon.png", "icons/elearning_on_icon.png", tr("eLearning"),
         kELearningAddress, QPoint(289, 534)},
        {&m_forumButton, "icons/forum_off_icon.png", "icons/forum_on_icon.png", tr("VZS Forum"), kForumAddress,
         QPoint(35, 534)},
    };
    for (const Button& b : buttons) {
        auto* button = new SU_WebButtonWidget(this);
        // The address goes through tr() as well, so a translation can lead to a different page.
        button->Initialize(RM_RenderResource::RM_LoadPixmap(UT_String(b.normal)),
                           RM_RenderResource::RM_LoadPixmap(UT_String(b.hover)), UT_String(b.tip),
                           UT_String(tr(b.address)));
        button->move(b.at);
        button->resize(242, 125);
        button->show();
        *b.member = button;
    }
}

void SU_ProjectWizard::SetFontsAndPalette()
{
    auto* reference = findChild<QGroupBox*>(QStringLiteral("m_newProjectGpr"));
    if (reference == nullptr)
        return;
    // Copied before the loops, because the reference box is itself one of the boxes changed. The
    // boxes and the check box get black text, while the frames get the unmodified palette.
    const QFont font = reference->font();
    const QPalette palette = reference->palette();
    QPalette black = palette;
    black.setColor(QPalette::All, QPalette::WindowText, QColor(0, 0, 0, 255));
    for (const char* name : {"m_newProjectGpr", "m_OpenRecentGpr", "m_OpenTutorialsGpr"}) {
        if (auto* box = findChild<QGroupBox*>(QString::fromLatin1(name))) {
            box->setFont(font);
            box->setPalette(black);
        }
    }
    if (m_dontShowAgain != nullptr)
        m_dontShowAgain->setPalette(black);
    for (const char* name : {"m_TutorialFileFrame", "m_RecentFileFrame", "m_NewProjectFrame"}) {
        if (auto* frame = findChild<QFrame*>(QString::fromLatin1(name))) {
            frame->setFont(font);
            frame->setPalette(palette);
        }
    }
}

// Splits the rows between the two lists, changing the counts in place. Over the limit, tutorials
// are cut to 3 at most and recent projects take what is left: 10 and 5 become 4 and 3, while 2 and
// 9 become 2 and 3. With one list empty the limit is 6, so 10 and 0 become 6 and 0. Totals within
// the limit stay as they are, so 1 and 6 remain.
void SU_ProjectWizard::RowCounts(int& recent, int& tutorials, bool withTutorialList)
{
    if (!withTutorialList) {
        recent = std::min(recent, 7);
        return;
    }
    const int limit = (recent == 0 || tutorials == 0) ? 6 : 7;
    if (recent + tutorials > limit) {
        tutorials = std::min(tutorials, 3);
        recent = std::min(recent, limit - tutorials);
    }
}

void SU_ProjectWizard::InitializeContents(const VZS_RecentFileList& recent)
{
    // A choice made from the earlier contents must not be handed out once the lists change.
    m_selection.reset();
    PL_FileSpec browseFolder;
    browseFolder.InitUserDocumentsFolder();

    std::list<SU_Tutorial> recentEntries;
    UI_FileIconProvider icons;
    for (unsigned long i = 0; i < recent.GetSize(); ++i) {
        const PL_FileSpec file = recent.GetFileSpec(i);
        // The browse dialog opens on the most recent project.
        if (i == 0)
            browseFolder = file;
        const QPixmap* icon = icons.pixmap(QFileInfo(file.GetFilePath().ToQString()));
        recentEntries.emplace_back(file.GetName(false), file.GetFilePath(), file.GetName(true), UT_String(),
                                   icon != nullptr ? *icon : QPixmap());
    }

    std::list<SU_Tutorial> tutorialEntries;
    {
        const SU_Tutorials tutorials(RM_CoreResource::RM_GetResourcePath(UT_String(kTutorialsFile)));
        // Copied, because the list that owns the entries ends with this block.
        for (int i = 0; i < tutorials.count(); ++i)
            tutorialEntries.push_back(*tutorials.tutorial(i));
    }

    int recentCount = static_cast<int>(recentEntries.size());
    int tutorialCount = static_cast<int>(tutorialEntries.size());
    RowCounts(recentCount, tutorialCount, m_tutorialList != nullptr);

    m_newProjectWidget->InitializeContents();
    // The whole list is passed with the row count beside it; nothing is cut off here.
    m_recentList->InitializeContents(recentEntries, UT_String(tr("Browse...")), browseFolder, recentCount);
    if (m_tutorialList != nullptr)
        m_tutorialList->InitializeContents(tutorialEntries, UT_String(), PL_FileSpec(), tutorialCount);
}

void SU_ProjectWizard::GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const
{
    m_newProjectWidget->GetNewProjectParams(name, frameRate, width, height);
}

bool SU_ProjectWizard::GetSelectedFile(SU_Tutorial& out)
{
    if (!m_selection)
        return false;
    out = *m_selection;
    m_selection.reset();
    return true;
}

void SU_ProjectWizard::OnBtnCreateClicked()
{
    UT_String name;
    int frameRate = 0, width = 0, height = 0;
    m_newProjectWidget->GetNewProjectParams(name, frameRate, width, height);
    // Invalid values: the button and Return do nothing, without a word.
    if (frameRate < 1 || frameRate > 100 || width < 1 || width > 2048 || height < 1 || height > 2048 || name.empty())
        return;
    // Directly connected slots run inside this emit, so the presets are saved after the host has
    // acted, and the page must still exist when those slots return.
    emit CreateNewProject();
    m_newProjectWidget->SavePresetSettings();
}

void SU_ProjectWizard::OnRecentFileSelected()
{
    // Filled before the signal, so the host can call GetSelectedFile from its slot. A failed read
    // also drops an earlier choice.
    m_selection = std::make_unique<SU_Tutorial>();
    if (m_recentList->GetSelectedFile(*m_selection))
        emit ProjectFileSelected();
    else
        m_selection.reset();
}

void SU_ProjectWizard::OnTutorialFileSelected()
{
    m_selection = std::make_unique<SU_Tutorial>();
    if (m_tutorialList != nullptr && m_tutorialList->GetSelectedFile(*m_selection))
        emit TutorialSelected();
    else
        m_selection.reset();
}

void SU_ProjectWizard::OnHtmlAnchorClicked(QUrl link)
{
    // User name, password, port and trailing slash are dropped from the address before it is
    // opened.
    const QString text = link.toString(QUrl::RemovePassword | QUrl::RemoveUserInfo | QUrl::RemovePort |
                                       QUrl::StripTrailingSlash);
    MainApplication::ShowURL(UT_String(text), false);
}

void SU_ProjectWizard::OnDontShowChkBoxClicked(int state)
{
    // Any non-zero preference ticks the box, but ticking writes 4. A stored 2 thus stays 2 while
    // the page is merely shown, and becomes 4 when the user clears the box (0) and ticks it again.
    // The partly checked state writes nothing.
    if (state == Qt::Checked)
        PR_Preferences::GetInstance()->SetPreferredStartup(4);
    else if (state == Qt::Unchecked)
        PR_Preferences::GetInstance()->SetPreferredStartup(0);
}
