/*
 * Splits a number format code into sections of tokens. The constructor scans the code once from
 * left to right and adds tokens to the current section; at a semicolon and at the end it passes
 * the section to classify. That step settles what a single character cannot show: whether the
 * section is a date, whether m is a month or a minute, and what commas, slashes and points mean
 * there. It needs the complete section, because the answer can depend on later tokens. Characters
 * without a meaning of their own become literal text.
 */
#include "platform/workbook/NumberFormatCode.h"

namespace {

// One token of these kinds is enough to make classify treat the whole section as a date.
bool isDateToken(FormatToken::Kind kind)
{
    switch (kind) {
    case FormatToken::Year: case FormatToken::Month: case FormatToken::Day:
    case FormatToken::Hour: case FormatToken::Minute: case FormatToken::Second:
    case FormatToken::SubSecond: case FormatToken::AmPm:
    case FormatToken::ElapsedHours: case FormatToken::ElapsedMinutes: case FormatToken::ElapsedSeconds:
    case FormatToken::EraName: case FormatToken::EraYear:
        return true;
    default:
        return false;
    }
}

bool isDigitPlaceholder(FormatToken::Kind kind)
{
    return kind == FormatToken::Zero || kind == FormatToken::Hash || kind == FormatToken::Question;
}

// Joins text to a literal at the end of the section, so lb gives one token and not two. Empty text
// adds no token, which lets [$-411] pass without leaving an empty literal.
void addLiteral(FormatSection &section, const QString &text)
{
    if (text.isEmpty())
        return;
    if (!section.tokens.empty() && section.tokens.back().kind == FormatToken::Literal)
        section.tokens.back().text += text;
    else
        section.tokens.push_back({FormatToken::Literal, text});
}

int runLength(QStringView code, qsizetype at, QChar letter)
{
    int n = 0;
    while (at + n < code.size() && code[at + n].toLower() == letter)
        ++n;
    return n;
}

struct LocaleLanguage
{
    const char16_t *tag;   // the language of a tag like ja-JP
    unsigned primaryId;    // the primary language of a numeric locale id like 411
    FormatLanguage language;
};

constexpr LocaleLanguage localeLanguages[] = {
    {u"ja", 0x11, FormatLanguage::Japanese},
    {u"ko", 0x12, FormatLanguage::Korean},
    {u"zh", 0x04, FormatLanguage::Chinese},
};

// The locale after the dash of [$-411], [$-30411] or [$-ja-JP-x-gannen]. A numeric id
// holds the locale in its low 16 bits and the calendar in the next 8; calendar 3 is
// the Japanese era calendar, whatever the language.
void setLocale(FormatSection &section, QStringView locale)
{
    if (locale.isEmpty())
        return;
    bool numeric = false;
    const uint id = locale.size() <= 8 ? locale.toUInt(&numeric, 16) : 0;
    const qsizetype dash = locale.indexOf(u'-');
    const QStringView tag = dash < 0 ? locale : locale.left(dash);
    section.language = FormatLanguage::Other;
    // The low ten bits are the primary language: 0x30411 & 0x3FF is 0x11, Japanese, and 0x804 &
    // 0x3FF is 0x04, Chinese. A tag is compared by the part before its first dash, so ja-JP
    // matches ja.
    for (const LocaleLanguage &entry : localeLanguages)
        if (numeric ? (id & 0x3FF) == entry.primaryId : tag.compare(entry.tag, Qt::CaseInsensitive) == 0)
            section.language = entry.language;
    // Language and calendar are both set anew, so a section's own locale replaces what it took
    // over from the first section.
    section.eraCalendar = section.language == FormatLanguage::Japanese || (numeric && (id >> 16 & 0xFF) == 3);
}

// Contents of [...]: elapsed time, currency/locale, condition; colours and anything else
// change no text and are dropped.
void addBracket(FormatSection &section, QStringView inner)
{
    if (inner.isEmpty())
        return;
    const QChar first = inner[0].toLower();
    // The run must fill the bracket: [hh] is elapsed hours with a count of 2, while [Magenta]
    // starts with m but is longer than its run, so it falls through and is dropped.
    if ((first == u'h' || first == u'm' || first == u's') && runLength(inner, 0, first) == inner.size()) {
        FormatToken token;
        token.kind = first == u'h' ? FormatToken::ElapsedHours
                   : first == u'm' ? FormatToken::ElapsedMinutes : FormatToken::ElapsedSeconds;
        token.count = int(inner.size());
        section.tokens.push_back(token);
        return;
    }
    if (first == u'$') {
        // [$€-407]: the symbol before the dash is shown, the locale after it is not.
        QStringView symbol = inner.mid(1);
        const qsizetype dash = symbol.indexOf(u'-');
        if (dash >= 0) {
            setLocale(section, symbol.mid(dash + 1));
            symbol = symbol.left(dash);
        }
        addLiteral(section, symbol.toString());
        return;
    }
    if (first == u'<' || first == u'>' || first == u'=') {
        // [>=100] gives the operator >= and the value 100; [<5] has an operator of one character.
        // If no number can be read after it, the section stays without a condition.
        qsizetype opLength = 1;
        if (inner.size() > 1 && (inner[1] == u'=' || inner[1] == u'>'))
            opLength = 2;
        bool ok = false;
        const double operand = inner.mid(opLength).trimmed().toDouble(&ok);
        if (ok) {
            section.hasCondition = true;
            section.conditionOperator = inner.left(opLength).toString();
            section.conditionValue = operand;
        }
    }
}

// Era codes count Japanese eras only under a Japanese locale or calendar; elsewhere e is
// the four-digit year, as before, and g shows nothing. In a date, "e+" or "e-" is the
// era year and a sign, not an exponent.
void resolveEraCodes(FormatSection &section)
{
    // Decided over the whole section before tokens change, because an exponent may stand ahead of
    // the token that makes it a date. In 0.00E+00 no date token is found and the exponent stays.
    bool date = false;
    for (const FormatToken &token : section.tokens)
        date = date || isDateToken(token.kind);
    std::vector<FormatToken> resolved;
    resolved.reserve(section.tokens.size());
    for (FormatToken &token : section.tokens) {
        if (token.kind == FormatToken::Exponent && date) {
            resolved.push_back({FormatToken::EraYear, QString(), 1});
            token = {FormatToken::Literal, token.plus ? QStringLiteral("+") : QStringLiteral("-")};
        }
        if (token.kind == FormatToken::EraName && !section.eraCalendar)
            continue;
        if (token.kind == FormatToken::EraYear && !section.eraCalendar)
            token = {FormatToken::Year, QString(), 4};
        // Dropping an era name can bring two literals together, so they are joined again here.
        if (token.kind == FormatToken::Literal && !resolved.empty() && resolved.back().kind == FormatToken::Literal)
            resolved.back().text += token.text;
        else
            resolved.push_back(std::move(token));
    }
    section.tokens = std::move(resolved);
}

// A comma between integer placeholders groups thousands; commas right after the last
// integer placeholder scale by 1000 each; others are literal. A slash between digit
// placeholders is a fraction bar. ".0" after seconds is a fraction of a second.
void classify(FormatSection &section)
{
    auto &tokens = section.tokens;
    // Must run before the flags are read, since it can remove date tokens: a lone g outside the
    // era calendar leaves an empty section that is not a date.
    resolveEraCodes(section);
    for (const FormatToken &token : tokens) {
        section.isDateTime = section.isDateTime || isDateToken(token.kind);
        section.hasAmPm = section.hasAmPm || token.kind == FormatToken::AmPm;
        section.hasText = section.hasText || token.kind == FormatToken::TextValue;
        section.isGeneral = section.isGeneral || token.kind == FormatToken::General;
    }
    if (section.isDateTime) {
        // m is minutes right after hours or right before seconds, else month.
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind != FormatToken::Month || tokens[i].count > 2)
                continue;
            bool minute = false;
            // Looks at the nearest token on the left that is not literal text. In h:mm that is the
            // hour, so mm is minutes.
            for (size_t j = i; j-- > 0;) {
                if (tokens[j].kind == FormatToken::Literal)
                    continue;
                minute = tokens[j].kind == FormatToken::Hour || tokens[j].kind == FormatToken::ElapsedHours;
                break;
            }
            // Looks right only if the left did not decide. In mm:ss the seconds follow, so mm is
            // minutes; in m/d/yy the next token is a slash, which is not a literal yet, so m stays
            // a month.
            for (size_t j = i + 1; !minute && j < tokens.size(); ++j) {
                if (tokens[j].kind == FormatToken::Literal)
                    continue;
                minute = tokens[j].kind == FormatToken::Second || tokens[j].kind == FormatToken::ElapsedSeconds;
                break;
            }
            if (minute)
                tokens[i].kind = FormatToken::Minute;
        }
        std::vector<FormatToken> merged;
        for (size_t i = 0; i < tokens.size(); ++i) {
            FormatToken token = tokens[i];
            // The zeros after the point become one SubSecond token with a count of at most 3, that
            // is thousandths. The inner loop leaves i on the last zero and the outer one steps
            // past it.
            if (token.kind == FormatToken::Point && i + 1 < tokens.size() && tokens[i + 1].kind == FormatToken::Zero) {
                int zeros = 0;
                while (i + 1 < tokens.size() && tokens[i + 1].kind == FormatToken::Zero) {
                    ++i;
                    zeros += tokens[i].count;
                }
                merged.push_back({FormatToken::SubSecond, QString(), std::min(zeros, 3)});
                continue;
            }
            if (token.kind == FormatToken::Slash)
                token.kind = FormatToken::Literal;
            // Number symbols are shown as typed in a date. Point, comma and placeholder tokens
            // carry no text, so it is supplied here; a slash already has its own.
            if (token.kind == FormatToken::Point || token.kind == FormatToken::Comma)
                token = {FormatToken::Literal, token.kind == FormatToken::Point ? QStringLiteral(".") : QStringLiteral(",")};
            if (isDigitPlaceholder(token.kind))
                token = {FormatToken::Literal, token.kind == FormatToken::Zero ? QStringLiteral("0") : token.kind == FormatToken::Hash ? QStringLiteral("#") : QStringLiteral("?")};
            if (token.kind == FormatToken::Literal && !merged.empty() && merged.back().kind == FormatToken::Literal)
                merged.back().text += token.text;
            else
                merged.push_back(token);
        }
        tokens = std::move(merged);
        return;
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != FormatToken::Comma)
            continue;
        // A preceding comma counts too, so a run of commas holds together. Commas already turned
        // into literals no longer match.
        const bool afterDigit = i > 0 && (isDigitPlaceholder(tokens[i - 1].kind) || tokens[i - 1].kind == FormatToken::Comma);
        size_t next = i + 1;
        // Skips the rest of the run, so its commas share one answer. In #,##0 a digit follows and
        // the count is 0; in 0,, none follows and both get 1, a scale of 1,000,000 together.
        while (next < tokens.size() && tokens[next].kind == FormatToken::Comma)
            ++next;
        const bool beforeDigit = next < tokens.size() && isDigitPlaceholder(tokens[next].kind);
        if (!afterDigit)
            tokens[i] = {FormatToken::Literal, QStringLiteral(",")};
        else if (beforeDigit)
            tokens[i].count = 0; // thousands separator
        else
            tokens[i].count = 1; // scale by 1000
    }
    std::vector<FormatToken> merged;
    for (size_t i = 0; i < tokens.size(); ++i) {
        FormatToken token = tokens[i];
        if (token.kind == FormatToken::Slash) {
            // In # ?/? the slash stands between placeholders and stays a fraction bar. The 8 in
            // ?/8 was scanned as literal text, so a literal that starts with a digit counts as a
            // denominator as well. Neighbours are read from tokens, since the indexes of merged
            // differ after a join.
            const bool before = i > 0 && isDigitPlaceholder(tokens[i - 1].kind);
            const bool after = i + 1 < tokens.size()
                && (isDigitPlaceholder(tokens[i + 1].kind)
                    || (tokens[i + 1].kind == FormatToken::Literal && !tokens[i + 1].text.isEmpty() && tokens[i + 1].text[0].isDigit()));
            if (!before || !after)
                token.kind = FormatToken::Literal;
        }
        if (token.kind == FormatToken::Literal && !merged.empty() && merged.back().kind == FormatToken::Literal)
            merged.back().text += token.text;
        else
            merged.push_back(token);
    }
    tokens = std::move(merged);
}

} // namespace

