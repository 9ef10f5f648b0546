// A control that holds what the clerk typed and has not posted yet (a grid's
// open cell editor). Its form asks it to post before any button, menu item or
// the close box of the form acts (Form::postInput).
#pragma once

namespace ui {

class PendingInput {
public:
    // Posts the typed input as leaving the control does; false when the
    // control refuses it (it has said why and keeps the text and the focus).
    virtual bool postInput() = 0;

protected:
    ~PendingInput() = default;
};

}  // namespace ui
