// SPDX-License-Identifier: Apache-2.0
//
// Where tokens come from, how long they are kept, and that nothing of them is said.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spreadsheet/failure.h"
#include "spreadsheet/gsheet/credentials.h"
#include "spreadsheet/gsheet/drive.h"
#include "spreadsheet/gsheet/utils/rate_window.h"
#include "spreadsheet/gsheet/utils/util_gsheet.h"
#include "tests/gsheet/scripted_service.h"
#include "tests/spreadsheet/thrown_id.h"

namespace gsheet::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// Made for this test and of no use elsewhere.
constexpr const char* kRobot = R"({"type": "service_account", "client_email": "robot@example.com",)"
                               R"("quota_project_id": "of-file", "private_key": ")"
                               "-----BEGIN PRIVATE KEY-----\\n"
                               "MIICdQIBADANBgkqhkiG9w0BAQEFAASCAl8wggJbAgEAAoGBALXAZzD9Oh03AxgL\\n"
                               "aLX4glMMGdeLA+C5dzqqkBhRLOJqUni4kEUGlh1Kd3ZtT4TukzlMLV1m0+EBfxi1\\n"
                               "aBYAoxGPnQc4yrvOjL4f7mSEcxuVlluC3BR32G+rKyImj3LmHRVuYzEfvTx7xiFu\\n"
                               "/dL/PGHrvXTHLFM8xbgKEhchSr+JAgMBAAECgYAdjUs6C/KHDYrTPgeojt+h4TXS\\n"
                               "digLQhzAzTrguVIy/laqilfq4UdHO/RwrRVg5+nIRzqZFT8eNsATpGtoKHJbAg91\\n"
                               "+g8HIXnMO4T8JM1P51WAXWPnAASueRKJ63lsKB1Q36IrgXs6IrteaofckuMiq9RV\\n"
                               "mBI1ODPrqVaSZICOgQJBAPB0dKW6KwN+wQNtJq+G4HpEv+HFga8XjHeL2WWjF7UP\\n"
                               "3datbL1cmjija7Bn94SeW9T+6kGcc3YfuFQKBpPIkssCQQDBgGdLcvB+J8wqsqSc\\n"
                               "k1M2GIi5lhVhdTM1Iqv49o0f6UDkISCMf31pDrHCR0Wx+cIT4qOX0zTb9FIJAT+Q\\n"
                               "5ah7AkAx6MopeAnjkNS5RFeqSUGgv1Jgp2EymZ2zVpjKKt8J2wA9xgNzDpyIMwtw\\n"
                               "MzRCF6iR/lNbSQECPLVC5E3XMOOfAkAMljSh5MUd/6q5MEui37Zu82OZZtjXMQ92\\n"
                               "ql2zYR5G8B5HeJwsZ3KZ7dnEQGyZKhzkvD5V9ugeUqMvcMRYwYeXAkAhcKokVcH3\\n"
                               "wZlGo9v6WHzWvAqOIPIcvAeuKapCBOYJvUcRaFQIaZj7qImoW4shy/5uJ6fjmDpr\\n"
                               "XJzrY3456HPN\\n"
                               "-----END PRIVATE KEY-----\\n"
                               "\"}";
constexpr const char* kKeyLine = "aLX4glMMGdeLA+C5dzqqkBhRLOJqUni4kEUGlh1Kd3ZtT4TukzlMLV1m0+EBfxi1";
constexpr const char* kUser = R"({"type": "authorized_user", "client_id": "id",
    "client_secret": "MARK+secret", "refresh_token": "MARK-refresh"})";

Outcome token_reply(const std::string& token, int seconds = 3600) {
    return reply(200, R"({"access_token": ")" + token + R"(", "expires_in": )" +
                          std::to_string(seconds) + "}");
}

std::string header_of(const http::HttpRequest& request, const std::string& wanted) {
    for (const auto& [name, value] : request.headers())
        if (name == wanted) return value;
    return {};
}

