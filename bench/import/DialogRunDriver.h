#pragma once

// An operator's run of an import dialog as the launcher makes it: the source read behind
// the loading window, the grids filled, the dialog run, the fields matched, Import
// clicked, every box answered OK at once, the worker's batches, the views refreshed,
// the report and the dialog closed. Beside the wall time it notes the GUI thread's
// longest blocks: the grid fill (the filled grids up to the dialog shown and painted),
// the Import click up to the running worker (the snapshot), and the end of the run.

#include "bench/common/BestTime.h"
#include "bench/common/GuiBlockMeter.h"

#include "import/ui/CImportDialogBase.h"
#include "import/ui/CImportResultDlg.h"

#include "foundation/PromptService.h"

#include <QPushButton>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

class DialogRunDriver : public PromptService
{
public:
    // prepare matches the fields in the shown dialog; importId is its Import button's.
    DialogRunDriver(std::function<void(CImportDialogBase &)> prepare, int importId)
        : m_prepare(std::move(prepare)), m_importId(importId)
    {
        SetImportResultRunnerForTests([this](CImportResultDlg &) { m_reportAt = GuiBlockMeter::now(); });
        SetImportDialogRunnerForTests([this](CImportDialogBase &dialog) { return runDialog(dialog); });
    }
    ~DialogRunDriver() override
    {
        SetImportResultRunnerForTests({});
        SetImportDialogRunnerForTests({});
    }

    PromptButton prompt(const PromptRequest &request) override
    {
        if (request.messageKey == QLatin1String("M0069"))
            m_confirmedAt = GuiBlockMeter::now();
        return PromptButton::Ok;
    }

    // Runs the launch (dialog made, launched and destroyed) and takes its blocks.
    void launch(const std::function<void()> &launchDialog)
    {
        m_filledAt = m_shownAt = m_confirmedAt = m_reportAt = 0;
        const double start = GuiBlockMeter::now();
        launchDialog();
        const double end = GuiBlockMeter::now();
        m_phases = {m_filledAt - start, m_confirmedAt - m_shownAt, m_reportAt - m_confirmedAt, end - m_reportAt};
        m_meter.settle();
        m_fill = std::max(m_fill, m_meter.longestBlockMs(m_filledAt, m_shownAt));
        m_snapshot = std::max(m_snapshot, m_meter.blockAroundMs(m_confirmedAt));
        m_afterRun = std::max(m_afterRun, m_meter.blockAroundMs(m_reportAt));
    }

    // The longest GUI-thread blocks over every launch so far, in milliseconds, and the
    // last launch's phases in seconds: source read and grids filled; matching and the
    // Import click up to the confirmation; snapshot, worker and refresh up to the
    // report; the report and the dialog's end.
    void printBlocksAndPhases() const
    {
        std::printf("longest GUI-thread block of the grid fill, ms = %.0f (goal: at most 100)\n", m_fill);
        std::printf("longest GUI-thread block of the Import click to the running worker (snapshot), ms = %.0f "
                    "(goal: at most 100)\n", m_snapshot);
        std::printf("longest GUI-thread block after the run (views refreshed, report, dialog closed), ms = %.0f\n",
                    m_afterRun);
        std::printf("the dialog's last run, s: read and filled %.2f, matched and clicked %.2f, imported and "
                    "refreshed %.2f, closed %.2f\n", m_phases[0], m_phases[1], m_phases[2], m_phases[3]);
    }

private:
    int runDialog(CImportDialogBase &dialog)
    {
        m_filledAt = GuiBlockMeter::now();
        dialog.show();
        m_meter.settle(20);
        m_shownAt = GuiBlockMeter::now();
        m_prepare(dialog);
        dialog.findChild<QPushButton *>(QString::number(m_importId))->click();
        return dialog.result();
    }

    Prompts::ScopedService m_scope{this};
    GuiBlockMeter m_meter;
    std::function<void(CImportDialogBase &)> m_prepare;
    int m_importId;
    double m_filledAt = 0;
    double m_shownAt = 0;
    double m_confirmedAt = 0;
    double m_reportAt = 0;
    double m_fill = 0;
    double m_snapshot = 0;
    double m_afterRun = 0;
    std::array<double, 4> m_phases{};
};
