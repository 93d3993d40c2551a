#pragma once

// "Import Excel": card records from one sheet of an .xlsx or .xls workbook. The sheet
// shows in the source grid and one of its rows as a field card; in the matching grid
// the operator binds each card-table field to a sheet column or to a concatenation of
// columns, saves or loads these bindings, reformats date and time columns, and runs the
// import. The workbook is read into memory when the dialog is launched: the file is
// never kept open.

#include "CImportDialogBase.h"

#include "import/ExcelSheetReader.h"
#include "import/ImageFieldLookup.h"
#include "import/ui/ImageFolderDialog.h"
#include "import/ui/ImportGridAdapters.h"

#include <functional>
#include <memory>
#include <optional>

class CVantaDB;
class QCheckBox;
class QComboBox;
class SpreadList;

class CImportExcelDlg : public CImportDialogBase, public ImportSource
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 2136;
    enum ControlId {
        SheetComboId = 1634,
        MatchGridId = 1953,
        FieldCardId = 1948,
        SourceGridId = 1951,
        ProgressId = 1882,
        ImportId = 1550,
        CancelId = 1527,
        FormatId = 1532,
        BindingSaveId = 1524,
        BindingLoadId = 1523,
        TempTitleId = 2114,
    };
    static constexpr COLORREF kHiddenRowColor = 0xD3D6FF;

    explicit CImportExcelDlg(CVantaDB &database, QWidget *parent = nullptr);
    ~CImportExcelDlg() override;

    // ImportSource: the workbook and its first sheet read on the loader's worker, then
    // shown. SetInfo gives false for a file that is no readable workbook: the reason when
    // it is no file an import reads (a pipe, a device, too large, unreadable), else M0099.
    bool readSource(const QString &path) override;
    bool SetInfo(const QString &path) override;

    // Seams: the design fields' check (M0034 when it fails), the concatenation dialog
    // (the formula, empty when cancelled) and the cell format dialog (the format list,
    // nothing when cancelled). The defaults run the database manager and the dialogs.
    void setDesignFieldCheck(std::function<bool()> check) { m_checkDesignFields = std::move(check); }
    void setConcatRunner(std::function<QString(const QString &choices)> runner) { m_runConcat = std::move(runner); }
    void setFormatRunner(std::function<std::optional<QString>(const QString &fields, int bindingCount)> runner)
    {
        m_runFormat = std::move(runner);
    }
    void setImageFolderPicker(ImageFolderPicker *picker) { m_images.setFolderPicker(picker); }

    // The 1-based sheet chosen in the combo; the same sheet again does nothing.
    void OnSheetChanged(int comboIndex);
    void OnTempTitleToggled();
    void OnFormat();
    // "NAME:code|NAME:code": the named columns read again from the workbook and written
    // in their formats.
    void SetFormatList(int count, const QString &list);
    void SetSpread_EXCEL(int row);

    SpreadList *sourceSpread() const { return m_source; }
    SpreadList *matchSpread() const { return m_match; }
    SpreadList *fieldCard() const { return m_fieldCard; }
    QCheckBox *tempTitleBox() const { return m_tempTitle; }
    int sheetIndex() const { return m_sheetIndex; }
    const QString &sourceChoices() const { return m_sourceChoices; }

protected:
    const ImportGridText &matchGrid() const override { return *m_matchText; }
    const ImportGridText *sourceGrid() const override { return m_sourceText.get(); }
    std::vector<int> selectedSourceRows() const override;
    bool runImport() override;
    QPushButton *importButton() const override { return m_importButton; }
    QPushButton *cancelButton() const override { return m_cancelButton; }
    CTextProgressCtrl *progressBar() const override { return m_progress; }

private:
    void buildControls();
    void LoadSpread_IMPORT(ExcelTextTable table);
    void InitSpread_MATCH();
    // Reads the 0-based sheet behind the loading window; M0099 when it cannot be read.
    std::optional<ExcelTextTable> readSheetShowingProgress(int index);
    void clearSourceGrid();
    void OnMatchBeforeEdit(int row, int col, bool *cancel);
    void OnMatchEditValidate(int row, int col, bool *cancel);
    void OnMatchAfterEdit(int row, int col);
    void OnSourceGridClick();
    void OnSourceGridKeyDown(int *key, int shift);
    QString projectFolder() const;
    QString projectName() const;

    CVantaDB &m_database;
    ExcelWorkbookFile m_workbook;
    QString m_path; // the workbook's file
    std::optional<Status> m_readStatus;
    // Why the picked file was not read, when it is no file an import reads.
    std::optional<PromptRequest> m_refusal;
    std::optional<ExcelTextTable> m_firstSheet;
    int m_sheetIndex = 1;
    QString m_sourceChoices;
    QString m_concatChoices;
    QStringList m_genericTitles;
    ImageFieldLookup m_images;
    std::unique_ptr<ImageFolderDialog> m_folderDialog;

    QComboBox *m_sheetCombo = nullptr;
    QCheckBox *m_tempTitle = nullptr;
    SpreadList *m_source = nullptr;
    // What the source grid shows: the sheet's texts, and the headers and formats changed.
    FlexTextModel *m_sourceModel = nullptr;
    SpreadList *m_match = nullptr;
    SpreadList *m_fieldCard = nullptr;
    CTextProgressCtrl *m_progress = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    std::unique_ptr<FlexGridText> m_sourceText;
    std::unique_ptr<FlexGridText> m_matchText;

    std::function<bool()> m_checkDesignFields;
    std::function<QString(const QString &)> m_runConcat;
    std::function<std::optional<QString>(const QString &, int)> m_runFormat;
};

// The backstage's "EXCEL" entry once the operator has chosen a workbook: the dialog
// launched over the open project; 0 when it was not shown.
int LaunchExcelImport(CVantaDB &database, const QString &path, QWidget *parent = nullptr);
