// The library's only export and its start and unload.
#include "U_DJBCKKCHZList.h"
#include "U_DJBCKKCList.h"
#include "U_DJBCKOutList.h"
#include "U_DJBRKList.h"
#include "U_DataLink.h"
#include "U_PBCKKCList.h"
#include "U_SXCKNewList.h"
#include "U_SXCKOutList.h"
#include "U_WJGCKKCHZList.h"
#include "U_WJGCKKCList.h"
#include "U_WJGCKOutList.h"
#include "U_WJGMDList.h"

#include "frame/Module.h"
#include "text/text.h"
#include "ui/DllForm.h"

#include <cstdint>

namespace {

// The form-code table of the module.
std::vector<frame::FormClass> formClasses()
{
    // The number is the code by which the host asks for a form. GetDllFormCodes lists the same
    // eleven codes for the menu, so a form added, dropped or renumbered here needs the same change
    // there.
    return {
        frame::formClass<TfrmSXCKNewList>(1, frmSXCKNewList),
        frame::formClass<TfrmSXCKOutList>(2, frmSXCKOutList),
        frame::formClass<TfrmPBCKKCList>(3, frmPBCKKCList),
        frame::formClass<TfrmWJGMDList>(5, frmWJGMDList),
        frame::formClass<TfrmWJGCKOutList>(6, frmWJGCKOutList),
        frame::formClass<TfrmWJGCKKCList>(7, frmWJGCKKCList),
        frame::formClass<TfrmDJBRKList>(8, frmDJBRKList),
        frame::formClass<TfrmDJBCKOutList>(9, frmDJBCKOutList),
        frame::formClass<TfrmDJBCKKCList>(10, frmDJBCKKCList),
        frame::formClass<TfrmDJBCKKCHZList>(11, frmDJBCKKCHZList),
        frame::formClass<TfrmWJGCKKCHZList>(71, frmWJGCKKCHZList),
    };
}

// The index is the host's argument number, so t[7] is a7.
void copyContext(const frame::HostTexts& t)
{
    UserName = t[7];
    RightsLevel = t[10];
    AccessMode = t[11];
    ProductCatalogMode = t[12];
    ConnectionString = t[20];
    RightsLevel = "高权限";  // this module works with full rights whatever the host passes
}

// Opens the data module on ConnectionString, so copyContext must have run first. The factory also
// stores the new object in DataLink_Corvessa, the pointer through which windows reach the
// connection, images and styles.
bool connect()
{
    return frame::ConnectDataModule(ConnectionString, [](QObject* owner) -> frame::TDataLink* {
        DataLink_Corvessa = new TDataLink_Corvessa(owner);
        return DataLink_Corvessa.data();
    });
}

__attribute__((constructor)) void libraryStart() { frame::libraryStarted(); }

// The operator-context texts are released by their own destructors.
__attribute__((destructor)) void libraryUnload()
{
    frame::libraryUnloading([] { frame::freeDataModule(); });
}

}  // namespace

// The codes for the host's menu, with the forms' design captions.
MILL_DLL_EXPORT const ui::DllFormCode* GetDllFormCodes()
{
    // Static because the caller receives just a pointer, and the array has to outlive the call.
    // The entry with code 0 and a null caption marks the end, since no length is returned.
    static const ui::DllFormCode codes[] = {
        {1, "坯布入库列表"},     {2, "坯布出库列表"},   {3, "坯布库存列表"},     {5, "外加工入库列表"},
        {6, "外加工出库列表"},   {7, "外加工库存列表"}, {8, "待检布入库列表"},   {9, "待检布出库列表"},
        {10, "待检布库存列表"}, {11, "待检汇总库存列表"}, {71, "外加工库存汇总列表"}, {0, nullptr},
    };
    return codes;
}

// The module's name in the host's menu bar.
MILL_DLL_EXPORT const char* GetDllCaption() { return "仓库"; }

MILL_DLL_EXPORT std::intptr_t
GetDllForm(void* app, std::intptr_t, std::intptr_t code, std::intptr_t, std::intptr_t style, const char* a6,
           const char* a7, const char* a8, const char* a9, const char* a10, const char* a11, const char* a12,
           const char* a13, const char* a14, const char* a15, const char* a16, const char* a17, const char* a18,
           const char* a19, const char* a20)
{
    // Built on the first call and reused; the texts below are read afresh on each call.
    static const frame::ModuleSpec spec{formClasses(), copyContext, connect};
    const char* args[] = {a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20};
    frame::HostTexts texts;
    // args starts at a6, hence the shift by 6: i = 7 reads args[1], which is a7, and i = 20 reads
    // args[14], which is a20.
    for (int i = 6; i <= 20; ++i)
        texts[size_t(i)] = frame::hostText(args[i - 6]);
    return frame::getDllForm(spec, app, code, style, texts);
}
