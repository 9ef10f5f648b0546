// The warehouse module's operator context and data module.
#pragma once

#include "frame/DataModule.h"

#include <string>

// Operator context: copied from the host's strings by every GetDllForm call.
extern std::string ConnectionString;    // argument 20
extern std::string UserName;            // argument 7: written into the rows the module saves
extern std::string RightsLevel;         // argument 10, always "高权限" in this module
extern std::string AccessMode;          // argument 11: "查看" hides adding, editing and deleting
extern std::string ProductCatalogMode;  // argument 12: non-blank picks products from the catalog

class TDataLink_Corvessa : public frame::TDataLink {
    Q_OBJECT
public:
    explicit TDataLink_Corvessa(QObject* owner);
    ~TDataLink_Corvessa() override;
};

// The data module instance; null until the first connect and after unload.
extern QPointer<TDataLink_Corvessa> DataLink_Corvessa;
