#pragma once

// What the card sync sheet shows, worked out without widgets: which body, the rows with their
// check boxes and badges, the select-all symbol, the action buttons and the result line.

#include "cloud/CardSyncPicker.h"
#include "ui/style/CardColors.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct SyncSymbol
{
    std::string name;
    SystemColor color = SystemColor::secondary;
    bool operator==(const SyncSymbol &) const = default;
};

struct SyncRowView
{
    std::string name; // plain text, one line
    SyncSymbol check;
    std::string badge;
    SystemColor badgeColor = SystemColor::gray;
    bool operator==(const SyncRowView &) const = default;
};

struct SyncActionButtonView
{
    std::string title; // "Push 3 Cards"
    bool busy = false; // a progress indicator instead of the symbol
    std::string symbol; // "arrow.up.circle" or "arrow.down.circle"
    bool enabled = false;
    bool prominent = false;
    bool operator==(const SyncActionButtonView &) const = default;
};

struct CardSyncPickerViewModel
{
    enum class Body { loading, error, main };

    Body body = Body::loading;
    std::string errorText;
    SyncSymbol selectAll;
    SyncActionButtonView button;
    // The result line, while there is a message.
    std::optional<SyncSymbol> resultSymbol;
    std::string resultText;

    static CardSyncPickerViewModel make(const CardSyncPicker &picker);
    // The rows of one list; built row by row as the list view asks.
    static SyncRowView rowView(const SyncableCard &row);
    static SyncSymbol selectAllSymbol(const std::vector<SyncableCard> &rows);
    static SyncActionButtonView actionButton(const CardSyncPicker &picker, CardSyncPicker::Tab tab);
    static SystemColor statusColor(CardSyncStatus status);
};

} // namespace quillpane
