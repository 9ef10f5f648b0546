// A column of a grid view: binding, caption, editor and summaries.
#pragma once

#include "style.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace grid {

class GridView;

enum class SummaryKind { None, Sum, Count };
enum class SortOrder { None, Ascending, Descending };

// The cell editor of a column.
enum class Editor {
    Text,       // plain text; numbers and dates of the field are checked
    Check,      // tick box; a click posts at once, null shows unticked
    PickList,   // combo box with fixed items (typed text allowed unless fixed)
    Button,     // text with an ellipsis button; the text may be read-only
    Date,       // date without time
};

// How a column shows numbers where it names no format.
enum class NumberLook {
    Plain,   // the decimals the number holds
    Money,   // "#,0.00##": thousands grouped
    Price,   // "0.00##"
};

struct PickItem {
    QString text;
    QString code;   // optional code carried by the item
};

class Column : public QObject {
    Q_OBJECT

public:
    GridView* view() const { return view_; }

    // Binding and look
    QString fieldName() const { return fieldName_; }
    void setFieldName(const QString& name);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isVisible() const { return visible_; }
    void setVisible(bool on);
    // The width a window gives is where the column starts: shown without a
    // stored layout, the view widens it to fit its caption and, as rows
    // come, the usual width of their cells (never narrower). A width from a
    // layout or the clerk's hand stays as it is.
    int width() const { return width_; }
    void setWidth(int px);
    int index() const;              // position among the view's columns
    void setIndex(int position);
    const std::optional<Style>& headerStyle() const { return headerStyle_; }
    void setHeaderStyle(const Style& s);
    QString displayFormat() const { return displayFormat_; }   // numbers, formatFloat pattern
    void setDisplayFormat(const QString& pattern);
    // The look of numbers in a column and its footer that names no format
    // of its own. Money and prices show every decimal they hold, at least
    // two and up to the four stored, so the rows shown add up to the footer
    // shown. Only the look: values and exports keep the stored figures.
    NumberLook numberLook() const { return look_; }
    void setNumberLook(NumberLook look);
    bool isMoney() const { return look_ == NumberLook::Money; }
    void setMoney(bool on) { setNumberLook(on ? NumberLook::Money : NumberLook::Plain); }
    QString cellPattern() const;     // the display format, or the look's pattern
    QString footerPattern() const;   // the footer format, or the look's pattern

    // Editing
    bool isReadOnly() const { return readOnly_; }     // text cannot be typed (a button still works)
    void setReadOnly(bool on) { readOnly_ = on; }
    bool isFocusable() const { return focusable_; }   // the cell can take the focus
    void setFocusable(bool on) { focusable_ = on; }
    Editor editor() const { return editor_; }
    void setEditor(Editor e);
    QList<PickItem> pickItems() const { return pickItems_; }
    void setPickItems(const QList<PickItem>& items) { pickItems_ = items; }
    void addPickItem(const QString& text, const QString& code = QString()) { pickItems_.append({text, code}); }
    void clearPickItems() { pickItems_.clear(); }
    bool isPickListFixed() const { return pickListFixed_; }  // only the items can be chosen
    void setPickListFixed(bool on) { pickListFixed_ = on; }
    bool immediatePost() const { return immediatePost_; }  // a pick posts without leaving the cell
    void setImmediatePost(bool on) { immediatePost_ = on; }

    // Summaries. The group-footer format is kept apart from the display format:
    // "0" there means an empty cell is saved as 0.
    SummaryKind footerKind() const { return footerKind_; }
    void setFooterKind(SummaryKind k);
    QString footerFormat() const { return footerFormat_; }
    void setFooterFormat(const QString& f);
    SummaryKind groupFooterKind() const { return groupFooterKind_; }
    void setGroupFooterKind(SummaryKind k);
    QString groupFooterFormat() const { return groupFooterFormat_; }
    void setGroupFooterFormat(const QString& f);
    QString groupFormat() const { return groupFormat_; }   // names a companion field
    void setGroupFormat(const QString& f) { groupFormat_ = f; }

    // Sorting and grouping (index -1: not sorted / not grouped)
    SortOrder sortOrder() const { return sortOrder_; }
    int sortIndex() const { return sortIndex_; }
    void setSortOrder(SortOrder order);     // appends to the sort keys, or removes
    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int level);          // -1 ungroups

    // Column customisation: a column that is not offered there cannot be
    // shown again by the user once hidden.
    bool isVisibleForCustomization() const { return visibleForCustomization_; }
    void setVisibleForCustomization(bool on) { visibleForCustomization_ = on; }

signals:
    void buttonClicked();        // the ellipsis of a button cell was pressed
    void editValueChanged();     // an edited value of this column was posted

private:
    friend class GridView;
    friend class GridViewPrivate;
    Column(GridView* view, const QString& fieldName, const QString& caption);
    void changed(int what);

    GridView* view_;
    QString fieldName_;
    QString caption_;
    int tag_ = 0;
    bool visible_ = true;
    int width_ = 80;
    bool widthKept_ = false;   // from a layout or the clerk: not fitted
    bool fittedToText_ = false;  // fitted to cells with text: not measured again
    std::optional<Style> headerStyle_;
    QString displayFormat_;
    NumberLook look_ = NumberLook::Plain;
    bool readOnly_ = false;
    bool focusable_ = true;
    Editor editor_ = Editor::Text;
    QList<PickItem> pickItems_;
    bool pickListFixed_ = true;
    bool immediatePost_ = false;
    SummaryKind footerKind_ = SummaryKind::None;
    QString footerFormat_;
    SummaryKind groupFooterKind_ = SummaryKind::None;
    QString groupFooterFormat_;
    QString groupFormat_;
    SortOrder sortOrder_ = SortOrder::None;
    int sortIndex_ = -1;
    int groupIndex_ = -1;
    bool visibleForCustomization_ = true;
};

}  // namespace grid
