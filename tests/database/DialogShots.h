#pragma once

// A dialog on screen in English and in Japanese: made anew under each language, its
// title checked and a screenshot of it saved as "<name>_eng" and "<name>_jpn".

#include "foundation/texts/LanguagePack.h"

#include "WidgetShot.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>

#include <memory>

template<typename MakeDialog>
void shootInBothLanguages(const QString &name, const QString &englishTitle, const QString &japaneseTitle,
                          MakeDialog makeDialog)
{
    const struct
    {
        QString suffix;
        QString pack;
        QString title;
    } languages[] = {
        {QStringLiteral("_eng"), QString(), englishTitle},
        {QStringLiteral("_jpn"), TestPaths::japanesePack(), japaneseTitle},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.suffix.toStdString());
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        std::unique_ptr<QDialog> dialog = makeDialog();
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), language.title);
        EXPECT_FALSE(WidgetShot::save(dialog.get(), name + language.suffix).isNull());
    }
}
