#pragma once

// The program's texts (built from the text sources into the program folder).

#include "foundation/Places.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"

// The program's texts in one language while the object lives.
class ProgramTexts
{
public:
    explicit ProgramTexts(int language)
    {
        Places::setProgramFolderForTests(QStringLiteral(KALVIO_PROGRAM_DIR));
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
