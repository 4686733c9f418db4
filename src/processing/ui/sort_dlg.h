#pragma once
// "Sortowanie" of the subscriber lists: by number, name, town, address or
// password, the whole index or a range, every line marked after it or not.
#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace k4 {

// "Sortowanie": the criterion, marking, and the whole index or a range.
class TSortDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSortDlg(QWidget* parent = nullptr);
    // The index of the chosen criterion (0, 1, 2, 3 or 5) and the key
    // length of its range end.
    int index() const;
    int keyLength() const;
    bool ranged() const { return ranged_; }
    bool marking() const;
    // The range texts as typed (UTF-8).
    QString from() const;
    QString to() const;

    std::vector<QRadioButton*> criteria;
    QCheckBox* Zaznacz;
    QLineEdit* Od;
    QLineEdit* Do;

private:
    bool ranged_ = false;
};

// A range text as the index keys hold it: Mazovia, upper-cased.
std::string sortRangeKey(const QString& text);

} // namespace k4
