#pragma once

// Table-driven decode/encode checks shared by the payload record tests.

#include "model/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <string>

namespace quillpane::payloadcases {

using RoundTrip = std::function<Json(const Json &)>;
using Readers = std::map<std::string, RoundTrip>;

template<typename T> RoundTrip roundTrip()
{
    return [](const Json &j) {
        return T::fromJson(j, "value").toJson();
    };
}

struct Case
{
    const char *record;
    const char *input;
    const char *written; // nullptr: decoding fails
};

// Each input decodes with its record's reader and writes exactly `written` (key order
// included), or fails with DecodeError; the written form reads back to the same bytes.
inline void expectCases(const Readers &readers, std::span<const Case> cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + c.input);
        const auto &read = readers.at(c.record);
        const Json in = json::parse(c.input);
        if (!c.written) {
            EXPECT_THROW(read(in), DecodeError);
            continue;
        }
        const Json out = read(in);
        EXPECT_EQ(out, json::parse(c.written));
        EXPECT_EQ(json::dump(read(out)), json::dump(out));
    }
}

} // namespace quillpane::payloadcases
