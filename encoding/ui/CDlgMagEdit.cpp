/*
 * Edits the magnetic stripe settings of a design in place. The constructor builds the controls and
 * OnInitDialog loads them from the design. Clicks on the track boxes, the fill box and the fill
 * character write to the track records at once, while coercivity, mode, standard, format, density
 * and the JIS option stay in their controls until ApplySettings stores them. That happens on
 * closing, before an encoding and at the end of a reset. The JIS track and the three ISO tracks
 * exclude each other, and the click handlers call one another to keep it so.
 */
#include "CDlgMagEdit.h"

#include "CInputWidget.h"

#include "document/DesignState.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "encoding/PluginProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// One row per track, indexed by track number (0 JIS, 1-3 ISO).
struct TrackRow
{
    // The three ids become the object names of the track's check box, format list and density
    // field.
    int boxId;
    int formatId;
    int densityId;
    // Handed to the track's editor when it is built; OnInitDialog then sets the shown count from
    // the record.
    int cells;
    // Stored for a track that is off, and also the item data of the Normal mode entry, so an
    // enabled track in Normal mode gets the same number.
    int defaultFormat;
    int defaultDensity;
    const char *normalFormat; // the format list's entry in Normal mode
};
// The row position is the track number, so rows cannot be reordered for display; ShownOrder does
// that.
constexpr TrackRow Rows[4] = {
    {1664, 1688, 1785, 69, 3, 210, "JISII"},
    {1665, 1700, 1852, 76, 0, 210, "IATA"},
    {1666, 1702, 1853, 37, 1, 75, "ABA"},
    {1667, 1703, 1854, 104, 2, 210, "MINS"},
};
// Tracks in the order the dialog shows them.
constexpr int ShownOrder[4] = {1, 2, 3, 0};

} // namespace

