#pragma once

// The program's texts (built from the text sources into the program folder).

#include "foundation/Places.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <functional>

// The program's texts in one language while the object lives.
class ProgramTexts
{
public:
    explicit ProgramTexts(int language)
    {
        Places::setProgramFolderForTests(TestPaths::programDir());
        Utils::SetUiLanguageIndex(language);
        m_loaded = Utils::LoadTextTables();
    }
    ~ProgramTexts()
    {
        Utils::SetUiLanguageIndex(0);
        TextTables::instance().resetForTests();
        Places::setProgramFolderForTests({});
    }
    bool loaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// Runs the body once with the English texts and once with the Japanese ones (the pack
// at japanesePack loaded); the body gets "eng" or "jpn" to name its screenshots.
inline void ForEachShotLanguage(const QString &japanesePack, const std::function<void(const QString &)> &body)
{
    struct Language
    {
        const char *suffix;
        int index;
    };
    for (const Language &language : {Language{"eng", 0}, Language{"jpn", 9}}) {
        SCOPED_TRACE(language.suffix);
        ProgramTexts texts(language.index);
        ASSERT_TRUE(texts.loaded());
        LanguagePack pack;
        if (language.index != 0) {
            ASSERT_TRUE(pack.load(japanesePack).ok());
        }
        body(QString::fromLatin1(language.suffix));
    }
}
