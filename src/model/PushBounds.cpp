#include "model/PushBounds.h"

#include "model/records/AnyCodable.h"
#include "model/records/PushData.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quillpane::pushbounds {

namespace {

// Where an overlong `text` is cut so that, with kCutMark after it, it fits its limit: never
// inside a character's UTF-8 sequence.
std::size_t cutPoint(std::string_view text)
{
    std::size_t end = std::min(textLimit(text) - kCutMark.size(), text.size());
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

std::string cutCopy(std::string_view text)
{
    std::string out(text.substr(0, cutPoint(text)));
    out += kCutMark;
    return out;
}

// Which arrays report to `entriesCut` that they lost elements: the value itself, and for an
// object value its members too (the rows of a list, the markers of a map), never deeper ones.
enum class Report { none, self, selfAndMembers };

// The value as the bounds keep it, or nothing when it is within them. `budget` is what is
// left of kMaxValueElements; an array's own elements are counted before those nested in them.
std::optional<AnyCodable> boundedOrNothing(const AnyCodable &value, std::size_t &budget, bool *entriesCut,
                                           Report report)
{
    switch (value.kind()) {
    case AnyCodable::Kind::String:
        if (!isOverLimit(*value.string()))
            return std::nullopt;
        return AnyCodable(cutCopy(*value.string()));
    case AnyCodable::Kind::Array: {
        // Each element is counted as it is reached, before those nested in it: the order in
        // which a reader of the text meets them.
        const AnyCodable::Array &elements = *value.array();
        std::optional<AnyCodable::Array> out;
        const auto copyFirst = [&](std::size_t count) {
            out.emplace(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(count));
        };
        std::size_t i = 0;
        for (; i < elements.size() && i < kMaxElements && budget > 0; ++i) {
            --budget;
            if (auto element = boundedOrNothing(elements[i], budget, nullptr, Report::none)) {
                if (!out)
                    copyFirst(i);
                out->push_back(std::move(*element));
            } else if (out) {
                out->push_back(elements[i]);
            }
        }
        if (i < elements.size()) {
            if (!out)
                copyFirst(i);
            if (entriesCut && report != Report::none)
                *entriesCut = true;
        }
        if (!out)
            return std::nullopt;
        return AnyCodable(std::move(*out));
    }
    case AnyCodable::Kind::Object: {
        const AnyCodable::Object &members = *value.object();
        std::optional<AnyCodable::Object> out;
        for (const auto &[key, member] : members) {
            auto kept = boundedOrNothing(member, budget, entriesCut,
                                         report == Report::selfAndMembers ? Report::self : Report::none);
            const bool dropKey = key.size() > kMaxTextBytes;
            if ((kept || dropKey) && !out)
                out.emplace(members);
            if (dropKey)
                out->erase(key);
            else if (kept)
                (*out)[key] = std::move(*kept);
        }
        if (!out)
            return std::nullopt;
        return AnyCodable(std::move(*out));
    }
    default:
        return std::nullopt;
    }
}

bool valueIsWithin(const AnyCodable &value, std::size_t &budget)
{
    switch (value.kind()) {
    case AnyCodable::Kind::String:
        return !isOverLimit(*value.string());
    case AnyCodable::Kind::Array: {
        const AnyCodable::Array &elements = *value.array();
        if (elements.size() > kMaxElements)
            return false;
        return std::all_of(elements.begin(), elements.end(), [&budget](const AnyCodable &element) {
            if (budget == 0)
                return false;
            --budget;
            return valueIsWithin(element, budget);
        });
    }
    case AnyCodable::Kind::Object:
        return std::all_of(value.object()->begin(), value.object()->end(), [&budget](const auto &member) {
            return member.first.size() <= kMaxTextBytes && valueIsWithin(member.second, budget);
        });
    default:
        return true;
    }
}

bool textIsWithin(const std::optional<std::string> &text)
{
    return !text || !isOverLimit(*text);
}

void cutOptional(std::optional<std::string> &text)
{
    if (text)
        cutText(*text);
}

template<typename List> void keepFirst(std::optional<List> &list, std::size_t count)
{
    if (list && list->size() > count)
        list->resize(count);
}

// The texts of an item that are not its value.
template<typename Item> auto itemTexts(Item &item)
{
    return std::array { &item.id,        &item.title,      &item.subtitle,          &item.icon,
                        &item.emoji,     &item.color,      &item.iconColor,         &item.menuBarBackground,
                        &item.menuBarText, &item.menuBarIcon, &item.rightLabel,     &item.format,
                        &item.level,     &item.displayMode, &item.sparklineColor,   &item.image };
}

// The push's own texts that are not inside its items or notification.
template<typename Push> auto pushTexts(Push &push)
{
    return std::array { &push.workspace_id, &push.title, &push.type, &push.format, &push.menuBarBackground };
}

bool itemIsWithin(const PushItem &item, std::size_t &actionsLeft)
{
    const std::size_t actions = item.actions ? item.actions->size() : 0;
    if (actions > std::min(CardAction::kMaxPerList, actionsLeft))
        return false;
    actionsLeft -= actions;
    std::size_t budget = kMaxValueElements;
    const auto texts = itemTexts(item);
    return !isOverLimit(item.type) &&
        std::all_of(texts.begin(), texts.end(), [](const auto *text) { return textIsWithin(*text); }) &&
        (!item.sparkline || item.sparkline->size() <= kMaxElements) &&
        (!item.rules || item.rules->size() <= kMaxElements) && valueIsWithin(item.value, budget);
}

void applyToItem(PushItem &item, std::size_t &actionsLeft)
{
    keepFirst(item.actions, std::min(CardAction::kMaxPerList, actionsLeft));
    actionsLeft -= item.actions ? item.actions->size() : 0;
    cutText(item.type);
    for (auto *text : itemTexts(item))
        cutOptional(*text);
    keepFirst(item.sparkline, kMaxElements);
    keepFirst(item.rules, kMaxElements);
    item.value = bounded(item.value, &item.valueCut);
}

} // namespace

std::size_t textLimit(std::string_view text)
{
    return text.starts_with("data:") ? kMaxPictureBytes : kMaxTextBytes;
}

bool cutText(std::string &text)
{
    if (!isOverLimit(text))
        return false;
    text.resize(cutPoint(text));
    text += kCutMark;
    text.shrink_to_fit();
    return true;
}

AnyCodable bounded(const AnyCodable &value, bool *entriesCut)
{
    std::size_t budget = kMaxValueElements;
    auto kept = boundedOrNothing(value, budget, entriesCut, Report::selfAndMembers);
    return kept ? std::move(*kept) : value;
}

bool isWithin(const PushData &push)
{
    if (push.actions && push.actions->size() > CardAction::kMaxPerList)
        return false;
    if (push.items && push.items->size() > kMaxItems)
        return false;
    std::size_t budget = kMaxValueElements;
    if (push.value && !valueIsWithin(*push.value, budget))
        return false;
    for (const auto *text : pushTexts(push))
        if (!textIsWithin(*text))
            return false;
    if (push.notification) {
        const PushNotification &n = *push.notification;
        if (isOverLimit(n.title) || isOverLimit(n.body) || !textIsWithin(n.subtitle) || !textIsWithin(n.openURL))
            return false;
    }
    std::size_t actionsLeft = push.actionBudgetForItems();
    if (push.items)
        for (const PushItem &item : *push.items)
            if (!itemIsWithin(item, actionsLeft))
                return false;
    return true;
}

void apply(PushData &push)
{
    if (isWithin(push))
        return;
    keepFirst(push.actions, CardAction::kMaxPerList);
    keepFirst(push.items, kMaxItems);
    if (push.value)
        push.value = bounded(*push.value, &push.valueCut);
    for (auto *text : pushTexts(push))
        cutOptional(*text);
    if (push.notification) {
        PushNotification &n = *push.notification;
        cutText(n.title);
        cutText(n.body);
        cutOptional(n.subtitle);
        cutOptional(n.openURL);
    }
    // The card's own actions first; its items share what is left, in order.
    std::size_t actionsLeft = push.actionBudgetForItems();
    if (push.items)
        for (PushItem &item : *push.items)
            applyToItem(item, actionsLeft);
}

} // namespace quillpane::pushbounds
