#pragma once

// Screenshots in English and Japanese: the program's texts and the dialogs' translation
// are loaded for each language in turn while the body makes and shoots its windows.

#include "foundation/texts/LanguagePack.h"

#include "ProgramTexts.h"

#include <gtest/gtest.h>

struct ShotLanguage
{
    const char *suffix; // of the screenshot's name
    bool japanese;
};

template<typename Body>
void inEachLanguage(Body body)
{
    for (const ShotLanguage language : {ShotLanguage{"_eng", false}, ShotLanguage{"_jpn", true}}) {
        SCOPED_TRACE(language.suffix);
        ProgramTexts texts(language.japanese ? 9 : 0);
        ASSERT_TRUE(texts.loaded());
        LanguagePack pack;
        if (language.japanese)
            ASSERT_TRUE(pack.load(QStringLiteral(JAPANESE_PACK)).ok());
        body(language);
    }
}
