#pragma once

#include <string>
#include <string_view>

namespace quillpane {

// A URL-loading failure: a transport error with no HTTP answer behind it. The codes are the
// ones callers tell apart when they turn a failure into a card error; everything else is
// `unknown` with the network layer's own text.
struct URLError
{
    enum class Code {
        cancelled, // also a server certificate that was refused
        badURL,
        unsupportedURL,
        timedOut,
        cannotFindHost,
        cannotConnectToHost,
        networkConnectionLost,
        dnsLookupFailed,
        notConnectedToInternet,
        httpTooManyRedirects,
        secureConnectionFailed,
        badServerResponse,
        unknown,
    };

    Code code = Code::unknown;
    std::string description; // the localized description

    // An error with the code's standard description.
    static URLError make(Code code);
    static std::string_view standardDescription(Code code);
};

} // namespace quillpane
