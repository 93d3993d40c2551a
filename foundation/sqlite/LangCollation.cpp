/*
 * Orders two UTF-8 keys by the rules of a named locale. LangCollationCompare has the shape of an
 * SQLite collation callback, with the locale name as its user pointer, and takes its collators
 * from a process-wide cache filled on first use. Plain byte order decides instead when the name is
 * null, a key is not valid UTF-8 or the locale is not resolved.
 */
#include "LangCollation.h"

#include <QCollator>
#include <QLocale>
#include <QStringDecoder>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

const LangCollation kLangCollations[11] = {
    {"LANG_ENG", "en_US.UTF-8"}, {"LANG_JPN", "ja_JP.UTF-8"}, {"LANG_CHS", "zh_CN.UTF-8"},
    {"LANG_CHT", "zh_TW.UTF-8"}, {"LANG_ESP", "es_ES.UTF-8"}, {"LANG_PER", "fa_IR.UTF-8"},
    {"LANG_FRA", "fr_FR.UTF-8"}, {"LANG_PTB", "pt_PT.UTF-8"}, {"LANG_RUS", "ru_RU.UTF-8"},
    {"LANG_ARE", "ar_SA.UTF-8"}, {"LANG_KOR", "ko_KR.UTF-8"},
};

namespace {

// The locale cache: one collator per locale name, made on first use, kept for the
// process. A name that no locale answers maps to no collator.
struct CollatorCache
{
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<QCollator>> collators;
};

CollatorCache &cache()
{
    static CollatorCache instance;
    return instance;
}

std::unique_ptr<QCollator> makeCollator(const std::string &localeName)
{
    // "ko_KR.UTF-8": the code set after the dot says nothing to QLocale.
    const QString name = QString::fromLatin1(localeName.substr(0, localeName.find('.')));
    const QLocale locale(name);
    // QLocale answers an unknown name with some other locale, so only a name that comes back
    // unchanged gets a collator.
    if (locale.language() == QLocale::C || locale.name() != name)
        return nullptr;
    return std::make_unique<QCollator>(locale);
}

bool decodeUtf8(const char *data, int length, QString &out)
{
    // Stateless makes a sequence cut off at the end of the key count as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder.decode(QByteArrayView(data, length));
    return !decoder.hasError();
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

int compareBytes(const QByteArray &left, const QByteArray &right)
{
    const qsizetype common = std::min(left.size(), right.size());
    const int result = common > 0 ? std::memcmp(left.constData(), right.constData(), size_t(common)) : 0;
    if (result != 0)
        return sign(result);
    // When the common bytes match, the shorter key sorts first: "ab" against "abc" gives 0 - 1 =
    // -1.
    return sign(int(left.size() > right.size()) - int(left.size() < right.size()));
}

int LangCollationCompare(void *localeName, int length1, const void *key1, int length2, const void *key2)
{
    const char *bytes1 = static_cast<const char *>(key1);
    const char *bytes2 = static_cast<const char *>(key2);
    const QByteArray run1 = QByteArray::fromRawData(bytes1, length1);
    const QByteArray run2 = QByteArray::fromRawData(bytes2, length2);

    QString text1, text2;
    if (localeName && decodeUtf8(bytes1, length1, text1) && decodeUtf8(bytes2, length2, text2)) {
        CollatorCache &c = cache();
        // Held through the compare as well as the lookup, so two threads never use one collator at
        // once.
        std::lock_guard lock(c.mutex);
        const std::string name(static_cast<const char *>(localeName));
        auto it = c.collators.find(name);
        // A null collator is stored too, so an unresolved name is tried only once.
        if (it == c.collators.end())
            it = c.collators.emplace(name, makeCollator(name)).first;
        if (it->second)
            return sign(it->second->compare(text1, text2));
    }
    return compareBytes(run1, run2);
}
