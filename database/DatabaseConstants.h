/*
 * Gives names to texts and numbers that must be spelled alike wherever they are used; there is no
 * logic here. The strings are inline variables, so all sources that include the header share one
 * object of each, and the numbers are compile-time constants. Section names, key names and file
 * suffixes are also part of what is stored on disk: a changed spelling no longer finds what was
 * saved under the old one.
 */
#pragma once

// The database manager's fixed names: the project file's sections and keys, the
// project folder's sub-folders, message keys and UI text ids.

#include <QString>

namespace DatabaseConstants {

// Sub-folders and suffixes of a project folder.
inline const QString kBackupFolder = QStringLiteral("Backup/");
// The folder names end in a slash, so a file name can be appended directly; code that joins paths
// must not add another.
inline const QString kImageTmpFolder = QStringLiteral("ImageTmp/");
// The file suffixes include their dot, so they are appended to a bare name.
inline const QString kProjectSuffix = QStringLiteral(".vdq");
inline const QString kDesignSuffix = QStringLiteral(".vdz");
inline const QString kDatabaseSuffix = QStringLiteral(".db");
inline const QString kAccessDatabaseSuffix = QStringLiteral(".mdb");
// Carries no dot, unlike the file suffixes above.
inline const QString kTableSuffix = QStringLiteral("_tbl");

// The record grid's first field column (after the row numbers, PRTMARK and PRTINFO).
inline constexpr int kFirstFieldColumn = 3;

// The project file.
inline const QString kSectionVdz = QStringLiteral("VDZ");
inline const QString kSectionDb = QStringLiteral("DB");
inline const QString kSectionBind = QStringLiteral("BIND");
inline const QString kSectionPrint = QStringLiteral("PRINT");
// Lower case, unlike the other section names; keep the spelling as it is.
inline const QString kSectionCamsnap = QStringLiteral("camsnap");
inline const QString kSectionBackup = QStringLiteral("BACKUP");

inline const QString kKeyVdzName = QStringLiteral("VDZ_Name");
inline const QString kKeyUid = QStringLiteral("UID");
inline const QString kKeyDbPath = QStringLiteral("SQLiteDBPath");
inline const QString kKeyDbName = QStringLiteral("SQLiteDBName");
inline const QString kKeyTableName = QStringLiteral("TableName");
inline const QString kKeyPwd = QStringLiteral("PWD");
inline const QString kKeyVdzFields = QStringLiteral("VDZ_Fields");
inline const QString kKeyTblFields = QStringLiteral("TBL_Fields");
inline const QString kKeyColWidths = QStringLiteral("Col_Widths");
inline const QString kKeyPrtMarkName = QStringLiteral("PRTMARK_FName");
inline const QString kKeyPrtInfoWrite = QStringLiteral("PRTINFO_FName");
// Differs from the key above only in case ("Info" against "INFO"), so the two are equal only where
// keys are compared without regard to case.
inline const QString kKeyPrtInfoRead = QStringLiteral("PRTInfo_FName");
// The key is plain "Name" and has its meaning only together with its section, [camsnap].
inline const QString kKeyCaptureName = QStringLiteral("Name");
inline const QString kKeyBackup = QStringLiteral("Backup");

// Stored as upper-case text, not as a number; a plain QString comparison is case-sensitive and
// would not match "True".
inline const QString kTrue = QStringLiteral("TRUE");
inline const QString kFalse = QStringLiteral("FALSE");
inline const QString kDefaultCapturePlugin = QStringLiteral("Snapdemo Plugin");

// Read capacities of the project file's values, in characters with the terminator.
constexpr int kShortValue = 256;
// With the terminator counted, 1024 leaves room for 1023 characters, and the 256 above for 255.
constexpr int kLongValue = 1024;
// The binding lists are read whole: a cut list written back at open loses bindings.
constexpr int kWholeValue = 1 << 20;

// The registry value that records the last project folder, under the options key.
inline const QString kConfigSubkey = QStringLiteral("\\Config");
// The name of a value, not of a key. The subkey above starts with its own backslash (the doubled
// one is only the escape), so it is appended to its parent key without a separator.
inline const QString kVdqPathValue = QStringLiteral("VDQPath");
constexpr int kRegistryKeyTextId = 2319;

// Messages.
inline const QString kMsgOpenDatabaseFailed = QStringLiteral("M0033");
// These are keys of messages, not the texts an operator reads. They come in two forms, M with four
// digits and upper-case words, and both must be passed on unchanged.
inline const QString kMsgProjectFileFailed = QStringLiteral("M0109");
inline const QString kMsgBackupFailed = QStringLiteral("M0115");
inline const QString kMsgUncleanEnd = QStringLiteral("M0120");
inline const QString kMsgRestoreFailed = QStringLiteral("M0124");
inline const QString kMsgDiscardFinishedAtOpen = QStringLiteral("DISCARD_FINISHED_AT_OPEN");
// Counterpart of the key above for the other outcome; choosing between them needs the result of
// the discard, not just its start.
inline const QString kMsgDiscardNotFinishedAtOpen = QStringLiteral("DISCARD_NOT_FINISHED_AT_OPEN");
inline const QString kMsgPendingMarksSetAtOpen = QStringLiteral("PENDING_MARKS_SET_AT_OPEN");
inline const QString kMsgPendingMarksNotSetAtOpen = QStringLiteral("PENDING_MARKS_NOT_SET_AT_OPEN");
inline const QString kMsgPendingMarksUnreadable = QStringLiteral("PENDING_MARKS_UNREADABLE");
inline const QString kMsgPendingMarksSetAside = QStringLiteral("PENDING_MARKS_SET_ASIDE");
inline const QString kMsgPendingMarksNotSetAside = QStringLiteral("PENDING_MARKS_NOT_SET_ASIDE");
inline const QString kMsgCardsAtPrinterAtOpen = QStringLiteral("CARDS_AT_PRINTER_AT_OPEN");
inline const QString kMsgCardsAtPrinterUnreadable = QStringLiteral("CARDS_AT_PRINTER_UNREADABLE");
inline const QString kMsgListNotSetAside = QStringLiteral("LIST_NOT_SET_ASIDE");
inline const QString kMsgCardsPrintedMarkedAtOpen = QStringLiteral("CARDS_PRINTED_MARKED_AT_OPEN");
// This key and those for failed cards not cleared, cards not matching and failed cards not
// matching name the same outcomes as refused, notCleared, notMatching and failedNotMatching in
// CardsLeftAtPrinter::Report.
inline const QString kMsgCardsAtPrinterNotMarked = QStringLiteral("CARDS_AT_PRINTER_NOT_MARKED");
inline const QString kMsgFailedCardsNotCleared = QStringLiteral("FAILED_CARDS_NOT_CLEARED_AT_OPEN");
inline const QString kMsgListKeptFromAccount = QStringLiteral("LIST_KEPT_FROM_ACCOUNT");
inline const QString kMsgCardsAtPrinterNotMatching = QStringLiteral("CARDS_AT_PRINTER_NOT_MATCHING");
inline const QString kMsgFailedCardsNotMatching = QStringLiteral("FAILED_CARDS_NOT_MATCHING");
inline const QString kMsgRestoreMarksKept = QStringLiteral("RESTORE_MARKS_KEPT");
inline const QString kMsgRestoreMarksOther = QStringLiteral("RESTORE_MARKS_OTHER");
inline const QString kMsgRestoreMarksCleared = QStringLiteral("RESTORE_MARKS_CLEARED");
inline const QString kMsgRestoreMarksNotKept = QStringLiteral("RESTORE_MARKS_NOT_KEPT");
inline const QString kMsgCardKeysRefused = QStringLiteral("CARD_TABLE_KEYS_REFUSED");

// UI texts of the sequence dialog.
constexpr int kTextStepNeedsStartAboveEnd = 2266;
// Opposite of the text above: this one asks for an end above the start, that one for a start above
// the end, so the direction of the step decides which applies.
constexpr int kTextStepNeedsEndAboveStart = 2360;
constexpr int kTextNumberMissing = 2366;
constexpr int kTextNumberInvalid = 2367;
// The ids of this group follow no numeric order, so none can be worked out from its neighbour.
constexpr int kTextFormulaCharacters = 2363;

// Record window and rows.
constexpr int kWindowSize = 50;
// Rows below 2 are not records. Counting records from 0, row 2 is record 0 and row 7 is record 5,
// so this offset comes off before a row is used as a position.
constexpr int kFirstRecordRow = 2;
constexpr int kHomeTabId = 2341;

} // namespace DatabaseConstants
