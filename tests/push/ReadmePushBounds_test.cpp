// The README's list of what one push may carry states the bounds the code holds: each figure is
// read from the constant that bounds it, so a bound changed in the code fails here until the
// README says the same.

#include "model/PushBounds.h"
#include "push/AnswerBudget.h"
#include "push/HTTPRequestParser.h"
#include "push/UnixSocketServer.h"
#include "push/WebSocketCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace quillpane;

namespace {

// "16 MiB", "64 KiB", as the README writes a size.
std::string size(std::uint64_t bytes)
{
    if (bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes / 1024) + " KiB";
}

// "1,000", as the README writes a count.
std::string count(std::size_t n)
{
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// The items of the push section's list of bounds, by the name before their colon, each with
// its continuation lines joined.
std::string readme()
{
    std::ifstream file(QUILLPANE_TEST_DATA "/../../README.md");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::map<std::string, std::string> readmeBounds()
{
    std::map<std::string, std::string> bounds;
    std::istringstream lines(readme());
    std::string line, name;
    bool inSection = false;
    while (std::getline(lines, line)) {
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## Send your first push";
        if (!inSection)
            continue;
        if (line.rfind("- ", 0) == 0 && line.find(':') != std::string::npos) {
            name = line.substr(2, line.find(':') - 2);
            bounds[name] = line.substr(2);
        } else if (!name.empty() && line.rfind("  ", 0) == 0) {
            bounds[name] += " " + line.substr(2);
        } else {
            name.clear();
        }
    }
    return bounds;
}

} // namespace

TEST(ReadmePushBounds, EachBoundIsStatedAsTheCodeHoldsIt)
{
    // A WebSocket message is one body: it has the HTTP body's bound.
    ASSERT_EQ(WebSocketCodec::kMaxMessageBytes, static_cast<std::uint64_t>(HTTPRequestParser::kMaxBodyBytes));
    const std::map<std::string, std::vector<std::string>> expected = {
        { "body",
          { "body: " + size(HTTPRequestParser::kMaxBodyBytes),
            "(" + size(UnixSocketServer::kMaxRequestBytes) + " on the Unix socket)", "413 \"Request too large\"" } },
        { "items", { "keeps the first " + count(pushbounds::kMaxItems), "(\"kept the first " + count(pushbounds::kMaxItems) } },
        { "text", { "text: " + size(pushbounds::kMaxTextBytes) } },
        { "picture", { "picture: " + size(pushbounds::kMaxPictureBytes) } },
        { "one card",
          { "one card: " + size(pushbounds::kMaxCardBytes), "all cards: " + size(pushbounds::kMaxAllCardsBytes) } },
    };
    const std::map<std::string, std::string> bounds = readmeBounds();
    for (const auto &[name, figures] : expected) {
        const auto found = bounds.find(name);
        ASSERT_NE(found, bounds.end()) << name;
        for (const std::string &figure : figures)
            EXPECT_NE(found->second.find(figure), std::string::npos) << name << ": " << figure << "\n" << found->second;
    }
}

TEST(ReadmePushBounds, TheBoundOnAnswersWaitingToBeSentIsStatedAsTheCodeHoldsIt)
{
    std::string text = readme();
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_NE(text.find("share one bound of " + size(AnswerBudget::kDefaultBytes) + " for what is laid out"),
              std::string::npos);
}
