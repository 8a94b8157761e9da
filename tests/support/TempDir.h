#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
#include <QTemporaryDir>
#include <string>

class TestTempDir {
public:
    TestTempDir() : m_dir(QDir::tempPath() + "/vztest-XXXXXX") {}
    std::string path() const { return m_dir.path().toStdString(); }
    std::string file(const std::string& name) const { return path() + "/" + name; }
    bool isValid() const { return m_dir.isValid(); }
private:
    QTemporaryDir m_dir;
};
