#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

// What the user answered in the error box.
enum class TErrorBoxAnswer
{
    Ok,
    Abort
};

// Shows the error box's text and returns the answer. The program's own one is
// a modal message box; tests install theirs to read the text and answer.
using TErrorBoxPresenter = std::function<TErrorBoxAnswer(const QString &Text)>;

// Installs Presenter and returns the one it replaces; an empty one restores
// the message box.
TErrorBoxPresenter SetErrorBoxPresenter(TErrorBoxPresenter Presenter);

// The box's text for an error message: the message with a full stop added
// when it lacks one, an empty line, then the two choices on lines of their own.
[[nodiscard]] QString ErrorBoxText(const QString &Message);

// Reports an error that escaped a window handler. OK returns to the window;
// Abort ends the program at once.
void ShowException(const std::exception &Error);

// Runs a window handler; an exception it raises is reported in the error box
// instead of unwinding through Qt's event dispatch, and the program goes on.
template<typename THandler> void RunGuarded(THandler &&Handler)
{
    try {
        std::forward<THandler>(Handler)();
    } catch (const std::exception &Error) {
        ShowException(Error);
    }
}
