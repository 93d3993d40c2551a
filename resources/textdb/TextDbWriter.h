#pragma once

// Writes the text database: the tables MsgString and ResourceString with one text
// column per language. The file is written beside the target and renamed over it
// only when complete, so a failed build never leaves a half-written database.

#include "TextSource.h"

#include <string>

class TextDbWriter
{
public:
    // Returns an empty string on success, else the reason.
    static std::string write(const TextSource &source, const std::string &path);
};
