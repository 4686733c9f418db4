/*
 * Drives the alarm-handling dialogs and the subscriber blockade dialog under a Qt test
 * application, reading their state back through named child widgets and accessors. TAlServ turns
 * step ticks into a bit mask and reports which closing button was pressed. TAlDesc fills its
 * labels from an AlarmRecord, an EventTable and the subscriber info, and adds buttons only for the
 * actions it is given. QtAlarmWindows reports an unknown subscriber through Messages instead of
 * making a window. The blockade test builds the history, scheduler and blockade list over a
 * temporary data directory in that order, since each later one takes the earlier ones.
 */
#include "processing/ui/al_desc.h"
#include "processing/ui/al_serv.h"
#include "processing/ui/qt_alarm_windows.h"

#include "database/text_edge.h"
#include "processing/event_table.h"
#include "messages/messages.h"
#include "support/qt_test_app.h"
#include "support/scripted_operator_ui.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace k4 {
namespace {

// Eight names, one per bit of the service mask: step index i is bit 1 << i, and it is toggled with
// Ctrl plus the i-th letter counted from A.
const std::array<std::string, 8> kSteps = {"Telefon do abonenta", "Policja", "Straż", "Pogotowie",
                                           "Patrol",              "Klucze",  "Raport", "Inne"};

TEST(TAlServ, CtrlLettersTickStepsAndEveryTickRewritesTheMask) {
    test::qtApp();
    TAlServ dialog(kSteps, 0x02);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Typ obsługi"));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(dialog.step(1)->isChecked()) << "pre-ticked from the alarm";

    // Starting from 0x02, Ctrl+A ticks step 0 (0x03) and Ctrl+H ticks step 7 (0x83). Ctrl+B then
    // unticks the pre-ticked step 1 (0x81), so a letter toggles its step rather than only setting
    // it.
    QTest::keyClick(&dialog, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&dialog, Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(&dialog, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(dialog.service(), 0x81);
    // A mouse click changes the mask the same way: step 2 adds 0x04, so 0x81 becomes 0x85.
    dialog.step(2)->click();
    EXPECT_EQ(dialog.service(), 0x85);

    // Each step shows its letter in bold before the text.
    auto* label = dialog.findChild<QLabel*>("StepLabel3");
    // Label names count from 1 while step() counts from 0: StepLabel3 belongs to step 2, whose
    // letter is C and whose text is kSteps[2].
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("<b>C</b>"))) << label->text().toStdString();
    EXPECT_TRUE(label->text().contains(QString::fromUtf8("Straż")));
}

TEST(TAlServ, OnlyUsunRemoves) {
    test::qtApp();
    const std::pair<const char*, int> buttons[] = {
        {"RemoveBtn", kServiceRemove}, {"LeaveBtn", kServiceKeep}, {"SetBtn", kServiceKeep}};
    for (const auto& [name, outcome] : buttons) {
        // A fresh dialog is made for each button, since every button hides the dialog it is on.
        TAlServ dialog(kSteps, 0);
        dialog.show();
        dialog.findChild<QPushButton*>(name)->click();
        EXPECT_EQ(dialog.outcome(), outcome) << name;
        EXPECT_FALSE(dialog.isVisible());
    }
}

// An event table holding the single code 0x130, and one subscriber info whose name and subsystem
// suffix the description labels show.
class Description : public ::testing::Test {
protected:
    test::ScriptedOperatorUi ui;
    Messages messages{ui};
    EventTable events;
    AlarmSubscriberInfo info{"Sklep Pod Lipami", "ul. Długa 5, 00-950 Warszawa", "022 123 45 67", "Jan Kowalski",
                             "tajne", "TE", " - Parter", "004 - Drzwi"};
    void SetUp() override {
        test::qtApp();
        // The records are cleared first so that putEvent adds to an empty table; a return of 0 is
        // taken as success.
        events.setRecords({});
        ASSERT_EQ(events.putEvent(makeEventDef(0x130, "WLAMANIE", "Włamanie - strefa wewnętrzna", 4), 0x130), 0);
    }
    // Builds an alarm for code 0x130 in sector 4. The state goes into the top four bits of
    // origCodeWord, so state 1 gives 0x1130, which the description shows as the test alarm text.
    static AlarmRecord alarm(int subscriber, int subsystem, uint8_t flags = 0, int state = 0) {
        AlarmRecord a;
        a.subscriber = static_cast<int16_t>(subscriber);
        a.subsystem = static_cast<int16_t>(subsystem);
        a.codeWord = codeWordOf(0x130, 4);
        a.sector = 4;
        a.flags = flags;
        a.origCodeWord = static_cast<uint16_t>(0x130 | (state << 12));
        return a;
    }
};

TEST_F(Description, FieldsOfTheAlarm) {
    struct Case {
        AlarmRecord alarm;
        const char* subscriber;
        const char* description;
        const char* subsystem;
    };
    // The cases are a decimal subscriber padded to four digits, the hex flag showing 0x1A2B as
    // 1A2B, state 1 replacing the event text, and subsystem 92 replacing the info's suffix with
    // its own text. Every case keeps code 130 and the info's name.
    const Case cases[] = {
        {alarm(12, 1), "0012", "Włamanie - strefa wewnętrzna", "01 - Parter"},
        {alarm(0x1A2B, 1, AlarmRecord::kHexSubscriber), "1A2B", "Włamanie - strefa wewnętrzna", "01 - Parter"},
        {alarm(12, 1, 0, 1), "0012", "# ALARM TESTOWY!", "01 - Parter"},
        {alarm(12, 92), "0012", "Włamanie - strefa wewnętrzna", "92 OSTATNI MELDUNEK!"},
    };
    for (const Case& c : cases) {
        TAlDesc dialog(c.alarm, &events, info);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Opis alarmu"));
        EXPECT_EQ(dialog.fieldText("SubscriberLbl"), QString::fromUtf8(c.subscriber));
        EXPECT_EQ(dialog.fieldText("DescriptionLbl"), QString::fromUtf8(c.description)) << c.subscriber;
        EXPECT_EQ(dialog.fieldText("SubsystemLbl"), QString::fromUtf8(c.subsystem));
        EXPECT_EQ(dialog.fieldText("CodeLbl"), QStringLiteral("130"));
        EXPECT_EQ(dialog.fieldText("NameLbl"), QString::fromUtf8("Sklep Pod Lipami"));
    }
}

TEST_F(Description, TheForwardingButtonsFalseAlarmAndTheOrderButton) {
    std::vector<int> forwarded;
    int falseAlarms = 0, orders = 0;
    AlarmDescriptionActions actions;
    // An empty second caption leaves out the second forwarding button. The first button calls
    // forwardNow with 2, as the check on forwarded shows.
    actions.captions = {"Ba&za1", ""};
    actions.forwardNow = [&](int which) { forwarded.push_back(which); };
    actions.firePending = true;
    actions.falseAlarm = [&] { ++falseAlarms; };
    actions.sendOrder = [&](QWidget*) { ++orders; };
    TAlDesc dialog(alarm(12, 1), &events, info, nullptr, &actions);
    auto* first = dialog.findChild<QPushButton*>("Forward1Btn");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("Ba&za1"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("Forward2Btn"), nullptr) << "no second base";
    first->click();
    EXPECT_EQ(forwarded, std::vector<int>{2});
    dialog.findChild<QPushButton*>("FalseAlarmBtn")->click();
    EXPECT_EQ(falseAlarms, 1);
    dialog.findChild<QPushButton*>("SendOrderBtn")->click();
    EXPECT_EQ(orders, 1);
    // Without an actions object the dialog has no order button at all.
    TAlDesc plain(alarm(12, 1), &events, info);
    EXPECT_EQ(plain.findChild<QPushButton*>("SendOrderBtn"), nullptr);
}

// Not a check: with KESTREL4_SCREENSHOT_ALDESC=path the description with
// every button of a transmitting centre is drawn and saved, to look at.
TEST_F(Description, Screenshot) {
    const QString path = qEnvironmentVariable("KESTREL4_SCREENSHOT_ALDESC");
    if (path.isEmpty()) GTEST_SKIP() << "KESTREL4_SCREENSHOT_ALDESC not set";
    AlarmDescriptionActions actions;
    actions.captions = {"Ba&za1", "Baza &2"};
    actions.firePending = true;
    actions.sendOrder = [](QWidget*) {};
    const auto window = [](QWidget*) {};
    // Six related-window callbacks, all doing nothing, so that every related button is drawn.
    actions.related = {window, window, window, window, window, window};
    TAlDesc dialog(alarm(12, 1), &events, info, nullptr, &actions);
    dialog.show();
    // Lets the pending layout and paint events run before grab().
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog.grab().save(path));
}

