/*
 * Holds one data module in a slot for the whole program and builds what forms take from it: a
 * connection, a table of named grid styles and an image list of painted glyphs. ConnectDataModule
 * creates the module on first use and reopens its connection on each call, so the object and the
 * pointers to it survive a failed login. NewToolBar and StyleGrid then hand its images and styles
 * to widgets, and both accept a null module. The slot is a plain global with no locking.
 */
#include "DataModule.h"

#include "data/openfailure.h"
#include "database/procedures.h"
#include "Module.h"

#include "grid/gridview.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace frame {

namespace {
// A QPointer turns null by itself when the module's QObject owner deletes it, so dataModule() does
// not return a dangling pointer after that.
Persistent<QPointer<TDataLink>> g_dataModuleSlot;  // read by the unload step
QPointer<TDataLink>& g_dataModule = g_dataModuleSlot.value;
}

// An attribute given as nullopt is left unset in the style rather than set to a default: "Red"
// fixes the background and says nothing of the text colour. The list is built on the first call
// and shared afterwards.
const std::vector<StyleDef>& StandardStyles()
{
    namespace c = colors;
    // background, text colour, bold
    static const std::vector<StyleDef> styles = {
        {"SHuangSe", QColor(254, 213, 71), c::BtnText, false},
        {"SkyBlue", c::SkyBlue, c::Black, false},
        {"Default", std::nullopt, c::WindowText, true},
        {"QHuangSe", QColor(255, 255, 128), std::nullopt, false},
        {"Red", c::Red, std::nullopt, false},
        {"FontBlue", std::nullopt, c::Blue, true},
        {"TextSHuangSe", std::nullopt, c::Olive, true},
        {"FonePurple", std::nullopt, c::Purple, true},
        {"FoneClMaroon", std::nullopt, c::Maroon, true},
        {"FoneRed", std::nullopt, c::Red, true},
        {"RowColor", QColor(216, 228, 248), std::nullopt, std::nullopt},
        {"handBlack", std::nullopt, c::WindowText, true},
        {"cxBlue", QColor(51, 0, 255), std::nullopt, false},
        {"SHuangSeCu", QColor(254, 213, 71), c::Red, true},
    };
    return styles;
}

// Names compare without regard to case. A replaced style keeps its position in the standard order
// but takes the spelling of the changed entry. If `changed` holds a name twice, the first one
// counts.
std::vector<StyleDef> StylesWith(const std::vector<StyleDef>& changed, const std::vector<const char*>& removed)
{
    auto same = [](const char* a, const char* b) {
        return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
    };
    std::vector<StyleDef> out;
    for (const StyleDef& d : StandardStyles()) {
        if (std::any_of(removed.begin(), removed.end(), [&](const char* r) { return same(r, d.name); }))
            continue;
        auto c = std::find_if(changed.begin(), changed.end(),
                              [&](const StyleDef& x) { return same(x.name, d.name); });
        out.push_back(c == changed.end() ? d : *c);
    }
    // Appends what is not in the result yet. A name that stands in both lists was skipped above,
    // so its changed version lands here, at the end.
    for (const StyleDef& c : changed) {
        if (std::none_of(out.begin(), out.end(), [&](const StyleDef& d) { return same(d.name, c.name); }))
            out.push_back(c);
    }
    return out;
}

// ADOLink is declared before AdoDataLink, so the connection exists when the query takes its
// address, and the query is destroyed first. Both QObject members are children of the module and
// go with it.
TDataLink::TDataLink(QObject* owner, const QString& instanceName, const std::vector<StyleDef>& styles)
    : QObject(owner), AdoDataLink(&ADOLink), QuorinImgList(new ui::ImageList(QSize(24, 24), this)),
      QuorinLookAndFeelCol(new QObject(this))
{
    setObjectName(instanceName);
    QuorinImgList->setObjectName(QStringLiteral("QuorinImgList"));
    QuorinLookAndFeelCol->setObjectName(QStringLiteral("QuorinLookAndFeelCol"));
    drawGlyphs(*QuorinImgList);
    for (const StyleDef& d : styles) {
        grid::Style& s = QuorinColorBase.add(QString::fromUtf8(d.name));
        s.background = d.background;
        s.textColor = d.textColor;
        s.bold = d.bold;
    }
}

