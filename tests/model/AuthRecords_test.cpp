/*
 * Checks how the authentication records are decoded and encoded: auth type texts, action auth
 * settings, OAuth2 configuration, HTTP headers, token and error responses, and stored tokens. Each
 * test parses JSON text with json::parse and decodes it with the record's fromJson. It then
 * compares fields, the dumped output of toJson, or expects a DecodeError for bad input. One rule
 * recurs: secrets are decoded but left out of the written JSON, so a round trip is expected to
 * lose them.
 */
#include "model/Json.h"
#include "model/records/ActionAuthConfig.h"
#include "model/records/HTTPHeader.h"
#include "model/records/OAuth2Config.h"
#include "model/records/OAuth2ErrorResponse.h"
#include "model/records/OAuth2Token.h"
#include "model/records/OAuth2TokenResponse.h"

#include <gtest/gtest.h>

using namespace quillpane;

TEST(AuthType, TextsAreMatchedExactly)
{
    // Only the exact, case-sensitive raw texts map to a type. Near misses in case or spacing give
    // an empty optional rather than a fallback.
    EXPECT_EQ(authTypeFromRawValue("Basic Auth"), AuthType::basic);
    EXPECT_EQ(authTypeFromRawValue("Bearer Token"), AuthType::bearer);
    for (const char *bad : { "basic auth", "BasicAuth", "none", "oauth2" })
        EXPECT_FALSE(authTypeFromRawValue(bad).has_value()) << bad;
    // allAuthTypes is expected to hold four values, so adding or removing a type means changing
    // this count.
    EXPECT_EQ(allAuthTypes().size(), 4u);
    // Inside a record, an auth type text that does not match becomes a DecodeError instead of an
    // empty value.
    EXPECT_THROW(ActionAuthConfig::fromJson(json::parse(R"({"authType":"basic auth"})")), DecodeError);
}

TEST(ActionAuthConfig, SecretsAreReadButNeverWritten)
{
    auto c = ActionAuthConfig::fromJson(json::parse(
        R"({"authType":"Bearer Token","basicUsername":"u","basicPassword":"p","bearerToken":"t"})"));
    EXPECT_EQ(c.authType, AuthType::bearer);
    EXPECT_EQ(c.basicUsername, "u");
    EXPECT_EQ(c.basicPassword, "p");
    EXPECT_EQ(c.bearerToken, "t");
    // Only authType is written; the username, password and token that were just read are all
    // dropped from the output.
    EXPECT_EQ(json::dump(toJson(c)), R"({"authType":"Bearer Token"})");
    auto back = ActionAuthConfig::fromJson(toJson(c));
    EXPECT_FALSE(back.bearerToken.has_value());
    // Decoding the written form loses the token, so the result must differ from the original,
    // which shows that operator== compares the secret fields.
    EXPECT_NE(back, c); // equality covers the secrets
}

