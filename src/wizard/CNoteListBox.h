// Draws the notices of the notices page: a header line with the subject (navy, cut with an
// ellipsis) and the date (maroon) above the note's text, word-wrapped. Each item is 20
// pixels high per started 50 characters of text; where the font's lines are taller than 16
// pixels (Korean and Chinese fonts), the unit grows to a line and its margins.
#pragma once

#include <QStyledItemDelegate>

namespace corvane {

struct CenterNote;

class CNoteListBox : public QStyledItemDelegate {
public:
    // Where an item keeps its note.
    static constexpr int NoteRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The item height for a note text of `length` UTF-16 units, with `line` pixels a unit.
    static int itemHeight(qsizetype length, int line = 20);
    // The unit for `font`: 20 pixels, or a line of the font with its margins when taller.
    static int lineHeight(const QFont& font);
    static const CenterNote* noteOf(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace corvane
