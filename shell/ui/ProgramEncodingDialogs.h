#pragma once

// The database workspace's encoding set-up windows in the running program: the magnetic
// setup over the open design (its Encoding button runs the design view's immediate
// magnetic encoding) and the encoding field dialog over the open project's card table
// and project file, with the ribbon's plug-in popups.

#include "database/ui/EncodingDialogs.h"
#include "encoding/ui/EncodingFieldHost.h"

#include <functional>

class CMainFrame;
class CVantaDB;
class QDialog;

class ProgramEncodingDialogs : public EncodingDialogs, public EncodingFieldHost
{
public:
    explicit ProgramEncodingDialogs(CVantaDB &database) : m_db(database) {}

    // The frame whose popups and design view the dialogs reach; may be null.
    void setFrame(CMainFrame *frame) { m_frame = frame; }
    // Tests see the dialog instead of it running modally; the runner's result stands
    // for the dialog's.
    void setDialogRunner(std::function<int(QDialog &)> runner) { m_runner = std::move(runner); }

    // EncodingDialogs
    bool runMagneticSetup(QWidget *owner) override;
    void runEncodingField(QWidget *owner, const EncodingFieldRequest &request) override;

    // EncodingFieldHost
    QStringList textFields() const override;
    bool saveProjectFile() override;
    PluginMenus *menus() override;

private:
    int run(QDialog &dialog);

    CVantaDB &m_db;
    CMainFrame *m_frame = nullptr;
    std::function<int(QDialog &)> m_runner;
};
