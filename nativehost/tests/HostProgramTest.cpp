// The host program over real pipes, as the browser runs it: the settings at start, one
// chunk per acknowledgement, a reload after another process saves the document, the
// password check, and its two ways to end.
#include "nativehost/HostProgram.h"

#include "config/ConfigDocument.h"
#include "nativehost/Framing.h"
#include "nativehost/HostSession.h"
#include "nativehost/JsonMessage.h"
#include "testsupport/SettingsFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <iterator>
#include <future>
#include <string>
#include <thread>

namespace {

using nativehost::JsonObject;
using namespace std::chrono_literals;

// The browser's end of the two pipes, with the host running on a thread of its own.
class Browser {
public:
    // Opens both pipes and starts the host on its ends. The descriptors are stored in the members
    // before the thread starts, because the thread reads them from there.
    Browser() {
        int toHost[2];
        int fromHost[2];
        EXPECT_EQ(pipe2(toHost, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(fromHost, O_CLOEXEC), 0);
        write_ = toHost[1];
        read_ = fromHost[0];
        hostInput_ = toHost[0];
        hostOutput_ = fromHost[1];
        // The async policy gives the host its own thread from the start. A deferred one would not
        // run until somebody waited for the status, and the tests talk to the host before that.
        status_ = std::async(std::launch::async, [this] {
            const int status = nativehost::RunHost(hostInput_, hostOutput_);
            // Closing the host's output lets Receive see the end of the stream at once instead of
            // waiting out its time. The host's input stays open until the destructor, so a write
            // after the host has ended still finds a read end and raises no SIGPIPE.
            close(hostOutput_);
            return status;
        });
    }
    // The order matters: closing the input tells the host to end, the wait lets it finish, and
    // only then are the descriptors it used closed. The status may have been fetched already,
    // which leaves the future invalid, hence the check.
    ~Browser() {
        CloseInput();
        if (status_.valid()) status_.wait();
        close(read_);
        close(hostInput_);
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    void Send(std::string_view message) { SendRaw(nativehost::Frame(message)); }
    // Writes the bytes without a frame of their own, so a test can send a broken or partial frame.
    // The write must go out whole in one call.
    void SendRaw(std::string_view bytes) {
        ASSERT_EQ(write(write_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void CloseInput() {
        // The descriptor is swapped for -1 as it is closed, so the destructor's call after a test
        // has closed the channel does nothing.
        if (write_ >= 0) close(std::exchange(write_, -1));
    }
    // The next message within the time; nullopt when none came.
    std::optional<std::string> Receive(std::chrono::milliseconds within = 10s) {
        // One deadline covers the whole loop, so a message arriving in many pieces does not get
        // the full time again for each piece.
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            // The reader is asked before the pipe, since one read may have brought several
            // messages, and polling first could wait although one is ready.
            if (auto message = reader_.Next()) return message;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{read_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char buffer[65536];
            const ssize_t n = read(read_, buffer, sizeof buffer);
            // Zero means the host closed its end, below zero that the read failed; either way no
            // further message is expected.
            if (n <= 0) return std::nullopt;
            reader_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
    }
    JsonObject ReceiveObject() {
        const std::optional<std::string> message = Receive();
        EXPECT_TRUE(message) << "nothing from the host";
        // When nothing came or the text was no object, an empty object stands in, so the test goes
        // on to fail on its own checks instead of crashing.
        return JsonObject::Parse(message.value_or("{}")).value_or(JsonObject());
    }
    // Takes one whole generation, acknowledging each chunk in order; returns its payload.
    // `received` are its first chunks, received already.
    std::string TakeSettings(std::vector<JsonObject> received, std::int64_t* generation = nullptr) {
        std::string payload;
        std::deque<JsonObject> waiting(std::make_move_iterator(received.begin()),
                                       std::make_move_iterator(received.end()));
        for (;;) {
            // Chunks handed in by the caller come first; after that each one is read from the
            // pipe.
            if (waiting.empty()) waiting.push_back(ReceiveObject());
            JsonObject chunk = std::move(waiting.front());
            waiting.pop_front();
            EXPECT_EQ(chunk.String("type"), std::optional<std::string>("settings"));
            // A missing or unfit number becomes -1, which the end test below turns into a stop.
            const auto g = chunk.Integer("generation", 0, 1 << 30).value_or(-1);
            const auto i = chunk.Integer("chunk", 0, 1 << 30).value_or(-1);
            const auto n = chunk.Integer("chunks", 0, 1 << 30).value_or(-1);
            if (generation) *generation = g;
            payload += chunk.String("data").value_or("");
            // The acknowledgement goes out for the last chunk as well, before the loop ends; the
            // host counts on one for each chunk to move its window on.
            Send(nativehost::JsonWriter()
                     .Add("type", "ack")
                     .Add("generation", g)
                     .Add("chunk", i)
                     .Text());
            // Chunks are numbered from 0, so with 6 chunks the one numbered 5 is the last. The
            // test for a negative number ends the loop on a message that is no chunk.
            if (i + 1 >= n || i < 0) return payload;
        }
    }
    std::string TakeSettings(JsonObject first, std::int64_t* generation = nullptr) {
        std::vector<JsonObject> received;
        received.push_back(std::move(first));
        return TakeSettings(std::move(received), generation);
    }
    // Gives the value RunHost returned, or -1 if it was still running when the time ran out.
    // Fetching the value uses up the future, so do not call this again once it has given a status.
    int Status(std::chrono::milliseconds within = 10s) {
        if (status_.wait_for(within) != std::future_status::ready) return -1;
        return status_.get();
    }

private:
    int write_ = -1, read_ = -1, hostInput_ = -1, hostOutput_ = -1;
    // The bound is the one for outgoing messages, because this reader takes what the host sends.
    nativehost::FrameReader reader_{nativehost::kMaxOutgoingMessage};
    std::future<int> status_;
};

class HostProgramTest : public testsupport::SettingsFixture {
protected:
    // Saves a default document, changed by edit if one is given, and records where it is. Call it
    // before making a Browser, because the host looks for its settings as it starts.
    std::string Configure(const std::function<void(config::ConfigDocument&)>& edit) {
        config::ConfigDocument document;
        EXPECT_TRUE(document.LoadDefault());
        if (edit) edit(document);
        const std::string path = File("Palisar.xml").string();
        EXPECT_TRUE(document.Save(path));
        StoreLocation(path);
        return path;
    }
    // The hosts of a payload's lists, in order of their names.
    static std::vector<std::string> Hosts(const std::string& payload) {
        std::vector<std::string> lines;
        // The text up to the first newline is not part of the lists and is skipped.
        std::size_t at = payload.find('\n');
        while (at != std::string::npos && at + 1 < payload.size()) {
            const std::size_t end = payload.find('\n', at + 1);
            // Without a closing newline, end is npos and substr takes the rest. For "h\nab\ncd"
            // the lines are "ab" and "cd". A newline at the very end adds no empty line, because
            // the loop condition fails there.
            lines.push_back(payload.substr(at + 1, end - at - 1));
            at = end;
        }
        std::vector<std::string> hosts = nativehost::DecodeList(lines);
        // Sorted so that tests can use a binary search and compare with a fixed list.
        std::sort(hosts.begin(), hosts.end());
        return hosts;
    }
};

TEST_F(HostProgramTest, SendsTheSettingsAtStartAFewChunksAhead) {
    Configure([](config::ConfigDocument& d) {
        // Hosts that differ at their ends, so they share little text: several messages.
        std::string names;
        // Host 0 is x0-banned.h0, host 1 is x7919-banned.h1, and host 127 is x5710-banned.h127,
        // since 1005713 wraps at 1000003. The ULL matters: the last products pass two thousand
        // million and would overflow an int.
        for (int i = 0; i < 360000; ++i)
            names += "x" + std::to_string(i * 7919ULL % 1000003) + "-banned.h" + std::to_string(i) +
                     "\r";
        d.AddSites(config::kBannedListPath, names);
    });
    Browser browser;
    std::vector<JsonObject> ahead;
    // The chunks are taken without acknowledging them, so what arrives is what the host sends
    // unasked.
    for (std::size_t i = 0; i < nativehost::HostSession::kChunksInFlight; ++i) {
        ahead.push_back(browser.ReceiveObject());
        EXPECT_EQ(ahead.back().Integer("chunk", 0, 99), static_cast<std::int64_t>(i));
    }
    EXPECT_GT(ahead.front().Integer("chunks", 0, 99), 5);
    // Nothing more until the first chunk is taken.
    EXPECT_FALSE(browser.Receive(300ms));
    // The chunks already received are handed over, so that they are acknowledged from chunk 0 on
    // and their data starts the payload.
    const std::string payload = browser.TakeSettings(std::move(ahead));
    const std::vector<std::string> hosts = Hosts(payload);
    ASSERT_EQ(hosts.size(), 360000u);
    EXPECT_TRUE(std::binary_search(hosts.begin(), hosts.end(), "x0-banned.h0"));
    EXPECT_TRUE(
        std::binary_search(hosts.begin(), hosts.end(),
                           "x" + std::to_string(359999 * 7919ULL % 1000003) + "-banned.h359999"));
}

TEST_F(HostProgramTest, AnotherProcessesSaveBringsTheNewSettings) {
    const std::string path = Configure(nullptr);
    Browser browser;
    std::int64_t generation = 0;
    // The first generation is taken to its end before the document changes, so what arrives next
    // can only come from the save.
    EXPECT_TRUE(Hosts(browser.TakeSettings(browser.ReceiveObject(), &generation)).empty());
    EXPECT_EQ(generation, 1);

    config::ConfigDocument editor;
    ASSERT_TRUE(editor.Load(path));
    ASSERT_TRUE(editor.AddBanned("later.example.org"));
    ASSERT_TRUE(editor.SaveAndNotify(path));

    // The host announces the load before the new chunks, so this message must be taken first;
    // TakeSettings expects nothing but chunks.
    EXPECT_EQ(browser.ReceiveObject().String("type"), std::optional<std::string>("loading"));
    EXPECT_EQ(Hosts(browser.TakeSettings(browser.ReceiveObject(), &generation)),
              std::vector<std::string>{"later.example.org"});
    EXPECT_EQ(generation, 2);
}

TEST_F(HostProgramTest, ChecksATypedPassword) {
    Configure([](config::ConfigDocument& d) {
        d.SetBool("Palisar/general/password/enable", true);
        d.SetText("Palisar/general/password/text", "secret");
    });
    Browser browser;
    const std::string payload = browser.TakeSettings(browser.ReceiveObject());
    EXPECT_NE(payload.find(R"("password":true)"), std::string::npos);
    // The wrong password goes first, so the right one also shows that a failed check does not stop
    // later ones. Both use the same id, which the answer must repeat.
    for (const auto& [typed, ok] : {std::pair{"wrong", false}, std::pair{"secret", true}}) {
        browser.Send(nativehost::JsonWriter()
                         .Add("type", "password")
                         .Add("id", 3)
                         .Add("text", typed)
                         .Text());
        const JsonObject answer = browser.ReceiveObject();
        EXPECT_EQ(answer.Integer("id", 0, 9), 3);
        ASSERT_NE(answer.Find("ok"), nullptr);
        // Comparing with a JsonValue checks the type along with the value: a number or a string in
        // place of the boolean would fail.
        EXPECT_EQ(*answer.Find("ok"), nativehost::JsonValue(ok)) << typed;
    }
}

TEST_F(HostProgramTest, EndsWhenTheBrowserClosesTheChannel) {
    Configure(nullptr);
    Browser browser;
    browser.TakeSettings(browser.ReceiveObject());
    browser.CloseInput();
    EXPECT_EQ(browser.Status(), 0);
}

// Only the four bytes of length are sent, one past the bound, and the input stays open. The host
// must therefore end because of the length alone, with status 1 where a closed channel gives 0.
TEST_F(HostProgramTest, AFrameLongerThanTheBoundEndsIt) {
    Configure(nullptr);
    Browser browser;
    browser.TakeSettings(browser.ReceiveObject());
    const auto length = static_cast<std::uint32_t>(nativehost::kMaxIncomingMessage + 1);
    std::string header(sizeof length, '\0');
    std::memcpy(header.data(), &length, sizeof length);
    browser.SendRaw(header);
    EXPECT_EQ(browser.Status(), 1);
}

// Configure is not called, so the host finds no document. It still sends a full generation, which
// says that nothing was loaded and gives the reason.
TEST_F(HostProgramTest, WithoutADocumentItSaysSoAndRestrictsNothing) {
    Browser browser;
    const std::string payload = browser.TakeSettings(browser.ReceiveObject());
    EXPECT_NE(payload.find(R"("loaded":false)"), std::string::npos) << payload;
    EXPECT_NE(payload.find("no settings document is configured"), std::string::npos) << payload;
}

}  // namespace
