#pragma once

// The project life cycle as the design view's field commands see it: without a project
// the operator is told and offered a new one; a design opened alone becomes a project
// first; a connection is followed by reading the design's fields again.

#include "view/FieldCommandProject.h"

class ProjectOperations;

class ProgramFieldProject : public FieldCommandProject
{
public:
    explicit ProgramFieldProject(ProjectOperations &projects) : m_projects(projects) {}

    bool checkProject(bool noProjectOnly) override;
    bool refreshFieldInfo() override;
    CVantaDB &database() override;

private:
    ProjectOperations &m_projects;
};
