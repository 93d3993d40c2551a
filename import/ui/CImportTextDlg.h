#pragma once

// The text import: the operator matches each design field to a column of a
// comma-separated text file, or to a concatenation of columns, and imports the chosen
// lines as records. The file is read once, on a worker, before the dialog shows.

#include "CImportDialogBase.h"
#include "ImageFolderDialog.h"
#include "ImportGridAdapters.h"

#include "import/ImageFieldLookup.h"
#include "import/TextRecordReader.h"

class CVantaDB;
class SpreadList;

class CImportTextDlg : public CImportDialogBase, public ImportSource
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2138;
    static constexpr int kBindingKind = 2;
    enum ControlId {
        MatchGridId = 1953,
        SourceGridId = 1951,
        PreviewGridId = 1958,
        ProgressId = 1882,
        ImportId = 1554,
        CancelId = 1531,
        BindingSaveId = 1524,
        BindingLoadId = 1523,
    };

    explicit CImportTextDlg(CVantaDB &database, QWidget *parent = nullptr);

    // ImportSource: the file read (on a worker); the grids filled, or the reason the
    // file cannot be read told.
    bool readSource(const QString &path) override;
    bool SetInfo(const QString &path) override;

    void ShowTextRecord(int row);
    // Replaces the concatenation dialog (tests): the formula chosen, empty for none.
    void setConcatChooser(std::function<QString(const QString &columns)> chooser)
    {
        m_concatChooser = std::move(chooser);
    }
    ImageFieldLookup &images() { return m_images; }

    SpreadList *matchingGrid() const { return m_matchGrid; }
    SpreadList *sourceGridControl() const { return m_sourceGrid; }
    SpreadList *previewGrid() const { return m_preview; }

protected:
    const ImportGridText &matchGrid() const override { return m_matchText; }
    const ImportGridText *sourceGrid() const override { return &m_sourceText; }
    std::vector<int> selectedSourceRows() const override;
    bool runImport() override;
    QPushButton *importButton() const override { return m_import; }
    QPushButton *cancelButton() const override { return m_cancel; }
    CTextProgressCtrl *progressBar() const override { return m_progress; }

private:
    void FileLoad();
    void BuildMatchingGrid();
    void OnValidateEditMatch(int row, int col, bool *cancel);

    CVantaDB &m_database;
    Result<TextRecords> m_read = TextRecords();
    QString m_concatFields;
    mutable int m_sourceColumns = 0;
    ImageFieldLookup m_images;
    ImageFolderDialog m_folderDialog{this};
    std::function<QString(const QString &)> m_concatChooser;

    SpreadList *m_matchGrid = nullptr;
    SpreadList *m_sourceGrid = nullptr;
    SpreadList *m_preview = nullptr;
    CTextProgressCtrl *m_progress = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_bindingSave = nullptr;
    QPushButton *m_bindingLoad = nullptr;
    FlexGridText m_matchText;
    FlexGridText m_sourceText;
};
