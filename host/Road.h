// The road of one request, walked without a clerk: on the grey-cloth receipt
// list the host presses 刷新, enters one receipt through the entry form,
// saves it and presses 刷新 again, printing each step and saving a picture
// of each window into a folder.
#pragma once

#include "ui/Application.h"
#include "ui/Form.h"

#include <QString>

namespace host {

// False when a window or control the road needs is missing (with the reason
// on stderr).
bool walkRoad(ui::Application& app, ui::Form& list, QWidget& mainWindow, const QString& folder);

}  // namespace host
