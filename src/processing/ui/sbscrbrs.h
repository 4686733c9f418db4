#pragma once
// "Lista Abonentów": every subscriber in the order of an index, one line
// each with its paths, tests and event list. A double click or Space opens
// the subscriber's card; "S&zukaj" finds a subscriber in the list,
// "S&ortuj" orders it again, and in supervisor mode "&Nowy" and "&Usuń"
// add and delete subscribers. The print window is this list with its marks
// (every line may be marked, and "&Usuń" deletes the marked ones).
#include "processing/sbs_sorter.h"

#include <QDialog>

#include <functional>
#include <vector>

class QHBoxLayout;
class QListView;
class QPushButton;

namespace k4 {

class ShareLst;
class SubscriberDatabase;
class SubscriberIndexes;
class SubscriberListModel;
struct SubscriberFound;

class TSbscrbrs : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        // The search dialog's answer (kind and record offset, -1 none).
        std::function<SubscriberFound()> find;
        // The card of the subscriber at a record offset; true when it
        // reports a change.
        std::function<bool(int32_t offset, QWidget* parent)> openCard;
        // The new-subscriber dialog and the card after it.
        std::function<void(QWidget* parent)> newSubscriber;
    };

    // Single: one line selected at a time. Marking: any lines marked, and
    // the sort dialog's "Zaznacz po sortowaniu" marks them all.
    enum class Lines { Single, Marking };

    TSbscrbrs(SubscriberIndexes& indexes, SubscriberDatabase& database, const ShareLst& sharedLists, Actions actions,
              bool supervisor, QWidget* parent = nullptr, Lines lines = Lines::Single);
    ~TSbscrbrs() override;

    // Collected again: the sorter's index and range, no filter.
    void rebuild();
    void sortBy(int index, const std::string& from, const std::string& to, int keyLength, bool mark);
    void SzukajClick();
    void SortujClick();
    void NowyClick();
    void UsunClick();
    void ListDblClick();

    int count() const;
    int current() const;
    // Line i as drawn (UTF-8, the red marks' "~" left out).
    QString line(int i) const;
    // The row of a record offset, -1 when it is not listed.
    int rowOf(int32_t offset) const;
    void select(int row);
    // Marking: row marked or not; the rows marked, in list order.
    void mark(int row, bool on);
    std::vector<int> markedRows() const;
    SbsSorter& sorter() { return sorter_; }
    QListView* List;
    QPushButton* Nowy;
    QPushButton* Usun;

protected:
    // The row of buttons under the list, before "&Koniec".
    void addButton(QPushButton* button);
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitLineWidth();
    void showMarks();
    void deleteMarked(const std::vector<int>& rows);

    SubscriberDatabase& database_;
    SbsSorter sorter_;
    Actions actions_;
    SubscriberListModel* model_;
    Lines lines_;
    QHBoxLayout* buttons_;
};

} // namespace k4
