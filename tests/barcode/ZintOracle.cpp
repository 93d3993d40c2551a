/*
 * Encodes data with zint and copies the outcome into a plain struct before the symbol is deleted.
 */
#include "ZintOracle.h"

#include <zint.h>

ZintReference zintEncode(int symbology, const QByteArray &data, int option1, int option2)
{
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->option_1 = option1;
    symbol->option_2 = option2;
    ZintReference out;
    out.error = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    out.rows = symbol->rows;
    out.columns = symbol->width;
    // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
    for (int c = 0; c < symbol->width && symbol->rows > 0; ++c)
        out.firstRow.append(((symbol->encoded_data[0][c >> 3] >> (c & 7)) & 1) ? '1' : '0');
    out.text = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    ZBarcode_Delete(symbol);
    return out;
}
