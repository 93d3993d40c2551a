#pragma once

// The frame's card commands of the database workspace: Add Card (1166) runs the add
// card dialog over the open project's card table, Edit Card (1168) the edit card
// dialog on the one selected record of the record grid ("M0047" for more, "M0050" for
// none). Both work on the record grid of the frame's database view and do nothing while
// that view does not exist.

#include <functional>

class CAddCardDlg;
class CardPrintHandOver;
class CModifyCardDlg;
class CommandMap;
class QWidget;
class RecordPane;

namespace FrameCardCommands {

constexpr int ID_ADD_CARD = 1166;
constexpr int ID_MODIFY_CARD = 1168;

// records: the frame's record pane, which gives the record grid (not owned).
void registerCommands(CommandMap &commands, QWidget *frame, RecordPane &records);
// Tests see the dialog instead of it running modally.
void setDialogRunnerForTests(std::function<void(CAddCardDlg &)> runner);
void setEditRunnerForTests(std::function<void(CModifyCardDlg &)> runner);
void OnAddCard(QWidget *frame, RecordPane &records);
void OnModifyCard(QWidget *frame, RecordPane &records);
// What the dialogs' Add and Print and Modify and Print hand the card to (not owned);
// nullptr hides those buttons.
void setPrintHandOver(CardPrintHandOver *print);

} // namespace FrameCardCommands