bool FormatSection::conditionHolds(double value) const
{
    if (!hasCondition)
        return true;
    const QString &op = conditionOperator;
    if (op == u"<") return value < conditionValue;
    if (op == u"<=") return value <= conditionValue;
    if (op == u">") return value > conditionValue;
    if (op == u">=") return value >= conditionValue;
    if (op == u"=") return value == conditionValue;
    if (op == u"<>") return value != conditionValue;
    // Reached for pairs the scan accepts as an operator but that are not compared above, such as
    // =>.
    return false;
}

NumberFormatCode::NumberFormatCode(QStringView code)
{
    FormatSection section;
    qsizetype i = 0;
    const qsizetype n = code.size();
    // Each branch moves i past what it used. Quoted text, escapes and brackets are taken whole, so
    // a semicolon inside them splits nothing. Some branches leave i at n + 1 when the code ends
    // early, which still ends the loop.
    while (i < n) {
        const QChar c = code[i];
        const QChar lower = c.toLower();
        if (c == u';') {
            // The section is classified before it is moved away. After the move front() exists,
            // even if this was the first section.
            classify(section);
            m_sections.push_back(std::move(section));
            // A section without a locale prefix of its own keeps the first one's.
            section = FormatSection();
            section.language = m_sections.front().language;
            section.eraCalendar = m_sections.front().eraCalendar;
            ++i;
        } else if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            // Without a closing quote the rest of the code is text.
            const qsizetype stop = end < 0 ? n : end;
            addLiteral(section, code.mid(i + 1, stop - i - 1).toString());
            i = stop + 1;
        } else if (c == u'\\' || c == u'!') {
            if (i + 1 < n)
                addLiteral(section, QString(code[i + 1]));
            i += 2;
        } else if (c == u'_') {
            // Space as wide as the next character.
            addLiteral(section, QStringLiteral(" "));
            // The character after the underscore is skipped, so _) gives one space and no bracket.
            i += 2;
        } else if (c == u'*') {
            // Repeat to fill the column: there is no column here.
            i += 2;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            addBracket(section, code.mid(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (code.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0) {
            // Matched ahead of the single letters, because G and e would otherwise be read as era
            // codes.
            section.tokens.push_back({FormatToken::General, QString()});
            i += 7;
        } else if (code.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            // Matched as a whole, since the M would otherwise become a month and the slash a token
            // of its own. The count, 2 here and 1 for A/P, tells the two forms apart.
            section.tokens.push_back({FormatToken::AmPm, code.mid(i, 5).toString(), 2});
            i += 5;
        } else if (code.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
            section.tokens.push_back({FormatToken::AmPm, code.mid(i, 3).toString(), 1});
            i += 3;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            section.tokens.push_back({c == u'0' ? FormatToken::Zero : c == u'#' ? FormatToken::Hash : FormatToken::Question, QString()});
            ++i;
        } else if (c == u'.') {
            section.tokens.push_back({FormatToken::Point, QString()});
            ++i;
        } else if (c == u',') {
            section.tokens.push_back({FormatToken::Comma, QString()});
            ++i;
        } else if (c == u'%') {
            section.tokens.push_back({FormatToken::Percent, QStringLiteral("%")});
            ++i;
        } else if (c == u'/') {
            section.tokens.push_back({FormatToken::Slash, QStringLiteral("/")});
            ++i;
        } else if (c == u'@') {
            section.tokens.push_back({FormatToken::TextValue, QString()});
            ++i;
        } else if (lower == u'e' && i + 1 < n && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            // An e followed by a sign is taken as an exponent whatever the section is;
            // resolveEraCodes checks for a date later. In 0.00E+00 the zeros after the sign are
            // scanned as ordinary placeholders.
            FormatToken token{FormatToken::Exponent, QString(c)};
            token.plus = code[i + 1] == u'+';
            section.tokens.push_back(token);
            i += 2;
        } else if (lower == u'g' || lower == u'e') {
            // The stored count is capped, but i moves past the whole run: gggg gives one token
            // with a count of 3 and no leftover g.
            const int run = runLength(code, i, lower);
            if (lower == u'g')
                section.tokens.push_back({FormatToken::EraName, QString(), std::min(run, 3)});
            else
                section.tokens.push_back({FormatToken::EraYear, QString(), std::min(run, 2)});
            i += run;
        } else if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's') {
            // The run length keeps mm and mmm apart for classify, which also decides whether an m
            // read as a month here is really minutes.
            const int run = runLength(code, i, lower);
            FormatToken::Kind kind = lower == u'y' ? FormatToken::Year
                                   : lower == u'm' ? FormatToken::Month
                                   : lower == u'd' ? FormatToken::Day
                                   : lower == u'h' ? FormatToken::Hour : FormatToken::Second;
            section.tokens.push_back({kind, QString(), run});
            i += run;
        } else {
            // Spaces, colons, round brackets and the digits 1 to 9 end up here.
            addLiteral(section, QString(c));
            ++i;
        }
    }
    // The last section has no semicolon to close it. An empty code therefore still gives one
    // section, and 0; gives two, the second without tokens.
    classify(section);
    m_sections.push_back(std::move(section));
}
