#include "gui/UiText.h"

#include <QRegularExpression>

#include "base/Strings.h"

namespace corvane {

QString uiText(unsigned id) { return QString::fromStdString(loadString(id)); }

QString uiFormat(unsigned id, std::initializer_list<FormatArg> inserts) {
    return QString::fromStdString(formatString(id, inserts));
}

QString withoutMnemonic(QString text) {
    // A marker in brackets at the end, as East Asian labels write it: "(&1)", "(&U)".
    static const QRegularExpression bracketed(QStringLiteral("\\(&[^&)]\\)\\s*$"));
    text.remove(bracketed);
    // "&&" stands for a literal ampersand; every other "&" only marks the accelerator.
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    return text.trimmed();
}

}  // namespace corvane