TEST(OAuth2Config, KeysAndOptionals)
{
    // A null scopes reads the same as an absent one, and an absent optional is not written at all.
    auto c = OAuth2Config::fromJson(json::parse(R"({"tokenURL":"https://t","clientId":"id","scopes":null})"));
    EXPECT_FALSE(c.scopes.has_value());
    EXPECT_EQ(json::dump(toJson(c)), R"({"tokenURL":"https://t","clientId":"id"})");
    // The key must be spelled exactly tokenURL; with tokenUrl the required key counts as missing
    // and decoding fails.
    EXPECT_THROW(OAuth2Config::fromJson(json::parse(R"({"tokenUrl":"https://t","clientId":"id"})")),
                 DecodeError);
    auto full = json::parse(R"({"tokenURL":"u","clientId":"c","scopes":"a b","audience":"x"})");
    // With every optional present, the written JSON equals the parsed input.
    EXPECT_EQ(toJson(OAuth2Config::fromJson(full)), full);
}

TEST(HTTPHeader, RequiresIdAndComparesIt)
{
    auto a = HTTPHeader::fromJson(
        json::parse(R"({"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","key":"","value":"v"})"));
    // The id is parsed as a UUID and written in upper case, so lowercase input does not come back
    // byte for byte. An empty key is accepted.
    EXPECT_EQ(json::dump(toJson(a)), R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","key":"","value":"v"})");
    auto b = HTTPHeader::fromJson(
        json::parse(R"({"id":"6FA459EA-EE8A-3CA4-894E-DB77E160355E","key":"","value":"v"})"));
    // Key and value match here, so the two headers differ only by id, and that alone makes them
    // unequal.
    EXPECT_NE(a, b);
    // Decoding fails for a missing id, for an id that is not a UUID, and for a key that is not a
    // string.
    for (const char *bad : { R"({"key":"k","value":"v"})", R"({"id":"nope","key":"k","value":"v"})",
                             R"({"id":"6FA459EA-EE8A-3CA4-894E-DB77E160355E","key":1,"value":"v"})" })
        EXPECT_THROW(HTTPHeader::fromJson(json::parse(bad)), DecodeError) << bad;
}

TEST(OAuth2Responses, RequiredKeysAndIntegerRule)
{
    // Token responses use the snake_case keys as sent. Without expires_in, the field is absent and
    // is not written.
    auto t = OAuth2TokenResponse::fromJson(json::parse(R"({"access_token":"a","token_type":"Bearer"})"));
    EXPECT_FALSE(t.expires_in.has_value());
    EXPECT_EQ(json::dump(toJson(t)), R"({"access_token":"a","token_type":"Bearer"})");
    EXPECT_EQ(OAuth2TokenResponse::fromJson(
                  json::parse(R"({"access_token":"a","token_type":"b","expires_in":3600})"))
                  .expires_in,
              3600);
    // A missing token_type fails. expires_in must be a JSON integer: a quoted number, a fraction
    // such as 1.5 and a value as large as 1e30 are all rejected.
    for (const char *bad :
         { R"({"access_token":"a"})", R"({"access_token":"a","token_type":"b","expires_in":"3600"})",
           R"({"access_token":"a","token_type":"b","expires_in":1.5})",
           R"({"access_token":"a","token_type":"b","expires_in":1e30})" })
        EXPECT_THROW(OAuth2TokenResponse::fromJson(json::parse(bad)), DecodeError) << bad;

    // error is required and error_description is optional.
    EXPECT_FALSE(
        OAuth2ErrorResponse::fromJson(json::parse(R"({"error":"invalid_client"})")).error_description);
    EXPECT_THROW(OAuth2ErrorResponse::fromJson(json::parse(R"({"error_description":"x"})")), DecodeError);
}

TEST(OAuth2Token, RoundTripsIncludingIssuedAt)
{
    // The fields in order are the access token, the token type, expiresIn of 60, a refresh token,
    // no scope, and issuedAt at 1700000000 seconds after the epoch.
    OAuth2Token t {
        "a", "Bearer",     60,
        "r", std::nullopt, std::chrono::system_clock::time_point(std::chrono::seconds(1700000000))
    };
    auto back = OAuth2Token::fromJson(toJson(t));
    EXPECT_EQ(back.accessToken, "a");
    EXPECT_EQ(back.expiresIn, 60);
    EXPECT_EQ(back.refreshToken, "r");
    EXPECT_FALSE(back.scope.has_value());
    EXPECT_EQ(back.issuedAt, t.issuedAt);
    // Stored tokens use camelCase keys and require issuedAt. An issuedAt of 1e300 seconds is too
    // large for the time point and is rejected.
    EXPECT_THROW(OAuth2Token::fromJson(json::parse(R"({"accessToken":"a","tokenType":"b"})")), DecodeError);
    EXPECT_THROW(
        OAuth2Token::fromJson(json::parse(R"({"accessToken":"a","tokenType":"b","issuedAt":1e300})")),
        DecodeError);
}
