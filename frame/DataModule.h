// The module's data module: its one shared connection, the toolbar glyphs and
// the grid styles that every form binds to by name.
#pragma once

#include "data/query.h"
#include "grid/style.h"
#include "ui/Controls.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace grid {
class GridView;
}

namespace frame {

// A style of the repository as the data module's table gives it.
struct StyleDef {
    const char* name;
    std::optional<QColor> background;
    std::optional<QColor> textColor;
    std::optional<bool> bold;
};

// The styles both modules start from.
const std::vector<StyleDef>& StandardStyles();
// The standard styles with a module's changes: a style of `changed` replaces
// the one of its name or, when there is none, is added at the end; the styles
// named in `removed` are left out.
std::vector<StyleDef> StylesWith(const std::vector<StyleDef>& changed, const std::vector<const char*>& removed);

class TDataLink : public QObject {
    Q_OBJECT
public:
    TDataLink(QObject* owner, const QString& instanceName, const std::vector<StyleDef>& styles);
    ~TDataLink() override;

    data::Connection ADOLink;        // login prompt off: nothing to prompt here
    data::Query AdoDataLink;         // on ADOLink; no form uses it
    ui::ImageList* QuorinImgList;    // 24 x 24 toolbar glyphs
    QObject* QuorinLookAndFeelCol;   // the standard look
    grid::StyleRepository QuorinColorBase;

    // A style by name; an unknown name gives an empty style.
    const grid::Style& style(const QString& name) const;
};

// The module's data module (null before the first connect and after unload).
TDataLink* dataModule();
void setDataModule(TDataLink* dm);
void freeDataModule();

// "数据库连接失败！" and, on the next line, why in the clerk's words when the
// data layer knows (no connection, wrong user or password, server not
// reachable, no such database or file, a read-only file, a busy database).
QString ConnectFailureText(const std::exception& e);

// Creates the data module when there is none, then closes and reopens its
// connection with the connection string. On failure shows
// ConnectFailureText with the database's own text as the detail and answers
// false; the data module stays, its connection closed.
bool ConnectDataModule(const std::string& connectionString, const std::function<TDataLink*(QObject*)>& create);

// The tool bar ToolBar1 with the data module's glyphs (none without one).
ui::ToolBar* NewToolBar(QWidget* parent, const TDataLink* dm);
// The grid's header style by name and the selection style SHuangSe of the
// data module; nothing without one.
void StyleGrid(grid::GridView& view, const TDataLink* dm, const char* headerStyle = "Default");

// The 137 toolbar glyphs; the first ones by meaning.
enum Glyph {
    GlyphRefresh, GlyphFind, GlyphAdd, GlyphEdit, GlyphDelete, GlyphSave, GlyphExport, GlyphClose,
    GlyphPrint, GlyphPick, GlyphCopy, GlyphReplace, GlyphAddRows, GlyphSelectAll, GlyphOk, GlyphCancel,
    GlyphCount = 137
};
void drawGlyphs(ui::ImageList& list);

// The named colours the forms use (the standard system colours and the
// styles' own).
namespace colors {
inline const QColor BtnText{0, 0, 0};
inline const QColor Black{0, 0, 0};
inline const QColor WindowText{0, 0, 0};
inline const QColor Window{255, 255, 255};
inline const QColor SkyBlue{166, 202, 240};
inline const QColor Blue{0, 0, 255};
inline const QColor Red{255, 0, 0};
inline const QColor Olive{128, 128, 0};
inline const QColor Purple{128, 0, 128};
inline const QColor Maroon{128, 0, 0};
inline const QColor Green{0, 128, 0};
}  // namespace colors

}  // namespace frame
