/*
 * Shows the subscribers as a list view over SubscriberListModel, which draws each line from the
 * record offsets SbsSorter has collected. Sorting and searching change the sorter and then reload
 * the model. A change in the database (card, new subscriber, deletion) ends in rebuild(), which
 * collects again with no filter and keeps the cursor near its row. In Marking mode the view's
 * selection holds the marks, apart from the current row, and deletion works on those marks when
 * there are any. The character width the model formats lines to follows the view's pixel width on
 * every resize.
 */
#include "processing/ui/sbscrbrs.h"

#include "database/codepage.h"
#include "database/sbscrbr.h"
#include "database/subscriber_database.h"
#include "database/subscriber_indexes.h"
#include "database/subscriber_search.h"
#include "database/text_edge.h"
#include "processing/subscriber_list_line.h"
#include "processing/ui/red_marks_delegate.h"
#include "processing/ui/sort_dlg.h"
#include "processing/ui/subscriber_list_model.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace k4 {

namespace {

constexpr int kHelpList = 1021;
// Width of a list line in characters; the view's minimum width below is 74 advances of 'W' in the
// fixed font (72 + 2).
constexpr int kListWidthChars = 72;

} // namespace

TSbscrbrs::TSbscrbrs(SubscriberIndexes& indexes, SubscriberDatabase& database, const ShareLst& sharedLists,
                     Actions actions, bool supervisor, QWidget* parent, Lines lines)
    : QDialog(parent), database_(database), sorter_(indexes, database), actions_(std::move(actions)), lines_(lines) {
    setObjectName("Sbscrbrs");
    setWindowTitle(QString::fromUtf8("Lista Abonentów"));
    setProperty("helpContext", kHelpList);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* heading = new QLabel(QString::fromLatin1(kSubscriberListHeading), this);
    heading->setFont(fixed);
    // The model reads its lines through the sorter, so every sorter change below is followed by
    // model_->reload().
    model_ = new SubscriberListModel(sorter_, database_, sharedLists, this);
    List = new QListView(this);
    List->setObjectName("List");
    List->setFont(fixed);
    List->setUniformItemSizes(true);
    List->setModel(model_);
    List->setItemDelegate(new RedMarksDelegate(List));
    // Extended selection lets marks be set with Shift and Ctrl; in Single mode the current line is
    // the only selected one.
    List->setSelectionMode(lines == Lines::Marking ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
    List->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(kListWidthChars + 2, QLatin1Char('W'))));
    // The filter lets Space on the list act as the double click (see eventFilter).
    List->installEventFilter(this);
    connect(List, &QListView::doubleClicked, this, [this] { ListDblClick(); });

    auto* szukaj = new QPushButton(QStringLiteral("S&zukaj"), this);
    auto* sortuj = new QPushButton(QStringLiteral("S&ortuj"), this);
    Nowy = new QPushButton(QStringLiteral("&Nowy"), this);
    Usun = new QPushButton(QString::fromUtf8("&Usuń"), this);
    auto* koniec = new QPushButton(QStringLiteral("&Koniec"), this);
    // Adding and deleting subscribers is the supervisor's.
    Nowy->setVisible(supervisor);
    Usun->setVisible(supervisor);
    connect(szukaj, &QPushButton::clicked, this, &TSbscrbrs::SzukajClick);
    connect(sortuj, &QPushButton::clicked, this, &TSbscrbrs::SortujClick);
    connect(Nowy, &QPushButton::clicked, this, &TSbscrbrs::NowyClick);
    connect(Usun, &QPushButton::clicked, this, &TSbscrbrs::UsunClick);
    connect(koniec, &QPushButton::clicked, this, &QDialog::accept);
    buttons_ = new QHBoxLayout;
    for (QPushButton* b : {szukaj, sortuj, Nowy, Usun}) buttons_->addWidget(b);
    buttons_->addStretch();
    buttons_->addWidget(koniec);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(List);
    layout->addLayout(buttons_);
    // Formats lines to the width the view has now; resizeEvent refits them later.
    fitLineWidth();
    // An empty list gets no current row, so current() stays -1, and "&Usuń" and the double click
    // then do nothing.
    if (count() > 0) select(0);
}

