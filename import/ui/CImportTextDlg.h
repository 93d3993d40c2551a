#pragma once

// The text import: the operator matches each design field to a column of a
// comma-separated text file, or to a concatenation of columns, and imports the chosen
// lines as records. The file is read once, on a worker, before the dialog shows.

#include "CImportGridDialog.h"
#include "ImageFolderDialog.h"

#include "import/ImageFieldLookup.h"
#include "import/TextRecordReader.h"

#include <functional>

class CImportTextDlg : public CImportGridDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2138;
    enum ControlId {
        MatchGridId = 1953,
        SourceGridId = 1951,
        PreviewGridId = 1958,
        ImportId = 1554,
        CancelId = 1531,
    };

    explicit CImportTextDlg(CVantaDB &database, QWidget *parent = nullptr);
    ~CImportTextDlg() override;

    // ImportSource: the file read (on a worker); the grids filled, or the reason the
    // file cannot be read told.
    bool readSource(const QString &path) override;
    bool SetInfo(const QString &path) override;

    // Replaces the concatenation dialog (tests): the formula chosen, empty for none.
    void setConcatChooser(std::function<QString(const QString &columns)> chooser)
    {
        m_concatChooser = std::move(chooser);
    }
    ImageFieldLookup &images() { return m_images; }

protected:
    void showSourceRecord(int row) override;
    // CONCAT asks for a formula; a column must suit the field's kind. Column 3 holds
    // the effective match.
    void validateMatch(int row, int col, bool *cancel) override;
    bool runImport() override;

private:
    void FileLoad();
    void BuildMatchingGrid();

    // Why the file was not read, when it is no file an import reads.
    std::optional<PromptRequest> m_refusal;
    Result<TextRecords> m_read = TextRecords();
    // What the source grid shows: the file's lines, and the operator's edits.
    FlexTextModel *m_sourceModel = nullptr;
    QString m_concatFields;
    ImageFieldLookup m_images;
    ImageFolderDialog m_folderDialog{this};
    std::function<QString(const QString &)> m_concatChooser;
};
