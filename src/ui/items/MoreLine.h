#pragma once

// The line under a cut list that counts what it leaves out: "+4 more", at the trailing edge.

#include <QLabel>

#include <string>

namespace quillpane {

// "+" `hidden` " more".
std::string moreText(long long hidden);

class MoreLine : public QLabel
{
    Q_OBJECT
public:
    explicit MoreLine(QWidget *parent = nullptr);
    void setHidden(long long hidden);
};

} // namespace quillpane
