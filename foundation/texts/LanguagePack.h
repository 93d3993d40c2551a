#pragma once

// One loaded language pack: a loadable module that carries nothing but the compiled
// translation of the dialogs and menus (":/i18n/<pack name>.qm"). Loading it installs
// the translation into the application, with the toolkit's own translation for the
// same language where the system has one; unloading removes the translation before the
// module goes, since the translator reads the module's memory.

#include "foundation/Result.h"

#include <QString>

#include <memory>

class QTranslator;

class LanguagePack
{
public:
    LanguagePack();
    ~LanguagePack();
    LanguagePack(const LanguagePack &) = delete;
    LanguagePack &operator=(const LanguagePack &) = delete;

    // Loads the module at path and installs its translation. On failure nothing is
    // loaded and the message says why (the system's reason for a module that would
    // not load). A pack already loaded is left as it is: load into a new object and
    // swap, so a failed load never costs the language in use.
    Status load(const QString &path);
    void unload();

    bool isLoaded() const { return m_module != nullptr; }
    const QString &path() const { return m_path; }
    // The loaded module for the log (nullptr when none).
    const void *handle() const { return m_module; }

private:
    QString m_path;
    void *m_module = nullptr;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_toolkitTranslator; // null where the system has none
};
