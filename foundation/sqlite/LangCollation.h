#pragma once

// The eleven language collations that the record query names in its COLLATE clause,
// and their comparator. Locale names are given as the comparator's user data; the
// comparison runs through QCollator (ICU), so no system locale needs to be installed.

#include <QByteArray>

struct LangCollation
{
    const char *name;   // collation name, e.g. "LANG_KOR"
    const char *locale; // locale name, e.g. "ko_KR.UTF-8"
};

// In the order they are registered on a connection.
extern const LangCollation kLangCollations[11];

// The comparator of every language collation, in SQLite's form: the user data is the
// locale name (a zero-terminated 8-bit text), the keys are UTF-8 runs. A locale that is
// not known, or a key that is not valid UTF-8, compares the two runs as bytes.
int LangCollationCompare(void *localeName, int length1, const void *key1, int length2, const void *key2);

// The byte-wise order used when no locale applies: a prefix sorts first.
int compareBytes(const QByteArray &left, const QByteArray &right);
