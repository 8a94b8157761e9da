#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
// A folder that cannot be made (a full disk) ends the test at once: its paths
// would otherwise name files in the root folder.
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

class TestTempDir {
public:
    TestTempDir() : m_dir(QDir::tempPath() + "/vztest-XXXXXX")
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder for the test: " + m_dir.errorString().toStdString());
    }
    std::string path() const { return m_dir.path().toStdString(); }
    std::string file(const std::string& name) const { return path() + "/" + name; }
    bool isValid() const { return m_dir.isValid(); }
private:
    QTemporaryDir m_dir;
};
