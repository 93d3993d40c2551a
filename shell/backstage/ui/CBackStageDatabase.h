#pragma once

// The backstage's database page: import card records from a database, a workbook or a
// text file, or export them to a database copy or a workbook. The mode buttons at the
// left switch between import and export; export offers no text file.

#include "DatabasePageActions.h"

#include "platform/ui/BackstagePage.h"

#include <QWidget>

class QLabel;
class QPushButton;

class CBackStageDatabase : public QWidget, public BackstagePage
{
    Q_OBJECT

public:
    static constexpr int kPageId = 2118;
    enum ControlId {
        TitleId = 2098,
        ImportModeId = 1552,
        ExportModeId = 1548,
        ModeLabelId = 2103,
        DatabaseId = 1615,
        WorkbookId = 1616,
        TextId = 1617,
        DatabaseTextId = 1972,
        WorkbookTextId = 1973,
        TextTextId = 1974,
    };
    enum Mode { Import = 0, Export = 1 };

    explicit CBackStageDatabase(DatabasePageActions &actions, QWidget *parent = nullptr);

    bool activatePage() override;

    int mode() const { return m_mode; }
    void setMode(Mode mode);
    void OnDatabase();
    void OnWorkbook();
    void OnText();

private:
    // The file an import reads, through the program's file dialog; empty when cancelled.
    QString chooseSource(const QString &extension, const QString &initial, const QString &filter);

    DatabasePageActions &m_actions;
    int m_mode = Import;
    QPushButton *m_importMode = nullptr;
    QPushButton *m_exportMode = nullptr;
    QLabel *m_modeLabel = nullptr;
    QPushButton *m_database = nullptr;
    QPushButton *m_workbook = nullptr;
    QPushButton *m_text = nullptr;
    QLabel *m_databaseText = nullptr;
    QLabel *m_workbookText = nullptr;
    QLabel *m_textText = nullptr;
};
