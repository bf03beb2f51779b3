/*
 * Turns the picker's state into plain values that the sheet and its row delegate paint. make picks
 * the body and the result line, while rowView, selectAllSymbol and actionButton are also called on
 * their own for one row or one tab. Nothing here touches widgets, so each result can be compared
 * with == in tests.
 */
#include "ui/cloud/CardSyncPickerViewModel.h"

namespace quillpane {

SystemColor CardSyncPickerViewModel::statusColor(CardSyncStatus status)
{
    switch (status) {
    case CardSyncStatus::newCard:
        return SystemColor::green;
    case CardSyncStatus::modified:
        return SystemColor::orange;
    case CardSyncStatus::synced:
        return SystemColor::gray;
    }
    // Reached only for a status value outside the three cases, which is then coloured like a
    // synced card.
    return SystemColor::gray;
}

SyncRowView CardSyncPickerViewModel::rowView(const SyncableCard &row)
{
    SyncRowView view;
    view.name = row.name;
    view.check = row.isSelected ? SyncSymbol { "checkmark.square.fill", SystemColor::blue }
                                : SyncSymbol { "square", SystemColor::secondary };
    view.badge = std::string(badgeText(row.status));
    view.badgeColor = statusColor(row.status);
    return view;
}

SyncSymbol CardSyncPickerViewModel::selectAllSymbol(const std::vector<SyncableCard> &rows)
{
    const std::size_t selected = selectedCount(rows);
    // Every one of no rows is selected.
    if (selected == rows.size())
        return { "checkmark.square.fill", SystemColor::blue };
    // Some but not all rows are selected: with 2 of 5 ticked, the box shows the minus symbol.
    if (selected > 0)
        return { "minus.square.fill", SystemColor::blue };
    return { "square", SystemColor::secondary };
}

SyncActionButtonView CardSyncPickerViewModel::actionButton(const CardSyncPicker &picker, CardSyncPicker::Tab tab)
{
    const bool push = tab == CardSyncPicker::Tab::push;
    const std::size_t count = selectedCount(picker.rows(tab));
    SyncActionButtonView button;
    button.title = actionButtonTitle(push, count);
    // Busy follows only this tab's own operation, so a running pull shows no indicator on the push
    // button.
    button.busy = push ? picker.isPushing() : picker.isPulling();
    button.symbol = push ? "arrow.up.circle" : "arrow.down.circle";
    // Either running operation disables the button on both tabs, and so does a tab with no
    // selected rows.
    button.enabled = !picker.isPushing() && !picker.isPulling() && count > 0;
    button.prominent = push;
    return button;
}

CardSyncPickerViewModel CardSyncPickerViewModel::make(const CardSyncPicker &picker)
{
    CardSyncPickerViewModel m;
    // Loading is checked first, so an error message present during a load is not shown until
    // loading ends.
    if (picker.isLoading()) {
        m.body = Body::loading;
    } else if (picker.errorMessage()) {
        m.body = Body::error;
        m.errorText = *picker.errorMessage();
    } else {
        m.body = Body::main;
    }
    m.selectAll = selectAllSymbol(picker.rows(picker.selectedTab()));
    m.button = actionButton(picker, picker.selectedTab());
    if (picker.syncMessage()) {
        // A message without a success value counts as a failure and gets the orange warning
        // symbol.
        m.resultSymbol = picker.syncSuccess().value_or(false)
                             ? SyncSymbol { "checkmark.circle.fill", SystemColor::green }
                             : SyncSymbol { "exclamationmark.triangle.fill", SystemColor::orange };
        m.resultText = *picker.syncMessage();
    }
    return m;
}

} // namespace quillpane
