#pragma once

// The magnetic setup: which tracks of the stripe are written, each track's cells (four
// track editors), coercivity, mode, format, density, standard, JIS option and fill
// character. It edits the design's magnetic data in place: every way of closing
// applies the settings to the track records; only OK makes the caller store them in
// the printer settings and save the design.

#include <QDialog>

#include <array>
#include <functional>

class CInputWidget;
class DesignState;
class PluginProject;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CDlgMagEdit : public QDialog
{
    Q_OBJECT

public:
    struct Setup
    {
        int deviceType = 1;     // the design's printer device type
        QString printerName;    // the current printer
        PluginProject *project = nullptr; // its magnetic switch; may be null
        QList<int> bindableFields; // field ids the track editors may bind
        std::function<void()> encodeNow; // the design view's immediate encoding; may be empty
        // The values a field takes on the cards, for the track editors' binding check;
        // may be empty.
        std::function<QString(int fieldId, const std::function<bool(const QString &)> &refused)> valueSearch;
    };

    CDlgMagEdit(DesignState &design, Setup setup, QWidget *parent = nullptr);

    void ApplySettings();
    void done(int result) override;
    CInputWidget *editor(int trackNumber) const { return m_tracks[size_t(trackNumber)].editor; }

private:
    struct TrackControls
    {
        QCheckBox *box = nullptr;
        QComboBox *format = nullptr;
        QLineEdit *density = nullptr;
        CInputWidget *editor = nullptr;
    };

    void OnInitDialog();
    void FillFormatLists(bool bitmode);
    void OnBnClickedIsoTrack(int trackNumber);
    void OnBnClickedJisTrack();
    void OnCbnSelchangeMode();
    void OnEnKillfocusFillChar();
    void OnBnClickedFillCheck();
    void OnBnClickedEncoding();
    void OnBnClickedReset();
    void setFillLabel(QChar character);
    void setMagneticSwitch(bool on);

    DesignState &m_design;
    Setup m_setup;
    std::array<TrackControls, 4> m_tracks; // JIS, ISO 1, ISO 2, ISO 3
    QComboBox *m_coercivity = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_standard = nullptr;
    QComboBox *m_jisOption = nullptr;
    QCheckBox *m_fill = nullptr;
    QLineEdit *m_fillChar = nullptr;
    QLabel *m_fillLabel = nullptr;
};
