/*
 * Builds the "Sortowanie" dialog from kCriteria, one radio button per row in table order. After
 * exec() the caller reads back which row is checked, the marking box, the two range texts and
 * which of the two accept buttons closed the dialog. sortRangeKey turns a typed range text into
 * the form the index keys hold.
 */
#include "processing/ui/sort_dlg.h"

#include "database/codepage.h"
#include "database/subscriber_indexes.h"
#include "database/text_edge.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace k4 {

namespace {

struct Criterion {
    const char* text;
    int index;
    int keyLength;
};
// Row i belongs to radio button i; keyLength is handed on as the key length of a range end, for
// example 4 for the number and 11 for the password.
const Criterion kCriteria[] = {
    {"Według numeru abonenta", kIndexNumber, 4}, {"Według nazwy abonenta", kIndexName, 30},
    {"Według miejscowości", kIndexTown, 20},     {"Według adresu", kIndexAddress, 30},
    {"Według hasła", kIndexPassword, 11},
};

} // namespace

std::string sortRangeKey(const QString& text) {
    // Cut to 49 characters, the same limit as the edit fields, before the conversion.
    std::string key = MazoviaFromUtf8(text.left(49).toStdString());
    UpperMazovia(key);
    return key;
}

TSortDlg::TSortDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("SortDlg");
    setWindowTitle(QStringLiteral("Sortowanie"));
    auto* group = new QGroupBox(QStringLiteral("Kryterium"), this);
    auto* groupLayout = new QVBoxLayout(group);
    for (const Criterion& c : kCriteria) {
        criteria.push_back(new QRadioButton(QString::fromUtf8(c.text), group));
        groupLayout->addWidget(criteria.back());
    }
    // A criterion is checked from the start, so index() and keyLength() find one; their fallbacks
    // name the first row.
    criteria.front()->setChecked(true);
    Zaznacz = new QCheckBox(QStringLiteral("Zaznacz po sortowaniu"), this);
    Od = new QLineEdit(this);
    Do = new QLineEdit(this);
    Od->setMaxLength(49);
    Do->setMaxLength(49);
    auto* all = new QPushButton(QStringLiteral("S&ortuj wszystkie"), this);
    auto* range = new QPushButton(QStringLiteral("Sortuj z &zakresu"), this);
    auto* cancel = new QPushButton(QString::fromUtf8("&Porzuć"), this);
    // ranged_ is set before accept() so it is ready when exec() returns; a cancel leaves it as it
    // was.
    connect(all, &QPushButton::clicked, this, [this] {
        ranged_ = false;
        accept();
    });
    connect(range, &QPushButton::clicked, this, [this] {
        ranged_ = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(Zaznacz);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(new QLabel(QStringLiteral("Od:"), this));
    rangeRow->addWidget(Od);
    rangeRow->addWidget(new QLabel(QStringLiteral("Do:"), this));
    rangeRow->addWidget(Do);
    layout->addLayout(rangeRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(range);
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

int TSortDlg::index() const {
    for (size_t i = 0; i < criteria.size(); ++i)
        if (criteria[i]->isChecked()) return kCriteria[i].index;
    return kIndexNumber;
}

int TSortDlg::keyLength() const {
    for (size_t i = 0; i < criteria.size(); ++i)
        if (criteria[i]->isChecked()) return kCriteria[i].keyLength;
    return 4;
}

bool TSortDlg::marking() const { return Zaznacz->isChecked(); }
QString TSortDlg::from() const { return Od->text(); }
QString TSortDlg::to() const { return Do->text(); }

} // namespace k4
