// The warehouse module's data module: instance name, connection, toolbar
// glyphs and the grid styles that the forms bind to by name.
#include "U_DataLink.h"

#include <gtest/gtest.h>

#include <QImage>

#include <optional>

namespace {

namespace c = frame::colors;

// An empty optional says that the style must leave the property unset, which is different from
// setting it: Red sets bold to false, while RowColor must not set bold at all.
struct StyleCase {
    const char* name;
    std::optional<QColor> background;
    std::optional<QColor> textColor;
    std::optional<bool> bold;
};

// The style table of the data module, with the colours of the named VCL
// colours written out.
const StyleCase kStyles[] = {
    {"SHuangSe", QColor(254, 213, 71), QColor(0, 0, 0), false},
    {"SkyBlue", QColor(166, 202, 240), QColor(0, 0, 0), false},
    {"Default", std::nullopt, QColor(0, 0, 0), true},
    {"QHuangSe", QColor(255, 255, 128), std::nullopt, false},
    {"Red", QColor(255, 0, 0), std::nullopt, false},
    {"FontBlue", std::nullopt, QColor(0, 0, 255), true},
    {"TextSHuangSe", std::nullopt, QColor(128, 128, 0), true},
    {"FonePurple", std::nullopt, QColor(128, 0, 128), true},
    {"FoneClMaroon", std::nullopt, QColor(128, 0, 0), true},
    {"FoneRed", std::nullopt, QColor(255, 0, 0), true},
    {"RowColor", QColor(216, 228, 248), std::nullopt, std::nullopt},
    {"handBlack", std::nullopt, QColor(0, 0, 0), true},
    {"cxBlue", QColor(51, 0, 255), std::nullopt, false},
    {"SHuangSeCu", QColor(254, 213, 71), QColor(255, 0, 0), true},
};

// One pixel with any opacity makes the picture count as drawn. A null pixmap has no pixels, so the
// loops do not run and it counts as blank.
bool blank(const QPixmap& pm)
{
    const QImage img = pm.toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return false;
    return true;
}

}  // namespace

TEST(DataModule, EveryGridStyleOfTheTable)
{
    TDataLink_Corvessa dm(nullptr);
    // The count catches a style that was added to the module but not to this table, which the loop
    // below would miss.
    EXPECT_EQ(dm.QuorinColorBase.count(), int(std::size(kStyles)));
    for (const StyleCase& s : kStyles) {
        SCOPED_TRACE(s.name);
        const grid::Style* style = dm.QuorinColorBase.find(QString::fromUtf8(s.name));
        // Has to stop the test on null, since the next lines read through the pointer.
        ASSERT_TRUE(style);
        EXPECT_EQ(style->background, s.background);
        EXPECT_EQ(style->textColor, s.textColor);
        EXPECT_EQ(style->bold, s.bold);
        // Compares addresses, so the upper-case name must reach the same object and not an equal
        // copy.
        EXPECT_EQ(&dm.style(QString::fromUtf8(s.name).toUpper()), style) << "names ignore letter case";
    }
    // An unknown name gives a style with nothing set instead of a failure.
    const grid::Style& none = dm.style(QStringLiteral("NoSuchStyle"));
    EXPECT_FALSE(none.background || none.textColor || none.bold);
}

TEST(DataModule, InstanceNameConnectionAndGlyphs)
{
    QObject owner;
    DataLink_Corvessa = new TDataLink_Corvessa(&owner);
    TDataLink_Corvessa& dm = *DataLink_Corvessa;
    EXPECT_EQ(dm.objectName(), QStringLiteral("DataLink_Corvessa"));
    EXPECT_EQ(owner.findChild<QObject*>(QStringLiteral("DataLink_Corvessa")), &dm);
    EXPECT_EQ(dm.AdoDataLink.connection(), &dm.ADOLink);
    EXPECT_FALSE(dm.ADOLink.connected()) << "the connect step opens it";
    EXPECT_EQ(dm.QuorinLookAndFeelCol->objectName(), QStringLiteral("QuorinLookAndFeelCol"));

    // Stops here on a wrong count; 137 glyphs have the indexes 0 to 136, so 137 below is the first
    // one out of range.
    ASSERT_EQ(dm.QuorinImgList->count(), 137);
    EXPECT_EQ(dm.QuorinImgList->imageSize(), QSize(24, 24));
    for (int i = 0; i < dm.QuorinImgList->count(); ++i) {
        SCOPED_TRACE(i);
        const QPixmap pm = dm.QuorinImgList->pixmap(i);
        EXPECT_EQ(pm.size(), QSize(24, 24));
        EXPECT_FALSE(blank(pm));
    }
    EXPECT_TRUE(dm.QuorinImgList->pixmap(137).isNull());

    // Deleting a child takes it out of its QObject parent, so owner does not delete it again. The
    // reference dm dangles from here on.
    delete DataLink_Corvessa.data();  // freed with its owner or alone: the reference turns nil
    EXPECT_TRUE(DataLink_Corvessa.isNull());
}
