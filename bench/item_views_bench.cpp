// The two item views whose size has no limit, at 10,000 rows: a table of 10,000 rows by 5
// columns and a log of 10,000 entries. For each: the view model from the item, the layout of
// every row for one width, the paint of one viewport (600 points of the table; the log's box
// stops at 200), and the peak resident memory. Offscreen.
// Usage: bench_item_views [rows] [repeats]
#include "BenchHome.h"
#include "BenchStats.h"
#include "ui/items/ListItemModels.h"
#include "ui/items/LogCardItemView.h"
#include "ui/items/TableCardItemView.h"
#include "ui/items/TableGrid.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>


#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace quillpane;
using bench::print;
using bench::statsOf;
using bench::SteadyClock;
using bench::microsecondsSince;
using bench::peakRssKiB;

namespace {

CardData tableItem(int rows)
{
    TableData data;
    for (const char *key : { "host", "state", "load", "zone", "note" })
        data.columns.push_back(
            TableColumn { key, std::string(key), std::string(key) == "load" ? "right" : "", {} });
    for (int r = 0; r < rows; ++r) {
        TableRow row;
        row.cells["host"] = TableCell { "host-" + std::to_string(r), {}, {}, {} };
        row.cells["state"] = TableCell { r % 13 ? "up" : "down", r % 13 ? "green" : "red", {}, true };
        row.cells["load"] = TableCell { std::to_string((r * 37) % 100) + "%", {}, {}, {} };
        row.cells["zone"] = TableCell { "eu-west-" + std::to_string(r % 3), {}, "globe", {} };
        if (r % 5 == 0)
            row.cells["note"] =
                TableCell { "restarted twice during the night after the kernel update", {}, {}, {} };
        data.rows.push_back(std::move(row));
    }
    data.striped = true;
    CardData card;
    card.id = "table";
    card.title = "Hosts";
    card.setValue(CardValue::table(std::move(data)));
    return card;
}

CardData logItem(int entries)
{
    std::vector<LogEntry> lines;
    for (int e = 0; e < entries; ++e) {
        LogEntry entry;
        entry.message = "request " + std::to_string(e) + " served in " + std::to_string((e * 37) % 900) +
            " ms" + (e % 10 == 0 ? " after a retry against the secondary region, which answered late" : "");
        entry.level = e % 9 == 0 ? "error" : "info";
        entry.timestamp = "12:" + std::to_string(10 + e % 50) + ":" + std::to_string(10 + e % 49);
        lines.push_back(std::move(entry));
    }
    CardData card;
    card.id = "log";
    card.title = "Requests";
    card.setValue(CardValue::log(std::move(lines)));
    return card;
}

template<typename F> std::vector<double> timed(int repeats, F run)
{
    std::vector<double> samples;
    for (int i = 0; i < repeats; ++i) {
        const auto start = SteadyClock::now();
        run();
        samples.push_back(microsecondsSince(start));
    }
    return samples;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessSet();
    const bench::ScratchHome home;
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10'000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    constexpr int kWidth = 400;
    const long rssAtStart = peakRssKiB();

    const CardData table = tableItem(rows);
    const CardData log = logItem(rows);
    const long rssItems = peakRssKiB();

    std::printf("item views: a table of %d rows x 5 columns and a log of %d entries, width %d, offscreen\n",
                rows, rows, kWidth);

    // Table: the model, every row's height at one width, one 600-point viewport painted.
    print("table view model", statsOf(timed(repeats, [&] { (void)tableItemModel(table); })));
    TableCardItemView tableView;
    tableView.setCard(table);
    tableView.resize(kWidth, 100);
    std::vector<double> layout = timed(repeats, [&] {
        tableView.setCard(table); // a new model: the heights are laid out again
        (void)tableView.grid()->rowHeights(kWidth - 24);
    });
    print("table layout", statsOf(layout));
    // The grid is painted without being shown: a window of the table's whole height would need
    // a backing store of that size.
    TableGrid *grid = tableView.grid();
    const int gridWidth = kWidth - 24;
    const int tableHeight = grid->heightForWidth(gridWidth);
    grid->resize(gridWidth, tableHeight);
    QImage image(gridWidth, 600, QImage::Format_ARGB32_Premultiplied);
    print("table paint, 600 pt", statsOf(timed(repeats, [&] {
              image.fill(Qt::white);
              // A viewport in the middle of the table.
              grid->render(&image, QPoint(), QRegion(0, tableHeight / 2, gridWidth, 600));
          })));
    std::printf("  table height %d pt\n", tableHeight);
    if (qEnvironmentVariableIsSet("BENCH_SAVE"))
        image.save(qEnvironmentVariable("BENCH_SAVE"));
    const long rssTable = peakRssKiB();

    // Log: the model, every entry's height at one width, the 200-point box painted.
    print("log view model", statsOf(timed(repeats, [&] { (void)logItemModel(log); })));
    LogCardItemView logView;
    logView.setCard(log);
    logView.resize(kWidth, 300);
    print("log layout", statsOf(timed(repeats, [&] {
              logView.setCard(log);
              (void)logView.box()->rowHeights(kWidth - 24 - 16 - 8);
          })));
    logView.resize(kWidth, logView.heightForWidth(kWidth) > 0 ? logView.heightForWidth(kWidth) : 300);
    logView.layout()->activate();
    QImage logImage(kWidth, 300, QImage::Format_ARGB32_Premultiplied);
    print("log paint, 200-pt box", statsOf(timed(repeats, [&] {
              logImage.fill(Qt::white);
              logView.render(&logImage);
          })));
    const long rssLog = peakRssKiB();

    std::printf(
        "peak RSS: %.1f MiB at start, %.1f MiB with both items, %.1f MiB after the table, %.1f MiB after the "
        "log\n",
        rssAtStart / 1024.0, rssItems / 1024.0, rssTable / 1024.0, rssLog / 1024.0);
    return 0;
}