TSbscrbrs::~TSbscrbrs() = default;

// Example: the row holds search, sort, new, delete, the stretch and "&Koniec", six items, so the
// first added button goes in at 5 and each later one again just before "&Koniec".
void TSbscrbrs::addButton(QPushButton* button) {
    // After the stretch, before "&Koniec": the window's own actions sit
    // together on the right.
    buttons_->insertWidget(buttons_->count() - 1, button);
}

void TSbscrbrs::fitLineWidth() {
    // listLineWidth gets the view's pixel width and the advance of 'W', and the model is told how
    // many characters a line may take.
    model_->setLineWidth(listLineWidth(List->width(), QFontMetrics(List->font()).horizontalAdvance(QLatin1Char('W'))));
}

void TSbscrbrs::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitLineWidth();
}

// Space on the list opens the card as a double click does; returning true keeps the list from
// handling that key as well.
bool TSbscrbrs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        ListDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int TSbscrbrs::count() const { return model_->rowCount(); }

// -1 when the view has no current index, as with an empty list.
int TSbscrbrs::current() const { return List->currentIndex().isValid() ? List->currentIndex().row() : -1; }

QString TSbscrbrs::line(int i) const {
    QString text = model_->line(i);
    text.remove(QLatin1Char('~'));
    return text;
}

// A linear scan of the sorter's offsets: one pass over the list per lookup.
int TSbscrbrs::rowOf(int32_t offset) const {
    for (int i = 0; i < sorter_.count(); ++i)
        if (sorter_.offset(i) == offset) return i;
    return -1;
}

