#include "U_DataLink.h"

std::string ConnectionString;
std::string UserName;
std::string RightsLevel;
std::string AccessMode;
std::string ProductCatalogMode;

QPointer<TDataLink_Corvessa> DataLink_Corvessa;

namespace {

using frame::StyleDef;
namespace c = frame::colors;

// The grid styles of the module: background, text colour, bold.
const std::vector<StyleDef> kStyles = {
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

}  // namespace

TDataLink_Corvessa::TDataLink_Corvessa(QObject* owner)
    : frame::TDataLink(owner, QStringLiteral("DataLink_Corvessa"), kStyles)
{
}

TDataLink_Corvessa::~TDataLink_Corvessa() = default;
