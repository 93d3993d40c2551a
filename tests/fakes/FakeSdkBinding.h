#pragma once

// A printer SDK binding table for tests: binds or refuses as told and writes what it
// is asked to do into a shared journal, so tests can check the order of loading,
// closing and freeing across libraries.

#include "shell/core/SdkLibraryBinding.h"

#include <QFileInfo>

#include <string>
#include <vector>

class FakeSdkBinding : public SdkLibraryBinding
{
public:
    FakeSdkBinding(std::vector<std::string> &journal, bool binds) : m_journal(journal), m_binds(binds) {}

    bool load(const QString &libraryPath) override
    {
        m_path = libraryPath;
        m_journal.push_back("load " + QFileInfo(libraryPath).fileName().toStdString());
        m_loaded = m_binds;
        return m_binds;
    }
    bool isLoaded() const override { return m_loaded; }
    void closeAndFree() override
    {
        if (!m_loaded)
            return;
        const std::string name = QFileInfo(m_path).fileName().toStdString();
        m_journal.push_back("close device " + name);
        m_journal.push_back("free " + name);
        m_loaded = false;
    }
    const QString &loadedPath() const { return m_path; }

private:
    std::vector<std::string> &m_journal;
    bool m_binds;
    bool m_loaded = false;
    QString m_path;
};
