// "Lista Abonentów" over 9 000 subscribers (imported by the technician's
// own command into a fresh installation): the window opened sorted by name
// and scrolled from the first line to the last, page by page, each page
// drawn offscreen - beside SQLite giving the same rows in the same Polish
// order (an index with the same collation over the same upper-cased names)
// and the same line text made of each row, in the same run.
#include "admin/admin_commands.h"
#include "admin/admin_database.h"
#include "database/codepage.h"
#include "database/subscriber_indexes.h"
#include "database/text_edge.h"
#include "processing/share_lst.h"
#include "processing/ui/sbscrbrs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// Every generated row is imported, so each name-ordered pass and the SQLite query must yield
// exactly this many rows, and they are checked against it.
constexpr int kSubscribers = 9000;

// One generated subscriber. The same rows go into the CSV that the centre imports and into the
// SQLite table, so both sides hold identical data.
struct Row {
    int number;
    std::string name, town, address;
};

// Builds the same 9000 rows on every call, numbered 1 to 9000. The fixed seed lets Centre and the
// SQLite benchmark each call this and still get identical data.
std::vector<Row> rows() {
    static const char* names[] = {"Kowalski", "Nowak", "Wiśniewski", "Wójcik", "Kamiński", "Zieliński", "Łukasik",
                                  "Żak"};
    static const char* towns[] = {"Radom", "Kielce", "Łódź", "Kraków", "Mińsk Mazowiecki"};
    std::mt19937 random(13);
    std::vector<Row> out;
    for (int i = 1; i <= kSubscribers; ++i) {
        // One random number is shared by the name and the address, for example "Nowak 4217" living
        // at "Lipowa 4217".
        const auto r = std::to_string(random() % 100000);
        // Braced initialisers are evaluated left to right, so the name is always drawn before the
        // town and the sequence repeats from run to run.
        out.push_back({i, std::string(names[random() % 8]) + " " + r, towns[random() % 5], "Lipowa " + r});
    }
    return out;
}

// A temporary directory holding the generated CSV and a centre built from it by the admin
// commands, `init` and then `subscribers import`. The destructor deletes the whole directory.
struct Centre {
    std::string dir;
    Centre() {
        // mkdtemp fills in the XXXXXX of the local array in place, and the result is then copied
        // into dir.
        char pattern[] = "/var/tmp/k4bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        const std::string csv = dir + "/abonenci.csv";
        std::ofstream out(csv);
        out << "number,name,town,address\n";
        // Fields are written unquoted; the generated values contain spaces but no commas.
        for (const Row& r : rows()) out << r.number << ',' << r.name << ',' << r.town << ',' << r.address << '\n';
        out.close();
        std::istringstream in;
        std::ostringstream log, err;
        // The result of init is not checked, and a failed import is only printed. Either problem
        // then shows up as "open failed" or "rows missing" in the benchmarks.
        k4::admin::runAdmin({"init", dir + "/centrum"}, in, log, err);
        if (k4::admin::runAdmin({"subscribers", "import", csv, dir + "/centrum"}, in, log, err) != 0)
            std::fprintf(stderr, "import: %s\n", err.str().c_str());
    }
    ~Centre() { std::filesystem::remove_all(dir); }
};

// Built on first use and shared by all four benchmarks; its directory is removed when the program
// exits.
Centre& centre() {
    static Centre c;
    return c;
}

// The centre's database opened as the window sees it, with its shared lists.
struct OpenedCentre {
    // Members are initialised in declaration order: err exists before data reports into it, ok
    // opens data, and shared reads data's directory and messages after that.
    std::ostringstream err;
    k4::admin::AdminDatabase data{centre().dir + "/centrum", err};
    bool ok = data.open(false);
    k4::ShareLst shared{data.dataDir(), data.database().messages()};
    OpenedCentre() {
        if (ok) shared.load();
    }
};

// Each iteration builds a fresh window, sorts it by name, shows it at 640x440 and processes events
// so the layout exists. It then steps the scroll bar one page at a time, repainting each page, and
// counts the pages drawn.
void BM_ListWindowByNameScrolledToTheEnd(benchmark::State& state) {
    OpenedCentre opened;
    if (!opened.ok) {
        state.SkipWithError("open failed");
        return;
    }
    k4::admin::AdminDatabase& data = opened.data;
    k4::ShareLst& shared = opened.shared;
    int64_t drawn = 0;
    for (auto _ : state) {
        k4::TSbscrbrs list(data.indexes(), data.database(), shared, {}, false);
        list.sortBy(k4::kIndexName, {}, {}, 0, false);
        list.resize(640, 440);
        list.show();
        QCoreApplication::processEvents();
        QScrollBar* bar = list.List->verticalScrollBar();
        // The last step is clamped to the maximum and the loop breaks after drawing it. With
        // pageStep 400 and maximum 1000, for example, values 0, 400, 800 and then 1000 are drawn:
        // four pages. A list that fits in the window draws one page.
        for (int value = 0;; value += bar->pageStep()) {
            bar->setValue(std::min(value, bar->maximum()));
            // repaint() paints immediately rather than queueing an update, so the drawing cost
            // falls inside the timed loop.
            list.List->viewport()->repaint();
            ++drawn;
            if (value >= bar->maximum()) break;
        }
        benchmark::DoNotOptimize(list.line(list.count() - 1));
    }
    state.counters["subscribers"] = kSubscribers;
    // The average number of pages drawn per iteration.
    state.counters["pages"] = benchmark::Counter(static_cast<double>(drawn) / static_cast<double>(state.iterations()));
}

