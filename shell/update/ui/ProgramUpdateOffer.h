#pragma once

// The program's update check at start-up: nothing without a network connection or an
// answer from the update folder, nothing unless the server's version is newer than
// the program's; otherwise the offer. The program ends when the operator closes the
// offer or an installer was started.

#include "shell/ui/FrameParts.h"
#include "shell/update/AutoUpdate.h"

#include <functional>
#include <optional>

class CUpdateDlg;

class ProgramUpdateOffer : public UpdateOffer
{
public:
    // Without settings, the program's own are read when the check runs.
    ProgramUpdateOffer() = default;
    explicit ProgramUpdateOffer(UpdateSettings settings) : m_settings(std::move(settings)) {}

    bool offerAtStartup() override;

    // Tests: the program's own version text and how the dialog runs.
    void setCurrentVersionForTests(const QString &version) { m_currentForTests = version; }
    void setDialogRunnerForTests(std::function<int(CUpdateDlg &)> runner) { m_runner = std::move(runner); }

private:
    std::optional<UpdateSettings> m_settings;
    QString m_currentForTests;
    std::function<int(CUpdateDlg &)> m_runner;
};
