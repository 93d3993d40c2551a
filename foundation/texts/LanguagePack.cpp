#include "LanguagePack.h"

#include "platform/win/LoadableModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

LanguagePack::LanguagePack() = default;

LanguagePack::~LanguagePack()
{
    unload();
}

Status LanguagePack::load(const QString &path)
{
    if (isLoaded())
        return Status::failure(QStringLiteral("A language pack is already loaded."));

    LoadableModule::Loaded loaded = LoadableModule::load(path);
    if (!loaded.handle)
        return Status::failure(loaded.error);

    // The module registers its resources when it is loaded; the translation is named
    // after the pack's file.
    const QString qm = QStringLiteral(":/i18n/") + QFileInfo(path).completeBaseName()
                       + QStringLiteral(".qm");
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(qm)) {
        LoadableModule::free(loaded.handle);
        return Status::failure(QStringLiteral("The language pack \"%1\" holds no translation (%2).")
                                   .arg(path, qm));
    }
    QCoreApplication::installTranslator(translator.get());
    // The toolkit's own words (the message boxes' buttons, the file and colour
    // dialogs, the edit boxes' context menus) come from its translation for the pack's
    // language, where the system has one; without it they stay in English.
    auto toolkit = std::make_unique<QTranslator>();
    if (!translator->language().isEmpty()
        && toolkit->load(QLocale(translator->language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(toolkit.get());
        m_toolkitTranslator = std::move(toolkit);
    }
    m_translator = std::move(translator);
    m_module = loaded.handle;
    m_path = path;
    return Status::success();
}

void LanguagePack::unload()
{
    if (m_toolkitTranslator) {
        QCoreApplication::removeTranslator(m_toolkitTranslator.get());
        m_toolkitTranslator.reset();
    }
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    LoadableModule::free(m_module);
    m_module = nullptr;
    m_path.clear();
}
