#pragma once

// A pipe for the built program's standard output that the test reads only when it says so: to
// hold the program up on its next line, and to let it go on.

#include <QProcess>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace quillpane::test {

class OutputPipe
{
public:
    OutputPipe()
    {
        m_ok = ::pipe2(m_ends, O_CLOEXEC) == 0 && ::fcntl(m_ends[0], F_SETFL, O_NONBLOCK) == 0;
    }
    ~OutputPipe()
    {
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }
    OutputPipe(const OutputPipe &) = delete;
    OutputPipe &operator=(const OutputPipe &) = delete;

    bool ok() const { return m_ok; }
    // The program `process` starts writes its standard output here.
    void attach(QProcess &process) const
    {
        const int end = m_ends[1];
        process.setChildProcessModifier([end] { ::dup2(end, STDOUT_FILENO); });
    }
    // Until a write would wait. Through a description of its own, so the program's stays
    // blocking: its next line waits.
    void fill() const
    {
        const int filler = ::open(("/proc/self/fd/" + std::to_string(m_ends[1])).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string block(4096, 'x');
        while (filler >= 0 && ::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
    }
    // What is in it: the program's lines go in again.
    void drain() const
    {
        char bytes[4096];
        while (::read(m_ends[0], bytes, sizeof bytes) > 0) {
        }
    }

private:
    int m_ends[2] = { -1, -1 };
    bool m_ok = false;
};

} // namespace quillpane::test
