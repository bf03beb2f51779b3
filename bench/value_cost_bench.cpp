// What one large value costs the program: a card on the main window's list gets one push of a
// large value (a map of many markers, a long text, a data: picture, a long list, message or QR
// text), then a one-item push. Reports for each push the time to read its text (off the main
// thread in the program), the main-thread time of the card store, the longest the event loop
// was held at a stretch in the second that follows (the tile's update and paint, the writers'
// hand-offs), what the card kept, and the resident memory afterwards. Run one case per process
// for its own peak.
// Usage: bench_value_cost [case ...]
//   cases: map20k map200k text15m picture15m list100k message10m qr10m (default: all)
#include "BenchHome.h"
#include "BenchPushCard.h"
#include "model/Json.h"
#include "model/records/PushData.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <cstdio>
#include <string>
#include <vector>

using namespace quillpane;
using bench::residentMiB;

namespace {

std::string filler(std::size_t bytes)
{
    std::string out;
    out.reserve(bytes + 32);
    while (out.size() < bytes)
        out += "lorem ipsum dolor sit amet ";
    out.resize(bytes);
    return out;
}

// Written as text: a JSON document of this size would itself take hundreds of megabytes.
std::string markers(int count)
{
    std::string out = "[";
    char marker[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(marker, sizeof marker, R"(%s{"lat":%.2f,"lng":%.2f,"label":"Marker number %d"})", i ? "," : "",
                      48 + (i % 400) * 0.01, 2 + (i / 400) * 0.01, i);
        out += marker;
    }
    return out + "]";
}

std::string rows(int count)
{
    std::string out = "[";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + std::string(R"({"text":"Row )") + std::to_string(i) + R"(","subtitle":"second line )" +
            std::to_string(i) + "\"}";
    return out + "]";
}

// A PNG of noise whose data: text is about `bytes` long, stored without compression.
std::string picture(std::size_t bytes)
{
    const int width = 2048;
    const int height = int(bytes * 3 / 4 / (width * 3)) + 1;
    QImage image(width, height, QImage::Format_RGB888);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y)
        random->fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), width * 3 / 4);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return "data:image/png;base64," + png.toBase64().toStdString();
}

// `value` is the value's JSON text.
std::string pushOf(const std::string &type, const std::string &value)
{
    return R"({"card":"big","items":[{"id":"v","title":"Value","type":")" + type + R"(","value":)" + value + "}]}";
}

std::string quoted(const std::string &text)
{
    return json::dump(Json(text));
}

std::string largePush(const std::string &name)
{
    if (name == "map20k")
        return pushOf("map", R"({"markers":)" + markers(20000) + "}");
    if (name == "map200k")
        return pushOf("map", R"({"markers":)" + markers(200000) + "}");
    if (name == "text15m")
        return pushOf("text", quoted(filler(15'000'000)));
    if (name == "picture15m")
        return pushOf("image", quoted(picture(15'000'000)));
    if (name == "list100k")
        return pushOf("list", rows(100000));
    if (name == "message10m")
        return pushOf("message", quoted(filler(10'000'000)));
    if (name == "qr10m")
        return pushOf("qrcode", quoted(filler(10'000'000)));
    return {};
}

// What the card kept of the value: its text's bytes or its elements.
std::string kept(const CardState &state)
{
    const auto *result = state.result.asStructured();
    if (!result || result->items.empty())
        return "nothing";
    const CardValue &value = result->items[0].value;
    if (const auto *map = value.getIf<CardValueType::map>())
        return std::to_string(map->markers.size()) + " markers";
    if (const auto *list = value.getIf<CardValueType::list>())
        return std::to_string(list->size()) + " rows";
    for (const std::string *text : { value.getIf<CardValueType::text>(), value.getIf<CardValueType::image>(),
                                     value.getIf<CardValueType::message>(), value.getIf<CardValueType::qrcode>() })
        if (text)
            return std::to_string(text->size() / 1024) + " KiB of text";
    return "a value";
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessSet();
    const bench::ScratchHome home;
    QApplication app(argc, argv);
    std::vector<std::string> cases(argv + 1, argv + argc);
    if (cases.empty())
        cases = { "map20k", "map200k", "text15m", "picture15m", "list100k", "message10m", "qr10m" };

    bench::PushCardOnScreen screen;
    CardManager &cards = screen.cards;
    std::printf("value cost: one large value, then one small item, offscreen\n");
    std::printf("resident at start: %.1f MiB\n", residentMiB());

    const std::string small = R"({"card":"big","items":[{"id":"s","title":"Small","type":"text","value":"small"}]})";
    for (const std::string &name : cases) {
        const std::string large = largePush(name);
        if (large.empty()) {
            std::printf("unknown case %s\n", name.c_str());
            continue;
        }
        for (const bool isLarge : { true, false }) {
            const std::string &body = isLarge ? large : small;
            const bench::PushCost cost = bench::pushAndWait(cards, body);
            std::printf("%-10s %-5s (%6.2f MB): read %7.1f ms | main thread: store %7.1f ms, longest turn of the "
                        "next second %7.1f ms | kept %s | resident %6.1f MiB, peak %6.1f MiB\n",
                        name.c_str(), isLarge ? "large" : "small", body.size() / 1e6, cost.readMs, cost.storeMs,
                        cost.longestTurnMs, kept(cards.cardStates()[0]).c_str(), residentMiB(),
                        bench::peakRssKiB() / 1024.0);
        }
    }
    return 0;
}
