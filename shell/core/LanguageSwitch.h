#pragma once

// Switching the user-interface language: load the language's pack, mirror the frame
// for right-to-left languages, read the texts of the language's column, re-apply every
// caption and write the registry options. The frame supplies the window parts through
// LanguageSwitchHost; this class holds the sequence and the loaded pack.

#include <QString>

#include <memory>

class LanguagePack;

class LanguageSwitchHost
{
public:
    virtual ~LanguageSwitchHost() = default;
    // The current language command, -1 before the first switch.
    virtual int languageId() const = 0;
    virtual void setLanguageId(int command) = 0;
    // Whether the ribbon exists yet; without it only the pack and the options change.
    virtual bool hasCommandBars() const = 0;
    virtual void setPaintingLocked(bool locked) = 0;
    virtual void setRightToLeft(bool rightToLeft) = 0;
    // Ribbon, backstage, gallery and popup texts, the language icon, the database
    // view's labels and the panel terms, from the text tables just loaded.
    virtual void refreshTexts() = 0;
    // Re-creates the field manager when it is open, and gives the frame the focus.
    virtual void reopenFieldManager() = 0;
    // The object property pane, rebuilt from the selection.
    virtual void refreshPropertyPane() = 0;
    virtual void writeRegistryOptions() = 0;
};

class LanguageSwitch
{
public:
    LanguageSwitch(LanguageSwitchHost &host, QString programFolder);
    ~LanguageSwitch();

    // True when the language's pack was loaded. A failed load changes neither the
    // language nor the text column; the registry options are written either way.
    bool setLanguage(int command);
    // Frees the pack: the program's own texts are back.
    void release();

    bool hasPack() const;

private:
    std::unique_ptr<LanguagePack> loadPack(int command);

    LanguageSwitchHost &m_host;
    QString m_programFolder;
    std::unique_ptr<LanguagePack> m_pack;
    bool m_ownTextsSaved = false;
};