// The window opened by name and its first page drawn: what the operator
// waits for.
void BM_ListWindowOpenedByName(benchmark::State& state) {
    // Times everything from constructing the window to painting its first page.
    OpenedCentre opened;
    if (!opened.ok) {
        state.SkipWithError("open failed");
        return;
    }
    k4::admin::AdminDatabase& data = opened.data;
    k4::ShareLst& shared = opened.shared;
    for (auto _ : state) {
        k4::TSbscrbrs list(data.indexes(), data.database(), shared, {}, false);
        list.sortBy(k4::kIndexName, {}, {}, 0, false);
        list.resize(640, 440);
        list.show();
        QCoreApplication::processEvents();
        list.List->viewport()->repaint();
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["subscribers"] = kSubscribers;
}

// The same work as the SQLite query below and nothing more: every row in
// name order and its line, no drawing.
void BM_ListLinesByNameWithoutDrawing(benchmark::State& state) {
    OpenedCentre opened;
    if (!opened.ok) {
        state.SkipWithError("open failed");
        return;
    }
    k4::admin::AdminDatabase& data = opened.data;
    k4::ShareLst& shared = opened.shared;
    // The window is built once, outside the loop, so only sorting and building the line texts are
    // timed.
    k4::TSbscrbrs list(data.indexes(), data.database(), shared, {}, false);
    for (auto _ : state) {
        list.sortBy(k4::kIndexName, {}, {}, 0, false);
        for (int i = 0; i < list.count(); ++i) benchmark::DoNotOptimize(list.line(i));
        if (list.count() != kSubscribers) state.SkipWithError("rows missing");
    }
    state.counters["subscribers"] = kSubscribers;
}

// SQLite passes lengths without a terminating NUL, so both keys are copied into strings to give
// CompareMazoviaN terminated text, compared over at most 100 characters.
int polish(void*, int la, const void* a, int lb, const void* b) {
    const std::string x(static_cast<const char*>(a), static_cast<size_t>(la));
    const std::string y(static_cast<const char*>(b), static_cast<size_t>(lb));
    return k4::CompareMazoviaN(x.c_str(), y.c_str(), 100);
}

// Refills table s in bench.db inside the centre directory. Its key is the upper-cased name
// converted to Mazovia, indexed under the POLISH collation. Only the ordered query and the
// formatting of each line are timed.
void BM_SqliteSameOrderAndLines(benchmark::State& state) {
    const std::string path = centre().dir + "/bench.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The collation is registered before the CREATE statements and the query, since both name it.
    sqlite3_create_collation(db, "POLISH", SQLITE_UTF8, nullptr, polish);
    // DELETE empties any table left by an earlier run. BEGIN here and COMMIT after the loop put
    // all 9000 inserts into one transaction.
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS s(number INTEGER, name TEXT, key TEXT COLLATE POLISH, town TEXT,"
                 " address TEXT); CREATE INDEX IF NOT EXISTS sk ON s(key); DELETE FROM s; BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO s VALUES(?,?,?,?,?)", -1, &insert, nullptr);
    for (const Row& r : rows()) {
        // After conversion and upper-casing the key is no longer UTF-8 text, so it is bound as a
        // blob.
        std::string key = k4::MazoviaFromUtf8(r.name);
        k4::UpperMazovia(key);
        sqlite3_bind_int(insert, 1, r.number);
        sqlite3_bind_text(insert, 2, r.name.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since key is destroyed at the end of each
        // pass.
        sqlite3_bind_blob(insert, 3, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, r.town.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, r.address.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // Reset lets the one prepared statement be used for every row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT number, name, town, address FROM s ORDER BY key COLLATE POLISH", -1, &query,
                           nullptr);
        int n = 0;
        char line[200];
        while (sqlite3_step(query) == SQLITE_ROW) {
            // The same line the window shows, at least four digits of number and the name cut or
            // padded to 30 columns. For example, 17 and "Nowak 4217" give "0017 - Nowak 4217"
            // followed by blanks.
            std::snprintf(line, sizeof line, "%4.4d - %-30.30s", sqlite3_column_int(query, 0),
                          reinterpret_cast<const char*>(sqlite3_column_text(query, 1)));
            benchmark::DoNotOptimize(line);
            ++n;
        }
        sqlite3_finalize(query);
        if (n != kSubscribers) state.SkipWithError("rows missing");
    }
    sqlite3_close(db);
    state.counters["subscribers"] = kSubscribers;
}

BENCHMARK(BM_ListWindowOpenedByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWindowByNameScrolledToTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLinesByNameWithoutDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteSameOrderAndLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, so the widgets render offscreen without a display.
    // The application must exist before any benchmark builds a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