CDlgMagEdit::CDlgMagEdit(DesignState &design, Setup setup, QWidget *parent)
    : QDialog(parent), m_design(design), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("2146"));
    setWindowTitle(tr("Magnetic Setup"));
    // Comes before the editors are built and before OnInitDialog, since both work on the design's
    // track records.
    MagTracks::ensure(m_design);

    m_coercivity = new QComboBox(this);
    m_coercivity->setObjectName(QStringLiteral("1695"));
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("1696"));
    m_standard = new QComboBox(this);
    m_standard->setObjectName(QStringLiteral("1701"));
    m_jisOption = new QComboBox(this);
    m_jisOption->setObjectName(QStringLiteral("1691"));
    m_fill = new QCheckBox(tr("Fill to Empty Cell with (Input ASCII)"), this);
    m_fill->setObjectName(QStringLiteral("1670"));
    m_fillChar = new QLineEdit(this);
    m_fillChar->setObjectName(QStringLiteral("1755"));
    m_fillChar->setMaximumWidth(48);
    m_fillLabel = new QLabel(this);
    m_fillLabel->setObjectName(QStringLiteral("2342"));

    auto *options = new QGridLayout;
    options->addWidget(new QLabel(tr("Coercivity :"), this), 0, 0);
    options->addWidget(m_coercivity, 0, 1);
    options->addWidget(new QLabel(tr("Mode :"), this), 0, 2);
    options->addWidget(m_mode, 0, 3);
    options->addWidget(m_standard, 0, 4);
    auto *fill = new QHBoxLayout;
    fill->addWidget(m_fill);
    fill->addWidget(m_fillChar);
    fill->addWidget(m_fillLabel);
    fill->addStretch();
    options->addLayout(fill, 1, 0, 1, 5);

    const QString names[4] = {MagTrackName(MagTrack::Jis), MagTrackName(MagTrack::Iso1), MagTrackName(MagTrack::Iso2),
                              MagTrackName(MagTrack::Iso3)};
    const QString alphabets[4] = {tr("- letters\n- numbers"), tr("- uppercase letters\n- numbers"), tr("- numbers"),
                                  tr("- numbers")};
    auto *tracks = new QGridLayout;
    tracks->setColumnStretch(1, 1);
    int line = 0;
    for (const int t : ShownOrder) {
        // Indexed by track number, not by position on screen, so the handlers can use m_tracks[0]
        // for JIS wherever it is shown.
        TrackControls &controls = m_tracks[size_t(t)];
        controls.box = new QCheckBox(names[t], this);
        controls.box->setObjectName(QString::number(Rows[t].boxId));
        controls.format = new QComboBox(this);
        controls.format->setObjectName(QString::number(Rows[t].formatId));
        controls.density = new QLineEdit(this);
        controls.density->setObjectName(QString::number(Rows[t].densityId));
        controls.density->setMaximumWidth(64);
        controls.editor = new CInputWidget(m_design, t, Rows[t].cells, this);
        controls.editor->setBindableFields(m_setup.bindableFields);
        controls.editor->setValueSearch(m_setup.valueSearch);
        auto *alphabet = new QLabel(alphabets[t], this);
        alphabet->setEnabled(false);
        auto *head = new QHBoxLayout;
        head->addWidget(controls.box);
        head->addStretch();
        head->addWidget(new QLabel(tr("Format :"), this));
        head->addWidget(controls.format);
        head->addWidget(new QLabel(tr("Density :"), this));
        head->addWidget(controls.density);
        tracks->addLayout(head, line, 0, 1, 2);
        tracks->addWidget(alphabet, line + 1, 0, Qt::AlignTop);
        tracks->addWidget(controls.editor, line + 1, 1);
        // Each track takes two grid rows and JIS a third for its option: ISO 1 uses rows 0-1, ISO
        // 2 rows 2-3, ISO 3 rows 4-5, JIS rows 6-7 and the JIS option row 8.
        line += 2;
        if (t == 0) {
            auto *jis = new QHBoxLayout;
            jis->addWidget(new QLabel(tr("JIS Option : "), this));
            jis->addWidget(m_jisOption);
            jis->addStretch();
            tracks->addLayout(jis, line++, 1);
        }
    }

    auto *encoding = new QPushButton(tr("Encoding"), this);
    encoding->setObjectName(QStringLiteral("1066"));
    // Without an encodeNow callback the button stays visible but cannot be pressed.
    encoding->setEnabled(bool(m_setup.encodeNow));
    auto *reset = new QPushButton(tr("Reset"), this);
    reset->setObjectName(QStringLiteral("1318"));
    auto *apply = new QPushButton(tr("&Apply && Close"), this);
    apply->setObjectName(QStringLiteral("1"));
    apply->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(encoding);
    buttons->addWidget(apply);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(tracks);
    layout->addLayout(buttons);

    // Tab order: the lists, each track's box and editor, then the buttons.
    QWidget *previous = m_mode;
    setTabOrder(m_coercivity, m_mode);
    for (const int t : ShownOrder) {
        setTabOrder(previous, m_tracks[size_t(t)].box);
        setTabOrder(m_tracks[size_t(t)].box, m_tracks[size_t(t)].editor);
        previous = m_tracks[size_t(t)].editor;
    }
    setTabOrder(previous, encoding);
    setTabOrder(encoding, apply);

    // clicked and activated are raised by the user only, not by setChecked or setCurrentIndex.
    // Loading the controls therefore writes nothing to the records, and code that changes a box
    // itself has to call the handler as well.
    for (int t = 1; t <= 3; ++t)
        connect(m_tracks[size_t(t)].box, &QCheckBox::clicked, this, [this, t] { OnBnClickedIsoTrack(t); });
    connect(m_tracks[0].box, &QCheckBox::clicked, this, &CDlgMagEdit::OnBnClickedJisTrack);
    connect(m_mode, &QComboBox::activated, this, &CDlgMagEdit::OnCbnSelchangeMode);
    connect(m_fillChar, &QLineEdit::editingFinished, this, &CDlgMagEdit::OnEnKillfocusFillChar);
    connect(m_fill, &QCheckBox::clicked, this, &CDlgMagEdit::OnBnClickedFillCheck);
    connect(encoding, &QPushButton::clicked, this, &CDlgMagEdit::OnBnClickedEncoding);
    connect(reset, &QPushButton::clicked, this, &CDlgMagEdit::OnBnClickedReset);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);

    // Runs last because it fills controls from every group built above.
    OnInitDialog();
}

