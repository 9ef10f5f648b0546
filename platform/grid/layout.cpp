/*
 * Saves a grid view's layout as a section for the view plus one for each column that has a name or
 * field, and applies such a file to a live view. Saving fills a staging file through LayoutIni and
 * renames it over the target. Restoring first sets the columns' own properties, then works out
 * grouping, sorting and column order from the file and the view's present state together, and only
 * then changes them.
 */
#include "layout.h"

#include "gridview.h"
#include "gridview_p.h"

#include "ui/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace grid {

namespace {

const QString kView = QStringLiteral("View");

// This key ties a column to its section across sessions; it is empty when the column has neither
// name nor field.
QString columnKey(const Column* c)
{
    const QString name = c->objectName().trimmed();
    return name.isEmpty() ? c->fieldName().trimmed() : name;
}

QString sectionOf(const Column* c) { return QStringLiteral("Column ") + columnKey(c); }

QString kindName(SummaryKind k)
{
    switch (k) {
    case SummaryKind::Sum: return QStringLiteral("sum");
    case SummaryKind::Count: return QStringLiteral("count");
    default: return QStringLiteral("none");
    }
}

// Unknown text gives no value, so restoreLayout() leaves the column's setting alone, where None
// would switch the summary off.
std::optional<SummaryKind> kindFrom(const QString& s)
{
    if (s.compare(QStringLiteral("sum"), Qt::CaseInsensitive) == 0)
        return SummaryKind::Sum;
    if (s.compare(QStringLiteral("count"), Qt::CaseInsensitive) == 0)
        return SummaryKind::Count;
    if (s.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0)
        return SummaryKind::None;
    return std::nullopt;
}

QString orderName(SortOrder o)
{
    switch (o) {
    case SortOrder::Ascending: return QStringLiteral("ascending");
    case SortOrder::Descending: return QStringLiteral("descending");
    default: return QStringLiteral("none");
    }
}

// With no value, restoreLayout() leaves the column out of the sort keys, just as it does for None.
std::optional<SortOrder> orderFrom(const QString& s)
{
    if (s.compare(QStringLiteral("ascending"), Qt::CaseInsensitive) == 0)
        return SortOrder::Ascending;
    if (s.compare(QStringLiteral("descending"), Qt::CaseInsensitive) == 0)
        return SortOrder::Descending;
    if (s.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0)
        return SortOrder::None;
    return std::nullopt;
}

std::optional<bool> boolFrom(const QString& s)
{
    if (s == u'1' || s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s == u'0' || s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// Layout files through the shared INI reader, in QString terms.
class LayoutIni {
public:
    explicit LayoutIni(const QString& path)
        : ini_(path.toStdString())
    {
    }

    bool hasSection(const QString& section) const { return ini_.sectionExists(section.toStdString()); }
    QString value(const QString& section, const QString& key, const QString& fallback = QString()) const
    {
        // Existence is asked first so that the fallback stands for a missing entry only, not for
        // one stored empty.
        if (!ini_.valueExists(section.toStdString(), key.toStdString()))
            return fallback;
        return QString::fromStdString(ini_.readString(section.toStdString(), key.toStdString(), ""));
    }
    int intValue(const QString& section, const QString& key, int fallback) const
    {
        bool ok = false;
        const int v = value(section, key).toInt(&ok);
        return ok ? v : fallback;
    }
    // Values with blanks at an end or quotes around them are written quoted,
    // so that reading them back (which trims and drops one pair) is exact.
    void setValue(const QString& section, const QString& key, const QString& v)
    {
        const bool edge = !v.isEmpty() && (v.front().isSpace() || v.back().isSpace());
        // Single quotes count too: 'x' is stored as "'x'", so dropping the outer pair leaves 'x'.
        const bool quotes = v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
        const QString stored = edge || quotes ? QStringLiteral("\"") + v + u'"' : v;
        ini_.writeString(section.toStdString(), key.toStdString(), stored.toStdString());
    }

private:
    ui::IniFile ini_;
};

// Columns in a new order: those of the file by their stored position, the
// others kept at their present place.
QList<Column*> restoredOrder(const QList<Column*>& current, const LayoutIni& ini)
{
    // Example: the view shows A, B, C, D; the file gives A 2, C 0, D 1 and lacks B. Sorting yields
    // C, D, A; B then goes back to its present position 1, giving C, B, D, A.
    struct Stored {
        Column* column;
        int index;
        int was;
    };
    std::vector<Stored> stored;
    // A section without a readable Index uses the column's present position; equal positions are
    // settled by present order.
    for (int i = 0; i < current.size(); ++i)
        if (ini.hasSection(sectionOf(current[i])))
            stored.push_back({current[i], ini.intValue(sectionOf(current[i]), QStringLiteral("Index"), i), i});
    std::stable_sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) {
        return a.index != b.index ? a.index < b.index : a.was < b.was;
    });
    QList<Column*> order;
    for (const Stored& s : stored)
        order << s.column;
    // Going upwards matters: each later insertion lands behind the earlier ones, so a column the
    // file lacks ends exactly at its present position.
    for (int i = 0; i < current.size(); ++i)
        if (!ini.hasSection(sectionOf(current[i])))
            order.insert(std::min<qsizetype>(i, order.size()), current[i]);
    return order;
}

// Grouping levels or sort keys: the file's columns by their stored index,
// then the columns the file lacks in their present order.
template <typename Get>
QList<Column*> restoredKeys(const QList<Column*>& current, const LayoutIni& ini, const QString& key, Get present)
{
    // A column with a section follows the file alone: a stored -1, or no readable number, takes it
    // out even if it is grouped or sorted now. With A at 1 and B at 0 in the file, and C absent
    // from it but active in the view, the result is B, A, C.
    std::vector<std::pair<int, Column*>> stored;
    QList<Column*> kept;
    for (Column* c : current) {
        const QString sec = sectionOf(c);
        if (ini.hasSection(sec)) {
            const int level = ini.intValue(sec, key, -1);
            if (level >= 0)
                stored.push_back({level, c});
        } else if (present(c) >= 0) {
            kept << c;
        }
    }
    std::stable_sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(kept.begin(), kept.end(), [&](Column* a, Column* b) { return present(a) < present(b); });
    QList<Column*> out;
    for (const auto& s : stored)
        out << s.second;
    return out + kept;
}

void writeLayout(LayoutIni& ini, const GridView& view)
{
    ini.setValue(kView, QStringLiteral("Name"), view.objectName());
    ini.setValue(kView, QStringLiteral("Format"), QStringLiteral("1"));
    const QList<Column*> cols = view.columns();
    for (int i = 0; i < cols.size(); ++i) {
        const Column* c = cols[i];
        // Without a key the column could not be found again. Its position still counts, so the
        // Index values may have gaps.
        if (columnKey(c).isEmpty())
            continue;
        const QString sec = sectionOf(c);
        ini.setValue(sec, QStringLiteral("Field"), c->fieldName());
        ini.setValue(sec, QStringLiteral("Index"), QString::number(i));
        ini.setValue(sec, QStringLiteral("Width"), QString::number(c->width()));
        ini.setValue(sec, QStringLiteral("Visible"), c->isVisible() ? QStringLiteral("1") : QStringLiteral("0"));
        ini.setValue(sec, QStringLiteral("SortOrder"), orderName(c->sortOrder()));
        ini.setValue(sec, QStringLiteral("SortIndex"), QString::number(c->sortIndex()));
        ini.setValue(sec, QStringLiteral("GroupIndex"), QString::number(c->groupIndex()));
        ini.setValue(sec, QStringLiteral("FooterKind"), kindName(c->footerKind()));
        ini.setValue(sec, QStringLiteral("FooterFormat"), c->footerFormat());
        ini.setValue(sec, QStringLiteral("GroupFooterKind"), kindName(c->groupFooterKind()));
        ini.setValue(sec, QStringLiteral("GroupFooterFormat"), c->groupFooterFormat());
    }
}

}  // namespace

