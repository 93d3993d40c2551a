/*
 * Converts between QString and a legacy code page with iconv, using UTF-16LE as the Unicode side.
 * Both directions go through convert(), which replaces what it cannot encode on the way out and
 * fails on bad bytes on the way in. A code page of 0 or less means the process-wide one, held in
 * an atomic so that threads can read and set it.
 */
#include "AnsiCodePage.h"

#include <QChar>

#include <atomic>
#include <cerrno>
#include <iconv.h>

namespace {

constexpr int kDefaultCodePage = 949;
std::atomic<int> g_codePage{kDefaultCodePage};

QByteArray iconvName(int codePage)
{
    return "CP" + QByteArray::number(codePage);
}

// Runs iconv over the whole input; false on an invalid or incomplete sequence.
bool convert(const char *to, const char *from, const QByteArray &in, QByteArray &out, bool replaceUnknown)
{
    // A code page iconv does not know fails here, before out is touched.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    QByteArray buffer(in.size() * 4 + 16, Qt::Uninitialized);
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    bool ok = true;
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        size_t outLeft = size_t(buffer.size());
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Output is kept before the result is examined, because iconv may have converted part of
        // the input before it stopped.
        out.append(buffer.constData(), buffer.size() - qsizetype(outLeft));
        if (r != size_t(-1))
            continue;
        // The buffer was full; inPtr and inLeft have advanced, so the next round continues with
        // the rest.
        if (errno == E2BIG)
            continue;
        if ((errno == EILSEQ || errno == EINVAL) && replaceUnknown && inLeft >= 2) {
            // From UTF-16: skip one character and write '?'. A surrogate pair is one
            // character; an unpaired surrogate (also one at the very end, which iconv
            // calls incomplete) is one unit, never the unit after it.
            const auto unitAt = [&](size_t at) { return char16_t(uchar(inPtr[at]) | (uchar(inPtr[at + 1]) << 8)); };
            // U+1F600 is D83D DE00: four bytes are skipped for one '?'. A lone D83D before "A"
            // skips two, giving "?A".
            const bool pair = inLeft >= 4 && QChar::isHighSurrogate(unitAt(0)) && QChar::isLowSurrogate(unitAt(2));
            const size_t skip = pair ? 4 : 2;
            inPtr += skip;
            inLeft -= skip;
            out.append('?');
            continue;
        }
        ok = false;
        break;
    }
    iconv_close(cd);
    return ok;
}

} // namespace

namespace AnsiCodePage {

int current()
{
    return g_codePage.load();
}

void setCurrent(int codePage)
{
    g_codePage.store(codePage > 0 ? codePage : kDefaultCodePage);
}

QByteArray fromUnicode(const QString &text, int codePage)
{
    const QByteArray name = iconvName(codePage > 0 ? codePage : current());
    // utf16() yields units in host byte order, which matches "UTF-16LE" on a little-endian
    // machine.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray out;
    convert(name.constData(), "UTF-16LE", utf16, out, true);
    return out;
}

std::optional<QString> toUnicode(const QByteArray &bytes, int codePage)
{
    const QByteArray name = iconvName(codePage > 0 ? codePage : current());
    QByteArray out;
    if (!convert("UTF-16LE", name.constData(), bytes, out, false))
        return std::nullopt;
    // Two bytes make one UTF-16 unit, hence the halved size.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(out.constData()), out.size() / 2);
}

} // namespace AnsiCodePage
