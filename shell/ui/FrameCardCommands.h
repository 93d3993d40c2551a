#pragma once

// The frame's card commands of the database workspace: Add Card (1166) runs the add
// card dialog over the open project's card table, Edit Card (1168) the edit card
// dialog on the one selected record ("M0047" for more, "M0050" for none).

#include <functional>

class CAddCardDlg;
class CardPrintHandOver;
class CModifyCardDlg;
class CommandMap;
class QWidget;

namespace FrameCardCommands {

constexpr int ID_ADD_CARD = 1166;
constexpr int ID_MODIFY_CARD = 1168;

void registerCommands(CommandMap &commands, QWidget *frame);
// Tests see the dialog instead of it running modally.
void setDialogRunnerForTests(std::function<void(CAddCardDlg &)> runner);
void setEditRunnerForTests(std::function<void(CModifyCardDlg &)> runner);
void OnModifyCard(QWidget *frame);
// What the dialogs' Add and Print and Modify and Print hand the card to (not owned);
// nullptr hides those buttons.
void setPrintHandOver(CardPrintHandOver *print);

} // namespace FrameCardCommands
