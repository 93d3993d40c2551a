#pragma once

// The open design in both printer libraries on their printer-less devices, then the
// four card previews reloaded (when the previews are there).

#include "ProjectParts.h"

class SdkDesignRefresh : public DesignInSdk
{
public:
    explicit SdkDesignRefresh(PreviewImages *previews = nullptr) : m_previews(previews) {}
    void setPreviews(PreviewImages *previews) { m_previews = previews; }

    bool RefreshVDZ(const QString &designPath) override;

private:
    PreviewImages *m_previews;
};
