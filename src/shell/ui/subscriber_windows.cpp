/*
 * Opens the station's subscriber dialogs: the list, the print list, the new-subscriber form, the
 * number change and the description window. Card callbacks arrive later through setCard and are
 * read each time the list actions are built. Two forms are created lazily on first use and reused:
 * the description form and the number-change form. Both are parented to window_ and held by
 * QPointer, which turns null if Qt deletes them with their parent. The destructor deletes only the
 * forms that never got a parent. descriptionParts builds its bundle once but rebinds the form
 * pointer on every call.
 */
#include "shell/ui/subscriber_windows.h"

#include "database/subscriber_search.h"
#include "database/ui/find_sbs.h"
#include "database/ui/mod_graph_form.h"
#include "database/ui/new_no.h"
#include "processing/ui/new_sbs.h"
#include "processing/ui/sbs_prn.h"
#include "shell/station.h"


namespace k4 {

SubscriberWindows::SubscriberWindows(Station& station, std::function<TFindSbs&()> finder,
                                     std::function<bool()> supervisor)
    : station_(station), finder_(std::move(finder)), supervisor_(std::move(supervisor)) {}

SubscriberWindows::~SubscriberWindows() {
    // Kept forms without a window to own them go with these windows.
    if (details_ && !details_->parent()) delete details_.data();
    if (newNo_ && !newNo_->parent()) delete newNo_.data();
}

DescriptionParts& SubscriberWindows::descriptionParts() {
    // A null QPointer means the form was never made or was destroyed with its parent window, so it
    // is rebuilt here under the current window_.
    if (!details_) details_ = new TModGraphForm(window_);
    if (!parts_) {
        // The lambda below captures this copier by reference, so parts_ relies on the station's
        // backup copier living at least as long as it does.
        FileCopier& copier = station_.backup().copier();
        parts_ = std::make_unique<DescriptionParts>(DescriptionParts{
            station_.database(),
            [&copier](const std::string& target, const std::string& name, const std::string& directory) {
                return copier.CopyIn(target, name, directory);
            },
            nullptr});
    }
    // Rebound on every call because details_ may have been recreated since parts_ was first built,
    // which would leave a stale pointer otherwise.
    parts_->details = details_.data();
    return *parts_;
}

int SubscriberWindows::openDescription(QWidget* parent, bool edit, int number, Int32Le& desc) {
    return openDescriptionWindow(descriptionParts(), parent, edit, number, desc);
}

TSbscrbrs::Actions SubscriberWindows::listActions() {
    TSbscrbrs::Actions actions;
    // finder_ is called only when the list asks to find, so the action reaches whatever finder the
    // station returns at that moment.
    actions.find = [this] { return finder_().find(); };
    // Without setCard the action stays an empty function, and the list gets no way to open a card.
    if (openCard_) actions.openCard = openCard_;
    actions.newSubscriber = [this](QWidget* over) { newSubscriber(over); };
    return actions;
}

void SubscriberWindows::showList(QWidget* parent) {
    // Checking supervisor_ before calling it turns an unset predicate into false instead of a
    // bad_function_call exception.
    TSbscrbrs list(station_.indexes(), station_.database(), station_.sharedLists(), listActions(),
                   supervisor_ && supervisor_(), parent);
    list.exec();
}

void SubscriberWindows::showPrintList(ListingParts& listing, QWidget* parent) {
    TSbsPrn list(station_.indexes(), station_.database(), station_.sharedLists(), listing, listActions(),
                 supervisor_ && supervisor_(), parent);
    list.exec();
}

void SubscriberWindows::newSubscriber(QWidget* parent) {
    TNewSbs dialog(station_.indexes(), station_.sharedLists(), station_.messages(), parent);
    // A cancelled dialog ends here, and nothing is stored.
    if (dialog.exec() != QDialog::Accepted) return;
    // The card opens in edit mode on the new subscriber; it stores it.
    if (openNewCard_) openNewCard_(dialog.number(), dialog.listId(), parent);
}

void SubscriberWindows::changeNumber(QWidget* parent) {
    // The form keeps the parent it was created with: window_ if set, otherwise the first caller's
    // widget. Later calls reuse it whatever parent they pass.
    if (!newNo_) newNo_ = new TNewNo(station_.database(), station_.indexes(), window_ ? window_ : parent);
    newNo_->exec();
}

} // namespace k4
