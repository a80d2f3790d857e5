/*
 * Lists the saved user names with their expiry dates and lets the user remove rows; nothing
 * reaches the document until write. Rows can only be removed, so differs compares the row count
 * with loadedNames_, the names read at the last refresh, and write finds the deleted names by
 * matching the remaining rows against them. longLocalDate formats an expiry time with the
 * localized long-date format.
 */
#include "options/COptUser.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

#include "base/Strings.h"
#include "config/ConfigDocument.h"
#include "gui/Controls.h"
#include "gui/UiText.h"
#include "options/WrappedButton.h"

namespace corvane {

namespace {
constexpr unsigned IDS_USERNAME = 2701;
constexpr unsigned IDS_EXPIRING = 2702;
constexpr unsigned IDS_LONG_DATE = 12102;
constexpr unsigned IDS_CAPTION = 15121;
constexpr unsigned IDS_SAVE = 15122;
constexpr unsigned IDS_SAVED_NAMES = 15123;
constexpr unsigned IDS_DELETE = 15124;
constexpr unsigned IDS_DELETE_ALL = 15125;
constexpr int kColumnWidth = 150;
}  // namespace

std::string longLocalDate(int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // A time the C library cannot convert gives an empty string.
    if (!localtime_r(&t, &local)) return {};
    char text[128];
    // strftime answers 0 when the text does not fit the 128 bytes, which also gives an empty
    // string.
    size_t length = std::strftime(text, sizeof text, loadString(IDS_LONG_DATE).c_str(), &local);
    return std::string(text, length);
}

COptUser::COptUser(ConfigDocument& config) : COptPage(config, uiText(IDS_CAPTION)) {
    save_ = new QCheckBox(this);
    QHBoxLayout* saveRow = withWrappedText(save_, kSaveId, uiText(IDS_SAVE));
    auto* label = new QLabel(uiText(IDS_SAVED_NAMES), this);
    list_ = new QTreeWidget(this);
    nameControl(list_, kListId, uiText(IDS_SAVED_NAMES));
    label->setBuddy(list_);
    list_->setRootIsDecorated(false);
    // Several rows can be selected and deleted at once.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({uiText(IDS_USERNAME), uiText(IDS_EXPIRING)});
    list_->header()->setSectionsClickable(false);
    list_->setColumnWidth(0, kColumnWidth);
    list_->setColumnWidth(1, kColumnWidth);
    list_->installEventFilter(this);
    delete_ = new QPushButton(uiText(IDS_DELETE), this);
    nameControl(delete_, kDeleteId, uiText(IDS_DELETE));
    deleteAll_ = new QPushButton(uiText(IDS_DELETE_ALL), this);
    nameControl(deleteAll_, kDeleteAllId, uiText(IDS_DELETE_ALL));
    // Off until a row is selected.
    delete_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(delete_);
    buttons->addWidget(deleteAll_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(saveRow);
    layout->addWidget(label);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    // clicked is not emitted by setChecked, so refresh does not mark the page.
    connect(save_, &QCheckBox::clicked, this, [this] { markModified(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateDeleteButtons(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(deleteAll_, &QPushButton::clicked, this, [this] { deleteAll(); });
}

void COptUser::refresh() {
    save_->setChecked(config_.GetCredentialSave());
    list_->clear();
    int lastUsed = 0;  // not needed here
    config_.ListSavedUsers(loadedNames_, lastUsed);
    for (const std::string& name : loadedNames_) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, QString::fromStdString(name));
        // A credential whose expiry cannot be read is still listed, without a date.
        if (auto credential = config_.FindCredential(name))
            row->setText(1, QString::fromStdString(longLocalDate(credential->expires)));
    }
    // Delete-all only has something to remove when rows are listed.
    deleteAll_->setEnabled(list_->topLevelItemCount() > 0);
    delete_->setEnabled(false);
}

bool COptUser::differs() {
    // A count is enough because rows are only ever removed: 3 names loaded and one deleted gives 2
    // against 3.
    return save_->isChecked() != config_.GetCredentialSave() ||
           static_cast<size_t>(list_->topLevelItemCount()) != loadedNames_.size();
}

bool COptUser::write() {
    config_.SetCredentialSave(save_->isChecked());
    const size_t rows = static_cast<size_t>(list_->topLevelItemCount());
    // Same count: no row was removed, only the save flag is written.
    if (rows == loadedNames_.size()) return true;
    if (rows == 0) {
        // Every row gone: one call instead of one per name.
        config_.DeleteAllCredentials();
        return true;
    }
    // Whatever loaded name no row accounts for any more was deleted.
    std::vector<std::string> gone = loadedNames_;
    for (size_t i = 0; i < rows; ++i) {
        const std::string name = list_->topLevelItem(static_cast<int>(i))->text(0).toStdString();
        // Each row removes at most one match, so loaded {a, b, c} with rows a and c leaves gone as
        // {b}.
        if (auto it = std::find(gone.begin(), gone.end(), name); it != gone.end()) gone.erase(it);
    }
    for (const std::string& name : gone) config_.DeleteCredential(name);
    return true;
}

bool COptUser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !list_->selectedItems().isEmpty()) {
        deleteSelected();
        return true;
    }
    return COptPage::eventFilter(watched, event);
}

void COptUser::deleteSelected() {
    // Deleting a QTreeWidgetItem takes it out of the tree, so this removes the selected rows.
    qDeleteAll(list_->selectedItems());
    updateDeleteButtons();
    markModified();
}

void COptUser::deleteAll() {
    // With no rows left, write will delete all credentials.
    list_->clear();
    updateDeleteButtons();
    markModified();
}

void COptUser::updateDeleteButtons() {
    delete_->setEnabled(!list_->selectedItems().isEmpty());
}

}  // namespace corvane
