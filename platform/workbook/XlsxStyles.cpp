/*
 * Builds the table of cell styles from the styles part and answers lookups by style index, which
 * is a style's position among the xf entries. Parsing gathers the custom codes and the styles
 * first, then compiles a formatter for each applied style through the same numberFormat lookup
 * that callers use. An index outside the table yields a default format or a null formatter.
 */
#include "platform/workbook/XlsxStyles.h"

#include "platform/workbook/BuiltinNumberFormats.h"
#include "platform/workbook/XlsxXml.h"

XlsxStyles XlsxStyles::parse(QByteArray xml)
{
    XlsxStyles styles;
    pugi::xml_document document;
    if (!document.load_buffer_inplace(xml.data(), size_t(xml.size()), XlsxXml::parseOptions))
        return styles;
    const pugi::xml_node sheet = document.document_element();
    for (pugi::xml_node format : XlsxXml::child(sheet, "numFmts").children()) {
        if (!XlsxXml::is(format, "numFmt"))
            continue;
        // A format without an id is filed under -1; fromUtf8 copies the code out of the buffer
        // parsed in place.
        styles.m_customCodes.insert(format.attribute("numFmtId").as_int(-1),
                                    QString::fromUtf8(format.attribute("formatCode").value()));
    }
    for (pugi::xml_node xf : XlsxXml::child(sheet, "cellXfs").children()) {
        if (!XlsxXml::is(xf, "xf"))
            continue;
        CellStyle style;
        style.numberFormatId = xf.attribute("numFmtId").as_int(0);
        // Without the flag a style still shows its format when it names one; producers
        // differ in writing the flag, and only an explicit "0" turns the format off.
        const pugi::xml_attribute apply = xf.attribute("applyNumberFormat");
        style.applied = apply ? XlsxXml::isTrue(apply.value()) : style.numberFormatId != 0;
        styles.m_styles.push_back(style);
    }
    // Runs once the styles are stored, because numberFormat answers with a default format for an
    // index not yet in m_styles.
    for (size_t i = 0; i < styles.m_styles.size(); ++i)
        if (styles.m_styles[i].applied)
            styles.m_styles[i].formatter = NumberFormatter::compiled(styles.numberFormat(int(i)).code);
    return styles;
}

NumberFormat XlsxStyles::numberFormat(int styleIndex) const
{
    NumberFormat format;
    if (styleIndex < 0 || styleIndex >= count())
        return format;
    const CellStyle &style = m_styles[size_t(styleIndex)];
    format.id = style.numberFormatId;
    format.applied = style.applied;
    const auto custom = m_customCodes.constFind(format.id);
    // A custom code wins over the built-in one with the same id, and an empty code from either
    // becomes General.
    QString code = custom != m_customCodes.constEnd() ? *custom : BuiltinNumberFormats::code(format.id);
    format.code = code.isEmpty() ? QStringLiteral("General") : code;
    return format;
}

const NumberFormatter *XlsxStyles::appliedFormatter(int styleIndex) const
{
    return styleIndex >= 0 && styleIndex < count() ? m_styles[size_t(styleIndex)].formatter.get() : nullptr;
}