void CDlgMagEdit::OnInitDialog()
{
    // Device types 2 and 4 offer no Super coercivity and no choice of format or density.
    const bool noSuper = m_setup.deviceType == 2 || m_setup.deviceType == 4;
    m_coercivity->addItem(tr("Low"), 0);
    m_coercivity->addItem(tr("High"), 1);
    if (!noSuper)
        m_coercivity->addItem(tr("Super"), 2);
    // The data equals the list position, and the position is what the design stores. A stored 2
    // thus means Super on a four-entry list but Auto on a three-entry one.
    m_coercivity->addItem(tr("Auto"), noSuper ? 2 : 3);
    // A value beyond the list falls on its last entry: a stored 3 on a device without Super
    // becomes 2, which is Auto there.
    m_coercivity->setCurrentIndex(std::min(int(m_design.MagCoercivity), m_coercivity->count() - 1));

    m_mode->addItems({tr("Normal"), tr("Bitmode")});
    m_mode->setCurrentIndex(m_design.MagMode ? 1 : 0);
    const bool bitmode = m_design.MagMode != 0;

    m_standard->addItem(QStringLiteral("ISO"));
    if (m_setup.printerName.contains(QLatin1String("VANTA-60")) || m_setup.deviceType == 6)
        m_standard->addItem(QStringLiteral("ISO Ballys"));
    // One standard is shown for all tracks, read from track 1. If the second entry is not offered,
    // a stored 1 is brought back to 0, ISO.
    m_standard->setCurrentIndex(std::clamp(MagTracks::track(m_design, 1).standard, 0, m_standard->count() - 1));

    // The format lists are not filled here for these devices, and an empty list makes
    // ApplySettings store format -1 for an enabled track.
    if (noSuper) {
        for (TrackControls &controls : m_tracks) {
            controls.format->setEnabled(false);
            controls.density->setEnabled(false);
        }
    } else {
        FillFormatLists(bitmode);
    }

    for (int t = 1; t <= 3; ++t) {
        const MagTrackRecord &record = MagTracks::track(m_design, t);
        TrackControls &controls = m_tracks[size_t(t)];
        controls.box->setChecked(record.enabled);
        controls.editor->setEnabled(record.enabled);
        controls.editor->setShownCellCount(record.cellCount);
        // A stored density is shown only for an enabled track with a nonzero value. Track 2 with
        // density 0, or switched off, shows its default 75.
        controls.density->setText(record.enabled && record.density ? QString::number(record.density)
                                                                    : QString::number(Rows[t].defaultDensity));
    }
    const MagTrackRecord &jis = MagTracks::track(m_design, 0);
    TrackControls &jisControls = m_tracks[0];
    jisControls.box->setChecked(jis.enabled);
    jisControls.editor->setEnabled(jis.enabled);
    jisControls.editor->setShownCellCount(jis.cellCount);
    m_jisOption->addItems({tr("Kanji O, Katakana O"), tr("Kanji O, Katakana X"), tr("Kanji X, Katakana O"),
                           tr("Kanji X, Katakana X")});
    // An enabled JIS track wins over stored ISO tracks and over a stored Bitmode: the mode goes to
    // Normal, the format lists are refilled to match and the ISO boxes are cleared.
    if (jis.enabled) {
        jisControls.density->setText(jis.density ? QString::number(jis.density) : QStringLiteral("210"));
        m_jisOption->setCurrentIndex(std::clamp(m_design.MagJisOption, 0, 3));
        m_mode->setCurrentIndex(0);
        FillFormatLists(false);
        for (int t = 1; t <= 3; ++t)
            m_tracks[size_t(t)].box->setChecked(false);
    } else {
        jisControls.density->setText(QStringLiteral("210"));
        m_jisOption->setCurrentIndex(0);
    }
    for (TrackControls &controls : m_tracks)
        controls.format->setCurrentIndex(0);

    // The box is checked only if all four tracks have the flag; a single track without it leaves
    // the box clear and the character field at its default.
    bool allFill = true;
    for (int t = 0; t < 4; ++t)
        allFill = allFill && MagTracks::track(m_design, t).fillFlag;
    m_fill->setChecked(allFill);
    if (allFill) {
        const uint8_t character = MagTracks::track(m_design, 1).fillCharacter;
        // Two upper-case hex digits with a leading zero: character 0x2a is shown as 2A and 0x05 as
        // 05.
        m_fillChar->setText(QStringLiteral("%1").arg(character, 2, 16, QLatin1Char('0')).toUpper());
        setFillLabel(QChar(char16_t(character)));
    } else {
        m_fillChar->setText(QStringLiteral("30"));
        setFillLabel(QChar(u'0'));
    }
}

void CDlgMagEdit::setFillLabel(QChar character)
{
    m_fillLabel->setText(QStringLiteral("'%1' %2").arg(character, tr("Char.")));
}

