#pragma once

// The set-up of one chip encoding as the print manager hands it to a print engine:
// contact or contactless, the card kind, the block range, the project's options and up
// to ten input and ten output items. The encoding field dialog edits a copy.

#include <QString>

#include <array>
#include <cstdint>

// One input or output item: the design field it is bound to, the value for the card
// being encoded (inputs), the access key and the item's block range and kind.
struct EncField
{
    QString name;
    QString value;
    QString key;
    int32_t startBlock = 0;
    int32_t endBlock = 0;
    int32_t type = 0; // contact: 2 transmit; contactless: 1 STRING, 2 RAW, 3 URL
    int32_t size = 0; // outputs: at least 1 reads the card's UID

    friend bool operator==(const EncField &, const EncField &) = default;
};

struct EncInfo
{
    static constexpr int MaxItems = 10;
    static constexpr int32_t KindContact = 1;
    static constexpr int32_t KindContactless = 2;

    int32_t kind = KindContact;
    int32_t cardType = 0;    // card kind index of the encoding field dialog, 0 none
    int32_t startBlock = 1;
    int32_t endBlock = -1;   // -1 open
    int32_t isUser = 0;      // 1: a user plug-in encodes; 0: the built-in encoder
    int32_t icPowerSkip = 0;
    int32_t rfPowerSkip = 0;
    int32_t urlMode = 0;
    int32_t format = 0;
    int32_t formatBar = 1;
    QString encoderName;
    int32_t inputCount = 0;
    std::array<EncField, MaxItems> inputs{};
    std::array<int32_t, MaxItems> inputUse{};
    int32_t outputCount = 0;
    std::array<EncField, MaxItems> outputs{};
    std::array<int32_t, MaxItems> outputUse{};

    friend bool operator==(const EncInfo &, const EncInfo &) = default;
};
