/*
 * Compares carried values with the record's present ones pair by pair, ending at the first
 * mismatch; a picture never equals a text, even when both are empty.
 */
#include "SamePerson.h"

namespace SamePerson {

namespace {

bool isPicture(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray;
}

} // namespace

QString sent(const QVariant &text)
{
    return text.toString().left(kTextLimit);
}

Verdict judge(bool recordFound, const QList<Pair> &values)
{
    if (!recordFound)
        return Verdict::Other;
    // Still false after the loop only when the list was empty, which gives KeyOnly.
    bool compared = false;
    for (const auto &[then, now] : values) {
        if (!now)
            return Verdict::Other;
        if (isPicture(then)) {
            if (!isPicture(*now) || then.toByteArray() != now->toByteArray())
                return Verdict::Other;
        } else if (isPicture(*now) || sent(then) != sent(*now)) {
            return Verdict::Other;
        }
        compared = true;
    }
    return compared ? Verdict::Same : Verdict::KeyOnly;
}

} // namespace SamePerson
