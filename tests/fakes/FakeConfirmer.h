#pragma once

#include "ui/widgets/Confirmer.h"

#include <functional>
#include <optional>
#include <vector>

namespace quillpane {

// Holds each question until the test answers it.
class FakeConfirmer : public Confirmer
{
public:
    void ask(const Confirmation &confirmation, QWidget *, std::function<void(bool accepted)> done) override
    {
        asked.push_back(confirmation);
        m_pending = std::move(done);
    }

    bool isAsking() const { return bool(m_pending); }
    // Answers the open question; false when none is open.
    bool answer(bool accepted)
    {
        if (!m_pending)
            return false;
        auto done = std::move(m_pending);
        m_pending = nullptr;
        done(accepted);
        return true;
    }

    std::vector<Confirmation> asked;

private:
    std::function<void(bool)> m_pending;
};

} // namespace quillpane
