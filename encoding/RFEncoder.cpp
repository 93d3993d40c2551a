/*
 * Encodes contactless cards by sending reader commands through the job's transceive function.
 * SetData comes first: it keeps the job, settles reader kind, card kind and family, and probes the
 * card when no kind is set. StartEncoding then writes the inputs and reads the outputs, setting
 * the block range for each block item with SetBlock before the key is loaded and the blocks are
 * visited. The range, kind and family are shared state that the read, write and format loops
 * depend on. Failures travel back as result codes, and the first one is the answer for the job.
 */
#include "RFEncoder.h"

#include "foundation/FormatProgress.h"
#include "HexText.h"
#include "RfCardKinds.h"

#include "foundation/ProgramLog.h"
#include "foundation/SettingsFile.h"
#include "simulators/printersdk/ApduText.h"

#include <array>

namespace {

// Serves both as the size of the reply buffers and as the largest reported length that is accepted
// as real.
constexpr int kResponseSize = 300;
// Detection reads pages by one-byte numbers.
constexpr int kLastPage = 255;

constexpr int32_t kEncodingFail = PLULGIN_F_ENCODING_FAIL;
constexpr int32_t kAuthFail = PLULGIN_F_AUTH_FAIL;
constexpr int32_t kWriteFail = PLULGIN_F_WRITE_FAIL;
constexpr int32_t kReadFail = PLULGIN_F_READ_FAIL;
constexpr int32_t kInvalidKey = PLULGIN_F_INVALID_KEY;

// Room for the NDEF record's one-byte lengths: PL = body + 1, L = PL + 4.
constexpr int kMaxUrlBody = 249;

struct ResultText
{
    int32_t code;
    const char16_t *text;
};
constexpr ResultText kResultTexts[] = {
    {0, u"SUCCESS"},
    {PLULGIN_F_USER_CANCEL, u"FAIL-USER_CANCEL"},
    {PLULGIN_F_DEVICE_NOT_READY, u"FAIL-DEVICE_NOT_FOUND"},
    {PLULGIN_F_ENCODING_FAIL, u"FAIL-ENCODING_FAIL"},
    {PLULGIN_F_TIMEOUT, u"FAIL-TIMEOUT"},
    {PLULGIN_F_AUTH_FAIL, u"FAIL-AUTH_FAIL"},
    {PLULGIN_F_WRITE_FAIL, u"FAIL-WRITE_FAIL"},
    {PLULGIN_F_READ_FAIL, u"FAIL-READ_FAIL"},
    {PLULGIN_F_INVALID_KEY, u"FAIL-INVALID_KEY"},
    {-1, u"FAIL-GENERAL_FAIL"},
};

QString typeName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("STRING");
    case 2:
        return QStringLiteral("RAW");
    case 3:
        return QStringLiteral("URL");
    }
    return QStringLiteral("UNKNOWN");
}