// In Single mode setCurrentIndex also selects the row.
void TSbscrbrs::select(int row) {
    const QModelIndex index = model_->index(row);
    // Moving to a row leaves the marks as they are.
    if (lines_ == Lines::Marking) List->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else List->setCurrentIndex(index);
    List->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TSbscrbrs::mark(int row, bool on) {
    if (lines_ != Lines::Marking) return;
    // Single mode has no marks, so this call selects nothing there.
    List->selectionModel()->select(model_->index(row), on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// Empty in Single mode, which makes UsunClick fall back to the current row. Sorting and removing
// duplicates gives each row once, in ascending order, however the ranges lie.
std::vector<int> TSbscrbrs::markedRows() const {
    std::vector<int> rows;
    if (lines_ != Lines::Marking) return rows;
    // Ranges, not single indexes: marking all of nine thousand lines is one.
    for (const QItemSelectionRange& range : List->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The sorter's marks after a collection: all lines or none.
void TSbscrbrs::showMarks() {
    if (lines_ != Lines::Marking) return;
    List->clearSelection();
    if (count() > 0 && sorter_.marked(0))
        List->selectionModel()->select(QItemSelection(model_->index(0), model_->index(count() - 1)),
                                       QItemSelectionModel::Select);
}

// Example: cursor on row 9 of 10, one subscriber deleted, 9 rows left: the cursor goes to row 8.
// With no cursor (-1) it goes to row 0.
void TSbscrbrs::rebuild() {
    const int row = current();
    sorter_.refilter(kNoFilter);
    model_->reload();
    // Marks are not carried over: a second "&Usuń" must not find the
    // survivors of the first one marked.
    List->clearSelection();
    if (count() > 0) select(std::clamp(row, 0, count() - 1));
}

void TSbscrbrs::sortBy(int index, const std::string& from, const std::string& to, int keyLength, bool mark) {
    // The range ends are keys as sortRangeKey makes them; empty ends with key length 0 collect the
    // whole index. The sorter's own mask is passed back unchanged.
    sorter_.collect(index, from, to, keyLength, sorter_.mask(), mark);
    model_->reload();
    showMarks();
    if (count() > 0) select(0);
}

void TSbscrbrs::SortujClick() {
    TSortDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Sorting the whole index ignores whatever was typed in the range fields.
    if (dialog.ranged())
        sortBy(dialog.index(), sortRangeKey(dialog.from()), sortRangeKey(dialog.to()), dialog.keyLength(), dialog.marking());
    else
        sortBy(dialog.index(), {}, {}, 0, dialog.marking());
}

void TSbscrbrs::SzukajClick() {
    if (!actions_.find) return;
    const SubscriberFound found = actions_.find();
    // A cancelled or empty search ends here without a notice.
    if (found.offset < 0) return;
    // Found by name or password: the list is ordered by that index whole, so
    // the subscriber and its neighbours by that key are on screen. A phone
    // search gives the subscriber's record too; the list keeps its order.
    if (found.kind == kSearchByName || found.kind == kSearchByPassword) {
        sorter_.collect(found.kind == kSearchByName ? kIndexName : kIndexPassword, {}, {}, 0, sorter_.mask());
        model_->reload();
        showMarks();
    }
    // After a phone search the list keeps its collection, so a subscriber outside the collected
    // range is not found here and the operator gets the notice.
    const int row = rowOf(found.offset);
    if (row < 0) {
        database_.messages().ShowNotice(mz("\x03Nie ma takiego abonenta w liście"), kNoticeInfo);
        return;
    }
    select(row);
}

void TSbscrbrs::ListDblClick() {
    const int row = current();
    // The list is collected again only when the card reports a change, so merely looking keeps the
    // order and the marks.
    if (row < 0 || !actions_.openCard) return;
    if (actions_.openCard(sorter_.offset(row), this)) rebuild();
}

void TSbscrbrs::NowyClick() {
    if (!actions_.newSubscriber) return;
    actions_.newSubscriber(this);
    // Rebuilt even when nothing was added, because newSubscriber reports no result.
    rebuild();
}

void TSbscrbrs::UsunClick() {
    // Marks come before the cursor: when any line is marked, the current line is deleted only if
    // it is marked too.
    const std::vector<int> marked = markedRows();
    if (!marked.empty()) {
        deleteMarked(marked);
        return;
    }
    const int row = current();
    if (row < 0) return;
    Sbscrbr s(database_, AtOffset{sorter_.offset(row)});
    // An unreadable record is reported and nothing is deleted.
    if (!s.valid) {
        database_.messages().ShowNotice(mz("\x03odczytu danych abonenta"), kNoticeError);
        return;
    }
    char question[64];
    // %4.4d gives at least four digits: number 7 shows as 0007.
    std::snprintf(question, sizeof question, "\x03Na pewno usunąć abonenta %4.4d?", s.number());
    if (database_.messages().AskYesNo(mz(question)) != kResultYes) return;
    s.Delete(true);
    rebuild();
}

// The first question gives the count; when only one line is marked, a second question gives its
// number, and answering No there deletes nothing.
void TSbscrbrs::deleteMarked(const std::vector<int>& rows) {
    Messages& messages = database_.messages();
    char question[80];
    std::snprintf(question, sizeof question, "\x03Zaznaczono %d abonentów. Usunąć wszystkich?", static_cast<int>(rows.size()));
    if (messages.AskYesNo(mz(question)) != kResultYes) return;
    // The offsets first: deleting frees records, it moves none, but the
    // list is not to be read while it is being emptied.
    std::vector<int32_t> offsets;
    offsets.reserve(rows.size());
    for (int row : rows) offsets.push_back(sorter_.offset(row));
    for (int32_t offset : offsets) {
        Sbscrbr s(database_, AtOffset{offset});
        if (!s.valid) continue; // gone meanwhile, or unreadable: the others still go
        if (offsets.size() == 1) {
            std::snprintf(question, sizeof question, "\x03Na pewno usunąć abonenta %4.4d?", s.number());
            if (messages.AskYesNo(mz(question)) != kResultYes) return;
        }
        s.Delete(true);
    }
    // One rebuild after all deletions, which also clears the marks.
    rebuild();
}

} // namespace k4
