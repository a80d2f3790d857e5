// A check box or radio button with a long text that wraps: the button itself carries no
// text; a word-wrapped label beside it shows the text and clicks the button when clicked, as
// the button's own text does.
#pragma once

class QAbstractButton;
class QHBoxLayout;
class QString;

namespace corvane {

// Names `button` (`id`; the text's first line as accessible name) and returns the row
// holding it and its text label, for the page's layout.
QHBoxLayout* withWrappedText(QAbstractButton* button, int id, const QString& text);

}  // namespace corvane
