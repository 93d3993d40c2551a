#pragma once

// A face library for tests: answers with a scripted face rectangle or error codes,
// records every call, and installs itself as the current library while it lives.

#include "document/FaceFinder.h"

#include <optional>
#include <utility>
#include <vector>

class FakeFaceFinder : public FaceFinder
{
public:
    FakeFaceFinder() { FaceFinder::setCurrent(this); }
    ~FakeFaceFinder() override { FaceFinder::setCurrent(nullptr); }

    int CVInit(Handle *handle, const QString &programFolder) override
    {
        initFolders.push_back(programFolder);
        if (initResult != 0)
            return initResult;
        *handle = &m_handle;
        ++openHandles;
        return 0;
    }
    int CVAutomation(Handle handle, const FacePicture *picture, int mode, FaceRect *face) override
    {
        modes.push_back(mode);
        if (handle != &m_handle)
            return -1;
        if (!picture || ((mode & FaceMode::Find) && !face))
            return -2;
        seenSizes.push_back({picture->width, picture->height});
        if (automationResult != 0)
            return automationResult;
        if (face && (mode & FaceMode::Find))
            *face = foundFace.value_or(FaceRect{0, 0, picture->width - 1, picture->height - 1});
        return 0;
    }
    int CVUninit(Handle handle) override
    {
        if (handle != &m_handle)
            return -1;
        --openHandles;
        return 0;
    }

    std::optional<FaceRect> foundFace; // none: the whole picture, as the library reports
    int initResult = 0;
    int automationResult = 0;
    std::vector<QString> initFolders;
    std::vector<int> modes;
    std::vector<std::pair<int, int>> seenSizes;
    int openHandles = 0;

private:
    int m_handle = 0;
};
