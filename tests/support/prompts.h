// What a scripted application has shown the clerk so far.
#pragma once

#include "ui/Application.h"

#include <string>
#include <vector>

namespace prompts {

// The texts of the prompts of one kind: a box's message, a form's
// objectName, a save dialog's proposed name.
inline std::vector<std::string> texts(const ui::Application& app, ui::Prompt::Kind kind)
{
    std::vector<std::string> out;
    for (const ui::Prompt& p : app.prompts())
        if (p.kind == kind)
            out.push_back(p.text.toStdString());
    return out;
}

// The message boxes as "caption|text".
inline std::vector<std::string> boxes(const ui::Application& app)
{
    std::vector<std::string> out;
    for (const ui::Prompt& p : app.prompts())
        if (p.kind == ui::Prompt::Kind::MessageBox)
            out.push_back((p.caption + u'|' + p.text).toStdString());
    return out;
}

}  // namespace prompts
