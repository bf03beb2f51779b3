#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillpane {

struct CardData;

// Sends a pushed card's items on to its linked cloud card. The cloud client implements it and
// the card store is handed it; a store without one forwards nothing.
class CloudCardPusher
{
public:
    using Done = std::function<void(bool ok, const std::string &error)>;
    virtual ~CloudCardPusher() = default;
    virtual void pushCardData(const std::string &remoteCardId, const std::vector<CardData> &items,
                              std::int64_t columns, Done done) = 0;
};

} // namespace quillpane
