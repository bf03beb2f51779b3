#pragma once

// The answers of the reading tools (list_cards, read_card), which may carry every value of every
// card. Each is laid out by a runner (a worker thread), one at a time, from the views of the cards
// taken on the card store's thread, and replied with there. Clients that ask the same of cards
// unchanged since share one layout and one laid-out text: each answer is the client's own head
// and tail around it. A layout begins only when the answers waiting to be sent leave room for it
// (AnswerBudget); a request that finds none waits, holding none of the cards' values (its views
// are taken when its layout begins, and serve every request of the same question that came
// meanwhile), and one that waits past its time is answered busy. Lives on the card store's
// thread; only the layouts run elsewhere.

#include "platform/Scheduler.h"
#include "push/MCPHandler.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillpane {

class AnswerBudget;
class PushTarget;

class MCPReadingAnswers : public std::enable_shared_from_this<MCPReadingAnswers>
{
public:
    // Takes the views for a question, on the card store's thread; only called until close().
    using Read = std::function<MCPHandler::Reading(const MCPHandler::ReadingQuestion &)>;
    // `cards` is borrowed: its queue takes the replies, and must outlive the layouts under way.
    static std::shared_ptr<MCPReadingAnswers> make(PushTarget &cards, Read read);
    ~MCPReadingAnswers();
    MCPReadingAnswers(const MCPReadingAnswers &) = delete;
    MCPReadingAnswers &operator=(const MCPReadingAnswers &) = delete;

    void setRunner(MCPHandler::Runner runner) { m_runner = std::move(runner); }
    void setRoomWait(Scheduler *scheduler, std::chrono::milliseconds wait);
    AnswerBudget &budget() { return *m_budget; }

    // Answers the question now from a text still held, or later, through the runner.
    void ask(const std::optional<AnyCodable> &id, MCPHandler::ReadingQuestion question,
             MCPHandler::AnswerReply reply);

    // Stops: no layout starts any more and no request waits (those waiting are dropped). The
    // layouts under way still answer.
    void close();

private:
    struct Waiter
    {
        std::uint64_t number = 0;
        std::optional<AnyCodable> id;
        MCPHandler::AnswerReply reply;
        Scheduler::TaskId timeout = 0;
    };
    // One layout, waiting for room or under way, and the requests it answers.
    struct Job
    {
        MCPHandler::ReadingQuestion question;
        std::shared_ptr<const MCPHandler::Reading> reading; // once under way
        std::size_t expected = 0;
        bool started = false;
        std::vector<Waiter> waiters;
    };
    // A laid-out text, shared while some answer still holds it.
    struct Done
    {
        std::shared_ptr<const MCPHandler::Reading> reading;
        std::weak_ptr<const std::string> text;
        bool isError = false;
    };

    MCPReadingAnswers(PushTarget &cards, Read read);
    void wait(Job &job, const std::optional<AnyCodable> &id, MCPHandler::AnswerReply reply);
    // Starts the first waiting layout that fits, when none is under way.
    void startNext();
    void start(const std::shared_ptr<Job> &job);
    void finished(const std::shared_ptr<Job> &job, const ResponseBody::Shared &text, bool isError);
    void timedOut(std::uint64_t waiter);
    void cancelTimeouts(Job &job);
    // Forgets the texts that are gone.
    void prune();
    static MCPHandler::Answer answerOf(const std::optional<AnyCodable> &id, const ResponseBody::Shared &text,
                                       bool isError);

    PushTarget &m_cards;
    Read m_read;
    MCPHandler::Runner m_runner;
    std::shared_ptr<AnswerBudget> m_budget;
    Scheduler *m_scheduler = nullptr;
    std::chrono::milliseconds m_roomWait { 0 };
    std::deque<std::shared_ptr<Job>> m_jobs; // in the order asked
    bool m_running = false;
    bool m_closed = false;
    std::vector<Done> m_done;
    std::uint64_t m_nextWaiter = 1;
    // Set while a look for room is queued: a burst of texts let go queues one.
    std::shared_ptr<std::atomic<bool>> m_roomQueued = std::make_shared<std::atomic<bool>>(false);
};

} // namespace quillpane
