// The subscriber card on a whole station: "&Abonent" / "&Obiekt" finds the
// subscriber and opens its card, whose "&Badania" opens the path dialog,
// whose "O&biekt" then closes it again; the path dialog opened from the
// menu opens the card in test mode instead, whose "&Badania" closes it. The
// alarm description opens the subscriber's windows for viewing only.
#include "shell/ui/station_window_commands.h"

#include "admin/installation.h"
#include "database/sbscrbr.h"
#include "database/subscriber_saving.h"
#include "database/ui/abonent.h"
#include "database/ui/arms_form.h"
#include "database/ui/find_sbs.h"
#include "database/ui/lines_form.h"
#include "database/ui/persons_form.h"
#include "processing/alarm_record.h"
#include "processing/ui/chk_sbs_dlg.h"
#include "processing/ui/tests_form.h"
#include "shell/ui/alarm_description_actions.h"
#include "shell/station.h"
#include "support/fake_serial_line.h"
#include "support/manual_clock.h"
#include "support/qt_test_app.h"
#include "support/scripted_operator_ui.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <functional>

namespace k4 {
namespace {

// A port list that reports two fake serial ports for the station to find.
struct TwoPorts final : SerialPortList {
    std::vector<std::string> presentPorts() override { return {"/dev/fake1", "/dev/fake2"}; }
};

// Finds a button by its exact caption, ampersand mnemonics included; returns nullptr when none
// matches.
QPushButton* buttonOf(QWidget* dialog, const char* caption) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption)) return b;
    return nullptr;
}

class CardCommands : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScriptedOperatorUi ui;
    test::ManualClock clock;
    TwoPorts ports;
    std::unique_ptr<Station> station;
    int32_t offset = 0;

    // Writes a fresh installation into the temporary directory and starts a station on it with
    // fake serial lines and a fatal handler that fails the test. Then saves subscriber 1001 named
    // Sklep for the tests to open.
    void SetUp() override {
        test::qtApp();
        std::string error;
        ASSERT_TRUE(admin::writeFreshInstallation(dir.path(), false, error)) << error;
        station = std::make_unique<Station>(Station::Environment{
            DataDir(dir.path()), ui, clock, ports, [] { return std::make_unique<test::FakeSerialLine>(); },
            [](int status) { FAIL() << "fatal fault, status " << status; }});
        ASSERT_EQ(station->start(), 0);
        Sbscrbr s(station->database(), ByNumber{1001});
        std::strcpy(s.record.name, "Sklep");
        ASSERT_EQ(saveNewSubscriber(station->database(), station->indexes(), s.record, offset), kSubscriberSaved);
    }

    // Runs the menu item while `step` is given each modal window that comes
    // up (queued, so a window it opens runs its own loop under the driver).
    void run(const char* item, const std::function<void(QWidget*)>& step) {
        StationWindowCommands commands(*station, DataDir(dir.path()), [] {});
        drive([&] { commands.runCommand(item); }, step);
        EXPECT_TRUE(commands.lastCommandHandled());
    }
    void drive(const std::function<void()>& action, const std::function<void(QWidget*)>& step) {
        // Polls every 10 ms for the active modal window. last keeps a window from being stepped
        // twice while it stays on top, yet a window that comes back after a child closes counts as
        // a change and is stepped again.
        QWidget* last = nullptr;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last) return;
            last = modal;
            // Queued with the modal as context, so step runs from inside that window's own exec
            // loop and is dropped if the window is gone first.
            QTimer::singleShot(0, modal, [modal, &step] { step(modal); });
        });
        driver.start(10);
        // Returns only when every modal it opened has closed, so the timer fires inside those
        // nested loops and stopping it afterwards is enough.
        action();
        driver.stop();
    }
};

TEST_F(CardCommands, TheCardFromTheMenuAndItsPathDialogWhoseObjectButtonClosesIt) {
    std::vector<std::string> seen;
    int cards = 0;
    // Trace: the search finds 1001, and the card's first visit opens the path dialog through
    // Badania. O&biekt closes that dialog, and the card, back on top, is rejected on its second
    // visit.
    run("Obiekt3", [&](QWidget* modal) {
        if (auto* find = qobject_cast<TFindSbs*>(modal)) {
            seen.push_back("search");
            find->Numer->setText(QStringLiteral("1001"));
            find->Szukaj->click();
        } else if (auto* card = qobject_cast<TAbonent*>(modal)) {
            seen.push_back(card->windowTitle().toStdString());
            if (cards++ == 0) card->BadaniaClick();
            else card->reject();
        } else if (auto* paths = qobject_cast<TChkSbsDlg*>(modal)) {
            seen.push_back("paths");
            QPushButton* arming = buttonOf(paths, "W&ył/Zał");
            ASSERT_NE(arming, nullptr);
            EXPECT_TRUE(arming->isEnabled());
            buttonOf(paths, "O&biekt")->click(); // opened from the card: it closes
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"search", "Abonent 1001", "paths", "Abonent 1001"}));
}