TDataLink::~TDataLink() = default;

const grid::Style& TDataLink::style(const QString& name) const
{
    // A static empty style, so the returned reference stays valid when the name is not found.
    static const grid::Style none;
    const grid::Style* s = QuorinColorBase.find(name);
    return s ? *s : none;
}

TDataLink* dataModule() { return g_dataModule.data(); }
// Only stores the pointer; a module already in the slot is not deleted.
void setDataModule(TDataLink* dm) { g_dataModule = dm; }

void freeDataModule()
{
    // Deleting null is harmless, so this may be called before the first connect or twice in a row.
    delete g_dataModule.data();
    g_dataModule = nullptr;
}

QString ConnectFailureText(const std::exception& e)
{
    QString text = QStringLiteral("数据库连接失败！");
    // Only an OpenError carries a reason fit for the user. Any other exception, or an empty
    // reason, leaves the headline alone.
    if (const auto* failure = dynamic_cast<const data::OpenError*>(&e)) {
        if (const std::string reason = failure->reason(); !reason.empty())
            text += u'\n' + QString::fromStdString(reason);
    }
    return text;
}

// `create` runs outside the try block, so its exceptions reach the caller instead of the message
// box. It must return a module, because the result is used without a null check.
bool ConnectDataModule(const std::string& connectionString, const std::function<TDataLink*(QObject*)>& create)
{
    if (!g_dataModule)
        g_dataModule = create(&application());
    database::registerProcedures();
    try {
        // Closed first, so that a second call with another connection string starts from a closed
        // connection.
        g_dataModule->ADOLink.close();
        g_dataModule->ADOLink.open(connectionString);
        return true;
    } catch (const std::exception& e) {
        // The database's reason as the detail; neither names the connection
        // string's password.
        application().messageBox(ConnectFailureText(e), QStringLiteral("错误"), ui::MsgIcon::Error,
                                 ui::MsgButtons::Ok, QString::fromUtf8(e.what()));
        return false;
    }
}

// ---- glyphs

