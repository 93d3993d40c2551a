#pragma once

// What the foundation needs to know of the open project: its folder and whether a
// design was opened alone. The project life cycle provides it; until a project is
// open the folder is empty and the kind is 0.

#include <QString>

class ProjectPaths
{
public:
    virtual ~ProjectPaths() = default;
    // The project folder with a trailing '/', empty when no project is open.
    virtual QString projectFolder() const = 0;
    // 1: a design file opened alone; 2: a project; 0: nothing open.
    virtual int projectKind() const = 0;
};

namespace Utils {

// The provider stays owned by the caller; nullptr removes it.
void SetProjectPaths(const ProjectPaths *paths);
QString GetProjectFolder();
int GetProjectKind();

} // namespace Utils
