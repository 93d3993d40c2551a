#pragma once

// A project at a folder of the test's choosing, installed while the object lives.

#include "foundation/ProjectPaths.h"

#include <QString>

class FakeProjectPaths : public ProjectPaths
{
public:
    // folder: the project folder; a trailing '/' is added when missing.
    explicit FakeProjectPaths(QString folder, int kind = 2)
        : m_folder(folder.endsWith(u'/') ? folder : folder + u'/'), m_kind(kind)
    {
        Utils::SetProjectPaths(this);
    }
    ~FakeProjectPaths() override { Utils::SetProjectPaths(nullptr); }
    FakeProjectPaths(const FakeProjectPaths &) = delete;
    FakeProjectPaths &operator=(const FakeProjectPaths &) = delete;

    QString projectFolder() const override { return m_folder; }
    int projectKind() const override { return m_kind; }

private:
    QString m_folder;
    int m_kind;
};