/// Variables and files of its own; the search is on.
class CredentialSearchTest : public ScriptedServiceTest {
  protected:
    CredentialSearchTest() {
        fs::create_directory(folder_);
        set("ZX_ACCESS_TOKEN", "");
        set("CLOUDSDK_CONFIG", folder_.string());
        use_credential_search(true);
    }
    ~CredentialSearchTest() override {
        use_credential_search(false);
        requestRateWindow().purge(RateWindow::TimePoint::max()); // other tests begin before its end
        for (const char* name : {"ZX_TOKEN_COMMAND", "GOOGLE_APPLICATION_CREDENTIALS",
                                 "GOOGLE_CLOUD_QUOTA_PROJECT", "CLOUDSDK_CONFIG", "ZX_API_KEY"})
            set(name, "");
        fs::remove_all(folder_);
    }

    static void set(const std::string& name, const std::string& value) {
        foundation::set_environment_variable(name.c_str(), foundation::unicode::to_utf16(value));
    }
    std::string make_file(const std::string& name, const std::string& content) {
        std::ofstream(folder_ / name) << content;
        return (folder_ / name).string();
    }
    void use_file(const std::string& content) {
        set("GOOGLE_APPLICATION_CREDENTIALS", make_file("key.json", content));
        use_credential_search(true); // forgets the file before
    }
    /// The token of the last request that a read or a look at a file sends.
    std::string token_of_request(bool is_drive = false) {
        if (is_drive)
            drive_file(u"id");
        else
            executeRequestWithToken(
                createAuthorizedRequest(http::HttpMethod::Get, spreadsheet_url(u"id")));
        return header_of(client.requests.back(), "Authorization");
    }

  private:
    fs::path folder_ =
        fs::temp_directory_path() / ("zx_credentials_" + std::to_string(std::random_device()()));
};

