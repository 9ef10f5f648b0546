/*
 * Holds the operator context and the data module pointer that the module's code shares, and builds
 * the data module with the frame's standard styles.
 */
#include "U_DataLink.h"

std::string ConnectionString;
std::string UserName;
std::string RightsLevel;
std::string AccessMode;
std::string ProductCatalogMode;

QPointer<TDataLink_Corvessa> DataLink_Corvessa;

TDataLink_Corvessa::TDataLink_Corvessa(QObject* owner)
    : frame::TDataLink(owner, QStringLiteral("DataLink_Corvessa"), frame::StandardStyles())
{
}

TDataLink_Corvessa::~TDataLink_Corvessa() = default;
