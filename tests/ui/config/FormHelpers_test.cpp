/*
 * Runs one table of URLs through three form helpers: the validation message, whether the endpoint
 * is allowed, and whether the JSONPath test is disabled. With HTTPS enforced, the table expects
 * the disabled answer always to be the opposite of allowed.
 */
#include "ui/config/FormHelpers.h"

#include <gtest/gtest.h>

using namespace quillpane;

// The three URL tests over one table, with HTTPS enforced; the message names the field.
TEST(FormHelpersTest, URLTests)
{
    const std::string https = "API endpoint must use HTTPS for remote connections. Plain HTTP is only allowed for localhost.";
    const std::string invalid = "Enter a valid API endpoint.";
    // An empty URL has no message yet is not allowed. A bare host such as example.com counts as
    // plain HTTP and gets the HTTPS message. ftp to localhost passes both checks.
    const struct
    {
        const char *url;
        std::optional<std::string> message;
        bool allowed;
    } cases[] = {
        { "", std::nullopt, false },
        { "https://x", std::nullopt, true },
        { "HTTPS://x", std::nullopt, true },
        { "http://LOCALHOST", std::nullopt, true },
        { "http://127.0.0.1", std::nullopt, true },
        { "http://[::1]:8080", std::nullopt, true },
        { "http://192.168.1.2", https, false },
        { "http://localhost.evil.com", https, false },
        { "ftp://localhost", std::nullopt, true },
        { "example.com", https, false },
        { "a b", invalid, false },
        { "https://x\t", invalid, false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(urlValidationMessage(c.url, "API endpoint"), c.message) << c.url;
        EXPECT_EQ(isAllowedEndpointURL(c.url, true), c.allowed) << c.url;
        EXPECT_EQ(isJSONPathTestDisabled(c.url, true), !c.allowed) << c.url;
    }
    // The field name is spliced into the message, so a second label shows the wording is not fixed
    // to the API endpoint.
    EXPECT_EQ(urlValidationMessage("a b", "Token URL"), "Enter a valid Token URL.");
}

// With enforcement off every parsable URL is allowed; the message still tells the rule.
TEST(FormHelpersTest, WithoutEnforcementEveryParsableURLIsAllowed)
{
    EXPECT_TRUE(isAllowedEndpointURL("http://192.168.1.2", false));
    EXPECT_FALSE(isJSONPathTestDisabled("http://192.168.1.2", false));
    EXPECT_FALSE(isAllowedEndpointURL("a b", false));
    EXPECT_FALSE(isAllowedEndpointURL("", false));
    EXPECT_TRUE(isJSONPathTestDisabled("", false));
}
