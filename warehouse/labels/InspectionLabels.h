// Inspection instruction labels of the awaiting-inspection issue lines: one
// label per ticked line, in grid order, each with the line's number as a QR
// code drawn by libQuenvale.so, printed without a dialog.
#pragma once

#include "data/query.h"
#include "ui/Application.h"

#include <QString>

#include <string>

namespace labels {

inline constexpr char kTemplate[] = "Report/检验指示单标签.rmf";
inline constexpr char kQrLibrary[] = "libQuenvale.so";
inline constexpr char kNothingTicked[] = "没有选择数据!";
inline constexpr char kQrFailed[] = "条形码生成失败！";
inline constexpr char kNotFound[] = "没有找";
inline constexpr char kPrintFailed[] = "检验指示单没有打印: ";

// The label row of the issue line: the line, its order line and order, the
// customer's short name khCode and the sales contract's khConNo; no row when
// the line is gone.
void OpenLabelRow(data::Query& query, const std::string& spid);

// The bytes the QR code holds: the GBK text of the number, or its UTF-8 text
// when it has a character that GBK lacks.
std::string QrBytes(const std::string& text);

// Loads libQuenvale.so by its full path in the folder of libraries
// (Application::libraryDir) and has Make write the bitmap of the text at the
// path. Throws std::runtime_error with the reason when the library, its
// export or the bitmap is missing.
void MakeQrBitmap(const QString& libraryDir, const std::string& text, const QString& bitmapPath);

// 打印检验指示单: prints a label for every ticked row of the list's data set
// and clears each tick once its label is printed. ADOQueryPrint and CDS_PRT
// are the list's label query and label row.
void PrintTickedLabels(ui::Application& app, data::DataSet& CDS_Main, data::Query& ADOQueryPrint,
                       data::DataSet& CDS_PRT);

}  // namespace labels
