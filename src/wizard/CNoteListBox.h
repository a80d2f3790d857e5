// Draws the notices of the notices page: a header line with the subject (navy, cut with an
// ellipsis) and the date (maroon) above the note's text, word-wrapped. Each item is 20
// pixels high per started 50 characters of text.
#pragma once

#include <QStyledItemDelegate>

namespace corvane {

struct CenterNote;

class CNoteListBox : public QStyledItemDelegate {
public:
    // Where an item keeps its note.
    static constexpr int NoteRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The item height for a note text of `length` UTF-16 units.
    static int itemHeight(qsizetype length);
    static const CenterNote* noteOf(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace corvane
