#pragma once

// The part of a workbook's style sheet that cells need here: for each cell style, its
// number format and whether the style applies it.

#include "platform/workbook/NumberFormatter.h"
#include "platform/workbook/XlsxCell.h"

#include <QByteArray>
#include <QHash>

#include <memory>
#include <vector>

class XlsxStyles
{
public:
    // Reads styles.xml; a damaged part gives no styles rather than a failure, since
    // cells keep their values without them.
    static XlsxStyles parse(QByteArray xml);

    int count() const { return int(m_styles.size()); }
    // The number format of a cell style; General for an index the sheet does not have.
    NumberFormat numberFormat(int styleIndex) const;
    // The compiled number format a cell style applies; null when it applies none or
    // the index is not a style of the sheet.
    const NumberFormatter *appliedFormatter(int styleIndex) const;

private:
    struct CellStyle
    {
        int numberFormatId = 0;
        bool applied = false;
        std::shared_ptr<const NumberFormatter> formatter; // when applied
    };
    std::vector<CellStyle> m_styles;
    QHash<int, QString> m_customCodes;
};
