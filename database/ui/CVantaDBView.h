#pragma once

// The view of the database workspace. It draws nothing itself: it hosts the record grid
// page, lays it out (right to left for Persian), hands the page's record grid to the
// database manager, and answers the commands that reach it while it is the active view:
// save, find, the clipboard commands on the grid or its cell editor, the magnetic setup
// and the encoding field dialogs.

#include "foundation/commands/CommandRouter.h"

#include <QWidget>

class CVantaDB;
class CVantaDBMainView;
class DatabaseViewHost;
class EncodingDialogs;

class CVantaDBView : public QWidget
{
    Q_OBJECT

public:
    enum Command {
        MagneticSetup = 1248,
        IcEncodingSetup = 1188,
        RfEncodingSetup = 1410,
        IcEncodingField = 2208,
        RfEncodingField = 2209,
        FileSave = 57603,
        FindCard = 2438,
        EditSelectAll = 57642,
        EditCopy = 57634,
        EditCut = 57635,
        EditDelete = 1086,
        EditPaste = 57637,
    };
    // The frame's commands the view hands on.
    static constexpr int kFrameFindCard = 1182;
    static constexpr int kFrameSaveProject = 1179;
    static constexpr int kPersianLanguage = 6;

    // dialogs: the magnetic setup and the encoding field dialog.
    CVantaDBView(CVantaDB &db, DatabaseViewHost *host, EncodingDialogs &dialogs, QWidget *parent = nullptr);
    ~CVantaDBView() override;

    CVantaDBMainView &page() const { return *m_page; }
    const CommandMap &commands() const { return m_commands; }

    // The page in the client area, in pixels: (3, 2), 5 narrower and 3 lower, or 0 in a
    // direction where the view is smaller; right to left for Persian.
    void LayoutPage(int width, int height);
    // The page's captions and direction after a language switch.
    void refreshTexts();

    void OnEncodingField(int command);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void registerCommands();
    void OnMagneticSetup();
    void OnEditSelectAll();
    void OnEditPaste();
    bool switchOf(int command) const;

    CVantaDB &m_db;
    DatabaseViewHost *m_host;
    EncodingDialogs &m_dialogs;
    CVantaDBMainView *m_page = nullptr;
    CommandMap m_commands;
};
