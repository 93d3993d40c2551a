#pragma once

// The message keys a recording prompt service was asked for, in order: what a test
// compares when only the messages matter.

#include "foundation/RecordingPrompt.h"

#include <QStringList>

inline QStringList PromptKeys(const RecordingPrompt &prompt)
{
    QStringList keys;
    for (const PromptRequest &request : prompt.requests())
        keys.append(request.messageKey);
    return keys;
}
