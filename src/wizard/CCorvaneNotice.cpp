/*
 * The page shown once connected. Each activation rebuilds the list of center notes, shows the
 * center's message, last-login text and connected server, and relabels Cancel as disconnect and
 * Next as OK; leaving the page restores Cancel's text. Notes are owned by notes_, while list items
 * keep only a raw pointer that the CNoteListBox delegate reads back. Double-clicking an item opens
 * its link through the sheet.
 */
#include "wizard/CCorvaneNotice.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Controls.h"
#include "gui/UiText.h"
#include "wizard/CCorvaneNetWizardSheet.h"
#include "wizard/CNoteListBox.h"
#include "wizard/MainWindowLink.h"

namespace corvane {

namespace {

constexpr unsigned IDS_OK = 2501;
constexpr unsigned IDS_DISCONNECT = 2506;
constexpr unsigned IDS_CONNECTED_SERVER = 2507;
constexpr unsigned IDS_LABEL_NOTICES = 1101031;

}  // namespace

CCorvaneNotice::CCorvaneNotice(CCorvaneNetWizardSheet& sheet) : sheet_(sheet) {
    message_ = new QLabel(this);
    lastLogin_ = new QLabel(this);
    server_ = new QLabel(this);
    for (QLabel* label : {message_, lastLogin_, server_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    nameControl(message_, IDC_NOTICE_MESSAGE);
    nameControl(lastLogin_, IDC_NOTICE_LAST_LOGIN);
    nameControl(server_, IDC_NOTICE_SERVER);

    list_ = new QListWidget(this);
    delegate_ = new CNoteListBox(list_);
    list_->setItemDelegate(delegate_);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(false);
    list_->setWordWrap(true);
    nameControl(list_, IDC_NOTICE_LIST, uiText(IDS_LABEL_NOTICES));
    list_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(lastLogin_);
    layout->addWidget(server_);
    layout->addWidget(list_, 1);
}

CCorvaneNotice::~CCorvaneNotice() { clearNotes(); }

bool CCorvaneNotice::onSetActive() {
    sheet_.setWizardButtons(PSWIZB_NEXT);
    sheet_.backButton()->hide();
    // Cancel's text is saved only once, so a second activation does not save the already
    // relabelled text.
    if (savedCancelText_.isEmpty()) savedCancelText_ = sheet_.cancelButton()->text();
    sheet_.cancelButton()->setText(uiText(IDS_DISCONNECT));
    sheet_.cancelButton()->show();
    sheet_.cancelButton()->setEnabled(true);
    sheet_.nextButton()->setText(uiText(IDS_OK));

    // Activated again while active (the sheet allows it), the page starts from an empty
    // list, so no notice is shown twice.
    clearNotes();
    CenterAuthenticator& center = sheet_.authenticator();
    // The expiry warning, when due, is placed ahead of the center's notes.
    if (center.IsExpiringSoon()) append(center.MakeExpiryNote(sheet_.configuration().GetCenterHost()));
    for (size_t i = 0; i < center.GetNoteCount(); ++i) append(center.GetNote(i));

    message_->setText(QString::fromStdString(center.GetNoticeMessage()));
    lastLogin_->setText(QString::fromStdString(center.GetLastLoginText()));
    // With no current server the label is formatted with an empty name.
    const std::string server = sheet_.hasCurrentServer() ? sheet_.currentServer().displayName() : std::string();
    server_->setText(uiFormat(IDS_CONNECTED_SERVER, {server}));
    sheet_.mainWindow().showMainWindow();
    return true;
}

bool CCorvaneNotice::onKillActive() {
    clearNotes();
    sheet_.cancelButton()->setText(savedCancelText_);
    sheet_.cancelButton()->show();
    return true;
}

int CCorvaneNotice::onWizardNext() {
    // Next, labelled OK, sends the window to the tray.
    sheet_.mainWindow().addTrayIcon();
    sheet_.mainWindow().hideMainWindow();
    return -1;
}

void CCorvaneNotice::onCancel() { clearNotes(); }

void CCorvaneNotice::append(std::unique_ptr<CenterNote> note) {
    if (!note) return;
    auto* item = new QListWidgetItem(list_);
    // The item stores the note's address as an integer; the note itself stays owned by notes_ and
    // must outlive the item.
    item->setData(CNoteListBox::NoteRole, QVariant::fromValue(reinterpret_cast<quintptr>(note.get())));
    // The whole text on hovering: an item shows as much of it as its height holds.
    item->setToolTip(QString::fromStdString(note->text));
    // What a screen reader says for the item.
    item->setData(Qt::AccessibleTextRole, QString::fromStdString(note->subject + " " + note->date + " " + note->text));
    notes_.push_back(std::move(note));
}

void CCorvaneNotice::clearNotes() {
    // Items are removed before the notes they point to are freed; list_ is checked because the
    // destructor calls this too.
    if (list_) list_->clear();
    notes_.clear();
}

bool CCorvaneNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        onDoubleClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Returning true consumes the double click, so the list's own double-click handling does
        // not run.
        return true;
    }
    return WizardPage::eventFilter(watched, event);
}

void CCorvaneNotice::onDoubleClick(const QPoint& position) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) {
        // A double click on empty space only gives the list focus.
        list_->setFocus();
        return;
    }
    list_->setCurrentIndex(index);
    if (const CenterNote* note = CNoteListBox::noteOf(index))
        sheet_.openWebPage(QString::fromStdString(note->link));
}

}  // namespace corvane
