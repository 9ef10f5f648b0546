/*
 * Exports the rows of a grid view to an .xlsx workbook through libxlsxwriter. exportXlsx creates a
 * temporary file, lets SheetWriter fill and close it, and renames it over the target. SheetWriter
 * walks the view's tree model from the top, with row_ as the shared write position that moves down
 * the sheet. Cell errors do not stop the walk: the first is kept and thrown by finish(), before
 * the rename, so a faulty export leaves the target as it was.
 */
#include "export.h"

#include "format.h"
#include "gridview.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace grid {

namespace {

// The process's file-mode mask, read without changing it.
mode_t currentUmask()
{
    // umask() can only report the mask by setting it, which briefly affects all threads, so it is
    // just the fallback. The line "Umask: 0022" is parsed as octal, and an export then gets mode
    // 0666 & ~022 = 0644.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Builds one workbook: construct it, call write() once, then finish(). The index of a column in
// cols_ is also its sheet column.
class SheetWriter {
public:
    SheetWriter(const GridView& view, const QString& file) : view_(view)
    {
        book_ = workbook_new(file.toUtf8().constData());
        if (!book_)
            throw std::runtime_error("cannot create workbook " + file.toStdString());
        sheet_ = workbook_add_worksheet(book_, "Sheet1");
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
        // Hidden columns and those the view is grouped by get no sheet column.
        for (Column* c : view.columns())
            if (c->isVisible() && c->groupIndex() < 0)
                cols_ << c;
        // Formats and fields looked up once per column, not per cell.
        for (Column* c : cols_)
            colFormats_.push_back(numberFormat(toSpreadsheetFormat(c->cellPattern())));
        dateFormat_ = numberFormat(QStringLiteral("yyyy-mm-dd"));
        dateTimeFormat_ = numberFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    }
    ~SheetWriter()
    {
        // Reached with an open book only when finish() did not run, as after an exception; closing
        // also frees the workbook.
        if (book_)
            workbook_close(book_);
    }

    void write()
    {
        for (int j = 0; j < cols_.size(); ++j) {
            // Sheet widths count characters, grid widths pixels: 80 px gives about 11.4, while 20
            // px (2.9) is raised to 4.
            check(worksheet_set_column(sheet_, lxw_col_t(j), lxw_col_t(j), std::max(cols_[j]->width() / 7.0, 4.0), nullptr));
            writeText(0, j, cols_[j]->caption(), bold_);
        }
        row_ = 1;
        writeChildren(QModelIndex());
        writeFooter();
    }

    // Closes the workbook, which writes the file.
    void finish()
    {
        lxw_error err = workbook_close(book_);
        // Cleared before the throw below, or the destructor would close the freed workbook again.
        book_ = nullptr;
        // A failure to close takes precedence over an earlier cell error.
        if (err == LXW_NO_ERROR)
            err = firstError_;
        if (err != LXW_NO_ERROR)
            throw std::runtime_error(std::string("export failed: ") + lxw_strerror(err));
    }

private:
    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && firstError_ == LXW_NO_ERROR)
            firstError_ = e;
    }

    lxw_format* numberFormat(const QString& pattern, bool bold = false)
    {
        // The prefix keeps the bold and normal versions of one pattern apart, as "b:0.00" and
        // "n:0.00". The cache lets repeated footers share a format instead of adding one per cell.
        const QString key = (bold ? QStringLiteral("b:") : QStringLiteral("n:")) + pattern;
        if (lxw_format* f = formats_.value(key))
            return f;
        lxw_format* f = workbook_add_format(book_);
        if (!pattern.isEmpty())
            format_set_num_format(f, pattern.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        formats_.insert(key, f);
        return f;
    }

    void writeText(int r, int c, const QString& text, lxw_format* f = nullptr)
    {
        if (!text.isEmpty())
            check(worksheet_write_string(sheet_, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), f));
    }

    void writeText(int r, int c, const std::string& text)
    {
        if (!text.empty())
            check(worksheet_write_string(sheet_, lxw_row_t(r), lxw_col_t(c), text.c_str(), nullptr));
    }

    void writeDate(int r, int c, const text::DateTime& d, bool withTime)
    {
        // Spreadsheet dates start in 1900, so earlier ones are written as text.
        if (d.year() < 1900) {
            writeText(r, c, withTime ? d.toIsoString() : d.toDateString());
            return;
        }
        lxw_datetime dt{d.year(), d.month(), d.day(), withTime ? d.hour() : 0, withTime ? d.minute() : 0,
                        withTime ? double(d.second()) : 0.0};
        check(worksheet_write_datetime(sheet_, lxw_row_t(r), lxw_col_t(c), &dt, withTime ? dateTimeFormat_ : dateFormat_));
    }

