#include "IniFile.h"

#include "AnsiCodePage.h"
#include "FileTurns.h"
#include "NoLinkFile.h"
#include "UserFile.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringDecoder>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace IniDetail {

// One line of the file: its bytes as read (without the ending), its ending bytes
// ("\r\n", "\n" or nothing for a last line without one) and its text.
struct Line {
    QByteArray raw;
    QByteArray ending;
    QString text;
};

struct Document {
    bool existed = false;
    bool unreadable = false; // present but not readable: never replaced by a write
    IniFile::Encoding encoding = IniFile::Encoding::Utf8;
    int codePage = 0;
    QByteArray bom;
    QByteArray newline; // the ending of new lines, in the file's encoding
    QList<Line> lines;
};

} // namespace IniDetail

namespace {

using Encoding = IniFile::Encoding;

// Writers of one file take turns: a write reads, changes and replaces the file as one
// step, so two writers never lose each other's change. Readers take no turn: every write
// replaces the file in one rename, so a read sees one whole version, and the window
// reading its settings never waits while another thread's write reaches the disk.
QMutex &writerMutex(const QString &path)
{
    return FileTurns::of(path);
}

constexpr qint64 kMaxFileBytes = IniFile::kMaxFileBytes;

// An advisory lock on the file's folder for one read-change-replace: the file itself
// is replaced by every write, so a lock on it would guard a file that is gone. Other
// program instances writing the same file wait, and nobody loses a change.
class FolderLock
{
public:
    explicit FolderLock(const QString &path)
    {
        const QString folder = QFileInfo(path).absolutePath();
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return; // the write that follows fails on the missing folder
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd = -1;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

// At most bufferSize - 1 characters, as the profile reader copies into the caller's
// buffer; half a surrogate pair is not left at the end.
QString cutToBuffer(const QString &text, int bufferSize)
{
    if (bufferSize < 1)
        return QString();
    if (text.size() <= bufferSize - 1)
        return text;
    QString cut = text.left(bufferSize - 1);
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

using IniDetail::Document;
using IniDetail::Line;

int unitWidth(Encoding e)
{
    return (e == Encoding::Utf16LeBom || e == Encoding::Utf16BeBom) ? 2 : 1;
}

QByteArray encodeText(const QString &text, const Document &doc)
{
    switch (doc.encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return text.toUtf8();
    case Encoding::Utf16LeBom:
    case Encoding::Utf16BeBom: {
        QByteArray out;
        out.reserve(text.size() * 2);
        const bool le = doc.encoding == Encoding::Utf16LeBom;
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF);
            const char hi = char(c.unicode() >> 8);
            out.append(le ? lo : hi);
            out.append(le ? hi : lo);
        }
        return out;
    }
    case Encoding::Ansi:
        return AnsiCodePage::fromUnicode(text, doc.codePage);
    }
    return QByteArray();
}

QString decodeText(const QByteArray &raw, const Document &doc)
{
    switch (doc.encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return QString::fromUtf8(raw);
    case Encoding::Utf16LeBom:
    case Encoding::Utf16BeBom: {
        const bool le = doc.encoding == Encoding::Utf16LeBom;
        QString text;
        text.reserve(raw.size() / 2 + 1);
        for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
            const auto a = uchar(raw[i]);
            const auto b = uchar(raw[i + 1]);
            text.append(QChar(le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b)));
        }
        if (raw.size() % 2)
            text.append(QChar::ReplacementCharacter);
        return text;
    }
    case Encoding::Ansi:
        // A line the code page cannot decode keeps its bytes; its ASCII still matches.
        if (const auto text = AnsiCodePage::toUnicode(raw, doc.codePage))
            return *text;
        return QString::fromLatin1(raw);
    }
    return QString();
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// Splits the body at line feeds of the encoding's unit width; a CR before the LF
// belongs to the ending.
void splitLines(const QByteArray &body, Document &doc)
{
    const int w = unitWidth(doc.encoding);
    const bool le = doc.encoding != Encoding::Utf16BeBom;
    const auto unitAt = [&](qsizetype i) -> char16_t {
        if (w == 1)
            return uchar(body[i]);
        const auto a = uchar(body[i]);
        const auto b = uchar(body[i + 1]);
        return le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    };
    qsizetype start = 0;
    qsizetype i = 0;
    while (i + w <= body.size()) {
        if (unitAt(i) != u'\n') {
            i += w;
            continue;
        }
        qsizetype end = i;
        if (end - w >= start && unitAt(end - w) == u'\r')
            end -= w;
        Line line;
        line.raw = body.mid(start, end - start);
        line.ending = body.mid(end, i + w - end);
        doc.lines.append(line);
        i += w;
        start = i;
    }
    if (start < body.size()) {
        Line line;
        line.raw = body.mid(start);
        doc.lines.append(line);
    }
    for (Line &line : doc.lines)
        line.text = decodeText(line.raw, doc);
}

Document parse(const QByteArray &bytes)
{
    Document doc;
    QByteArray body = bytes;
    if (bytes.startsWith("\xFF\xFE")) {
        doc.encoding = Encoding::Utf16LeBom;
        doc.bom = bytes.left(2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        doc.encoding = Encoding::Utf16BeBom;
        doc.bom = bytes.left(2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.encoding = Encoding::Utf8Bom;
        doc.bom = bytes.left(3);
    } else if (!isValidUtf8(bytes)) {
        doc.encoding = Encoding::Ansi;
        doc.codePage = AnsiCodePage::current();
    }
    body.remove(0, doc.bom.size());
    splitLines(body, doc);

    // New lines take the file's ending: LF only when no line ends in CR LF.
    bool anyCrLf = false;
    bool anyLf = false;
    for (const Line &line : std::as_const(doc.lines)) {
        anyLf = anyLf || !line.ending.isEmpty();
        anyCrLf = anyCrLf || line.ending.size() == 2 * unitWidth(doc.encoding);
    }
    doc.newline = encodeText((anyLf && !anyCrLf) ? QStringLiteral("\n") : QStringLiteral("\r\n"), doc);
    return doc;
}

// Only a regular file is read: a FIFO or a device path is neither read (it would block
// or never end) nor replaced by a write.
Document load(const QString &path)
{
    const RegularFile::Contents file = RegularFile::read(path, kMaxFileBytes);
    Document doc = parse(file.bytes);
    doc.existed = file.outcome != RegularFile::Outcome::Missing;
    doc.unreadable = doc.existed && !file.ok();
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QByteArray out = doc.bom;
    for (const Line &line : doc.lines)
        out += line.raw + line.ending;
    return out;
}

// The changed file, read again, must split into the same lines: otherwise (a UTF-16
// file with a stray odd byte before the change) the new lines could not be read back.
bool readsBackTheSame(const QByteArray &bytes, const Document &doc)
{
    const Document again = parse(bytes);
    if (again.bom != doc.bom || unitWidth(again.encoding) != unitWidth(doc.encoding)
        || again.lines.size() != doc.lines.size())
        return false;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        if (again.lines[i].raw != doc.lines[i].raw || again.lines[i].ending != doc.lines[i].ending)
            return false;
    }
    return true;
}

bool save(const QString &path, const Document &doc, const QByteArray &before)
{
    if (doc.unreadable)
        return false;
    const QByteArray bytes = serialize(doc);
    if (doc.existed && bytes == before)
        return true;
    if (!readsBackTheSame(bytes, doc))
        return false;
    // Replaced in one rename: until then the file is untouched, and a failed write leaves
    // it as it was. A link in the file's place is refused, never written through.
    return NoLinkFile::replace(QFileInfo(path).absolutePath(), path, bytes);
}

std::optional<QString> sectionHeaderName(const QString &text)
{
    const QString t = trimBlanks(text);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return trimBlanks(QStringView(t).mid(1, close < 0 ? -1 : close - 1));
}

// The key name and the raw value text of a key line; nullopt for other lines.
std::optional<std::pair<QString, QString>> keyLine(const QString &text)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return std::make_pair(trimBlanks(QStringView(text).left(eq)), text.mid(eq + 1));
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Whether a name is met for the first time, compared without case as sameName does.
bool firstTime(QSet<QString> &seen, const QString &name)
{
    const QString key = name.toCaseFolded();
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

// The lines [header, end) of the first section named so; header -1 when missing.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionRange findSection(const Document &doc, const QString &section)
{
    SectionRange range;
    const QString wanted = trimBlanks(section);
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const auto name = sectionHeaderName(doc.lines[i].text);
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(*name, wanted))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = doc.lines.size();
    return range;
}

qsizetype findKey(const Document &doc, const SectionRange &range, const QString &key)
{
    const QString wanted = trimBlanks(key);
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto entry = keyLine(doc.lines[i].text);
        if (entry && sameName(entry->first, wanted))
            return i;
    }
    return -1;
}

// The value as the profile reader returns it: surrounding blanks removed, then one
// pair of matching quotes around the whole value.
QString profileValue(const QString &rawValue)
{
    QString value = trimBlanks(rawValue);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

void insertLine(Document &doc, qsizetype at, const QString &text)
{
    // A last line without an ending gets one before anything follows it.
    if (at == doc.lines.size() && at > 0 && doc.lines[at - 1].ending.isEmpty())
        doc.lines[at - 1].ending = doc.newline;
    Line line;
    line.text = text;
    line.raw = encodeText(text, doc);
    line.ending = doc.newline;
    doc.lines.insert(at, line);
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

} // namespace

// The file as held in memory between hold() and commit().
struct IniFile::Held {
    Document doc;
    QByteArray before; // the bytes as read, to tell whether anything changed
    bool failed = false; // a change that could not be made: commit() refuses
};

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

IniFile::~IniFile() = default;

Document IniFile::loadDoc() const
{
    return m_held ? m_held->doc : load(m_path);
}

bool IniFile::storeDoc(const Document &doc, const QByteArray &before)
{
    if (!m_held)
        return save(m_path, doc, before);
    if (doc.unreadable || !readsBackTheSame(serialize(doc), doc)) {
        m_held->failed = true;
        return false;
    }
    m_held->doc = doc;
    return true;
}

bool IniFile::hold()
{
    m_held = std::make_shared<Held>();
    m_held->doc = load(m_path);
    m_held->before = serialize(m_held->doc);
    return !m_held->doc.unreadable;
}

bool IniFile::commit(const QString &root)
{
    return commitHeld([&](const QByteArray &bytes) { return NoLinkFile::replace(root, m_path, bytes); });
}

QByteArray IniFile::heldBytes() const
{
    if (!m_held || m_held->failed || m_held->doc.unreadable)
        return QByteArray();
    return serialize(m_held->doc);
}

bool IniFile::commitUserFile()
{
    return commitHeld([&](const QByteArray &bytes) { return UserFile::replace(m_path, bytes); });
}

bool IniFile::commitHeld(const std::function<bool(const QByteArray &)> &replace)
{
    if (!m_held)
        return false;
    const std::shared_ptr<Held> held = std::move(m_held);
    if (held->failed || held->doc.unreadable)
        return false;
    const QByteArray bytes = serialize(held->doc);
    if (held->doc.existed && bytes == held->before)
        return true;
    QMutexLocker lock(&writerMutex(m_path));
    const FolderLock folderLock(m_path);
    return replace(bytes);
}

void IniFile::release()
{
    m_held.reset();
}

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

IniFile::Encoding IniFile::encoding() const
{
    return loadDoc().encoding;
}

QString IniFile::getString(const QString &section, const QString &key, const QString &defaultValue,
                           int bufferSize) const
{
    const Document doc = loadDoc();
    const SectionRange range = findSection(doc, section);
    const qsizetype at = range.header >= 0 ? findKey(doc, range, key) : -1;
    if (at >= 0)
        return cutToBuffer(profileValue(keyLine(doc.lines[at].text)->second), bufferSize);
    // The reader drops the default's trailing blanks.
    QString result = defaultValue;
    while (!result.isEmpty() && isBlank(result.back()))
        result.chop(1);
    return cutToBuffer(result, bufferSize);
}

QStringList IniFile::sectionNames() const
{
    const Document doc = loadDoc();
    QStringList names;
    QSet<QString> seen;
    for (const Line &line : doc.lines) {
        const auto name = sectionHeaderName(line.text);
        if (name && firstTime(seen, *name))
            names.append(*name);
    }
    return names;
}

QStringList IniFile::keyNames(const QString &section) const
{
    const Document doc = loadDoc();
    const SectionRange range = findSection(doc, section);
    QStringList names;
    QSet<QString> seen;
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        const auto entry = keyLine(doc.lines[i].text);
        if (entry && !entry->first.startsWith(u';') && firstTime(seen, entry->first))
            names.append(entry->first);
    }
    return names;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A key line starting with '[' would read back as a section header.
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value) || key.contains(u'=')
        || section.contains(u']') || trimBlanks(section).isEmpty() || trimBlanks(key).isEmpty()
        || trimBlanks(key).startsWith(u'['))
        return false;
    QMutexLocker lock(&writerMutex(m_path));
    const FolderLock folderLock(m_path);
    Document doc = loadDoc();
    const QByteArray before = serialize(doc);
    const SectionRange range = findSection(doc, section);
    if (range.header < 0) {
        insertLine(doc, doc.lines.size(), u'[' + trimBlanks(section) + u']');
        insertLine(doc, doc.lines.size(), trimBlanks(key) + u'=' + value);
        return storeDoc(doc, before);
    }
    const qsizetype at = findKey(doc, range, key);
    if (at >= 0) {
        // The key keeps its spelling; the rest of the line is the new value.
        Line &line = doc.lines[at];
        line.text = keyLine(line.text)->first + u'=' + value;
        line.raw = encodeText(line.text, doc);
        return storeDoc(doc, before);
    }
    // A new key goes after the section's last non-blank line.
    qsizetype insertAt = range.end;
    while (insertAt > range.header + 1 && trimBlanks(doc.lines[insertAt - 1].text).isEmpty())
        --insertAt;
    insertLine(doc, insertAt, trimBlanks(key) + u'=' + value);
    return storeDoc(doc, before);
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    QMutexLocker lock(&writerMutex(m_path));
    const FolderLock folderLock(m_path);
    Document doc = loadDoc();
    if (doc.unreadable)
        return false; // whether the file holds it cannot be told
    if (!doc.existed)
        return true;
    const QByteArray before = serialize(doc);
    const SectionRange range = findSection(doc, section);
    const qsizetype at = range.header >= 0 ? findKey(doc, range, key) : -1;
    if (at < 0)
        return true;
    doc.lines.removeAt(at);
    return storeDoc(doc, before);
}

bool IniFile::deleteSection(const QString &section)
{
    QMutexLocker lock(&writerMutex(m_path));
    const FolderLock folderLock(m_path);
    Document doc = loadDoc();
    if (doc.unreadable)
        return false; // whether the file holds it cannot be told
    if (!doc.existed)
        return true;
    const QByteArray before = serialize(doc);
    const SectionRange range = findSection(doc, section);
    if (range.header < 0)
        return true;
    doc.lines.remove(range.header, range.end - range.header);
    return storeDoc(doc, before);
}
