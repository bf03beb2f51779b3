#pragma once

// A symbol in a colour and a line of secondary text beside it, as wide as its content.

#include "ui/style/CardColors.h"

#include <QWidget>

#include <string>

namespace quillpane {

class ToneLabel;

class InfoRow : public QWidget
{
    Q_OBJECT

public:
    InfoRow(std::string symbol, AdaptiveColor color, const QString &text, QWidget *parent = nullptr);

    ToneLabel *textLabel() const { return m_text; }

private:
    ToneLabel *m_text;
};

} // namespace quillpane