// Gives each list exactly one entry whose data is the format number ApplySettings stores. Track 2
// holds ABA with 1 in Normal mode and Bits with 0 in Bitmode. JIS has no bit format, so it keeps
// its normal entry in both modes.
void CDlgMagEdit::FillFormatLists(bool bitmode)
{
    for (int t = 0; t < 4; ++t) {
        QComboBox *list = m_tracks[size_t(t)].format;
        // The lists are refilled on each change of mode or JIS, so old entries must go first or
        // they would pile up and entry 0 would stay the old format.
        list->clear();
        if (bitmode && t != 0)
            list->addItem(tr("Bits"), 0);
        else
            list->addItem(QString::fromLatin1(Rows[t].normalFormat), Rows[t].defaultFormat);
        list->setCurrentIndex(0);
    }
}

// Also called by OnBnClickedJisTrack after it has unchecked an ISO box, so the state is read from
// the box and not assumed to be on.
void CDlgMagEdit::OnBnClickedIsoTrack(int trackNumber)
{
    TrackControls &controls = m_tracks[size_t(trackNumber)];
    const bool on = controls.box->isChecked();
    MagTracks::track(m_design, trackNumber).enabled = on ? 1 : 0;
    controls.editor->setEnabled(on);
    if (on && m_tracks[0].box->isChecked()) {
        // The box is cleared before the handler runs, so the handler sees JIS off and does not go
        // on to switch off the ISO track just enabled.
        m_tracks[0].box->setChecked(false);
        OnBnClickedJisTrack();
    }
    controls.editor->update();
}

// Runs for a user's click and whenever other code has changed the JIS box; it writes the new state
// into the record and adjusts the ISO tracks, the mode list and the formats.
void CDlgMagEdit::OnBnClickedJisTrack()
{
    TrackControls &jis = m_tracks[0];
    const bool on = jis.box->isChecked();
    MagTracks::track(m_design, 0).enabled = on ? 1 : 0;
    jis.editor->setEnabled(on);
    jis.editor->update();
    if (on) {
        for (int t = 1; t <= 3; ++t) {
            if (m_tracks[size_t(t)].box->isChecked()) {
                // The same order as in the ISO handler ends the mutual calls: with JIS clicked on
                // while track 2 is on, box 2 is cleared first, so OnBnClickedIsoTrack(2) only
                // stores 0 and disables its editor.
                m_tracks[size_t(t)].box->setChecked(false);
                OnBnClickedIsoTrack(t);
            }
        }
    }
    {
        const QSignalBlocker quiet(m_mode);
        m_mode->clear();
        m_mode->addItem(tr("Normal"));
        // Bitmode is offered only while JIS is off. Switching JIS either way rebuilds the list and
        // returns to Normal.
        if (!on)
            m_mode->addItem(tr("Bitmode"));
        m_mode->setCurrentIndex(0);
    }
    FillFormatLists(false);
}

void CDlgMagEdit::OnCbnSelchangeMode()
{
    const int mode = m_mode->currentIndex();
    if (mode == 1) {
        if (m_tracks[0].box->isChecked()) {
            m_tracks[0].box->setChecked(false);
            OnBnClickedJisTrack();
        }
        FillFormatLists(true);
    } else {
        FillFormatLists(false);
    }
    for (TrackControls &controls : m_tracks)
        controls.editor->setMode(mode);
}

// Accepts loose input and turns it into a hex code below 0x80. Characters that are not hex digits
// are dropped and the last two digits kept: 0x41 gives 041, then 41, the letter A. Input with no
// hex digit, or a code such as 9F, falls back to 30, the digit 0.
void CDlgMagEdit::OnEnKillfocusFillChar()
{
    // An emptied field is left alone and the records keep their character for now.
    if (m_fillChar->text().isEmpty())
        return;
    QString digits;
    for (const QChar c : m_fillChar->text().toUpper()) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
            digits += c;
    }
    digits = digits.right(2);
    if (digits.isEmpty())
        digits = QStringLiteral("30");
    int value = digits.toInt(nullptr, 16);
    if (value >= 0x80) {
        digits = QStringLiteral("30");
        value = 0x30;
    }
    m_fillChar->setText(digits);
    for (int t = 0; t < 4; ++t)
        MagTracks::track(m_design, t).fillCharacter = uint8_t(value);
    setFillLabel(QChar(char16_t(value)));
}

void CDlgMagEdit::OnBnClickedFillCheck()
{
    for (int t = 0; t < 4; ++t)
        MagTracks::track(m_design, t).fillFlag = m_fill->isChecked() ? 1 : 0;
}

