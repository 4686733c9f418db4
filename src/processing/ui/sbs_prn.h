#pragma once
// "Lista abonentów - wydruk": the subscriber list with its lines to mark and
// the three listings below - normal, dense and names with the data chosen
// in "Wybór danych" - each of every listed subscriber in the order shown.
#include "processing/ui/sbscrbrs.h"

namespace k4 {

struct ListingParts;

class TSbsPrn : public TSbscrbrs {
    Q_OBJECT
public:
    TSbsPrn(SubscriberIndexes& indexes, SubscriberDatabase& database, const ShareLst& sharedLists,
            ListingParts& listing, Actions actions = {}, bool supervisor = false, QWidget* parent = nullptr);

    // "Wydruk", "Wydruk &gęsty", "Wydruk &nazw".
    void Button2Click();
    void Button3Click();
    void Button4Click();

private:
    void print(int layout);

    SubscriberDatabase& database_;
    ListingParts& listing_;
};

} // namespace k4