TEST_F(Description, UnknownSubscriberIsToldAndNoWindowIsMade) {
    // The lookup returns no info for any alarm.
    QtAlarmWindows windows(messages, &events, [](const AlarmRecord&) { return std::optional<AlarmSubscriberInfo>{}; },
                           kSteps);
    EXPECT_EQ(windows.createDescription(alarm(321, 1)), nullptr);
    // Exactly one message box, so nothing else was shown on the way.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Brak informacji o abonencie 321");
}

} // namespace
} // namespace k4

#include "processing/block_lst.h"
#include "processing/scheduler.h"
#include "processing/ui/sbs_blockade.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QLineEdit>
#include <QRadioButton>

namespace k4 {
namespace {

TEST(TSbsBlockade, TimedBlockadeNeedsItsMinutesAndUstawSetsIt) {
    test::qtApp();
    test::TempDir dir;
    test::ManualClock clock;
    test::ScriptedOperatorUi ui;
    Messages messages(ui);
    bool suspended = false;
    HistoryLog history(DataDir(dir.path()), messages, clock, suspended);
    // A negative result from OpenHistory fails the setup; the scheduler and the blockade list
    // built next both take this history.
    ASSERT_GE(history.OpenHistory("logf"), 0);
    Scheduler scheduler(DataDir(dir.path()), clock, messages, history);
    BlockLst blockades(DataDir(dir.path()), messages, history, scheduler);
    ASSERT_EQ(blockades.load(), 0);

    // Subscriber 42 with password "tajne": the title pads the number to four digits, and the
    // minutes field starts at 60.
    TSbsBlockade dialog({42, "Sklep", "tajne", {}}, blockades, scheduler, messages);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Blokada abonenta 0042"));
    EXPECT_EQ(dialog.findChild<QLabel*>("PasswordLbl")->text(), QString::fromUtf8("Hasło tajne"));
    auto* minutes = dialog.findChild<QLineEdit*>("Minutes");
    EXPECT_EQ(minutes->text(), QStringLiteral("60"));
    dialog.show();

    dialog.findChild<QRadioButton*>("Niepelnych")->setChecked(true);
    dialog.findChild<QRadioButton*>("Czasowa")->setChecked(true);
    // With a timed blockade chosen and no minutes, Ustaw refuses: one message box, no blockade of
    // any kind for 42, and the dialog stays open for correction.
    minutes->clear();
    dialog.UstawClick();
    EXPECT_EQ(blockades.kindOf(42), 0) << "no lasting blockade in place of a timed one";
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());

    // With 90 minutes the incomplete and timed flags are set together and the dialog closes.
    minutes->setText(QStringLiteral("90"));
    dialog.UstawClick();
    EXPECT_EQ(blockades.kindOf(42), kBlockIncomplete | kBlockTimed);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace k4
