/*
 * Tests matchesFilter against a fixed list of history entries. A table of cases changes a fresh
 * HistFilter and the fixture's FilterKnowledge, then lists the indices of morning() entries that
 * must pass. Separate tests check that an IP panel's report counts as Ethernet, that isDefault
 * works, that the operator-shift state kept inside the filter is cleared, and that a date-only
 * upper bound leaves out that whole day.
 */
#include "history/hist_filter.h"
#include "history/history_output.h"

#include "history_entries.h"
#include "history_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace k4 {
namespace {

using test::reportEntry;
using test::systemAt;

// Every stamp falls in the same hour, so the minute alone orders the entries and sets the
// time-window bounds.
Stamp at(int minute) { return test::localStamp(2026, 3, 10, 8, minute); }

// One morning of a centre: each entry shows one thing a filter looks at.
std::vector<HistoryEntry> morning() {
    // Expected lists are indices into this vector, so reordering or inserting entries changes
    // every case below.
    return {
        systemAt(at(0), 1, 0),                                      // 0 start of work
        reportEntry(at(1), 1234, 0x130, 1, 5),                      // 1 dial-up report, subsystem 1 sector 5
        reportEntry(at(2), 1234, 0x101, 0, 0, 1, 3),                // 2 arming over radio, base 3
        reportEntry(at(3), 5678, 0x102, 0, 0, 6, 2),                // 3 disarming over Ethernet, base 2
        systemAt(at(4), 24, 1234),                                  // 4 subscriber saved: value is a subscriber
        systemAt(at(5), 10, 1234),                                  // 5 kind whose value is no subscriber
        reportEntry(at(6), 1234, 0x130, 0, 0, 0, 0, HistoryEntry::kEntryBlocked), // 6 blocked
        reportEntry(at(7), 999, 0x130, 0, 0, 0, 0, 0, 0x1),         // 7 unknown subscriber
        systemAt(at(8), 6, 2),                                      // 8 operator 2 logs in
        reportEntry(at(9), 5678, 0x130),                            // 9
        systemAt(at(10), 6, 3),                                     // 10 operator 3 logs in
        reportEntry(at(11), 1234, 0x130),                           // 11
        systemAt(at(12), 43, 0),                                    // 12 program event with a follower
        reportEntry(at(13), 1, 0x200),                              // 13 its follower
        systemAt(at(14), 8, 5678, 0x21),                            // 14 alarm service, steps 0x21
        systemAt(at(15), 2, 0),                                     // 15 end of work
        reportEntry(0, 1234, 0x130),                                // 16 a hole: no time
    };
}

struct FilterCase {
    const char* name;
    std::function<void(HistFilter&, FilterKnowledge&)> set;
    std::vector<int> expected;
};

// The default case shows what a bare filter leaves out: start of work (0), end of work (15) and
// the entry with no time (16).
TEST(HistFilter, TableOfFiltersOverOneMorning) {
    // Clearing categories brings back 0 and 15 but not 16, which only emptyOnly finds. Subscriber
    // 1234 takes entry 4, whose system value is a subscriber, but not entry 5 (kind 10). Dial-up
    // includes 13, the follower reported with no path.
    const std::vector<FilterCase> cases = {
        {"default", [](HistFilter&, FilterKnowledge&) {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"with start and end of work", [](HistFilter& f, FilterKnowledge&) { f.categories = 0; },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"subscriber", [](HistFilter& f, FilterKnowledge&) { f.subscriber = 1234; }, {1, 2, 4, 6, 11}},
        {"code", [](HistFilter& f, FilterKnowledge&) { f.code = 0x130; }, {1, 6, 7, 9, 11}},
        {"code without blocked",
         [](HistFilter& f, FilterKnowledge&) {
             f.code = 0x130;
             // Adding kCategoryNoBlocked to the same code filter drops entry 6, the only blocked
             // one.
             f.categories |= kCategoryNoBlocked;
         },
         {1, 7, 9, 11}},
        {"radio", [](HistFilter& f, FilterKnowledge&) { f.tracks = 1 << kFilterTrackRadio; }, {2}},
        {"radio of another base",
         [](HistFilter& f, FilterKnowledge&) {
             f.tracks = 1 << kFilterTrackRadio;
             // Entry 2 came over radio from base 3, so a radio filter for base 4 matches nothing.
             f.bases[kFilterTrackRadio] = 4;
         },
         {}},
        {"radio of base 3",
         [](HistFilter& f, FilterKnowledge&) {
             f.tracks = 1 << kFilterTrackRadio;
             f.bases[kFilterTrackRadio] = 3;
         },
         {2}},
        {"radio and Ethernet", [](HistFilter& f, FilterKnowledge&) { f.tracks = (1 << kFilterTrackRadio) | (1 << kFilterTrackEthernet); },
         {2, 3}},
        {"dial-up", [](HistFilter& f, FilterKnowledge&) { f.tracks = 1 << kFilterTrackDialUp; }, {1, 6, 7, 9, 11, 13}},
        {"unknown", [](HistFilter& f, FilterKnowledge&) { f.unknown = 1; }, {7}},
        {"arming", [](HistFilter& f, FilterKnowledge&) { f.categories |= kCategoryArming; }, {2}},
        {"disarming", [](HistFilter& f, FilterKnowledge&) { f.categories |= kCategoryDisarming; }, {3}},
        {"disarming with the wrong-disarming special code",
         [](HistFilter& f, FilterKnowledge& k) {
             f.categories |= kCategoryDisarming;
             // Setting special code 8 to 0x130 makes every 0x130 report count as a disarming. That
             // adds entries 1, 6, 7, 9 and 11 to entry 3.
             k.specialCodes[8] = 0x130;
         },
         {1, 3, 6, 7, 9, 11}},
        {"arming with the early-arming special code",
         [](HistFilter& f, FilterKnowledge& k) {
             f.categories |= kCategoryArming;
             k.specialCodes[1] = 0x200;
         },
         {2, 13}},
        {"program events and the follower", [](HistFilter& f, FilterKnowledge&) { f.categories |= kCategoryProgram; },
         {4, 5, 8, 10, 12, 13, 14}},
        {"program events of one kind",
         [](HistFilter& f, FilterKnowledge&) {
             f.categories |= kCategoryProgram;
             // With the program category, code selects the system kind: 6 keeps only the two
             // operator logins.
             f.code = 6;
         },
         {8, 10}},
        {"operator shift", [](HistFilter& f, FilterKnowledge&) { f.operatorNumber = 2; }, {8, 9}},
        {"operator shift within the time",
         [](HistFilter& f, FilterKnowledge&) {
             f.operatorNumber = 3;
             // `to` is exclusive: at(11) excludes entry 11 itself and leaves only operator 3's
             // login.
             f.to = at(11);
         },
         {10}},
        {"all alarm service", [](HistFilter& f, FilterKnowledge&) { f.service = 2; }, {14}},
        {"selected step shared",
         [](HistFilter& f, FilterKnowledge&) {
             f.service = 1;
             // Entry 14's steps 0x21 share bit 0x01 with this mask but not bit 0x40, as the next
             // case shows.
             f.serviceMask = 0x01;
         },
         {14}},
        {"selected step not taken",
         [](HistFilter& f, FilterKnowledge&) {
             f.service = 1;
             f.serviceMask = 0x40;
         },
         {}},
        {"time window",
         [](HistFilter& f, FilterKnowledge&) {
             f.from = at(9);
             // from at(9) to at(12) gives 9, 10 and 11: the lower bound is inclusive and the upper
             // bound exclusive.
             f.to = at(12);
         },
         {9, 10, 11}},
        {"subsystem", [](HistFilter& f, FilterKnowledge&) { f.subsystem = 1; }, {1}},
        {"sector", [](HistFilter& f, FilterKnowledge&) { f.sector = 5; }, {1}},
        {"empty only", [](HistFilter& f, FilterKnowledge&) { f.emptyOnly = 1; }, {16}},
    };
    const std::vector<HistoryEntry> entries = morning();
    for (const FilterCase& c : cases) {
        // A fresh filter and knowledge per case keep one case's settings, and the filter's shift
        // state, out of the next.
        HistFilter filter;
        FilterKnowledge knowledge = test::testKnowledge();
        c.set(filter, knowledge);
        std::vector<int> found;
        for (size_t i = 0; i < entries.size(); ++i)
            if (matchesFilter(filter, entries[i], knowledge)) found.push_back(static_cast<int>(i));
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST(HistFilter, AnIpPanelsReportIsFoundWithTheEthernetReports) {
    const FilterKnowledge k = test::testKnowledge();
    // An 8 in the argument that carries the path (1 for radio and 6 for Ethernet in morning())
    // marks an IP panel. The filter files it with Ethernet, not dial-up.
    const HistoryEntry ipPanel = reportEntry(at(1), 1234, 0x130, 1, 5, 8, 0);
    HistFilter ethernet;
    ethernet.tracks = 1 << kFilterTrackEthernet;
    EXPECT_TRUE(matchesFilter(ethernet, ipPanel, k));
    HistFilter dialUp;
    dialUp.tracks = 1 << kFilterTrackDialUp;
    EXPECT_FALSE(matchesFilter(dialUp, ipPanel, k));
}

TEST(HistFilter, DefaultFilterIsRecognisedAndKeepsNoRunningState) {
    HistFilter f;
    EXPECT_TRUE(f.isDefault());
    f.subscriber = 1;
    EXPECT_FALSE(f.isDefault());
    HistFilter g;
    g.operatorNumber = 2;
    const FilterKnowledge k = test::testKnowledge();
    // matchesFilter writes to the filter: seeing operator 2 log in sets inShift.
    EXPECT_TRUE(matchesFilter(g, systemAt(at(1), 6, 2), k));
    EXPECT_EQ(g.inShift, 1);
    g.clearRunningState();
    // With inShift cleared, a report that would have fallen in the shift no longer matches.
    EXPECT_FALSE(matchesFilter(g, reportEntry(at(2), 1, 0x130), k));
}

TEST(HistFilter, ToDateWithoutTimeLeavesOutThatWholeDay) {
    test::HistoryStation s;
    HistFilter f;
    f.categories = 0;
    const std::string day = "2003.05.10";
    // A date with no time gives the start of that day. Since `to` is exclusive, the last second of
    // the day before still passes and the day's first second does not.
    f.to = ParseDate(day, nullptr, s.messages);
    const FilterKnowledge k = test::testKnowledge();
    EXPECT_TRUE(matchesFilter(f, reportEntry(test::localStamp(2003, 5, 9, 23, 59, 59), 1, 0x130), k));
    EXPECT_FALSE(matchesFilter(f, reportEntry(test::localStamp(2003, 5, 10, 0, 0, 0), 1, 0x130), k));
    EXPECT_FALSE(matchesFilter(f, reportEntry(test::localStamp(2003, 5, 10, 12, 0, 0), 1, 0x130), k));
}

} // namespace
} // namespace k4
