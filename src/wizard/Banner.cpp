/*
 * Draws the banner by hand: a left-to-right gradient from a darkened to a lightened highlight
 * colour, the icon near the left edge, and the bold title enlarged 1.4 times beside it. The height
 * stays fixed while the width stretches.
 */
#include "wizard/Banner.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>

#include "gui/UiText.h"

namespace corvane {

namespace {
constexpr unsigned IDS_APP_TITLE = 2001;
constexpr int kHeight = 64;
}  // namespace

Banner::Banner(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(uiText(IDS_APP_TITLE));
}

QSize Banner::sizeHint() const { return {360, kHeight}; }

void Banner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = palette().color(QPalette::Highlight);
    QLinearGradient band(rect().topLeft(), rect().topRight());
    band.setColorAt(0, base.darker(140));
    band.setColorAt(1, base.lighter(130));
    painter.fillRect(rect(), band);

    // The icon is square and leaves 8 pixels above and below, so it is 48 pixels at the hinted
    // height of 64.
    const int iconSize = height() - 16;
    QIcon(QStringLiteral(":/icons/varnexcw.svg")).paint(&painter, QRect(12, 8, iconSize, iconSize));

    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::HighlightedText));
    // Text begins 12 pixels after the icon's right edge (12 + iconSize + 12) and stops 8 pixels
    // short of the right.
    painter.drawText(rect().adjusted(iconSize + 24, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     uiText(IDS_APP_TITLE));
}

}  // namespace corvane
