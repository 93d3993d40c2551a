#pragma once

// The answers each of the program's real boxes can give, for fakes that answer in their
// place: a box of one button (error, information) answers Ok, also to Escape and its
// close box; a question Ok or Cancel; the save question also Dismissed (Escape, its close
// box); the printer error box Ok only when it offers Retry, its OK and Cancel buttons
// answering Cancel.

#include "foundation/PromptService.h"

namespace OfferedButtons {

inline bool offers(const PromptRequest &request, PromptButton button)
{
    switch (request.kind) {
    case PromptKind::Error:
    case PromptKind::Info:
        return button == PromptButton::Ok;
    case PromptKind::ErrorOkCancel:
    case PromptKind::Question:
        return button == PromptButton::Ok || button == PromptButton::Cancel;
    case PromptKind::SaveQuestion:
        return true;
    }
    return false;
}

inline bool offers(const PrinterErrorRequest &request, PromptButton button)
{
    return button == PromptButton::Cancel || (button == PromptButton::Ok && request.retry);
}

// What the box answers to an operator who means `meant`: that where the box offers it,
// else the answer of the button it has in its place (OK on a box of one button; Cancel
// for Escape on a question; the printer box's OK where it has no Retry).
inline PromptButton nearest(const PromptRequest &request, PromptButton meant)
{
    if (offers(request, meant))
        return meant;
    return offers(request, PromptButton::Cancel) ? PromptButton::Cancel : PromptButton::Ok;
}

inline PromptButton nearest(const PrinterErrorRequest &request, PromptButton meant)
{
    return offers(request, meant) ? meant : PromptButton::Cancel;
}

} // namespace OfferedButtons
