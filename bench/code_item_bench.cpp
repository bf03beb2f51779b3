// A code item of 10,000 lines: the view model (the line split and header texts, as every update
// makes it), an update of the kept view, and a paint of the 200-point box, which draws only the
// rows in view. Reports each per run and the peak resident memory.
// Usage: bench_code_item [lines] [runs]
#include "BenchStats.h"
#include "model/CodeData.h"
#include "model/Text.h"
#include "ui/items/CodeCardItemView.h"

#include <QApplication>
#include <QScrollArea>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace quillpane;
using bench::peakRssKiB;
using SteadyClock = std::chrono::steady_clock;

namespace {

double microseconds(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const long rssAtStart = peakRssKiB();

    CodeData code;
    for (int i = 1; i <= lines; ++i)
        code.source += "    result = compute(value_" + std::to_string(i) + ", factor * " +
            std::to_string(i % 97) + ")\n";
    code.language = "python";
    CardData card;
    card.title = "Script";
    card.setValue(CardValue::code(code));

    std::vector<double> model, update, paint;
    std::size_t rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = SteadyClock::now();
        // The model and the split the view's canvas makes of the same source.
        const CodeModel m = codeModel(card);
        rows = text::splitLines(code.source).size();
        model.push_back(microseconds(t0, SteadyClock::now()));
    }

    CodeCardItemView view;
    view.setCard(card);
    view.resize(360, 300);
    view.show();
    QCoreApplication::processEvents();
    QWidget *viewport = view.codeBox()->viewport();
    for (int i = 0; i < runs; ++i) {
        const auto t0 = SteadyClock::now();
        view.setCard(card);
        const auto t1 = SteadyClock::now();
        const QPixmap box = viewport->grab();
        const auto t2 = SteadyClock::now();
        update.push_back(microseconds(t0, t1));
        paint.push_back(microseconds(t1, t2));
        if (box.isNull())
            return 1;
    }

    std::printf("code item: %d lines (%.1f MiB of source), %d runs, offscreen; box %d points high, %zu rows "
                "painted\n",
                lines, code.source.size() / 1048576.0, runs, view.codeBox()->height(),
                view.canvas()->paintedRows());
    bench::print("view model", bench::statsOf(model));
    bench::print("update of the view", bench::statsOf(update));
    bench::print("paint of the box", bench::statsOf(paint));
    std::printf("peak RSS: %.1f MiB at start, %.1f MiB at the end (%zu lines split per update)\n",
                rssAtStart / 1024.0, peakRssKiB() / 1024.0, rows);
    return 0;
}
