#pragma once

// The base of a test's own prompt service: it answers each box through answer() or
// answerPrinterError(), and a fake that answers with a button the real box does not
// offer (Retry on a printer box without one, Cancel on a box of one button) fails the
// test; the box then answers as the real one would.

#include "OfferedButtons.h"

#include <gtest/gtest.h>

class TruthfulPrompt : public PromptService
{
public:
    PromptButton prompt(const PromptRequest &request) final
    {
        const PromptButton button = answer(request);
        if (OfferedButtons::offers(request, button))
            return button;
        ADD_FAILURE() << "the fake answered box " << request.messageKey.toStdString() << " (kind "
                      << int(request.kind) << ") with button " << int(button) << ", which the box does not offer";
        return OfferedButtons::nearest(request, button);
    }
    PromptButton printerError(const PrinterErrorRequest &request) final
    {
        const PromptButton button = answerPrinterError(request);
        if (OfferedButtons::offers(request, button))
            return button;
        ADD_FAILURE() << "the fake answered the printer box of device type " << request.deviceType
                      << (request.retry ? "" : ", which has no Retry,") << " with button " << int(button);
        return OfferedButtons::nearest(request, button);
    }

protected:
    virtual PromptButton answer(const PromptRequest &request) = 0;
    // Without an answer of its own: the box's OK (Cancel).
    virtual PromptButton answerPrinterError(const PrinterErrorRequest &) { return PromptButton::Cancel; }
};
