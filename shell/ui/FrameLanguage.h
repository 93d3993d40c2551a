#pragma once

// The program's language switch on the main frame: the frame's ribbon, panes and
// layout direction are what the switch changes.

#include "FrameParts.h"

#include "shell/core/LanguageSwitch.h"

class FrameLanguage : public LanguageSwitcher, private LanguageSwitchHost
{
public:
    // Language packs are looked for in programFolder.
    explicit FrameLanguage(const QString &programFolder);

    bool setLanguage(CMainFrame &frame, int command) override;
    void releaseLanguage() override;

private:
    int languageId() const override;
    void setLanguageId(int command) override;
    bool hasCommandBars() const override;
    void setPaintingLocked(bool locked) override;
    void setRightToLeft(bool rightToLeft) override;
    void refreshTexts() override;
    void reopenFieldManager() override;
    void refreshPropertyPane() override;
    void writeRegistryOptions() override;

    LanguageSwitch m_switch;
    CMainFrame *m_frame = nullptr; // the frame being switched, during setLanguage only
};
