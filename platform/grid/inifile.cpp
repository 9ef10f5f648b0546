/*
 * Keeps an INI file in memory as an ordered list of sections with ordered entries, which loading,
 * saving and lookup share. read() passes a file's bytes to parse(), which replaces the earlier
 * content; write() saves what toBytes() renders. Names are found by a linear search. Comments and
 * lines that do not parse are dropped, so they do not survive a save.
 */
#include "inifile.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace grid {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Values with blanks at an end or quotes around them are written quoted, so
// that reading them back (which trims and drops one pair of quotes) is exact.
QString quoteIfNeeded(const QString& v)
{
    if (v.isEmpty())
        return v;
    const bool edge = v.front().isSpace() || v.back().isSpace();
    // A lone quote mark stays as it is, since unquote() also needs two characters before it strips
    // a pair. The value "x" with its quotes is stored as ""x"" and comes back intact.
    const bool quotes = v.size() >= 2 && v.front() == u'"' && v.back() == u'"';
    return edge || quotes ? QStringLiteral("\"") + v + u'"' : v;
}

QString unquote(const QString& v)
{
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        return v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

bool IniFile::read(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + f.errorString().toStdString());
    parse(f.readAll());
    return true;
}

void IniFile::parse(const QByteArray& bytes)
{
    sections_.clear();
    QString text = QString::fromUtf8(bytes);
    // A byte order mark is not white space, so trimmed() would leave it and a section header on
    // the first line would go unrecognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section* current = nullptr;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A section name met again continues the first one, so their entries are merged.
            current = const_cast<Section*>(find(name));
            if (!current) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        // Lines before the first section, without '=' or with an empty key are skipped. Only the
        // first '=' splits: a=b=c gives key a and value b=c.
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unquote(line.mid(eq + 1).trimmed());
        // A key given twice keeps its first value.
        bool known = false;
        for (const Entry& e : current->entries)
            known = known || sameName(e.key, key);
        if (!known)
            current->entries.push_back({key, value});
    }
}

QByteArray IniFile::toBytes() const
{
    QString out;
    for (const Section& s : sections_) {
        out += u'[' + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            out += e.key + u'=' + quoteIfNeeded(e.value) + u'\n';
        out += u'\n';
    }
    return out.toUtf8();
}

void IniFile::write(const QString& path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
    // The result needs no check here: QSaveFile remembers a write error and commit() then fails,
    // leaving the old file in place.
    f.write(toBytes());
    if (!f.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
}

// The pointer goes into sections_ and holds only until a section is added or parse() runs again.
const IniFile::Section* IniFile::find(const QString& name) const
{
    for (const Section& s : sections_)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section& s : sections_)
        out << s.name;
    return out;
}

bool IniFile::hasSection(const QString& section) const { return find(section) != nullptr; }

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (sameName(e.key, key))
                return e.value;
    return fallback;
}

// A missing key and text that is not a whole number, such as 12px, both give the fallback.
int IniFile::intValue(const QString& section, const QString& key, int fallback) const
{
    bool ok = false;
    const int v = value(section, key).toInt(&ok);
    return ok ? v : fallback;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = const_cast<Section*>(find(section));
    if (!s) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s->entries.push_back({key, value});
}

}  // namespace grid