void CDlgMagEdit::setMagneticSwitch(bool on)
{
    if (!m_setup.project)
        return;
    // setSwitches writes all five values, so the present ones are read first and only the magnetic
    // one is changed.
    EncodingSwitches switches = m_setup.project->switches();
    switches.magnetic = on ? 1 : 0;
    m_setup.project->setSwitches(switches);
}

// Copies the controls into the design and its four track records. It can run several times while
// the dialog is open, as each run overwrites the same fields.
void CDlgMagEdit::ApplySettings()
{
    // An empty selection has index -1, which would become 255 in a uint8_t; the lower bound turns
    // it into 0.
    m_design.MagCoercivity = uint8_t(std::max(0, m_coercivity->currentIndex()));
    m_design.MagMode = uint8_t(std::max(0, m_mode->currentIndex()));
    bool anyOn = false;
    for (int t = 0; t < 4; ++t) {
        MagTrackRecord &record = MagTracks::track(m_design, t);
        const TrackControls &controls = m_tracks[size_t(t)];
        if (controls.box->isChecked()) {
            anyOn = true;
            record.enabled = 1;
            // Cells never filled in hold 0; in an enabled track they become spaces, so its data
            // contains no zero characters. Tracks that are off keep their cells as they are.
            for (_tagMagCellInfoProperty &cell : record.cells) {
                if (cell.character == 0)
                    cell.character = u' ';
            }
            // Entry 0 is the choice because each filled list has just one entry.
            record.format = controls.format->count() ? controls.format->itemData(0).toInt() : -1;
            record.standard = std::max(0, m_standard->currentIndex());
            // Text that is no number parses as 0 and a negative number is raised to 0;
            // OnInitDialog later shows such a 0 as the track's default.
            record.density = std::max(0, controls.density->text().trimmed().toInt());
            if (t == 0)
                m_design.MagJisOption = std::max(0, m_jisOption->currentIndex());
        } else {
            // A track that is off goes back to the defaults of its row whatever its controls show:
            // track 2 gets format 1 and density 75.
            record.enabled = 0;
            record.format = Rows[t].defaultFormat;
            record.standard = 0;
            record.density = Rows[t].defaultDensity;
            if (t == 0)
                m_design.MagJisOption = 0;
        }
    }
    // Track 1 supplies the flag, so after this loop all four tracks agree on flag and character.
    // An empty character field does not parse and stores 0.
    const int fillFlag = MagTracks::track(m_design, 1).fillFlag;
    bool ok = false;
    const int fillCharacter = m_fillChar->text().toInt(&ok, 16);
    for (int t = 0; t < 4; ++t) {
        MagTrackRecord &record = MagTracks::track(m_design, t);
        record.fillFlag = fillFlag;
        record.fillCharacter = uint8_t(ok ? fillCharacter : 0);
    }
    // With no track left on, magnetic encoding is switched off for the project. A checked track
    // does not switch it on here.
    if (!anyOn)
        setMagneticSwitch(false);
}

// accept, reject and the window's close button all end here, so there is no way to leave that
// drops the edits. Applying comes before the base call, which hides the dialog and signals that it
// has finished, so whoever listens finds the new values.
void CDlgMagEdit::done(int result)
{
    // Every way of closing writes the edits into the track records.
    ApplySettings();
    QDialog::done(result);
}

void CDlgMagEdit::OnBnClickedEncoding()
{
    // Formats, densities and coercivity may still be in the controls alone, so they are stored
    // before the callback starts.
    ApplySettings();
    if (m_setup.encodeNow)
        m_setup.encodeNow();
}

void CDlgMagEdit::OnBnClickedReset()
{
    m_coercivity->setCurrentIndex(0);
    m_mode->setCurrentIndex(0);
    m_standard->setCurrentIndex(0);
    for (int t = 0; t < 4; ++t) {
        TrackControls &controls = m_tracks[size_t(t)];
        // Clearing the box in code does not run its click handler, so the editor is disabled by
        // hand below and the record's enabled flag is left to ApplySettings.
        controls.box->setChecked(false);
        controls.editor->ClearAll();
        controls.editor->setEnabled(false);
        controls.format->setCurrentIndex(0);
        controls.density->setText(QString::number(Rows[t].defaultDensity));
    }
    m_jisOption->setCurrentIndex(0);
    m_fill->setChecked(false);
    m_fillChar->setText(QStringLiteral("30"));
    setFillLabel(QChar(u'0'));
    setMagneticSwitch(false);
    // Every box is clear by now, so each track takes the off branch and its record gets the
    // default format and density.
    ApplySettings();
}
