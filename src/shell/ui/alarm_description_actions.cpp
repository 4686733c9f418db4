/*
 * Builds the actions an alarm description window offers on a running station. In mode 1 it adds
 * forwarding buttons. When the subscriber's record reads as valid and indexed, it adds the
 * subscriber's own windows. Unless the station is in mode 2 or the alarm has no path, it adds
 * sending an order to the panel. Each action is a closure that holds the station by reference and
 * only the alarm's id or the subscriber's number, and it looks the alarm or subscriber up again
 * when invoked. The returned actions must therefore not outlive the station.
 */
#include "shell/ui/alarm_description_actions.h"

#include "database/orders_table_list.h"
#include "database/sbscrbr.h"
#include "database/text_edge.h"
#include "database/ui/arms_form.h"
#include "database/ui/lines_form.h"
#include "database/ui/persons_form.h"
#include "processing/alarm_record.h"
#include "processing/forwarding.h"
#include "processing/ui/chk_sbs_dlg.h"
#include "processing/ui/tests_form.h"
#include "shell/station.h"
#include "shell/ui/path_dialog_links.h"
#include "shell/ui/subscriber_card.h"

namespace k4 {

namespace {

// Mode "Nadawcza": forward now to the bases the alarm has a forwarding
// state for, or call a fire's delayed forward off.
void addForwarding(Station& station, const AlarmRecord& alarm, AlarmDescriptionActions& actions) {
    // Captions are packed in base order, one for each base whose forward entry is nonzero, until
    // either the bases or the captions run out. For example, nonzero entries at bases 1 and 4 give
    // captions[0] for base 1 and captions[1] for base 4.
    size_t shown = 0;
    for (int base = 0; base < kBaseEntries && shown < actions.captions.size(); ++base)
        if (alarm.forward[static_cast<size_t>(base)] != 0)
            actions.captions[shown++] = Utf8FromMazovia(baseButtonCaption(station.config().bases[base]));
    // Only the id is kept, because the alarm list can change before a button is pressed. Each
    // press finds the alarm again by this id.
    const uint8_t id = alarm.id;
    actions.forwardNow = [&station, id](int which) {
        // The index starts at -1 and is handed to forwardNow as findById leaves it.
        int index = -1;
        station.alarms().findById(id, &index);
        station.forwarder().forwardNow(index, which);
    };
    // Read once when the actions are built, from the state the alarm has at that moment.
    actions.firePending = (alarm.state() & AlarmRecord::kStateFireForwardPending) != 0;
    actions.falseAlarm = [&station, id] {
        // Nothing is cancelled if the alarm is no longer on the list.
        if (AlarmRecord* listed = station.alarms().findById(id)) station.forwarder().cancelDelayed(*listed);
    };
}

// Each window reads the subscriber again when it opens: the description may
// stay open while the card elsewhere changes the record.
using SubscriberWindow = std::function<void(Station&, Sbscrbr&, QWidget*)>;

// Wraps a window so that the subscriber is read by number each time the window opens. A record
// that is not valid or not indexed shows a notice and opens nothing.
std::function<void(QWidget*)> viewOf(Station& station, int number, SubscriberWindow window) {
    return [&station, number, window = std::move(window)](QWidget* parent) {
        Sbscrbr s(station.database(), ByNumber{static_cast<uint16_t>(number)});
        if (!s.valid || s.unindexed) {
            station.messages().ShowNotice(mz("\x03Nieprawidłowy numer abonenta."), kNoticeInfo);
            return;
        }
        window(station, s, parent);
    };
}

// The description view is added only when the environment can open one. The history view is added
// only when the environment has a history opener and no history window is open at the moment the
// actions are built.
void addRelated(const CardEnvironment& env, int number, AlarmDescriptionActions::Related& related) {
    Station& station = env.station;
    related.subsystems = viewOf(station, number, [](Station& st, Sbscrbr& s, QWidget* parent) {
        TLines window(st.database(), false, s.record.lines, parent);
        window.exec();
    });
    if (env.description)
        related.description = viewOf(station, number, [open = env.description](Station&, Sbscrbr& s, QWidget* parent) {
            open(s, false, parent);
        });
    related.persons = viewOf(station, number, [](Station& st, Sbscrbr& s, QWidget* parent) {
        TPersons window(st.database(), false, s.record.persons, parent);
        window.exec();
    });
    related.tests = viewOf(station, number, [](Station& st, Sbscrbr& s, QWidget* parent) {
        TTests window(s, st.messages(), true, parent);
        window.exec();
    });
    related.arming = viewOf(station, number, [](Station& st, Sbscrbr& s, QWidget* parent) {
        TArms window(st.database(), false, s.record, parent);
        window.exec();
    });
    // One history window at a time, as from the card.
    if (env.history && !(env.historyOpen && env.historyOpen()))
        related.history = [history = env.history, number](QWidget* parent) { history(number, parent); };
}

} // namespace

// Each part is independent: forwarding depends on the mode alone, the related windows on the
// subscriber record, and the order on the mode, the path and the subscriber's order list.
AlarmDescriptionActions alarmDescriptionActions(const CardEnvironment& env, const AlarmRecord& alarm) {
    Station& station = env.station;
    AlarmDescriptionActions actions;
    const int mode = station.config().mode;
    if (mode == 1) addForwarding(station, alarm, actions);

    // The subscriber is narrowed to 16 bits, so number always lies in 0..65535, the same value
    // every later ByNumber lookup uses.
    const int number = static_cast<uint16_t>(alarm.subscriber);
    Sbscrbr subscriber(station.database(), ByNumber{static_cast<uint16_t>(number)});
    const bool known = subscriber.valid && !subscriber.unindexed;
    if (known) addRelated(env, number, actions.related);

    // An order to the panel over the alarm's own kind of path; not from a
    // local source, not in the receiving-only mode, not to a panel that may
    // be sent no order.
    bool permitted = true;
    // An unknown subscriber leaves permitted true, so the order can still be offered. The closure
    // then reports the bad number when pressed.
    if (known) {
        OrdersTableList orders(station.database().files(), station.database().orderNames(), subscriber.record.orders);
        permitted = orders.usable() && orders.Count() > 0;
    }
    // Mode 2 never offers an order, and neither does a negative path.
    if (mode != 2 && alarm.path >= 0 && permitted) {
        const int path = alarm.path;
        actions.sendOrder = [&station, printing = env.printing, number, path](QWidget* parent) {
            Sbscrbr s(station.database(), ByNumber{static_cast<uint16_t>(number)});
            if (!s.valid || s.unindexed) {
                station.messages().ShowNotice(mz("\x03Nieprawidłowy numer abonenta."), kNoticeInfo);
                return;
            }
            int choice = -1;
            // The test path is mapped to the dialog's choice. Values up to 3 pass through
            // unchanged, 4 to 6 become 4, and anything above 6, or a path with no description,
            // gives -1. For example, testPath 5 gives choice 4.
            if (const auto d = station.paths().describe(path))
                choice = d->testPath <= 3 ? d->testPath : d->testPath <= 6 ? 4 : -1;
            TChkSbsDlg dialog(station.database(), station.paths(), station.orders(), station.messages(), s.offset(),
                              parent, choice, pathDialogLinks(station, printing));
            dialog.setWindowTitle(QStringLiteral("Wysyłanie rozkazu"));
            dialog.exec();
        };
    }
    return actions;
}

} // namespace k4