// Written whole beside the file and renamed over it, so a failed save keeps
// the old layout. The staging name is the save's own: windows of several
// clerks may store one layout at the same moment.
void saveLayout(const GridView& view, const QString& path)
{
    // Staying in the target's folder keeps the rename on one file system, where it can replace the
    // file in one step.
    const QString staging = path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128)
        + QStringLiteral(".new");
    LayoutIni ini(staging);
    try {
        writeLayout(ini, view);
    } catch (const ui::IniFile::Error&) {
        QFile::remove(staging);
        // Thrown anew with the path the caller gave, so that the text does not name the staging
        // file.
        throw ui::IniFile::Error(ui::CannotWriteText(path.toStdString()));
    }
    std::error_code ec;
    // The error_code form reports failure without throwing, so the staging file can be removed
    // before the error goes out.
    std::filesystem::rename(staging.toStdString(), path.toStdString(), ec);
    if (ec) {
        QFile::remove(staging);
        throw ui::IniFile::Error(ui::CannotWriteText(path.toStdString()));
    }
}

bool restoreLayout(GridView& view, const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    if (!file.isReadable())
        throw std::runtime_error("cannot read " + path.toStdString());
    const LayoutIni ini(path);
    const QList<Column*> current = view.columns();
    view.beginUpdate();
    for (Column* c : current) {
        const QString sec = sectionOf(c);
        if (!ini.hasSection(sec))
            continue;
        // A missing, unreadable, zero or negative width leaves the column as it is and does not
        // mark its width as kept.
        if (const int w = ini.intValue(sec, QStringLiteral("Width"), 0); w > 0) {
            c->setWidth(w);
            GridViewPrivate::get(&view)->keepWidth(c);
        }
        if (auto v = boolFrom(ini.value(sec, QStringLiteral("Visible"))))
            c->setVisible(*v);
        if (auto k = kindFrom(ini.value(sec, QStringLiteral("FooterKind"))))
            c->setFooterKind(*k);
        if (auto k = kindFrom(ini.value(sec, QStringLiteral("GroupFooterKind"))))
            c->setGroupFooterKind(*k);
        c->setFooterFormat(ini.value(sec, QStringLiteral("FooterFormat"), c->footerFormat()));
        c->setGroupFooterFormat(ini.value(sec, QStringLiteral("GroupFooterFormat"), c->groupFooterFormat()));
    }

    // Both key lists and the orders below read the columns' live indexes and sort orders, so they
    // must be complete before clearGrouping() and clearSorting() wipe that state.
    const QList<Column*> levels =
        restoredKeys(current, ini, QStringLiteral("GroupIndex"), [](Column* c) { return c->groupIndex(); });
    QList<Column*> sorts =
        restoredKeys(current, ini, QStringLiteral("SortIndex"), [](Column* c) { return c->sortIndex(); });
    std::vector<std::pair<Column*, SortOrder>> orders;
    for (Column* c : sorts) {
        const QString sec = sectionOf(c);
        // The file decides for a column with a section, even against its SortIndex: index 0 with
        // order none adds no sort key.
        const auto o = ini.hasSection(sec) ? orderFrom(ini.value(sec, QStringLiteral("SortOrder"))) : c->sortOrder();
        if (o && *o != SortOrder::None)
            orders.push_back({c, *o});
    }
    view.clearGrouping();
    for (Column* c : levels)
        view.groupBy(c);
    view.clearSorting();
    for (const auto& [c, o] : orders)
        c->setSortOrder(o);

    // The list holds each of the view's columns once, known to the file or not, so the loop
    // assigns a complete set of positions.
    const QList<Column*> order = restoredOrder(current, ini);
    for (int i = 0; i < order.size(); ++i)
        order[i]->setIndex(i);
    view.endUpdate();
    return true;
}

}  // namespace grid
