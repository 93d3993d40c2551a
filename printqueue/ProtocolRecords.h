#pragma once

// The records the print manager, engines and print windows exchange, as exact bytes:
// little-endian 32-bit integers and UTF-16LE texts. Texts are cut to their limits when
// packed; the readers check every count and length against the payload and refuse a
// short or inconsistent one with a message.

#include "foundation/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ProtocolRecords {

constexpr int FieldTextLimit = 31;    // names and linked values of MLP_FIELDINFO
constexpr int ValueTextLimit = 1023;  // values of MLP_FIELDDATA
constexpr int MaxFields = 4096;       // more fields than a card table can hold
constexpr int PidBase = 100;          // an engine's pid is its printer slot + 100
constexpr char16_t ConfigSuffix[] = u"_CONFIG";

// MID_HWNDCALEE: the printer slot's pid and the engine's id (in place of its window).
struct EngineAnnounce
{
    int32_t pid = 0;
    uint32_t engineId = 0;
    friend bool operator==(const EngineAnnounce &, const EngineAnnounce &) = default;
};

// One field of MLP_FIELDINFO: the name, and for an image's configuration field the
// image field's name.
struct RunField
{
    QString name;
    QString linkedValue;
    friend bool operator==(const RunField &, const RunField &) = default;
};

// A field of the card table as the run sees it.
struct CardField
{
    QString name;
    bool isImage = false;
};

// MLP_FIELDDATA: one row's values in field order.
struct FieldData
{
    int32_t row = -1;
    QStringList values;
    friend bool operator==(const FieldData &, const FieldData &) = default;
};

// MLP_PRINTRESULT.
struct PrintResult
{
    int32_t row = 0;
    int32_t status = 0;
    int32_t pid = 0;
    friend bool operator==(const PrintResult &, const PrintResult &) = default;
};

// MLP_REQTERMINATE.
struct TerminateRequest
{
    int32_t pid = 0;
    int32_t status = 3; // the window was destroyed: the slot is freed
    friend bool operator==(const TerminateRequest &, const TerminateRequest &) = default;
};

// The fields of a run: each card-table field in table order, then for each image field
// its configuration field (the image's name and "_CONFIG", linked to the image's name).
QList<RunField> runFields(const QList<CardField> &cardFields);

QByteArray packEngineAnnounce(const EngineAnnounce &record);
Result<EngineAnnounce> readEngineAnnounce(const QByteArray &payload);

QByteArray packDocInfo(const QString &designPath);
Result<QString> readDocInfo(const QByteArray &payload);

QByteArray packFieldInfo(const QList<RunField> &fields);
Result<QList<RunField>> readFieldInfo(const QByteArray &payload);

QByteArray packFieldData(const FieldData &record);
Result<FieldData> readFieldData(const QByteArray &payload);

QByteArray packPrintResult(const PrintResult &record);
Result<PrintResult> readPrintResult(const QByteArray &payload);

QByteArray packTerminate(const TerminateRequest &record);
Result<TerminateRequest> readTerminate(const QByteArray &payload);

// The one-int records: MID_FIELDINFO from an engine to its window (value 1) and
// MID_ADDITEM (the row).
QByteArray packInt(int32_t value);
Result<int32_t> readInt(const QByteArray &payload);

} // namespace ProtocolRecords
