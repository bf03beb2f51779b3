#pragma once

#include "ui/config/CardEditorState.h"
#include "ui/config/CardTypeTile.h"

namespace quillpane {

// The tile of one pull source: "Remote API", "File Watch" or "Script", sideways.
class PullSourceButton : public CardTypeTile
{
    Q_OBJECT

public:
    explicit PullSourceButton(PullSourceType source, QWidget *parent = nullptr);
    PullSourceType source() const { return m_source; }

private:
    PullSourceType m_source;
};

} // namespace quillpane
