// The print windows of the subscriber lists over a small database and a
// spooler that keeps each job: "Lista abonentów - wydruk" sorts and prints
// in its three layouts and deletes the lines marked; the supervised list
// prints what it shows.
#include "../processing_station.h"

#include "database/text_edge.h"
#include "platform/print_spooler.h"
#include "printing/printing.h"
#include "processing/ui/chk_sbsrs.h"
#include "processing/ui/sbs_prn.h"

#include "support/qt_test_app.h"

#include <gtest/gtest.h>

namespace k4 {
namespace {

// A spooler with one printer that keeps each raw job as a string. Bytes pile up in write; finish
// converts them from Mazovia to UTF-8 and appends them to jobs, so checks can search Polish text
// directly. Each Job holds a reference to its KeptJobs, which must outlive it.
class KeptJobs final : public PrintSpooler {
public:
    std::vector<std::string> jobs;
    std::vector<std::string> printers() override { return {"Listy"}; }
    std::unique_ptr<RawPrintJob> openRaw(const std::string&, std::string*) override {
        struct Job final : RawPrintJob {
            KeptJobs& owner;
            std::string bytes;
            explicit Job(KeptJobs& o) : owner(o) {}
            bool write(std::string_view b) override {
                bytes += b;
                return true;
            }
            bool finish(std::string*) override {
                owner.jobs.push_back(Utf8FromMazovia(bytes));
                return true;
            }
        };
        return std::make_unique<Job>(*this);
    }
};

TEST(TSbsPrn, SortedByNameAndPrintedInEachLayout) {
    test::qtApp();
    test::ProcessingStation st;
    st.config.report_printer = 1;
    // The subscribers are added out of number order so that sorting is visible: by number 0003
    // comes first, by name Apteka (0008) does.
    for (auto [number, name] : {std::pair{3, "Zakład"}, std::pair{8, "Apteka"}, std::pair{5, "Młyn"}})
        st.addSubscriber(number, [name = name](SubscriberRecord& r) {
            // Record names are stored in Mazovia, hence mz(); snprintf cuts a name to the size of
            // the field.
            std::snprintf(r.name, sizeof r.name, "%s", mz(name).c_str());
        });
    KeptJobs spooler;
    Printing printing(st.config, spooler, st.messages, st.data);
    int columns = 0x01;
    // The column choice is read through the lambda each time it is called, by reference to
    // columns.
    ListingParts parts{printing, st.messages, st.clock, [&] { return columns; }};
    TSbsPrn dialog(st.indexes, st.db, st.shared, parts);
    ASSERT_EQ(dialog.count(), 3);
    EXPECT_TRUE(dialog.line(0).startsWith(QStringLiteral("0003 - Zakład")));
    dialog.sortBy(kIndexName, {}, {}, 0, false);
    EXPECT_TRUE(dialog.line(0).startsWith(QStringLiteral("0008 - Apteka")));
    EXPECT_TRUE(dialog.line(1).startsWith(QString::fromUtf8("0005 - Młyn")));

    // Each of the three print buttons sends one job in its own layout, listing the lines in the
    // order shown on screen.
    dialog.Button2Click();
    dialog.Button3Click();
    dialog.Button4Click();
    ASSERT_EQ(spooler.jobs.size(), 3u);
    for (const std::string& job : spooler.jobs) {
        EXPECT_NE(job.find("LISTA ABONENTÓW"), std::string::npos);
        EXPECT_LT(job.find("0008 Apteka"), job.find("0005 Młyn")) << "in the order shown";
    }
    // A line ending in "00" followed by a 17-space indent marks the continuation line of the
    // normal layout. The dense layout has no line break after "00" at all.
    const std::string secondLine = "00\r\n" + std::string(17, ' ');
    EXPECT_NE(spooler.jobs[0].find(secondLine), std::string::npos) << "normal: the address on a line of its own";
    EXPECT_EQ(spooler.jobs[1].find(secondLine), std::string::npos) << "dense: one line";
    EXPECT_EQ(spooler.jobs[1].find("00\r\n"), std::string::npos);
}

TEST(TSbsPrn, UsunDeletesTheMarkedLinesAfterOneQuestionAndAsksAgainForASingleOne) {
    test::qtApp();
    test::ProcessingStation st;
    for (int number : {3, 5, 8, 9}) st.addSubscriber(number, [](SubscriberRecord&) {});
    KeptJobs spooler;
    Printing printing(st.config, spooler, st.messages, st.data);
    ListingParts parts{printing, st.messages, st.clock, [] { return 0; }};
    TSbsPrn list(st.indexes, st.db, st.shared, parts, {}, true);
    // Reads the subscriber number from the first four characters of each shown line.
    auto numbers = [&list] {
        std::vector<int> out;
        for (int i = 0; i < list.count(); ++i) out.push_back(list.line(i).left(4).toInt());
        return out;
    };

    // A true last argument marks every line after sorting. The first question, answered No,
    // deletes nothing.
    list.sortBy(kIndexNumber, {}, {}, 0, true);
    EXPECT_EQ(list.markedRows(), (std::vector<int>{0, 1, 2, 3})) << "\"Zaznacz po sortowaniu\" marks every line";
    st.ui.answers = {BoxAnswer::No};
    list.UsunClick();
    EXPECT_EQ(numbers(), (std::vector<int>{3, 5, 8, 9}));

    // Sorting again without marking clears the marks; rows 0 and 2 are then subscribers 3 and 8.
    list.sortBy(kIndexNumber, {}, {}, 0, false);
    EXPECT_TRUE(list.markedRows().empty());
    list.mark(0, true);
    list.mark(2, true);
    st.ui.answers = {BoxAnswer::Yes};
    list.UsunClick();
    EXPECT_EQ(numbers(), (std::vector<int>{5, 9}));
    EXPECT_FALSE(st.indexes.recordOfNumber(3));
    EXPECT_FALSE(st.indexes.recordOfNumber(8));
    EXPECT_TRUE(list.markedRows().empty()) << "the survivors are not marked for the next deletion";

    // Row 1 is now 9. A single marked line still gets the group question and then its own, so Yes
    // then No keeps it. The questions shown are therefore 4, 2 and 1 for the groups and one for
    // 0009.
    list.mark(1, true);
    st.ui.answers = {BoxAnswer::Yes, BoxAnswer::No};
    list.UsunClick();
    EXPECT_EQ(numbers(), (std::vector<int>{5, 9})) << "No to the one subscriber's own question keeps it";
    EXPECT_EQ(st.shown(), (std::vector<std::string>{" Zaznaczono 4 abonentów. Usunąć wszystkich?",
                                                    " Zaznaczono 2 abonentów. Usunąć wszystkich?",
                                                    " Zaznaczono 1 abonentów. Usunąć wszystkich?",
                                                    " Na pewno usunąć abonenta 0009?"}));
}

TEST(TChkSbsrs, WydrukPrintsTheSubscribersAsListed) {
    test::qtApp();
    test::ProcessingStation st;
    st.addSubscriber(501, [](SubscriberRecord& r) { r.tracks = kTrackRadio; });
    st.addSubscriber(502, [](SubscriberRecord& r) { r.tracks = kTrackDialUp; });
    std::vector<int32_t> printed;
    // The print callback receives the database offsets of the listed subscribers.
    TChkSbsrs list(st.indexes, st.db, nullptr, [&](const std::vector<int32_t>& offsets) { printed = offsets; });
    // Filtering on dial-up leaves only 502, whose offset is the one handed to the callback.
    list.refilter(kTrackDialUp, false);
    list.WydrukClick();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(Sbscrbr(st.db, AtOffset{printed[0]}).number(), 502);
}

// Not a check: with KESTREL4_SCREENSHOT_SBSPRN=path the window is drawn over
// a few subscribers and saved, to look at the layout.
TEST(TSbsPrn, Screenshot) {
    const QString path = qEnvironmentVariable("KESTREL4_SCREENSHOT_SBSPRN");
    if (path.isEmpty()) GTEST_SKIP() << "KESTREL4_SCREENSHOT_SBSPRN not set";
    test::qtApp();
    test::ProcessingStation st;
    // Tracks, test and arming fields are filled so that more columns of the window have content to
    // draw.
    st.addSubscriber(12, [](SubscriberRecord& r) {
        std::snprintf(r.name, sizeof r.name, "%s", mz("Bank Spółdzielczy").c_str());
        r.tracks = kTrackDialUp | kTrackRadio;
        r.chk_tracks = kTrackRadio;
        r.tracks_nbr = 0x10;
        r.test_flags = 0x01;
        r.test_track1 = 1;
    });
    st.addSubscriber(140, [](SubscriberRecord& r) {
        std::snprintf(r.name, sizeof r.name, "%s", mz("Apteka Pod Lwem").c_str());
        r.tracks = kTrackGsm;
        r.arm_mask = 1;
        r.alarm_list = 5000;
    });
    KeptJobs spooler;
    Printing printing(st.config, spooler, st.messages, st.data);
    ListingParts parts{printing, st.messages, st.clock, [] { return 0; }};
    TSbsPrn dialog(st.indexes, st.db, st.shared, parts);
    dialog.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog.grab().save(path));
}

} // namespace
} // namespace k4