bool completeAllSetting()
{
    // Read as the settings file's 16-character buffer would hold it.
    return Utils::GetSetting(Utils::SettingKey::RfCompleteAll).left(15).trimmed().compare(
               QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

QString defaultKey()
{
    return Utils::GetSetting(Utils::SettingKey::RfDefaultKey).trimmed();
}

// Each value is cut to its low byte, so callers can list command bytes as plain integers.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

// A code outside the table, such as one handed up unchanged from transceive, reads as a
// communication failure.
QString RFResultText(int32_t code)
{
    for (const ResultText &row : kResultTexts) {
        if (row.code == code)
            return QString::fromUtf16(row.text);
    }
    return QStringLiteral("FAIL-COMM_FAIL");
}

RFEncoder::RFEncoder(FormatProgress *progress)
    : m_progress(progress)
{
}

RFEncoder::~RFEncoder() = default;

// For an unknown kind, and for Mifare Mini, the count comes from m_storedBlockCount, which SetData
// fills from the page count of DetectCard or from the kind's row. Other kinds take it from their
// row.
int32_t RFEncoder::blockCount() const
{
    const RfCardKind *row = RfCardKinds::find(m_kind);
    if (!row || m_kind == RfCardKinds::MifareMini)
        return m_storedBlockCount;
    return row->blockCount;
}

int32_t RFEncoder::bytesPerBlock() const
{
    const RfCardKind *row = RfCardKinds::find(m_kind);
    return row ? row->bytesPerBlock : 0;
}

// The exclusive end used when no end block is given. On NTAG21x chips the last five pages hold
// lock, configuration and password data, so they stay out of the range: with 45 pages the end is
// 40 and page 39 is the last one touched.
int32_t RFEncoder::defaultEnd() const
{
    if (m_family == FamilyNtag)
        return blockCount() - 5;
    const RfCardKind *row = RfCardKinds::find(m_kind);
    if (!row || m_kind == RfCardKinds::MifareMini)
        return blockCount();
    return row->defaultEnd;
}

// m_endBlock is exclusive, and 0 stands for the default end. An inclusive end of -1 becomes 0 when
// SetData or SetBlock adds one, which is how a caller asks for the default.
int32_t RFEncoder::end() const
{
    return m_endBlock > 0 ? m_endBlock : defaultEnd();
}

bool RFEncoder::isKeyed() const
{
    return m_family == FamilyMifare;
}

// Every fourth block of a keyed card (3, 7, 11 and so on) holds the sector's keys and access bits.
// Data written there could lock the sector, so the loops step over it. Kinds 4 to 7 have no such
// blocks here.
bool RFEncoder::isTrailer(int block) const
{
    return isKeyed() && !(m_kind >= 4 && m_kind <= 7) && block % 4 == 3;
}

// Steps to the next data block: after 2 comes 4 on a card with trailers, 3 on one without. All
// block loops advance through this function, which keeps them off the trailers.
int RFEncoder::nextBlock(int block) const
{
    ++block;
    while (isTrailer(block))
        ++block;
    return block;
}

QString RFEncoder::kindName() const
{
    if (m_kind == 0)
        return QStringLiteral("DETAIL_NONE");
    const RfCardKind *row = RfCardKinds::find(m_kind);
    return row ? QString::fromUtf16(row->name) : QStringLiteral("UNKNOWN_CARD_TYPE");
}

// The log gets one asterisk per key character, so it shows the length and not the key. An empty
// key on a keyed card is counted as the default key, as LoadKey uses that instead.
QString RFEncoder::loggedKey(const QString &key) const
{
    QString text = key;
    text.remove(QLatin1Char(' '));
    if (text.isEmpty() && isKeyed())
        text = defaultKey();
    return QString(text.size(), QLatin1Char('*'));
}

// Returns 1 when the card's kind and block count are settled, otherwise 0. The data is kept by
// pointer and must outlive the encoding. A call without a transceive function or without any items
// returns before anything stored is changed.
int RFEncoder::SetData(EncodingData *data, const EncInfo &settings, uint8_t typeByte, uint8_t detailByte)
{
    if (!data || !data->transceive || (data->inputs.empty() && data->outputs.empty()))
        return 0;
    m_data = data;
    m_settings = settings;
    m_data->results.clear();
    m_readText.clear();
    m_uidText.clear();
    const QString reader = data->readerName.toLower();
    // The reader's name decides the command set: names with one of these two fragments get the
    // vendor's own read, write and UID commands, all others the standard ones.
    m_readerKind = reader.contains(QLatin1String("duali")) || reader.contains(QLatin1String("de-abcm")) ? ReaderVendor
                                                                                                        : ReaderStandard;
    m_kind = settings.cardType;
    // A kind that the settings name is taken as it is, with the settings' block range and no
    // probing. Otherwise the kind is worked out from the type and detail bytes, after detection if
    // the kind is 0.
    if (RfCardKinds::find(m_kind)) {
        m_family = m_kind >= RfCardKinds::Ntag213 ? FamilyNtag : FamilyMifare;
        if (m_kind == RfCardKinds::MifareMini)
            m_storedBlockCount = RfCardKinds::find(m_kind)->blockCount;
        m_startBlock = settings.startBlock;
        m_endBlock = settings.endBlock + 1;
    } else {
        if (m_kind == 0) {
            // Detection may need a key to get an answer, and the first input's key is used, or the
            // first output's when there are no inputs.
            const QString key = !data->inputs.empty() ? data->inputs.front().key : data->outputs.front().key;
            int pageCount = 0;
            const int32_t detected = DetectCard(pageCount, key);
            if (detected != 0) {
                Utils::EncoderLog(u"RFEncoder::SetData", u"CARD DETECTION FAILED: CODE=%d", detected);
                return 0;
            }
            m_storedBlockCount = pageCount;
        }
        // The two reader kinds number card types differently, hence two tables. A type byte found
        // in neither leaves the family as it was, for instance as DetectCard set it.
        if (m_readerKind == ReaderVendor) {
            switch (typeByte) {
            case 1: case 240: m_family = 0; break;
            case 2: case 253: m_family = 1; break;
            case 3: case 252: m_family = 2; break;
            case 241: m_family = 3; break;
            case 251: m_family = 4; break;
            }
            if (m_family == FamilyMifare) {
                switch (detailByte) {
                case '0': m_kind = 1; break;
                case '2': m_kind = 2; break;
                case '3': m_kind = 3; break;
                case '1': {
                    struct PageKind { int pages; int32_t kind; };
                    // The detail character '1' covers several kinds, so the page count tells them
                    // apart: 45 pages give kind 11, 135 give kind 12. Any other count leaves the
                    // kind unchanged, and a card still at 0 is then reported as unsupported.
                    static constexpr PageKind byPages[] = {{16, 4}, {20, 6}, {41, 7}, {48, 5}, {45, 11}, {135, 12}, {231, 13}};
                    for (const PageKind &p : byPages) {
                        if (p.pages == m_storedBlockCount)
                            m_kind = p.kind;
                    }
                    // The type byte put these cards in the Mifare family; from Ntag213 upwards
                    // they need the other one, or the loops would authenticate each block and skip
                    // every fourth page.
                    if (m_kind >= RfCardKinds::Ntag213)
                        m_family = FamilyNtag;
                    break;
                }
                }
            }
        } else {
            switch (typeByte) {
            case 1: m_family = 4; break;
            case 3: m_family = 0; break;
            case 9: m_family = 1; break;
            case 17: m_family = 2; break;
            }
            if (m_family == FamilyMifare) {
                switch (detailByte) {
                case 1: m_kind = 1; break;
                case 2: m_kind = 2; break;
                case 3: m_kind = 4; break;
                case 38: m_kind = 3; break;
                }
            }
        }
        if (const RfCardKind *row = RfCardKinds::find(m_kind))
            m_startBlock = row->firstDataBlock;
    }
    // Both are needed: without a row there is no block size, and without a count SetBlock would
    // refuse every range.
    if (blockCount() > 0 && RfCardKinds::find(m_kind)) {
        Utils::EncoderLog(u"RFEncoder::SetData", u"TYPE = %d", m_family);
        Utils::EncoderLog(u"RFEncoder::SetData", u"CARD = %s", kindName());
        Utils::EncoderLog(u"RFEncoder::SetData", u"Start Block = %d", m_startBlock);
        Utils::EncoderLog(u"RFEncoder::SetData", u"End Block = %d", m_endBlock);
        return 1;
    }
    Utils::EncoderLog(u"RFEncoder::SetData", u"UNSUPPORTED CARD: TYPE=%d DETAIL=%d", m_family, m_kind);
    return 0;
}

// responseLength goes in as the buffer's capacity and comes back as the received length. The
// returned value is the transport's result; the card's own status word is in the last bytes of the
// response.
int32_t RFEncoder::Transmit(int length, const uint8_t *command, int32_t &responseLength, uint8_t *response)
{
    const QByteArray bytes(reinterpret_cast<const char *>(command), length);
    Utils::EncoderLog(u"RFEncoder::Transmit", u"=== SEND ===");
    Utils::EncoderLog(u"RFEncoder::ShowData", u"%s", ApduText::masked(bytes, QStringLiteral(" ")));
    const int32_t result = m_data->transceive(m_data->engineHandle, 1, length, command, &responseLength, response);
    Utils::EncoderLog(u"RFEncoder::Transmit", u"=== RECEIVE ===");
    // A length outside the buffer is logged as an empty reply, so that the log does not read past
    // the buffer.
    const int shown = responseLength >= 0 && responseLength <= kResponseSize ? responseLength : 0;
    Utils::EncoderLog(u"RFEncoder::ShowData", u"%s",
                      ApduText::hex(QByteArray(reinterpret_cast<const char *>(response), shown), QStringLiteral(" ")));
    return result;
}

// The length is passed on as reported, even when it is out of range; the bytes then stay empty.
// Callers therefore test the length or good() before they index the bytes.
RFEncoder::Reply RFEncoder::exchange(const QByteArray &command)
{
    std::array<uint8_t, kResponseSize> buffer{};
    Reply reply;
    reply.length = kResponseSize;
    reply.result = Transmit(int(command.size()), reinterpret_cast<const uint8_t *>(command.constData()), reply.length,
                            buffer.data());
    if (reply.length >= 0 && reply.length <= kResponseSize)
        reply.bytes = QByteArray(reinterpret_cast<const char *>(buffer.data()), reply.length);
    return reply;
}

// The standard read-binary command with a one-byte page number. The length byte is 4 for page-wise
// cards and 16 for block-wise ones when DetectCard calls it.
RFEncoder::Reply RFEncoder::probeRead(int page, int length)
{
    return exchange(bytesOf({0xFF, 0xB0, 0x00, page, length}));
}

// Takes an inclusive end, or -1 for the default end, and stores an exclusive one: 4 to 10 is kept
// as 4 and 11. A refused range leaves the former one in place. The start may not be a trailer; an
// end on a trailer is accepted, since the loops skip it.
int RFEncoder::SetBlock(int start, int end)
{
    const int count = blockCount();
    if (start < 0 || start >= count || (end != -1 && (end < start || end >= count))) {
        Utils::EncoderLog(u"RFEncoder::SetBlock", u"INVALID BLOCK: START=%d END=%d", start, end);
        return 0;
    }
    if (isTrailer(start)) {
        Utils::EncoderLog(u"RFEncoder::SetBlock", u"ACCESS BLOCK IS NOT DATA BLOCK: BLOCK=%d", start);
        return 0;
    }
    m_startBlock = start;
    m_endBlock = end + 1;
    Utils::EncoderLog(u"RFEncoder::SetBlock", u"Start Block = %d", m_startBlock);
    Utils::EncoderLog(u"RFEncoder::SetBlock", u"End Block = %d", m_endBlock);
    return 1;
}

// Sends the key to the reader, where Authenticate later refers to it. *loaded tells a key that was
// sent from the case where none was needed: an empty key on an unkeyed card returns 0 with *loaded
// still 0, and DetectCard relies on the difference.
int32_t RFEncoder::LoadKey(const QString &key, int *loaded)
{
    if (loaded)
        *loaded = 0;
    QString text = key;
    if (text.isEmpty()) {
        if (!isKeyed())
            return 0;
        text = defaultKey();
    }
    // A Mifare key is 6 bytes, so 12 hex digits, and an NTAG password 4 bytes, so 8 digits. Other
    // families take any even length up to 510 digits, because the command's length byte can count
    // at most 255 bytes. An empty default key fails this test on a keyed card.
    const int expectedBytes = m_family == FamilyMifare ? 6 : m_family == FamilyNtag ? 4 : 0;
    if (text.size() % 2 != 0 || text.size() > 510 || (expectedBytes && text.size() != expectedBytes * 2)
        || !IsHexDigits(text)) {
        Utils::EncoderLog(u"RFEncoder::LoadKey", u"INVALID KEY FORMAT: CARD=%d LENGTH=%d EXPECTED_BYTES=%d", m_family,
                          int(text.size()), expectedBytes);
        return kInvalidKey;
    }
    const QByteArray keyBytes = QByteArray::fromHex(text.toLatin1());
    const Reply reply = exchange(bytesOf({0xFF, 0x82, 0x20, 0x00, int(keyBytes.size())}) + keyBytes);
    if (!reply.good())
        return kInvalidKey;
    if (loaded)
        *loaded = 1;
    return 0;
}

// Asks the reader to authenticate one block with key A (0x60) from key slot 0, the slot LoadKey
// fills, so LoadKey must have run before. The loops repeat this for each block of a keyed card.
int32_t RFEncoder::Authenticate(int block)
{
    const Reply reply = exchange(bytesOf({0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00, block & 0xFF, 0x60, 0x00}));
    // Only a standard reader's status word counts, and only SW1 90/65 or SW2 00/81
    // passes: a reader answering 63 00 is taken as authenticated.
    if (m_readerKind == ReaderStandard && reply.result == 0 && reply.lengthOk() && reply.sw1() != 0x90
        && reply.sw1() != 0x65 && reply.sw2() != 0x00 && reply.sw2() != 0x81)
        return kInvalidKey;
    return 0;
}

// The vendor's command has a fixed size: 0x11 counts the block number and 16 data bytes, so
// shorter data is padded with zeros and longer data cut. The standard command carries the data at
// its own length. As in Transmit, responseLength must hold the buffer's capacity on entry.
int32_t RFEncoder::WriteBlock(int block, const QByteArray &data, uint8_t *response, int32_t &responseLength)
{
    QByteArray command;
    if (m_readerKind == ReaderVendor)
        command = bytesOf({0xFD, 0x37, 0x00, 0x00, 0x11, block & 0xFF}) + data.left(16).leftJustified(16, '\0');
    else
        command = bytesOf({0xFF, 0xD6, 0x00, block & 0xFF, int(data.size())}) + data;
    return Transmit(int(command.size()), reinterpret_cast<const uint8_t *>(command.constData()), responseLength,
                    response);
}

// Writes the text from the start block on and closes it with 0xFE, the mark at which ReadData
// stops. With 4-byte blocks, 5 bytes take two blocks: four data bytes, then the fifth, 0xFE and
// two zeros. Data that exactly fills a block puts the mark at the start of the next one, if the
// range has one.
int32_t RFEncoder::WriteData(const QString &text, int type, const QString &key)
{
    Utils::EncoderLog(u"RFEncoder::WriteData", u"Write Data");
    if (const int32_t loaded = LoadKey(key, nullptr))
        return loaded;
    // StartEncoding has already removed the blanks from RAW text and checked that it is whole
    // pairs of hex digits.
    const QByteArray data = type == 2 ? QByteArray::fromHex(text.toLatin1()) : [&] {
        QByteArray bytes;
        for (QChar c : text)
            bytes.append(char(c.unicode() & 0xFF)); // the low byte of each unit
        return bytes;
    }();
    const int size = bytesPerBlock();
    int position = 0;
    bool complete = false;
    for (int block = m_startBlock; block < end(); block = nextBlock(block)) {
        if (isKeyed() && Authenticate(block) != 0)
            return kAuthFail;
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            if (position < data.size()) {
                bytes[i] = data[position++];
            } else {
                bytes[i] = char(0xFE);
                complete = true;
                break;
            }
        }
        std::array<uint8_t, kResponseSize> buffer{};
        int32_t length = kResponseSize;
        const int32_t result = WriteBlock(block, bytes, buffer.data(), length);
        // The copied size is held within the buffer whatever length was reported, while the reply
        // keeps the reported length for the tests below.
        Reply reply{result, length, QByteArray(reinterpret_cast<const char *>(buffer.data()), qBound(0, length, kResponseSize))};
        if (!reply.good())
            return kWriteFail;
        if (m_readerKind == ReaderVendor) {
            // The vendor's answer to a write is one result byte followed by the two status bytes.
            if (reply.length != 3)
                return kWriteFail;
            // Authenticate reports no refusal for this reader kind, so a refused authentication
            // shows up here, as result byte 5.
            if (uint8_t(reply.bytes[0]) == 5)
                return kAuthFail;
            if (reply.bytes[0] != 0)
                return kWriteFail;
        }
        if (complete)
            return 0;
    }
    return 0; // the data is cut at the card's end
}

// Writes the address as an NDEF URI record, with no key handling of its own: StartEncoding loads
// the key first. A body of 11 characters gives a payload length of 12, for the prefix code, and a
// message length of 16, for the four record header bytes. The longest body, 249, gives 254, still
// below 255, which in this format announces a longer length field.
int32_t RFEncoder::WriteUrlDataForNTAG(const QString &url)
{
    Utils::EncoderLog(u"RFEncoder::WriteUrlDataForNTAG", u"Write Url Data");
    // The NDEF prefix code replaces the start of the address: 1 for http with www, 2 for https
    // with www, 4 for plain https. Anything else, plain http included, is stored whole with code
    // 0.
    int code = 0;
    QString body = url;
    const qsizetype dot = url.indexOf(QLatin1Char('.'));
    const QString upToDot = dot >= 0 ? url.left(dot) : url;
    if (dot >= 0 && (upToDot == QLatin1String("http://www") || upToDot == QLatin1String("https://www"))) {
        code = upToDot == QLatin1String("http://www") ? 1 : 2;
        body = url.mid(dot + 1);
    } else if (url.left(url.indexOf(QLatin1Char(':'))) == QLatin1String("https") && url.contains(QLatin1Char(':'))) {
        code = 4;
        const qsizetype slashes = url.indexOf(QLatin1String("//"));
        body = slashes >= 0 ? url.mid(slashes + 2) : url.mid(url.indexOf(QLatin1Char(':')) + 1);
    }
    Utils::EncoderLog(u"RFEncoder::WriteUrlDataForNTAG", u"URL = %s", body);
    if (body.size() > kMaxUrlBody)
        return kEncodingFail; // the record's lengths are single bytes; nothing is written
    const int payloadLength = int(body.size()) + 1;
    QByteArray bytes = bytesOf({0x03, payloadLength + 4, 0xD1, 0x01, payloadLength, 0x55, code});
    for (QChar c : body)
        bytes.append(char(c.unicode() & 0xFF));
    const int size = bytesPerBlock();
    // An unknown kind has a block size of 0, and the loop would then send empty pages without ever
    // advancing through the record.
    if (size <= 0)
        return kWriteFail;
    int position = 0;
    for (int block = m_startBlock; block < end() && position < bytes.size(); block = nextBlock(block)) {
        const QByteArray page = bytes.mid(position, size).leftJustified(size, '\0');
        position += size;
        const Reply reply = exchange(bytesOf({0xFF, 0xD6, 0x00, block & 0xFF, size}) + page);
        if (!reply.good())
            return kWriteFail;
    }
    return 0;
}

// Leaves the text in m_readText, and only after every block was read, so a failure part-way keeps
// the former text. Bytes 41 42 00 FE give "AB" as a string and "4142" as RAW.
int32_t RFEncoder::ReadData(int type, const QString &key)
{
    Utils::EncoderLog(u"RFEncoder::ReadData", u"Read Data");
    if (const int32_t loaded = LoadKey(key, nullptr))
        return loaded;
    const int size = bytesPerBlock();
    QString text;
    bool ended = false;
    for (int block = m_startBlock; block < end() && !ended; block = nextBlock(block)) {
        if (isKeyed() && Authenticate(block) != 0)
            return kReadFail;
        QByteArray data;
        if (m_readerKind == ReaderVendor) {
            const Reply reply = exchange(bytesOf({0xFD, 0x35, 0x00, 0x00, 0x01, block & 0xFF}));
            // This has to come before the general test, which would report a refused
            // authentication as a plain read failure.
            if (reply.result == 0 && reply.length == 3 && uint8_t(reply.bytes[0]) == 5)
                return kAuthFail;
            // A full answer is the result byte, the block's data and two status bytes, hence size
            // + 3; the data starts at index 1.
            if (!reply.good() || reply.length != size + 3 || reply.bytes[0] != 0)
                return kReadFail;
            data = reply.bytes.mid(1, size);
        } else {
            const Reply reply = probeRead(block, size);
            if (!reply.good() || reply.length < size + 2)
                return kReadFail;
            data = reply.bytes.left(size);
        }
        // Zeros are taken as padding and left out, and 0xFE ends the text as well as the block
        // loop.
        for (char byte : data) {
            const auto value = uint8_t(byte);
            if (value == 0xFE) {
                ended = true;
                break;
            }
            if (value == 0x00)
                continue;
            text += type == 2 ? QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper() : QString(QChar(char16_t(value)));
        }
    }
    m_readText = text;
    return 0;
}

// A transport failure is returned as its own code, while a bad length or status becomes kReadFail.
// The text is empty unless the call succeeds.
int32_t RFEncoder::ReadUid(QString &text)
{
    text.clear();
    const Reply reply = exchange(m_readerKind == ReaderVendor ? bytesOf({0xFE, 0x4D, 0xFE, 0xFE})
                                                              : bytesOf({0xFF, 0xCA, 0x00, 0x00, 0x00}));
    if (reply.result != 0)
        return reply.result;
    // Two status bytes and at least one byte of UID are needed, so anything under 3 bytes is no
    // answer.
    if (reply.length < 3 || reply.length > kResponseSize || reply.sw1() != 0x90 || reply.sw2() != 0x00)
        return kReadFail;
    QByteArray uid = reply.bytes.left(reply.bytes.size() - 2);
    // The vendor's reply can begin with a zero byte ahead of the UID: 00 04 A1 90 00 gives 04 and
    // A1.
    if (m_readerKind == ReaderVendor && !uid.isEmpty() && uid[0] == 0)
        uid.remove(0, 1);
    text = ApduText::hex(uid);
    return text.isEmpty() ? kReadFail : 0;
}

// Fills the current range with zeros, so SetBlock must have set it. Trailers are skipped, which
// keeps the card's keys as they are. Errors inside the loop break out instead of returning, so
// that the progress window is closed on every path after it was opened.
int32_t RFEncoder::FormatCard(const QString &key)
{
    if (const int32_t loaded = LoadKey(key, nullptr))
        return loaded;
    FormatProgress *progress = m_settings.formatBar ? m_progress : nullptr;
    if (progress)
        progress->open();
    const int size = bytesPerBlock();
    const int first = m_startBlock;
    const int last = end();
    int32_t result = 0;
    for (int block = first; block < last; block = nextBlock(block)) {
        // The loop runs only when first is below last, so the divisor is never 0. From 4 to 40,
        // block 13 shows 9 * 100 / 36 = 25.
        if (progress)
            progress->setPercent((block - first) * 100 / (last - first));
        if (isKeyed() && Authenticate(block) != 0) {
            result = kAuthFail;
            break;
        }
        if (!exchange(bytesOf({0xFF, 0xD6, 0x00, block & 0xFF, size}) + QByteArray(size, '\0')).good()) {
            result = kWriteFail;
            break;
        }
    }
    if (progress) {
        if (result == 0)
            progress->setPercent(100);
        progress->close();
    }
    return result;
}

// Finds out how the card can be read, then counts its pages. Each round probes page 1 and page 4
// with 4-byte reads, then page 4 and page 1 with 16-byte reads. If all four fail, the key is
// loaded and the round runs once more, so there are at most eight probes before kReadFail.
int32_t RFEncoder::DetectCard(int &pageCount, const QString &key)
{
    int page = 1;
    int probeKind = 11;
    bool authenticating = false;
    bool keyLoaded = false;
    const auto passes = [](const Reply &r) {
        return r.result == 0 && r.lengthOk() && (r.sw1() == 0x90 || r.sw2() == 0x00);
    };
    for (;;) {
        if (authenticating && Authenticate(page) != 0)
            return kAuthFail;
        if (passes(probeRead(page, probeKind == 11 ? 4 : 16)))
            break;
        if (probeKind == 11) {
            if (page == 1)
                page = 4;
            else
                probeKind = 1;
        } else if (page != 1) {
            page = 1;
        } else {
            if (keyLoaded)
                return kReadFail;
            probeKind = 11;
            int loaded = 0;
            // Without a key there is nothing new to try in a second round, so *loaded at 0 ends
            // the search.
            if (const int32_t result = LoadKey(key, &loaded))
                return result;
            if (!loaded)
                return kReadFail;
            keyLoaded = true;
            // Twelve hex digits are a 6-byte Mifare key, which works through authentication per
            // block; keys of other lengths are just loaded.
            authenticating = key.size() == 12;
        }
    }
    // An answer without any key, or with an 8-digit one, counts as NTAG. A key of another length
    // leaves the family open as -1, which the type byte in SetData may still replace.
    m_family = authenticating ? FamilyMifare : (keyLoaded && key.size() != 8 ? -1 : FamilyNtag);
    if (keyLoaded) {
        if (const int32_t result = LoadKey(key, nullptr))
            return result;
    }
    // Pages refused before the first good one are passed over; after it, the first refusal or
    // transport failure ends the count.
    bool anyGood = false;
    // Pages go to the reader as one byte: the count ends at the last page there is.
    for (; page <= kLastPage; ++page) {
        if (authenticating && Authenticate(page) != 0)
            return kAuthFail;
        const Reply reply = probeRead(page, probeKind == 11 ? 4 : 16);
        if (reply.result != 0 || !reply.lengthOk()) {
            if (!anyGood)
                return kReadFail;
            break;
        }
        if (passes(reply))
            anyGood = true;
        else if (anyGood)
            break;
    }
    // This is the number of the first page that did not answer: if page 44 is the last readable
    // one, the count is 45. If page 255 still answers, it is 256.
    pageCount = page;
    return 0;
}

// Handles all inputs before the outputs, so an output that covers a written block returns the new
// content. Returns 0 or the first failure, even when the items after it succeed; -1 means that
// SetData has stored no job.
int32_t RFEncoder::StartEncoding()
{
    if (!m_data)
        return -1;
    // With this setting on, a failed item is logged and the next one is tried; otherwise the first
    // failure ends the job.
    const bool completeAll = completeAllSetting();
    int32_t first = 0;
    bool formatted = false;
    for (const EncField &item : m_data->inputs) {
        const QString encoding = item.type == 3 ? QStringLiteral("URL") : QStringLiteral("WRITE");
        QString value = item.value;
        int32_t result = 0;
        if (item.type == 2) {
            // "0A 1B" becomes "0A1B" and is accepted; "0A 1" leaves three digits and fails before
            // the card is touched.
            value.remove(QLatin1Char(' '));
            if (value.size() % 2 != 0 || !IsHexDigits(value))
                result = kEncodingFail;
        } else if (item.type != 1 && item.type != 3) {
            result = kEncodingFail;
        }
        // Each step runs only while the result is still 0, so an item's first failure is the one
        // reported and no later step reaches the card.
        if (result == 0 && !SetBlock(item.startBlock, item.endBlock))
            result = kEncodingFail;
        // Formatting runs once per job, over the range of the item at hand. Repeating it for later
        // items could wipe blocks just written for an earlier one; after a failed format the next
        // item tries again.
        if (result == 0 && m_settings.format && !formatted) {
            result = FormatCard(item.key);
            formatted = result == 0;
        }
        if (result == 0) {
            if (item.type == 3) {
                result = LoadKey(item.key, nullptr);
                if (result == 0)
                    result = WriteUrlDataForNTAG(value);
            } else {
                result = WriteData(value, item.type, item.key);
            }
        }
        Utils::EncoderLog(u"RFEncoder::StartEncoding",
                          u"[%s::FIELD NAME=%s ENCODING=%s UID=FALSE VALUE=%s TYPE=%s START=%d END=%d KEY=%s]",
                          RFResultText(result), item.name, encoding, item.value, typeName(item.type), item.startBlock,
                          item.endBlock, loggedKey(item.key));
        if (result != 0) {
            if (first == 0)
                first = result;
            if (!completeAll)
                return first;
        }
    }
    bool uidRead = false;
    for (const EncField &item : m_data->outputs) {
        QString value;
        int32_t result = 0;
        // A size of 1 or more asks for the card's UID, and the item's type, blocks and key are
        // then not used. A UID that was read is reused for later outputs; a failed read is not
        // remembered, so the next such output asks the card again.
        if (item.size >= 1) {
            if (uidRead) {
                value = m_uidText;
            } else {
                result = ReadUid(value);
                if (result == 0) {
                    m_uidText = value;
                    uidRead = true;
                }
            }
        } else if (item.type == 1 || item.type == 2) {
            if (!SetBlock(item.startBlock, item.endBlock))
                result = kEncodingFail;
            else if ((result = ReadData(item.type, item.key)) == 0)
                value = m_readText;
        } else {
            result = kEncodingFail;
        }
        if (result != 0)
            value.clear();
        Utils::EncoderLog(u"RFEncoder::StartEncoding",
                          u"[%s::FIELD NAME=%s ENCODING=READ UID=%s VALUE=%s TYPE=%s START=%d END=%d KEY=%s]",
                          RFResultText(result), item.name,
                          item.size >= 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), value,
                          typeName(item.type), item.startBlock, item.endBlock, loggedKey(item.key));
        if (result != 0) {
            if (first == 0)
                first = result;
            if (!completeAll)
                return first;
        }
        // When the job goes on after a failure, the failed output adds an empty text, which keeps
        // the results in step with the outputs by index.
        m_data->results.append(value);
    }
    return first;
}
