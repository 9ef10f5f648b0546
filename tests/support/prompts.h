// What a scripted application has shown the clerk so far.
#pragma once

#include "ui/Application.h"

#include <QStringList>

#include <string>
#include <vector>

namespace prompts {

// The prompts of one kind, in order.
inline std::vector<ui::Prompt> shown(const ui::Application& app, ui::Prompt::Kind kind)
{
    std::vector<ui::Prompt> out;
    for (const ui::Prompt& p : app.prompts())
        if (p.kind == kind)
            out.push_back(p);
    return out;
}

// The texts of the prompts of one kind: a box's message, a form's
// objectName, a save dialog's proposed name.
inline std::vector<std::string> texts(const ui::Application& app, ui::Prompt::Kind kind)
{
    std::vector<std::string> out;
    for (const ui::Prompt& p : shown(app, kind))
        out.push_back(p.text.toStdString());
    return out;
}

// The texts of the message boxes, as the windows gave them.
inline QStringList messages(const ui::Application& app)
{
    QStringList out;
    for (const ui::Prompt& p : shown(app, ui::Prompt::Kind::MessageBox))
        out << p.text;
    return out;
}

// The message boxes as "caption|text".
inline std::vector<std::string> boxes(const ui::Application& app)
{
    std::vector<std::string> out;
    for (const ui::Prompt& p : shown(app, ui::Prompt::Kind::MessageBox))
        out.push_back((p.caption + u'|' + p.text).toStdString());
    return out;
}

}  // namespace prompts
