#pragma once

// ENC_INFO (692 bytes) and MS_INFO (296 bytes) as bytes: the fixed block with every
// plain field at its offset, then a text area. A string slot of the block holds the
// area offset of its UTF-16LE text; a track slot holds the track's plain fields and
// the area offsets and counts of its cells and bound fields.
//
// The readers check every offset, count and length against the payload; a short or
// inconsistent payload is refused with a message and nothing is taken from it.

#include "EncInfo.h"
#include "MsInfo.h"

#include "foundation/Result.h"

#include <QByteArray>

namespace EncodingRecords {

constexpr int EncInfoSize = 692;
constexpr int MsInfoSize = 296;
constexpr int FieldSize = 28;
constexpr int TrackSize = 72;

// Offsets of the ENC_INFO block.
namespace EncOffset {
constexpr int Kind = 0;
constexpr int CardType = 4;
constexpr int StartBlock = 8;
constexpr int EndBlock = 12;
constexpr int IsUser = 16;
constexpr int IcPowerSkip = 20;
constexpr int RfPowerSkip = 24;
constexpr int UrlMode = 28;
constexpr int Format = 32;
constexpr int FormatBar = 36;
constexpr int EncoderName = 40;
constexpr int InputCount = 44;
constexpr int Inputs = 48;
constexpr int InputUse = 328;
constexpr int OutputCount = 368;
constexpr int Outputs = 372;
constexpr int OutputUse = 652;
} // namespace EncOffset

// Offsets of the MS_INFO block.
namespace MsOffset {
constexpr int BitMode = 0;
constexpr int Coercivity = 4;
constexpr int Tracks = 8;
} // namespace MsOffset

QByteArray packEncInfo(const EncInfo &info);
Result<EncInfo> readEncInfo(const QByteArray &payload);

QByteArray packMsInfo(const MsInfo &info);
Result<MsInfo> readMsInfo(const QByteArray &payload);

} // namespace EncodingRecords
