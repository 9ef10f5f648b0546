/*
 * Turns a list kind and a window's side into the key, title and main type that the custom list
 * window opens with, then runs that window and returns the picked row. PickFromList is the way
 * through: it asks OpenListFor for the three texts, hands them to a modal TfrmZDYHelp built on the
 * CustomListWindow variant, and reads the row from the window's data set. The side and the host's
 * option words matter to the counterparty and item lists alone.
 */
#include "CustomLists.h"

#include "U_DataLink.h"

#include "text/text.h"

namespace dalvren {

const TZDYListWindow::Variant& CustomListWindow()
{
    // Built once and kept for the whole run, so the returned reference stays valid. The connection
    // string is read through a function at each call, so a text the host passes later is still
    // picked up.
    static const TZDYListWindow::Variant variant{.objectName = "frmZDYHelp",
                                                 .pickCaption = "选择",
                                                 .pickGlyph = frame::GlyphPick,
                                                 .multiPick = false,
                                                 .pinyinColumn = true,
                                                 .detailColumns = true,
                                                 .storeLayoutOnEveryClose = false,
                                                 .spareColumns = false,
                                                 .storeLayoutOnPick = true,
                                                 .ownConnectionString = [] { return ConnectionString; },
                                                 .ownImages = true};
    return variant;
}

ListOpening OpenListFor(ListKind list, Side side)
{
    // Used just where the matching option word splits the list. With PartyListSplit "对方单位分开" a
    // receivable window opens CustomerNoName with main type 收款; with that word absent and
    // PartyListKey blank, a payable one opens YFFactory with an empty main type.
    const QString sideWord = side == Side::Receivable ? QStringLiteral("收款") : QStringLiteral("付款");
    switch (list) {
    case ListKind::Counterparty:
        return {side == Side::Receivable ? QStringLiteral("CustomerNoName")
                                         : QString::fromStdString(option::PayablePartyListKey()),
                QStringLiteral("对方单位"), option::PartyListSplitBySide() ? sideWord : QString()};
    case ListKind::Item:
        return {QStringLiteral("YFName"), QStringLiteral("项目及摘要"),
                option::ItemListSplitBySide() ? sideWord : QString()};
    case ListKind::QuantityUnit:
        return {QStringLiteral("OrderUnit"), QStringLiteral("数量单位"), QString()};
    case ListKind::Currency:
        return {QStringLiteral("BZType"), QStringLiteral("币种"), QString()};
    case ListKind::PaymentMethod:
        return {QStringLiteral("PayMent"), QStringLiteral("支付方式"), QString()};
    case ListKind::FinancePayment:
        return {QStringLiteral("PayMent"), QStringLiteral("支付方式"), QStringLiteral("财务")};
    }
    // Reached just by a value outside the enumeration; the three texts are then empty.
    return {};
}

std::optional<ListChoice> PickFromList(ui::Application& app, ListKind list, Side side)
{
    const ListOpening opening = OpenListFor(list, side);
    TfrmZDYHelp help(app, CustomListWindow());
    help.ListKey = opening.key;
    help.ListTitle = opening.title;
    help.ListMainType = opening.mainType;
    // Ok alone is not enough: an empty data set has no current row to read.
    if (help.showModal() != ui::ModalResult::Ok || help.ClientDataSet1.isEmpty())
        return std::nullopt;
    // Copied out here because the window and its data set end with this function.
    return ListChoice{text::trim(help.ClientDataSet1.value("ZdyNo").asString()),
                      text::trim(help.ClientDataSet1.value("ZdyName").asString())};
}

}  // namespace dalvren
