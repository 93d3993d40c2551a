#pragma once

// The program's text database loaded in one language for a test's windows, and put back
// (English, no tables) afterwards.

#include "foundation/Places.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"

#include <gtest/gtest.h>

class TextLanguageScope
{
public:
    explicit TextLanguageScope(int languageIndex)
    {
        Places::setProgramFolderForTests(QStringLiteral(KALVIO_PROGRAM_DIR));
        Utils::SetUiLanguageIndex(languageIndex);
        EXPECT_TRUE(Utils::LoadTextTables());
    }
    ~TextLanguageScope()
    {
        Utils::SetUiLanguageIndex(0);
        TextTables::instance().resetForTests();
        Places::setProgramFolderForTests({});
    }
    TextLanguageScope(const TextLanguageScope &) = delete;
    TextLanguageScope &operator=(const TextLanguageScope &) = delete;
};
