#pragma once

// The frame's card commands of the database workspace: Add Card (1166) runs the add
// card dialog over the open project's card table.

#include <functional>

class CAddCardDlg;
class CommandMap;
class QWidget;

namespace FrameCardCommands {

constexpr int ID_ADD_CARD = 1166;

void registerCommands(CommandMap &commands, QWidget *frame);
// Tests see the dialog instead of it running modally.
void setDialogRunnerForTests(std::function<void(CAddCardDlg &)> runner);

} // namespace FrameCardCommands
