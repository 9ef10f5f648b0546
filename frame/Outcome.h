// What a service answers: done, or refused with the messages that the window
// shows, in order, once the service's transaction is rolled back, and the
// line they concern. A service never shows a message itself.
#pragma once

#include "data/value.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace frame {

enum class MessageIcon { None, Information, Error };

struct Message {
    std::string text;
    std::string caption = "提示";
    MessageIcon icon = MessageIcon::None;
    std::string detail = {};   // the reason behind the message (a database's own text)
};

struct Outcome {
    bool done = true;
    std::vector<Message> messages;
    int line = -1;   // row of the caller's line data set the refusal concerns (-1: none)

    explicit operator bool() const { return done; }

    // Marks the outcome refused and adds the message (none for an empty text).
    Outcome& refuse(std::string text = {})
    {
        done = false;
        if (!text.empty())
            messages.push_back({std::move(text)});
        return *this;
    }
    Outcome& refuse(Message message)
    {
        done = false;
        messages.push_back(std::move(message));
        return *this;
    }
    static Outcome refused(std::string text, int line = -1)
    {
        Outcome out;
        out.refuse(std::move(text));
        out.line = line;
        return out;
    }
    // The texts of the messages, in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Message& m : messages)
            out.push_back(m.text);
        return out;
    }
};

// The message of an action that an exception stopped: the failure as it
// is; when the connection to the database server was lost, the message that
// says so and that the action can be repeated, with the server's text as the
// detail.
inline Message FailureOrLost(Message failure, const std::exception& e)
{
    if (dynamic_cast<const data::ConnectionLost*>(&e)) {
        failure.text = data::ConnectionLost::kMessage;
        failure.detail = e.what();
    }
    return failure;
}
// The same with the error's text as the detail in any case.
inline Message FailureMessage(Message failure, const std::exception& e)
{
    failure.detail = e.what();
    return FailureOrLost(std::move(failure), e);
}

}  // namespace frame
