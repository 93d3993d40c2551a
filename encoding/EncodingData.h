#pragma once

// One chip encoding's job as the built-in encoders and the plug-in host see it: the
// engine that carries the card, the chosen card type, the input items with this card's
// values, the output items, the reader's name, the chip access and what the encoding
// hands back. A plug-in gets the same job as a C record (PluginJob).

#include "EncInfo.h"

#include "plugins/api/KalvioPlugin.h"

#include <QString>
#include <QStringList>

#include <vector>

struct EncodingData
{
    int32_t engineHandle = 0;
    int32_t cardTypeIndex = 0;
    std::vector<EncField> inputs;  // at most EncInfo::MaxItems
    std::vector<EncField> outputs; // at most EncInfo::MaxItems
    QString readerName;            // the encoder module the printer reported
    TransceiveCallback transceive = nullptr;

    // Filled by the encoding.
    QString imagePath;
    QStringList results; // the n-th text goes to the n-th output's field
};
