#pragma once

// The two languages the dialog screenshots are taken in: English (no pack) and
// Japanese (the program's pack), each with the caption the dialog must show.

#include <QString>
#include <QStringList>

#include <vector>
#include "TestPaths.h"

struct ShotLanguage {
    const char *name;
    QString pack; // empty for English
    QString caption;
};

inline std::vector<ShotLanguage> shotLanguages(const QString &english, const QString &japanese)
{
    const QStringList packs = TestPaths::languagePacks().split(QLatin1Char('|'));
    return {{"eng", QString(), english}, {"jpn", packs.value(0), japanese}};
}
