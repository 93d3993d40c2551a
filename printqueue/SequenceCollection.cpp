/*
 * Picks the sequence formulas out of one row by pairing names and values by position, stopping at
 * the end of the shorter list or at the tenth formula.
 */
#include "SequenceCollection.h"

#include "database/SeqFormula.h"

QList<SequenceEntry> SequenceCollection::collect(const QStringList &fieldNames, const QStringList &values)
{
    QList<SequenceEntry> sequences;
    for (qsizetype i = 0; i < values.size() && i < fieldNames.size() && sequences.size() < MaxSequences; ++i) {
        if (!values[i].contains(u"=SEQ"))
            continue;
        const std::optional<SeqFormula> formula = SeqFormulas::parse(values[i]);
        if (!formula)
            continue;
        SequenceEntry entry;
        entry.fieldName = fieldNames[i];
        entry.format = formula->format;
        entry.start = formula->start;
        entry.end = formula->end;
        entry.step = formula->step;
        // Counting begins at the start value; nothing here advances it.
        entry.current = formula->start;
        sequences.append(entry);
    }
    return sequences;
}
