/*
 * Turns text into a module matrix with one zint symbol per call. The text is unescaped and its
 * length checked before the symbol is created; then the options and any MaxiCode primary message
 * are set, zint encodes, and its packed bits are copied out. Failures come back as a Result with a
 * message, and nothing is kept between calls.
 */
#include "document/barcode/ZintEncoder.h"

#include "platform/win/AnsiCodePage.h"

#include <zint.h>

#include <cstring>
#include <memory>

namespace {

int symbologyOf(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Pdf417: return BARCODE_PDF417;
    case BarcodeType::MicroPdf417: return BARCODE_MICROPDF417;
    case BarcodeType::DataMatrix: return BARCODE_DATAMATRIX;
    case BarcodeType::QrCode: return BARCODE_QRCODE;
    case BarcodeType::MaxiCode: return BARCODE_MAXICODE;
    // 0 stands for a type not drawn through zint; encode refuses it before creating a symbol.
    default: return 0;
    }
}

struct SymbolDeleter
{
    // The symbol comes from zint's own allocator, so zint must free it, on every return path of
    // encode.
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

namespace ZintEncoder {

QString unescape(const QString &data)
{
    QString out = data;
    out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    out.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    out.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return out;
}

Result<ModuleMatrix> encode(BarcodeType type, const QString &data, int option1, int option2,
                            const QString &postalCode)
{
    const int symbology = symbologyOf(type);
    if (symbology == 0)
        return Result<ModuleMatrix>::failure(QStringLiteral("Not a two-dimensional barcode type"));
    // The limit counts bytes after unescaping: a typed backslash-t is one byte, a letter such as é
    // two.
    const QByteArray bytes = unescape(data).toUtf8();
    if (bytes.isEmpty() || bytes.size() > MaxDataBytes)
        return Result<ModuleMatrix>::failure(QStringLiteral("Barcode data empty or longer than %1 bytes").arg(MaxDataBytes));

    // Everything but symbology, the two options and the primary message keeps zint's own
    // defaults: zeroed fields would break PDF417 and fix QR Code's mask.
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return Result<ModuleMatrix>::failure(QStringLiteral("No memory for the barcode"));
    symbol->symbology = symbology;
    symbol->option_1 = option1;
    symbol->option_2 = option2;
    if (type == BarcodeType::MaxiCode && !postalCode.isEmpty()) {
        const QByteArray primary = AnsiCodePage::fromUnicode(postalCode);
        if (primary.size() > MaxPrimaryBytes)
            return Result<ModuleMatrix>::failure(QStringLiteral("MaxiCode postal code too long"));
        std::memcpy(symbol->primary, primary.constData(), std::size_t(primary.size()));
        // At most 127 bytes were copied, so the closing zero lands at index 127 at the latest.
        symbol->primary[primary.size()] = 0;
    }

    const int error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                      int(bytes.size()));
    // Codes below ZINT_ERROR are warnings and still give a matrix. The message is copied before
    // the symbol is freed.
    if (error >= ZINT_ERROR || symbol->rows < 1 || symbol->width < 1)
        return Result<ModuleMatrix>::failure(QString::fromLatin1(symbol->errtxt));

    ModuleMatrix matrix;
    matrix.rows = symbol->rows;
    matrix.columns = symbol->width;
    matrix.modules.reserve(matrix.rows * matrix.columns);
    for (int r = 0; r < matrix.rows; ++r) {
        // Eight modules share a byte, lowest bit first: column 10 is bit 2 of byte 1.
        for (int c = 0; c < matrix.columns; ++c)
            matrix.modules.append((symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1);
    }
    return matrix;
}

} // namespace ZintEncoder
