#include "push/OutgoingBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

using namespace quillpane;

namespace {

// A socket that takes at most `perCall` bytes a call and is full after `callsUntilFull` calls,
// until drained again (the next flush). It keeps what it took and where each call read from.
struct FakeSocket
{
    std::size_t perCall = 1000;
    int callsUntilFull = 3;
    int calls = 0;
    int error = 0; // set: every call fails with it
    std::string taken;
    std::vector<const char *> readFrom;

    OutgoingBytes::Send send()
    {
        calls = 0;
        return [this](const char *data, std::size_t size) -> ssize_t {
            if (error) {
                errno = error;
                return -1;
            }
            if (calls++ == callsUntilFull) {
                errno = EAGAIN;
                return -1;
            }
            readFrom.push_back(data);
            const std::size_t n = std::min(size, perCall);
            taken.append(data, n);
            return static_cast<ssize_t>(n);
        };
    }
};

std::string pattern(std::size_t size, char first)
{
    std::string out(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(first + i % 23);
    return out;
}

} // namespace

// A large answer taken a little at a time is sent from where it was put, never copied again:
// each call reads the next bytes of the very buffer handed in, so n bytes cost O(n).
TEST(OutgoingBytes, ALargeAnswerTakenALittleAtATimeIsSentInPlace)
{
    const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
    std::string body = pattern(1024 * 1024, 'a');
    const std::string expected = head + body;
    const char *bodyBuffer = body.data();

    OutgoingBytes out;
    out.append(head);
    out.append(std::move(body));
    ASSERT_EQ(out.size(), expected.size());

    FakeSocket socket;
    int turns = 0;
    for (; !out.empty() && turns < 10000; ++turns) {
        const auto flushed = out.flush(socket.send(), 1 << 30);
        EXPECT_EQ(flushed, out.empty() ? OutgoingBytes::Flush::drained : OutgoingBytes::Flush::blocked);
    }
    EXPECT_GT(turns, 300); // it was taken in many turns
    EXPECT_EQ(socket.taken, expected);

    // Past the head, every call reads the body's own buffer, right after what was taken.
    std::size_t bodySent = 0;
    for (std::size_t i = 0; i < socket.readFrom.size(); ++i) {
        if (socket.readFrom[i] < bodyBuffer || socket.readFrom[i] >= bodyBuffer + 1024 * 1024)
            continue;
        ASSERT_EQ(socket.readFrom[i], bodyBuffer + bodySent) << "call " << i;
        bodySent += std::min<std::size_t>(socket.perCall, 1024 * 1024 - bodySent);
    }
    EXPECT_EQ(bodySent, 1024u * 1024u);
}

TEST(OutgoingBytes, PiecesGoInOrderWithinTheLimitAndTheRestCanBeTaken)
{
    const std::string first = "HTTP/1.1 100 Continue\r\n\r\n";
    const std::string whole = first + pattern(5000, 'A') + "tail";
    OutgoingBytes out;
    out.append(first);
    out.append("");
    out.append(pattern(5000, 'A'));
    out.append("tail");
    FakeSocket socket;
    socket.callsUntilFull = 1000;

    // Stopped by the limit, not the socket: the caller goes on on a later turn.
    EXPECT_EQ(out.flush(socket.send(), 2500), OutgoingBytes::Flush::limited);
    EXPECT_EQ(socket.taken.size(), 2500u);
    EXPECT_EQ(out.size(), whole.size() - 2500);
    EXPECT_EQ(out.take(), whole.substr(2500));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(socket.taken, whole.substr(0, 2500));

    out.append("x");
    EXPECT_EQ(out.flush(socket.send(), 100), OutgoingBytes::Flush::drained);
    EXPECT_EQ(socket.taken.back(), 'x');
}

TEST(OutgoingBytes, APeerThatIsGoneFailsTheFlushAndAnInterruptedCallIsTriedAgain)
{
    OutgoingBytes out;
    out.append("answer");
    FakeSocket socket;
    socket.error = EPIPE;
    EXPECT_EQ(out.flush(socket.send(), 100), OutgoingBytes::Flush::failed);
    EXPECT_EQ(out.size(), 6u);

    int interrupted = 2;
    std::string taken;
    const auto flushed = out.flush(
        [&](const char *data, std::size_t size) -> ssize_t {
            if (interrupted-- > 0) {
                errno = EINTR;
                return -1;
            }
            taken.append(data, size);
            return static_cast<ssize_t>(size);
        },
        100);
    EXPECT_EQ(flushed, OutgoingBytes::Flush::drained);
    EXPECT_EQ(taken, "answer");
}

// A text shared by the answers of many connections is sent from its one copy, and each lets
// go of it once it has sent it: the last to send frees it.
TEST(OutgoingBytes, ASharedTextIsSentFromItsOneCopyAndLetGoOnceSent)
{
    const auto shared = std::make_shared<const std::string>(pattern(4000, 'k'));
    const std::weak_ptr<const std::string> held = shared;
    OutgoingBytes first;
    OutgoingBytes second;
    for (OutgoingBytes *out : { &first, &second }) {
        ResponseBody body(std::string("head:"));
        body.append(shared);
        body.append(std::string(":tail"));
        out->append(std::move(body));
    }
    ASSERT_EQ(first.size(), 5 + 4000 + 5u);

    FakeSocket socket;
    socket.callsUntilFull = 1000;
    EXPECT_EQ(first.flush(socket.send(), 3000), OutgoingBytes::Flush::limited);
    EXPECT_EQ(socket.readFrom.back(), shared->data() + 2000); // the one copy, where it stopped
    EXPECT_EQ(first.flush(socket.send(), 1 << 20), OutgoingBytes::Flush::drained);
    EXPECT_EQ(socket.taken, "head:" + *shared + ":tail");
    EXPECT_EQ(held.use_count(), 2); // this test's and the second connection's

    EXPECT_EQ(second.take(), "head:" + *shared + ":tail");
    EXPECT_EQ(held.use_count(), 1);
}
