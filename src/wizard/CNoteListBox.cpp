/*
 * Sizes and paints each note in the notices list. sizeHint turns the note's text length and the
 * font's unit into a height. paint draws a header line with the subject and the date, then wraps
 * the text beneath it with drawWrapped. The note is reached through a pointer kept in the item
 * under NoteRole, so the note must outlive the item.
 */
#include "wizard/CNoteListBox.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

#include "center/CenterNote.h"

namespace corvane {

namespace {

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kSelected(0xDF, 0xD0, 0xE0);

// Lays `text` out word-wrapped in `box`; when it needs more lines than fit, the last line
// that fits ends with an ellipsis.
void drawWrapped(QPainter* painter, const QRectF& box, const QString& text) {
    // maxLines divides the box height by the line spacing and rounds: a 30-pixel box with 16-pixel
    // lines gives 1.875, so 2 lines. A box of zero or negative height draws nothing.
    const QFontMetricsF metrics(painter->font());
    // A line that nearly fits (a pixel or two of leading short) is still drawn.
    const int maxLines = box.height() > 0 ? qRound(box.height() / metrics.lineSpacing()) : 0;
    if (maxLines == 0 || text.isEmpty()) return;
    QTextLayout layout(text, painter->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // Every line is laid out at the full box width, one line spacing apart, before deciding how
    // many are shown.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, y));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    const int shown = std::min(layout.lineCount(), maxLines);
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = layout.lineAt(i);
        // When lines are cut, the last line shown draws the rest of the text, with runs of
        // whitespace collapsed and elided to the box width.
        if (i == shown - 1 && layout.lineCount() > shown) {
            const QString rest = text.mid(line.textStart()).simplified();
            painter->drawText(QPointF(box.left(), box.top() + line.y() + metrics.ascent()),
                              metrics.elidedText(rest, Qt::ElideRight, box.width()));
        } else {
            line.draw(painter, box.topLeft());
        }
    }
}

}  // namespace

// Gives one unit per started 50 units of text: at the default unit of 20 pixels, length 50 gives
// 20, 51 gives 40 and 120 gives 60. An empty text still gets one unit, since -1 / 50 is 0.
int CNoteListBox::itemHeight(qsizetype length, int line) { return line * static_cast<int>((length - 1) / 50 + 1); }

int CNoteListBox::lineHeight(const QFont& font) { return std::max(20, QFontMetrics(font).lineSpacing() + 4); }

const CenterNote* CNoteListBox::noteOf(const QModelIndex& index) {
    // The item holds the note's address as a quintptr; an item without one yields null, and paint
    // skips it.
    return reinterpret_cast<const CenterNote*>(index.data(NoteRole).value<quintptr>());
}

QSize CNoteListBox::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CenterNote* note = noteOf(index);
    const qsizetype length = note ? QString::fromStdString(note->text).size() : 0;
    return {option.rect.width(), itemHeight(length, lineHeight(option.font))};
}

void CNoteListBox::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CenterNote* note = noteOf(index);
    if (!note) return;
    painter->save();
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(r, selected ? kSelected : palette.color(QPalette::Base));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(kNavy);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);

    const int line = lineHeight(option.font);
    // The subject ends 124 pixels from the right edge, leaving room for the 120-pixel date box
    // that runs from 123 to 4 pixels from the right.
    const QRect subjectBox(QPoint(r.left() + 4, r.top() + 2), QPoint(r.right() - 124, r.top() + line - 1));
    painter->setPen(kNavy);
    painter->drawText(subjectBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(QString::fromStdString(note->subject), Qt::ElideRight, subjectBox.width()));

    const QRect dateBox(QPoint(r.right() - 123, r.top() + 2), QPoint(r.right() - 4, r.top() + line - 1));
    painter->setPen(kMaroon);
    painter->drawText(dateBox, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(note->date));

    // The text fills the item below the header line, with 2 pixels of margin at the top and
    // bottom.
    const QRect textBox(QPoint(r.left() + 4, r.top() + line + 2), QPoint(r.right() - 4, r.bottom() - 2));
    // Selected: the menu's text colour on the light violet; otherwise the list's own.
    painter->setPen(palette.color(selected ? QPalette::WindowText : QPalette::Text));
    drawWrapped(painter, textBox, QString::fromStdString(note->text));
    painter->restore();
}

}  // namespace corvane
