// Any text as a record value the program reads as more than text: an image settings
// text, a sequence formula, a record filter, a cell format list and a cell rewritten
// in a date or time format, and any number as a cell format code or a date serial.
// Each reader takes the text whole, and what it gives back holds: settings and codes
// go round again unchanged, a formula formats within its capacity, a filter names only
// bound columns, a date from a serial lies within its years.

#include "database/CellFormatCodes.h"
#include "database/ImageEditSettings.h"
#include "database/RecordFilterText.h"
#include "database/SeqFormula.h"
#include "import/ExcelDateFormats.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QList<BindingEntry> filterBindings()
{
    QList<BindingEntry> bindings;
    const char16_t *const fields[][2] = {{u"NAME", u"COL_NAME"}, {u"AGE", u"COL_AGE"}, {u"PHOTO", u"COL_PHOTO"}};
    for (const auto &field : fields) {
        BindingEntry entry;
        entry.designField = QString::fromUtf16(field[0]);
        entry.tableField = QString::fromUtf16(field[1]);
        entry.kind = entry.designField == u"PHOTO" ? 11 : 10;
        bindings << entry;
    }
    return bindings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    int number = 0;
    std::memcpy(&number, data + 1, sizeof number);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 5), qsizetype(size - 5));

    switch (data[0] % 6) {
    case 0: {
        const ImageEditSettings settings = ImageSettingsText::parse(text);
        check(settings.zoom != 0);
        check(ImageSettingsText::parse(ImageSettingsText::format(settings)) == settings);
        break;
    }
    case 1: {
        const int capacity = 1 + (number & 0x3FF);
        check(SeqFormulas::format(text, number, capacity).size() < capacity);
        SeqFormulas::previewValue(text);
        if (const std::optional<SeqFormula> formula = SeqFormulas::parse(text)) {
            check(SeqFormulas::format(formula->format, formula->start).size() < 1024);
            check(SeqFormulas::format(formula->format, formula->end, 16).size() < 16);
        }
        break;
    }
    case 2: {
        static const QList<BindingEntry> bindings = filterBindings();
        const RecordFilterText::Parse parsed = RecordFilterText::parse(text, bindings);
        check(parsed.error.isEmpty() || parsed.terms.isEmpty());
        for (const UserFilterTerm &term : parsed.terms)
            check(term.column == u"COL_NAME" || term.column == u"COL_AGE");
        RecordFilterText::describe(parsed.terms);
        const int op = number & 0xFF;
        const QStringList &ops = RecordFilterText::operatorWords();
        const QStringList &joins = RecordFilterText::conjunctionWords();
        const RecordFilterText::Build built = RecordFilterText::addCondition(
            QString(), joins.value(op % joins.size()), QStringLiteral("NAME"), ops.value(op % ops.size()), text);
        if (built.changed) {
            // What ADD builds, the filter reads back as one condition on the bound column.
            const RecordFilterText::Parse again = RecordFilterText::parse(built.text, bindings);
            check(again.error.isEmpty() && again.terms.size() == 1 && again.terms.front().column == u"COL_NAME");
        }
        break;
    }
    case 3: {
        const CellFormatCodes::Decoded decoded = CellFormatCodes::decode(number);
        if (decoded.kind != CellFormatCodes::Kind::General)
            check(CellFormatCodes::code(decoded.locale, decoded.kind, decoded.sampleRow) == number);
        for (const ColumnFormat &column : ParseColumnFormatList(text))
            CellFormatCodes::decode(column.formatId);
        break;
    }
    case 4: {
        DateTimeValue value;
        ParseDateTimeText(number, text, value);
        FormatCellByFormatId(number, text);
        IsDateFormatId(number);
        break;
    }
    default: {
        double serial = 0;
        std::memcpy(&serial, data + 1, std::min(sizeof serial, size - 1));
        if (const std::optional<DateTimeValue> value = DateTimeFromSerial(serial))
            check(value->year >= 100 && value->year <= 9999 && value->month >= 1 && value->month <= 12
                  && value->day >= 1 && value->day <= 31);
        break;
    }
    }
    return 0;
}
