#include "push/PushBodyDecoder.h"

#include "platform/HandOff.h"
#include "platform/RunLater.h"

#include <QPointer>

namespace quillpane {

PushBodyDecoder::PushBodyDecoder()
{
    m_pool.setMaxThreadCount(1);
    m_runner = [this](std::function<void()> work) { m_pool.start(handoff::handed(std::move(work))); };
}

PushBodyDecoder::~PushBodyDecoder()
{
    m_pool.clear();
    m_pool.waitForDone();
}

bool PushBodyDecoder::takes(std::size_t bytes) const
{
    return bytes > kInPlaceBytes && m_runner;
}

void PushBodyDecoder::run(QObject *context, Decode decode)
{
    // Back through the decoder's own context, which outlives the work; the caller's is
    // looked at only on its own thread.
    m_runner([this, context = QPointer<QObject>(context), decode = std::move(decode)]() mutable {
        std::function<void()> then = decode();
        runLater(&m_context, [context = std::move(context), then = std::move(then)] {
            if (context && then)
                then();
        });
    });
}

} // namespace quillpane
