#include "push/PushBodyDecoder.h"

#include "platform/HandOff.h"
#include "platform/RunLater.h"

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
    return bytes > kInPlaceBytes && m_runner && bytes <= kMaxDecodingBytes - m_decodingBytes;
}

void PushBodyDecoder::run(std::size_t bytes, Decode decode)
{
    m_decodingBytes += bytes;
    m_runner([this, bytes, decode = std::move(decode)] {
        std::function<void()> then = decode();
        runLater(&m_context, [this, bytes, then = std::move(then)] {
            m_decodingBytes -= bytes;
            if (then)
                then();
        });
    });
}

} // namespace quillpane