namespace {

// Paints on a 24 x 24 canvas with the origin at the top left. The pen set here is the default;
// cases that need another colour or width replace it.
void drawNamed(QPainter& p, int glyph)
{
    QPen pen(QColor(40, 40, 40), 2);
    p.setPen(pen);
    switch (glyph) {
    case GlyphRefresh: {
        p.setPen(QPen(QColor(0, 128, 0), 3));
        // Qt counts arc angles in sixteenths of a degree: this starts at 30 degrees and sweeps
        // 280, leaving a gap for the arrowhead.
        p.drawArc(QRect(4, 4, 16, 16), 30 * 16, 280 * 16);
        p.setBrush(QColor(0, 128, 0));
        p.drawPolygon(QPolygon({QPoint(17, 2), QPoint(22, 8), QPoint(15, 9)}));
        break;
    }
    case GlyphFind:
        p.setPen(QPen(QColor(30, 60, 160), 3));
        p.drawEllipse(QRect(3, 3, 12, 12));
        p.drawLine(14, 14, 21, 21);
        break;
    case GlyphAdd:
    case GlyphAddRows:
        p.fillRect(QRect(10, 3, 4, 18), QColor(0, 140, 0));
        p.fillRect(QRect(3, 10, 18, 4), QColor(0, 140, 0));
        // Both glyphs share the green cross; the one for several rows adds a line beneath it in
        // the default pen.
        if (glyph == GlyphAddRows)
            p.drawLine(3, 21, 21, 21);
        break;
    case GlyphEdit:
        p.setPen(QPen(QColor(200, 120, 0), 4));
        p.drawLine(5, 19, 19, 5);
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.drawLine(3, 21, 6, 20);
        break;
    case GlyphDelete:
        p.setPen(QPen(QColor(200, 0, 0), 4));
        p.drawLine(5, 5, 19, 19);
        p.drawLine(19, 5, 5, 19);
        break;
    case GlyphSave:
        p.fillRect(QRect(3, 3, 18, 18), QColor(40, 70, 160));
        p.fillRect(QRect(7, 3, 10, 7), Qt::white);
        p.fillRect(QRect(6, 13, 12, 8), QColor(220, 220, 220));
        break;
    case GlyphExport:
        p.fillRect(QRect(3, 3, 14, 18), QColor(30, 120, 60));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(6, 7, 13, 17);
        p.drawLine(13, 7, 6, 17);
        p.setPen(QPen(QColor(30, 120, 60), 3));
        p.drawLine(15, 12, 22, 12);
        break;
    case GlyphClose:
        p.setBrush(QColor(220, 60, 60));
        p.drawRect(QRect(4, 3, 12, 18));
        p.setPen(QPen(QColor(60, 60, 60), 3));
        p.drawLine(14, 12, 22, 12);
        break;
    case GlyphPrint:
        p.fillRect(QRect(3, 9, 18, 9), QColor(90, 90, 90));
        p.fillRect(QRect(7, 3, 10, 6), Qt::white);
        p.fillRect(QRect(7, 15, 10, 7), Qt::white);
        // The outline comes last, so the white fill does not cover it.
        p.drawRect(QRect(7, 3, 10, 6));
        break;
    case GlyphPick:
    case GlyphOk:
        p.setPen(QPen(QColor(0, 140, 0), 4));
        p.drawLine(4, 12, 10, 18);
        p.drawLine(10, 18, 20, 5);
        break;
    case GlyphCopy:
        p.drawRect(QRect(3, 3, 11, 13));
        p.drawRect(QRect(9, 8, 11, 13));
        break;
    case GlyphReplace:
        p.setPen(QPen(QColor(30, 60, 160), 3));
        p.drawLine(4, 8, 18, 8);
        p.drawLine(6, 16, 20, 16);
        p.drawLine(14, 4, 18, 8);
        p.drawLine(10, 20, 6, 16);
        break;
    case GlyphSelectAll:
        // Gives boxes at y = 4, 10 and 16; the lines at 6, 12 and 18 run through their middles.
        for (int y = 4; y < 20; y += 6)
            p.drawRect(QRect(4, y, 4, 4));
        p.drawLine(11, 6, 20, 6);
        p.drawLine(11, 12, 20, 12);
        p.drawLine(11, 18, 20, 18);
        break;
    case GlyphCancel:
        p.setPen(QPen(QColor(200, 0, 0), 3));
        p.drawEllipse(QRect(4, 4, 16, 16));
        p.drawLine(7, 17, 17, 7);
        break;
    // Glyph 16 gets hue 592 % 360 = 232 and 16 % 5 + 1 = 2 dots. As 37 and 360 share no factor,
    // the hues differ for all glyphs below GlyphCount. Five dots at most end at x = 20, inside the
    // tile.
    default: {
        // The rest: a tile of its own colour with its number's dots.
        QColor c = QColor::fromHsv((glyph * 37) % 360, 140, 200);
        p.setBrush(c);
        p.setPen(c.darker(150));
        p.drawRoundedRect(QRect(3, 3, 18, 18), 4, 4);
        p.setBrush(Qt::white);
        for (int k = 0; k < glyph % 5 + 1; ++k)
            p.drawEllipse(QRect(5 + k * 3, 10, 3, 3));
    }
    }
}

}  // namespace

// Adds the images in the order of the enum, so in a list that starts empty an image's index equals
// its Glyph value.
void drawGlyphs(ui::ImageList& list)
{
    for (int g = 0; g < GlyphCount; ++g) {
        QPixmap pm(24, 24);
        // A new pixmap has undefined contents, so it is cleared before painting.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        drawNamed(p, g);
        // Ended explicitly, so that no painter is active on the pixmap when it is passed on.
        p.end();
        list.add(pm);
    }
}

ui::ToolBar* NewToolBar(QWidget* parent, const TDataLink* dm)
{
    auto* bar = new ui::ToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    if (dm)
        bar->setImages(dm->QuorinImgList);
    return bar;
}

// A name missing from the module's styles yields an empty style and no error, which also holds for
// "SHuangSe" if a module removed it.
void StyleGrid(grid::GridView& view, const TDataLink* dm, const char* headerStyle)
{
    if (!dm)
        return;
    view.setHeaderStyle(dm->style(QString::fromUtf8(headerStyle)));
    view.setSelectionStyle(dm->style(QStringLiteral("SHuangSe")));
}

}  // namespace frame