TEST_F(CardCommands, ThePathDialogFromTheMenuOpensTheCardInTestModeAndItsArmingInViewMode) {
    std::vector<std::string> seen;
    int pathsSeen = 0;
    // pathsSeen counts path dialog visits: the first clicks O&biekt, the second (after the card)
    // clicks W&ył/Zał, and the third (after arming) rejects. The search is not recorded in seen.
    run("Obiekt1", [&](QWidget* modal) {
        if (auto* find = qobject_cast<TFindSbs*>(modal)) {
            find->Numer->setText(QStringLiteral("1001"));
            find->Szukaj->click();
        } else if (auto* paths = qobject_cast<TChkSbsDlg*>(modal)) {
            seen.push_back("paths");
            if (pathsSeen++ == 0) buttonOf(paths, "O&biekt")->click();
            else if (pathsSeen == 2) buttonOf(paths, "W&ył/Zał")->click();
            else paths->reject();
        } else if (auto* card = qobject_cast<TAbonent*>(modal)) {
            seen.push_back(card->mode() == CardMode::Test ? "card in test mode" : "card");
            card->BadaniaClick(); // closes it in test mode
        } else if (auto* arms = qobject_cast<TArms*>(modal)) {
            seen.push_back(arms->SaveBtn->isHidden() ? "arming, view mode" : "arming, edit mode");
            arms->EndBtn->click();
        }
    });
    // The driver sees the path dialog come back after each window it opened.
    EXPECT_EQ(seen, (std::vector<std::string>{"paths", "card in test mode", "paths", "arming, view mode", "paths"}));
}

TEST_F(CardCommands, TheAlarmDescriptionOpensTheSubscribersWindowsForViewingOnly) {
    // Uses the card environment directly, with the description and history windows replaced by
    // recorders.
    StationWindowCommands commands(*station, DataDir(dir.path()), [] {});
    CardEnvironment env = commands.cardEnvironment();
    std::vector<std::pair<int, bool>> descriptions;
    env.description = [&](Sbscrbr& s, bool edit, QWidget*) { descriptions.push_back({s.number(), edit}); };
    std::vector<int> histories;
    env.history = [&](int number, QWidget*) { histories.push_back(number); };
    AlarmRecord alarm;
    alarm.subscriber = 1001;
    alarm.path = -1; // a local source: no order goes back
    const AlarmDescriptionActions actions = alarmDescriptionActions(env, alarm);
    EXPECT_FALSE(actions.sendOrder);
    const AlarmDescriptionActions::Related& r = actions.related;
    // Both related actions take a null parent; description is called for subscriber 1001 with
    // editing off.
    r.description(nullptr);
    r.history(nullptr);
    EXPECT_EQ(descriptions, (std::vector<std::pair<int, bool>>{{1001, false}}));
    EXPECT_EQ(histories, std::vector<int>{1001});

    std::vector<std::string> seen;
    // Records whether each window hides or disables its editing controls, then rejects it so that
    // drive returns.
    auto view = [&](QWidget* modal) {
        if (auto* lines = qobject_cast<TLines*>(modal)) {
            seen.push_back(lines->NewLine->isHidden() ? "subsystems, view" : "subsystems, edit");
        } else if (auto* persons = qobject_cast<TPersons*>(modal)) {
            seen.push_back(persons->Nowa->isHidden() ? "persons, view" : "persons, edit");
        } else if (auto* tests = qobject_cast<TTests*>(modal)) {
            QPushButton* save = buttonOf(tests, "&Zapisz");
            seen.push_back(save && !save->isEnabled() ? "tests, view" : "tests, edit");
        } else if (auto* arms = qobject_cast<TArms*>(modal)) {
            seen.push_back(arms->SaveBtn->isHidden() ? "arming, view" : "arming, edit");
        }
        static_cast<QDialog*>(modal)->reject();
    };
    // Each related window is opened under drive, so its modal loop is stepped by view.
    for (const auto* open : {&r.subsystems, &r.persons, &r.tests, &r.arming}) drive([&] { (*open)(nullptr); }, view);
    EXPECT_EQ(seen, (std::vector<std::string>{"subsystems, view", "persons, view", "tests, view", "arming, view"}));

    alarm.subscriber = 4321; // in no index: nothing of its own to show
    // For a subscriber in no index, every related action is left empty.
    const AlarmDescriptionActions unknown = alarmDescriptionActions(env, alarm);
    EXPECT_FALSE(unknown.related.subsystems || unknown.related.description || unknown.related.persons ||
                 unknown.related.tests || unknown.related.arming || unknown.related.history);
}

} // namespace
} // namespace k4
