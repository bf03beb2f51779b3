#include "push/MCPReadingAnswers.h"

#include "push/AnswerBudget.h"
#include "push/PushTarget.h"

#include <algorithm>
#include <utility>

namespace quillpane {

std::shared_ptr<MCPReadingAnswers> MCPReadingAnswers::make(PushTarget &cards, Read read)
{
    std::shared_ptr<MCPReadingAnswers> answers(new MCPReadingAnswers(cards, std::move(read)));
    // Texts are let go on whichever thread sent them last; the look for room is queued here.
    answers->m_budget->setOnRoom([&cards, weak = std::weak_ptr(answers), queued = answers->m_roomQueued] {
        if (queued->exchange(true))
            return;
        cards.queue([weak, queued] {
            queued->store(false);
            if (const auto self = weak.lock()) {
                self->prune();
                self->startNext();
            }
        });
    });
    return answers;
}

MCPReadingAnswers::MCPReadingAnswers(PushTarget &cards, Read read)
    : m_cards(cards)
    , m_read(std::move(read))
    , m_budget(std::make_shared<AnswerBudget>())
{
}

MCPReadingAnswers::~MCPReadingAnswers()
{
    close();
    // The budget lives on with the texts still held, and calls no more.
    m_budget->setOnRoom({});
}

void MCPReadingAnswers::setRoomWait(Scheduler *scheduler, std::chrono::milliseconds wait)
{
    m_scheduler = scheduler;
    m_roomWait = wait;
}

void MCPReadingAnswers::close()
{
    m_closed = true;
    for (const auto &job : m_jobs)
        cancelTimeouts(*job);
    std::erase_if(m_jobs, [](const auto &job) { return !job->started; });
}

void MCPReadingAnswers::ask(const std::optional<AnyCodable> &id, MCPHandler::ReadingQuestion question,
                            MCPHandler::AnswerReply reply)
{
    if (m_closed)
        return;
    prune();
    MCPHandler::Reading reading = m_read(question);
    for (const Done &done : m_done) {
        if (!done.reading->sameAnswer(reading))
            continue;
        if (const auto text = done.text.lock())
            return reply(answerOf(id, text, done.isError));
    }
    // Laid out once for all who asked it.
    for (const auto &job : m_jobs) {
        if (job->started ? job->reading->sameAnswer(reading) : job->question == question)
            return wait(*job, id, std::move(reply));
    }
    auto job = std::make_shared<Job>();
    job->question = std::move(question);
    job->expected = reading.expectedBytes();
    job->reading = std::make_shared<const MCPHandler::Reading>(std::move(reading));
    m_jobs.push_back(job);
    wait(*job, id, std::move(reply));
    startNext();
    if (!job->started)
        job->reading.reset(); // what the cards hold is not kept while it waits
}

void MCPReadingAnswers::wait(Job &job, const std::optional<AnyCodable> &id, MCPHandler::AnswerReply reply)
{
    Waiter waiter { m_nextWaiter++, id, std::move(reply), 0 };
    // Only the wait for room is bounded here; a layout under way answers soon.
    if (!job.started && m_scheduler) {
        waiter.timeout = m_scheduler->schedule(m_roomWait, [weak = weak_from_this(), number = waiter.number] {
            if (const auto self = weak.lock())
                self->timedOut(number);
        });
    }
    job.waiters.push_back(std::move(waiter));
}

void MCPReadingAnswers::startNext()
{
    if (m_running || m_closed || !m_runner)
        return;
    // In the order asked, but one that fits in the room left goes ahead of one that does not.
    for (const auto &job : m_jobs) {
        if (m_budget->tryTake(job->expected))
            return start(job);
    }
}

void MCPReadingAnswers::start(const std::shared_ptr<Job> &job)
{
    if (!job->reading)
        job->reading =
            std::make_shared<const MCPHandler::Reading>(m_read(job->question)); // as the cards are now
    job->started = true;
    m_running = true;
    cancelTimeouts(*job);
    // The layout refers to the card store's queue and to the budget, never to this, which may
    // be gone when it ends; the requests it answers go with it and are answered all the same.
    m_runner([&cards = m_cards, budget = m_budget, job, weak = weak_from_this()]() mutable {
        MCPHandler::QuotedToolText laidOut = MCPHandler::quotedToolText(job->reading->result());
        ResponseBody::Shared text = budget->hold(std::move(laidOut.quoted), job->expected);
        cards.queue([job = std::move(job), text = std::move(text), isError = laidOut.isError, weak] {
            for (Waiter &waiter : std::exchange(job->waiters, {}))
                waiter.reply(answerOf(waiter.id, text, isError));
            if (const auto self = weak.lock())
                self->finished(job, text, isError);
        });
    });
}

void MCPReadingAnswers::finished(const std::shared_ptr<Job> &job, const ResponseBody::Shared &text,
                                 bool isError)
{
    m_running = false;
    std::erase(m_jobs, job);
    m_done.push_back(Done { job->reading, text, isError });
    startNext();
}

void MCPReadingAnswers::timedOut(std::uint64_t number)
{
    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
        Job &job = **it;
        const auto found = std::find_if(job.waiters.begin(), job.waiters.end(),
                                        [number](const Waiter &waiter) { return waiter.number == number; });
        if (found == job.waiters.end())
            continue;
        Waiter waiter = std::move(*found);
        job.waiters.erase(found);
        if (job.waiters.empty() && !job.started)
            m_jobs.erase(it);
        waiter.reply(MCPHandler::Answer { ResponseBody(MCPHandler::busyText(waiter.id)), true });
        return;
    }
}

void MCPReadingAnswers::cancelTimeouts(Job &job)
{
    for (Waiter &waiter : job.waiters) {
        if (m_scheduler && waiter.timeout)
            m_scheduler->cancel(std::exchange(waiter.timeout, 0));
    }
}

void MCPReadingAnswers::prune()
{
    std::erase_if(m_done, [](const Done &done) { return done.text.expired(); });
}

MCPHandler::Answer MCPReadingAnswers::answerOf(const std::optional<AnyCodable> &id,
                                               const ResponseBody::Shared &text, bool isError)
{
    return MCPHandler::Answer { MCPHandler::toolResultAround(text, isError, id) };
}

} // namespace quillpane
