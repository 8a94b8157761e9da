#pragma once
// The new-project tests run on a resource folder of their own: the shell's
// two forms (or a variant from tests/app/data/newproject in place of the
// widget's form) and a presets file each test writes. The preferences the
// forms read and write are set to known values and restored afterwards.

#include "app/shell/AppTestSupport.h"
#include "core/platform/PL_Bundle.h"
#include "core/settings/PR_Preferences.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <memory>

// The resource folder and preferences of one new-project test, for its life.
class NewProjectFiles {
public:
    NewProjectFiles()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        m_saved = Saved{p->m_lastUsedPresetName, p->m_lastUsedPresetDesc, p->m_lastUsedPresetFrameRate,
                        p->m_lastUsedPresetCamWidth, p->m_lastUsedPresetCamHeight, p->GetAnimFrameRate(),
                        p->m_cameraWidth, p->m_cameraHeight, p->m_pageFormat, p->m_pageOrientation};
        p->m_lastUsedPresetName.clear();
        p->m_lastUsedPresetDesc.clear();
        p->m_lastUsedPresetFrameRate = p->m_lastUsedPresetCamWidth = p->m_lastUsedPresetCamHeight = 0;
        p->SetAnimFrameRate(15);
        p->m_cameraWidth = 800;
        p->m_cameraHeight = 600;
        p->m_pageFormat = 1;
        p->m_pageOrientation = 0;

        EXPECT_TRUE(QDir().mkpath(Res("forms")));
        Copy(Shipped("forms/VZS_NewProjectDlg.ui"), Res("forms/VZS_NewProjectDlg.ui"));
        Copy(Shipped("forms/SU_NewProjectWidget.ui"), Res("forms/SU_NewProjectWidget.ui"));
        // The application builds its menus from these when it starts.
        Copy(Shipped("actions.xml"), Res("actions.xml"));
        Copy(Shipped("default_menu_bar.xml"), Res("default_menu_bar.xml"));
        PL_Bundle::SetResourceFolder(Res("").toStdString());
    }
    ~NewProjectFiles()
    {
        PL_Bundle::SetResourceFolder("");
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_lastUsedPresetName = m_saved.name;
        p->m_lastUsedPresetDesc = m_saved.desc;
        p->m_lastUsedPresetFrameRate = m_saved.rate;
        p->m_lastUsedPresetCamWidth = m_saved.width;
        p->m_lastUsedPresetCamHeight = m_saved.height;
        p->SetAnimFrameRate(m_saved.animRate);
        p->m_cameraWidth = m_saved.animWidth;
        p->m_cameraHeight = m_saved.animHeight;
        p->m_pageFormat = m_saved.format;
        p->m_pageOrientation = m_saved.orientation;
    }

    // Two levels down: the tutorials folder is the resource folder's
    // grandparent's "Tutorials", which for <tmp>/res was the /tmp/Tutorials
    // of every test program running at once, and one's clean-up removed
    // another's pages.
    QString Res(const QString& name) const { return QString::fromStdString(m_tmp.path()) + "/app/res/" + name; }
    static QString Shipped(const QString& name) { return QStringLiteral(VZ_SOURCE_ROOT "/resources/") + name; }
    static QString Data(const QString& name) { return QStringLiteral(VZ_TEST_DATA "/newproject/") + name; }

    static void Copy(const QString& from, const QString& to)
    {
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
    }
    void WritePresets(const char* xml) const
    {
        QFile f(Res("projects_presets.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
    }
    void UseShippedPresets() const { Copy(Shipped("projects_presets.xml"), Res("projects_presets.xml")); }
    // A form of the test data in place of the new-project widget's form.
    void UseWidgetForm(const char* dataFile) const { Copy(Data(dataFile), Res("forms/SU_NewProjectWidget.ui")); }

    // The widget's form built as a top-level widget, as the factory builds it.
    template <class T>
    std::unique_ptr<T> LoadForm() const
    {
        QFile file(Res("forms/SU_NewProjectWidget.ui"));
        UI_WidgetFactory factory;
        QWidget* root = factory.load(&file, nullptr);
        auto* typed = qobject_cast<T*>(root);
        if (typed == nullptr)
            delete root;
        return std::unique_ptr<T>(typed);
    }

private:
    struct Saved {
        UT_String name, desc;
        int rate = 0, width = 0, height = 0;
        unsigned int animRate = 12;
        int animWidth = 640, animHeight = 480, format = 1, orientation = 0;
    };
    Saved m_saved;
    TestTempDir m_tmp;
};

class NewProjectTest : public ShellTest, public NewProjectFiles {};