TEST_F(CredentialSearchTest, KeepsATokenUntilAMinuteBeforeItsEnd) {
    use_file(kUser);
    client.script = {token_reply("the-A"),
                     reply(200),
                     reply(200),
                     token_reply("the-B", 30),
                     reply(200),
                     token_reply("the-C", -5),
                     reply(200),
                     token_reply("the-D", 1 << 30),
                     reply(200),
                     token_reply("the-E"),
                     reply(200)};
    const struct {
        std::chrono::seconds passed;
        const char* token;
    } cases[] = {{0s, "A"}, {3539s, "A"}, {1s, "B"}, {0s, "C"}, {0s, "D"}, {86'340s, "E"}};
    for (const auto& c : cases) {
        clock.pass(c.passed);
        EXPECT_EQ(token_of_request(), std::string("Bearer the-") + c.token);
    }
    EXPECT_TRUE(client.script.empty());
}

TEST_F(CredentialSearchTest, RenewsARefusedTokenOnce) {
    use_file(kUser);
    set("GOOGLE_CLOUD_QUOTA_PROJECT", "of-variable");
    client.script = {token_reply("the-A"), reply(401), token_reply("the-B"), reply(200)};
    EXPECT_EQ(token_of_request(), "Bearer the-B");
    EXPECT_EQ(header_of(client.requests.back(), "x-goog-user-project"), "of-variable");
    const struct {
        std::deque<Outcome> script;
        int id;
    } refusals[] = {{{reply(401), token_reply("the-C"), reply(401)}, 45},
                    {{reply(401), token_reply("the-C")}, 45}, // the same again is not tried
                    {{reply(403)}, 45},
                    {{reply(401), reply(400, R"({"error": "invalid_grant"})")}, 45},
                    {{reply(401), reply(503), reply(503), reply(503), reply(503)}, 48}};
    for (const auto& c : refusals) {
        client.script = c.script;
        EXPECT_EQ(spreadsheet::thrown_id([&] { token_of_request(); }), c.id);
        EXPECT_TRUE(client.script.empty());
    }
}

TEST_F(CredentialSearchTest, TakesTheFirstSourceAndItsQuotaProject) {
    const auto names = [&] {
        const std::string token = token_of_request();
        return token + '|' + header_of(client.requests.back(), "x-goog-user-project");
    };
    set("ZX_API_KEY", "key");
    client.script = {reply(200)};
    EXPECT_EQ(names(), "|");
    EXPECT_NE(client.requests.back().fullUrl().find("key=key"), std::string::npos);
    make_file("application_default_credentials.json", kUser);
    client.script = {token_reply("the-well-known"), reply(200)};
    EXPECT_EQ(names(), "Bearer the-well-known|");
    use_file(kRobot);
    client.script = {token_reply("the-file"), reply(200)};
    EXPECT_EQ(names(), "Bearer the-file|of-file");
    set("ZX_TOKEN_COMMAND", "echo the-command");
    client.script = {reply(200)};
    EXPECT_EQ(names(), "Bearer the-command|");
    set("ZX_ACCESS_TOKEN", "variable");
    set("GOOGLE_CLOUD_QUOTA_PROJECT", "of-variable");
    client.script = {reply(200), reply(200)};
    EXPECT_EQ(names(), "Bearer variable|of-variable");
    use_credential_search(false);
    EXPECT_EQ(names(), "Bearer variable|") << "without the search the variable alone decides";
}

TEST_F(CredentialSearchTest, AsksForEachScopeOfAnAccountOnce) {
    use_file(kRobot);
    client.script = {token_reply("the-sheets"), reply(200), token_reply("the-drive"),
                     reply(200, "{}"), reply(200)};
    EXPECT_EQ(token_of_request(), "Bearer the-sheets");
    EXPECT_EQ(token_of_request(true), "Bearer the-drive");
    EXPECT_EQ(token_of_request(), "Bearer the-sheets");
    use_file(kUser); // whose token has all scopes of the sign-in
    client.script = {token_reply("the-user"), reply(200), reply(200, "{}")};
    EXPECT_EQ(token_of_request(), "Bearer the-user");
    EXPECT_EQ(token_of_request(true), "Bearer the-user");
}

TEST_F(CredentialSearchTest, SaysNothingSecret) {
    auto& logger = spreadsheet::getLogger();
    logger.set_level_mask(~std::uint32_t{0});
    std::vector<std::string> secrets{"MARK", http::percent_encode("MARK+secret"), kKeyLine};
    std::vector<std::string> said;
    std::string key_line; // once the key has been read
    const auto echoed = [&](const std::string& key, int status, const std::string& secret) {
        return reply(status,
                     R"({")" + key + R"(": "x )" + secret + " y " + http::percent_encode(secret) +
                         R"("})",
                     secret);
    };
    for (const char* file : {kUser, kRobot, kUser}) { // secrets of both are in each reply
        use_file(file);
        client.script = {token_reply("MARK-a+b"), reply(200)};
        token_of_request();
        if (file == kRobot) key_line = kKeyLine;
        const std::string form = client.requests[client.requests.size() - 2].body();
        secrets.push_back(form.substr(form.rfind('=') + 1)); // assertion or refresh token
        for (const std::string& text :
             {secrets.back(), "MARK-refresh MARK+secret MARK-a+b " + key_line}) {
            const std::deque<Outcome> scripts[] = {
                {echoed("message", 403, text)},
                {echoed("message", 200, text)},
                {reply(401), echoed("error_description", 400, text)}};
            for (const auto& script : scripts) {
                client.script = script;
                try {
                    executeRequestAndParseJsonResponse(
                        createAuthorizedRequest(http::HttpMethod::Get, spreadsheet_url(u"id")));
                } catch (const spreadsheet::Exception& error) {
                    const spreadsheet::Failure failure = spreadsheet::failure_of(error);
                    said.insert(said.end(), {error.what(), failure.cause, failure.service.message});
                }
            }
        }
    }
    set("ZX_TOKEN_COMMAND", "echo MARK-command");
    client.script = {echoed("message", 403, "MARK-command")};
    EXPECT_EQ(spreadsheet::thrown_id([&] { token_of_request(); }), 45);
    set("ZX_TOKEN_COMMAND", "echo MARK with blanks");
    EXPECT_EQ(spreadsheet::thrown_id([&] { token_of_request(); }), 45);
    logger.set_level_mask(foundation::log::default_mask);
    for (const std::string& line : log.lines())
        said.push_back(line);
    EXPECT_GT(said.size(), 60u);
    for (const std::string& line : said)
        for (const std::string& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

} // namespace
} // namespace gsheet::test
