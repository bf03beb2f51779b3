/*
 * Builds URLError values from a code alone by pairing each code with a fixed English description;
 * make copies that text into the error's own description string, which callers may later replace
 * with the network layer's text.
 */
#include "sources/URLError.h"

namespace quillpane {

URLError URLError::make(Code code)
{
    return URLError { code, std::string(standardDescription(code)) };
}

std::string_view URLError::standardDescription(Code code)
{
    switch (code) {
    case Code::cancelled:
        return "cancelled";
    case Code::badURL:
        return "bad URL";
    case Code::unsupportedURL:
        return "unsupported URL";
    case Code::timedOut:
        return "The request timed out.";
    case Code::cannotFindHost:
        return "A server with the specified hostname could not be found.";
    case Code::cannotConnectToHost:
        return "Could not connect to the server.";
    case Code::networkConnectionLost:
        return "The network connection was lost.";
    case Code::dnsLookupFailed:
        return "The DNS lookup failed.";
    case Code::notConnectedToInternet:
        return "The Internet connection appears to be offline.";
    case Code::httpTooManyRedirects:
        return "too many HTTP redirects";
    case Code::secureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case Code::badServerResponse:
        return "bad server response";
    case Code::unknown:
        return "An unknown error occurred.";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer,
    // and then the description is an empty view.
    return {};
}

} // namespace quillpane
