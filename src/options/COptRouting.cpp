/*
 * Keeps the route list and items_ in step, row i showing items_[i], both filled by refresh and
 * changed by the add, modify and delete handlers. Removed or renamed host names collect in
 * deletedNames_, and write deletes those from the document before it updates or adds the remaining
 * items by host name. differs compares the use flag, the rows and the deletions against the
 * document, with listedAtLoad_ as the row count taken at load. Delete and F2 in the list act as
 * the Delete and Modify buttons.
 */
#include "options/COptRouting.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/ConfigDocument.h"
#include "gui/Controls.h"
#include "gui/UiText.h"
#include "options/CRouteItem.h"
#include "options/WrappedButton.h"
#include "routing/RouteItem.h"

namespace corvane {

namespace {
constexpr unsigned IDS_HOST_COLUMN = 2901;
constexpr unsigned IDS_MASK_COLUMN = 2902;
constexpr unsigned IDS_DEST_COLUMN = 2903;
constexpr unsigned IDS_COUNT_COLUMN = 2904;
constexpr unsigned IDS_CAPTION = 15141;
constexpr unsigned IDS_USE = 15142;
constexpr unsigned IDS_ADD = 15143;
constexpr unsigned IDS_MODIFY = 15144;
constexpr unsigned IDS_DELETE = 15145;
constexpr unsigned IDS_LIST = 15146;
}  // namespace

COptRouting::COptRouting(ConfigDocument& config, Prompt& prompt) : COptPage(config, uiText(IDS_CAPTION)), prompt_(prompt) {
    use_ = new QCheckBox(this);
    QHBoxLayout* useRow = withWrappedText(use_, kUseId, uiText(IDS_USE));
    list_ = new QTreeWidget(this);
    nameControl(list_, kListId, uiText(IDS_LIST));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({uiText(IDS_HOST_COLUMN), uiText(IDS_MASK_COLUMN), uiText(IDS_DEST_COLUMN),
                            uiText(IDS_COUNT_COLUMN)});
    list_->header()->setSectionsClickable(false);
    for (int column = 0; column < 3; ++column) list_->setColumnWidth(column, 110);
    list_->setColumnWidth(3, 50);
    // Lets eventFilter see the list's key presses before the list does.
    list_->installEventFilter(this);
    add_ = new QPushButton(uiText(IDS_ADD), this);
    nameControl(add_, kAddId, uiText(IDS_ADD));
    modify_ = new QPushButton(uiText(IDS_MODIFY), this);
    nameControl(modify_, kModifyId, uiText(IDS_MODIFY));
    delete_ = new QPushButton(uiText(IDS_DELETE), this);
    nameControl(delete_, kDeleteId, uiText(IDS_DELETE));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(modify_);
    buttons->addWidget(delete_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(useRow);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(use_, &QCheckBox::clicked, this, [this] { useClicked(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(add_, &QPushButton::clicked, this, [this] { addClicked(); });
    connect(modify_, &QPushButton::clicked, this, [this] { modifyClicked(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteClicked(); });
}

COptRouting::~COptRouting() = default;

void COptRouting::refresh() {
    const bool use = config_.GetRouteUse();
    use_->setChecked(use);
    list_->setEnabled(use);
    add_->setEnabled(use);
    modify_->setEnabled(false);
    // The reload below leaves no selection, so both start off; updateButtons at the end settles
    // them again.
    delete_->setEnabled(false);

    // Reloading is no deletion by the user: the rows go without being remembered.
    list_->clear();
    // Cleared together with the list so that row i and items_[i] stay paired.
    items_.clear();
    const int count = config_.GetRouteItemCount();
    for (int i = 0; i < count; ++i) {
        // An item whose host cannot be checked or looked up now stays in the document unseen.
        std::unique_ptr<RouteItem> item = config_.GetRouteItem(i);
        if (item && item->lastError().empty()) appendRow(*item);
    }
    // Snapshot that differs compares the current row count with.
    listedAtLoad_ = list_->topLevelItemCount();
    updateButtons();
}

void COptRouting::appendRow(const RouteItem& item) {
    // The item goes in before its row, so writeRow finds it at the last index.
    items_.push_back(std::make_unique<RouteItem>(item));
    new QTreeWidgetItem(list_);
    writeRow(list_->topLevelItemCount() - 1);
}

void COptRouting::writeRow(int row) {
    const RouteItem& item = *items_[static_cast<size_t>(row)];
    QTreeWidgetItem* line = list_->topLevelItem(row);
    line->setText(0, QString::fromStdString(item.hostName()));
    line->setText(1, QString::fromStdString(item.netMask()));
    line->setText(2, QString::fromStdString(item.destAddr()));
    line->setText(3, QString::number(item.addressCount()));
}

void COptRouting::removeRow(int row) {
    // Remembering the host name lets write delete it from the document; markModified then
    // recomputes the mark from differs.
    deletedNames_.push_back(items_[static_cast<size_t>(row)]->hostName());
    items_.erase(items_.begin() + row);
    delete list_->takeTopLevelItem(row);
    markModified();
}

bool COptRouting::differs() {
    const int rows = list_->topLevelItemCount();
    // Use counts as on only with at least one row: checked with 0 rows against a stored true
    // differs, checked with 2 rows against a stored true does not.
    if ((use_->isChecked() && rows > 0) != config_.GetRouteUse()) return true;
    // Items hidden at load (their host does not resolve now) are not counted against the rows.
    if (rows != listedAtLoad_) return true;
    if (!deletedNames_.empty()) return true;
    for (const auto& item : items_) {
        // Matched by host name: a row missing from the document or with other fields counts as a
        // change.
        std::unique_ptr<RouteItem> stored = config_.FindRouteItem(item->hostName());
        if (!stored || !stored->sameAs(*item)) return true;
    }
    return false;
}

bool COptRouting::write() {
    // Set on every write and never cleared, so the sheet reports changed routes for the rest of
    // its life.
    routesChanged_ = true;
    // Deletions run first, so a renamed item's old name is gone before the new one is looked up
    // and added.
    for (const std::string& name : deletedNames_) config_.DeleteRouteItem(name);
    // The document has them removed now; the next save must not remove them again.
    deletedNames_.clear();
    for (const auto& item : items_) {
        if (config_.FindRouteItem(item->hostName())) {
            config_.UpdateRouteItem(*item);
        } else {
            config_.AddRouteItem(*item);
        }
    }
    // Counts the document's items after the writes, which include items hidden at load, so use can
    // stay on with no visible rows.
    const bool use = use_->isChecked() && config_.GetRouteItemCount() > 0;
    if (use != config_.GetRouteUse()) config_.SetRouteUse(use);
    return true;
}

bool COptRouting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        // Delete and F2 are consumed so the list does not act on them as well; every other event
        // passes to the base filter.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            deleteClicked();
            return true;
        }
        if (key == Qt::Key_F2) {
            modifyClicked();
            return true;
        }
    }
    return COptPage::eventFilter(watched, event);
}

void COptRouting::updateButtons() {
    // A disabled list counts as no selection, so Modify and Delete stay off while route use is
    // off.
    const bool selected = list_->isEnabled() && !list_->selectedItems().isEmpty();
    modify_->setEnabled(selected);
    delete_->setEnabled(selected);
}

void COptRouting::useClicked() {
    const bool use = use_->isChecked();
    add_->setEnabled(use);
    list_->setEnabled(use);
    // Called after the list's enabled state changes, since updateButtons reads it.
    updateButtons();
    markModified();
}

void COptRouting::addClicked() {
    // A null item opens the dialog for a new entry; a rejected dialog changes nothing.
    CRouteItem dialog(prompt_, nullptr, this);
    if (dialog.exec() != QDialog::Accepted) return;
    appendRow(dialog.editedItem());
    markModified();
}

void COptRouting::modifyClicked() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    // Single selection, so the first selected line is the only one.
    const int row = list_->indexOfTopLevelItem(selected.first());
    RouteItem& item = *items_[static_cast<size_t>(row)];
    CRouteItem dialog(prompt_, &item, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // A renamed item replaces the old one in the document instead of joining it.
    if (!dialog.editedItem().nameEquals(item.hostName())) deletedNames_.push_back(item.hostName());
    // Assigns into the row's own copy; writeRow then shows the new values.
    item = dialog.editedItem();
    writeRow(row);
    markModified();
}

void COptRouting::deleteClicked() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // With nothing selected, the button and the Delete key do nothing.
    if (!selected.isEmpty()) removeRow(list_->indexOfTopLevelItem(selected.first()));
}

}  // namespace corvane
