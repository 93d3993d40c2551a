#pragma once

// The program's prompt service: the message boxes, and the printer error box
// (CMsgBoxDlg) with the texts of the printer control. From a worker thread the call
// waits while the GUI thread shows the box; no lock may be held across it. Several
// workers may each have a box open; each gets its own answer.

#include "foundation/texts/ui/MessageBoxPrompt.h"

#include <atomic>

class PrinterStatusTexts;
class CMsgBoxDlg;

class ProgramPrompt : public MessageBoxPrompt
{
public:
    // The texts the printer error box shows (not owned); without them the box is not
    // shown and the request is logged and answered Cancel.
    void setPrinterStatusTexts(const PrinterStatusTexts *texts) { m_texts.store(texts); }

    PromptButton printerError(const PrinterErrorRequest &request) override;

    // Test seam: called with each printer error box just before it runs (GUI thread).
    using BoxHook = void (*)(CMsgBoxDlg &box);
    static void setBoxHookForTests(BoxHook hook);

private:
    PromptButton runPrinterBox(const PrinterErrorRequest &request, const PrinterStatusTexts &texts);

    std::atomic<const PrinterStatusTexts *> m_texts{nullptr};
};