    void writeValue(int r, int c, const Column* col, const data::Value& v)
    {
        using data::FieldType;
        const FieldType t = v.type();
        // Stands before the null test so that a null tick box also gets a boolean cell. A value
        // whose conversion throws data::Error becomes FALSE.
        if (col->editor() == Editor::Check) {
            bool on = false;
            try {
                on = v.asBoolean();
            } catch (const data::Error&) {
            }
            check(worksheet_write_boolean(sheet_, lxw_row_t(r), lxw_col_t(c), on, nullptr));
            return;
        }
        if (v.isNull())
            return;
        switch (t) {
        case FieldType::Number:
        case FieldType::Integer:
            // c picks the format, so it must be the position of col in cols_.
            check(worksheet_write_number(sheet_, lxw_row_t(r), lxw_col_t(c), v.asFloat(), colFormats_[size_t(c)]));
            return;
        case FieldType::Boolean:
            check(worksheet_write_boolean(sheet_, lxw_row_t(r), lxw_col_t(c), v.asBoolean(), nullptr));
            return;
        case FieldType::DateTime: {
            const text::DateTime d = v.asDateTime();
            // A Date column drops the time. In other columns each value decides, so both formats
            // can occur in one column.
            writeDate(r, c, d, col->editor() != Editor::Date && d.hasTime());
            return;
        }
        default:
            // A text field edited as a date becomes a real date cell if it parses; otherwise its
            // text is kept.
            if (col->editor() == Editor::Date) {
                if (auto d = text::parseDate(v.asString())) {
                    writeDate(r, c, *d, false);
                    return;
                }
            }
            if (const std::string* t = v.textIf())
                writeText(r, c, *t);
            else
                writeText(r, c, v.asString());
            return;
        }
    }

    // Writes the rows under parent and, through recursion, those of nested groups. If the first
    // group on the sheet has just two data rows as children, its title goes on row 1, the rows on
    // 2 and 3, and its next sibling on 4.
    void writeChildren(const QModelIndex& parent)
    {
        const QAbstractItemModel* m = view_.model();
        for (int i = 0; i < m->rowCount(parent); ++i) {
            const QModelIndex index = m->index(i, 0, parent);
            switch (RowKind(index.data(RowKindRole).toInt())) {
            case RowKind::Data: {
                // The row in the data is not the row in the tree, and value() needs the former.
                const int dsRow = index.data(DataRowRole).toInt();
                for (int j = 0; j < cols_.size(); ++j)
                    writeValue(row_, j, cols_[j], view_.value(dsRow, cols_[j]));
                ++row_;
                break;
            }
            case RowKind::Group:
                // Advances before the recursion so that the children start below the title.
                writeText(row_++, 0, index.data(Qt::DisplayRole).toString(), bold_);
                writeChildren(index);
                break;
            case RowKind::GroupFooter:
                for (int j = 0; j < cols_.size(); ++j) {
                    // j counts only exported columns, so the model column has to be looked up.
                    const QModelIndex cell = m->index(i, view_.modelColumn(cols_[j]), parent);
                    const QVariant v = cell.data(SummaryValueRole);
                    if (v.isValid())
                        check(worksheet_write_number(
                            sheet_, lxw_row_t(row_), lxw_col_t(j), v.toDouble(),
                            numberFormat(toSpreadsheetFormat(cell.data(SummaryFormatRole).toString()))));
                }
                // Advances even if no column had a summary, leaving a blank row.
                ++row_;
                break;
            }
        }
    }

    // The footer sums with the screen's formats, labelled 合计 in the first
    // column that holds no sum.
    void writeFooter()
    {
        if (!view_.isFooterVisible())
            return;
        bool any = false;
        int label = -1;
        for (int j = 0; j < cols_.size(); ++j) {
            const data::Value v = view_.footerValue(cols_[j]);
            // Null means this column has no sum. If only the second of three columns has one, the
            // label goes to the first; if all have one, there is no label.
            if (v.isNull()) {
                if (label < 0)
                    label = j;
                continue;
            }
            any = true;
            check(worksheet_write_number(sheet_, lxw_row_t(row_), lxw_col_t(j), v.asFloat(),
                                         numberFormat(toSpreadsheetFormat(cols_[j]->footerPattern()), true)));
        }
        // Without sums the label is left out too, so no row is added.
        if (!any)
            return;
        if (label >= 0)
            writeText(row_, label, QStringLiteral("合计"), bold_);
        ++row_;
    }

    const GridView& view_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    // The workbook owns the formats and frees them on closing; these are plain references by key.
    QHash<QString, lxw_format*> formats_;
    QList<Column*> cols_;
    // Runs parallel to cols_.
    std::vector<lxw_format*> colFormats_;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    // Next free sheet row, counted from 0; row 0 holds the captions.
    int row_ = 0;
    lxw_error firstError_ = LXW_NO_ERROR;
};

}  // namespace

void exportXlsx(const GridView& view, const QString& path)
{
    const QFileInfo target(path);
    // The workbook is written beside the target and moved over it when
    // complete. It gets the mode of any file the user makes (the temporary
    // file's own is private).
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".export-XXXXXX.xlsx")));
    if (!temp.open())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + temp.errorString().toStdString());
    ::fchmod(temp.handle(), 0666 & ~currentUmask());
    const QString tempName = temp.fileName();
    // Closing keeps the file on disk, and the library then opens it by name.
    temp.close();
    {
        // An exception in this block leaves auto-removal on, so the temporary file is deleted and
        // the target stays untouched.
        SheetWriter writer(view, tempName);
        writer.write();
        writer.finish();
    }
    // From here the file is no longer temp's to delete, so a failed rename has to remove it
    // itself.
    temp.setAutoRemove(false);
    // std::rename replaces an existing target in one step, which QFile::rename would refuse. Both
    // names are in the same directory, so the move does not cross file systems.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(tempName);
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

}  // namespace grid
