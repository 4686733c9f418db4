/*
 * Turns the subscriber list into its print window: the base list runs in marking mode and gains
 * three buttons, each printing every listed subscriber, in the sorter's current order, through
 * printSubscriberListing with its own layout constant and the shared listing parts.
 */
#include "processing/ui/sbs_prn.h"

#include "processing/sbs_sorter.h"

#include <QPushButton>

namespace k4 {

namespace {
constexpr int kHelpPrint = 1054;
}

TSbsPrn::TSbsPrn(SubscriberIndexes& indexes, SubscriberDatabase& database, const ShareLst& sharedLists,
                 ListingParts& listing, Actions actions, bool supervisor, QWidget* parent)
    : TSbscrbrs(indexes, database, sharedLists, std::move(actions), supervisor, parent, Lines::Marking),
      database_(database), listing_(listing) {
    setObjectName("SbsPrn");
    setWindowTitle(QString::fromUtf8("Lista abonentów - wydruk"));
    setProperty("helpContext", kHelpPrint);
    auto* normal = new QPushButton(QStringLiteral("Wydruk"), this);
    normal->setObjectName("PrintBtn");
    auto* dense = new QPushButton(QString::fromUtf8("Wydruk &gęsty"), this);
    auto* names = new QPushButton(QStringLiteral("Wydruk &nazw"), this);
    connect(normal, &QPushButton::clicked, this, &TSbsPrn::Button2Click);
    connect(dense, &QPushButton::clicked, this, &TSbsPrn::Button3Click);
    connect(names, &QPushButton::clicked, this, &TSbsPrn::Button4Click);
    // addButton puts each one just before "&Koniec", so the three keep this order.
    for (QPushButton* b : {normal, dense, names}) addButton(b);
}

void TSbsPrn::Button2Click() { print(kListingNormal); }
void TSbsPrn::Button3Click() { print(kListingDense); }
void TSbsPrn::Button4Click() { print(kListingNames); }

// The offsets are taken from the sorter when the button is pressed, so a sort done just before
// decides the printed order.
void TSbsPrn::print(int layout) { printSubscriberListing(sorter().offsets(), database_, true, layout, listing_); }

} // namespace k4
