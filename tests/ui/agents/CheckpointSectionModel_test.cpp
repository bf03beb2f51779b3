/*
 * Tests checkpointSectionModel, which maps a checkpoint list, a creating flag, a date formatter
 * and an optional failure message to what the checkpoint section shows. It also covers the
 * formatter's dates in other zones and locales, and the text of the clear-all confirmation. Inputs
 * are built by hand, so no git repository or widget is involved.
 */
#include "ui/agents/CheckpointSectionModel.h"

#include "ui/agents/AgentDateFormatter.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

// The id is a ref path ending in n and the hash is "abc" plus n, so each checkpoint is distinct
// and rows can be matched to inputs by id.
Checkpoint checkpoint(int n, sys_seconds date)
{
    return { "refs/Quillpane-snapshots/app/" + std::to_string(n), date, "abc" + std::to_string(n), "app" };
}

TEST(CheckpointSectionModelTest, RowsButtonsAndMenu)
{
    const AgentDateFormatter dates("en_US", "UTC");
    // Tuesday 3 December 2024, 16:05 UTC.
    const sys_seconds tuesday = sys_days(year(2024) / December / 3) + hours(16) + minutes(5);

    // With no checkpoints and nothing being created, the section shows only the create button and
    // the empty text.
    CheckpointSectionModel empty = checkpointSectionModel({}, false, dates);
    EXPECT_TRUE(empty.showsCreateButton);
    EXPECT_FALSE(empty.showsProgress);
    EXPECT_FALSE(empty.showsMenu);
    EXPECT_TRUE(empty.showsEmptyText);
    EXPECT_TRUE(empty.rows.empty());

    std::vector<Checkpoint> seven;
    // Each checkpoint is an hour older than the last, so index 0 is the newest at 4:05PM and index
    // 4 is at 12:05PM.
    for (int i = 0; i < 7; ++i)
        seven.push_back(checkpoint(i, tuesday - hours(i)));
    const CheckpointSectionModel full = checkpointSectionModel(seven, false, dates);
    EXPECT_TRUE(full.showsMenu);
    EXPECT_FALSE(full.showsEmptyText);
    // Only the first five of seven become rows, in input order. The menu, hidden for an empty
    // list, shows here.
    ASSERT_EQ(full.rows.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(full.rows[i].id, seven[i].id);
    EXPECT_EQ(full.rows[0], (CheckpointRowModel { seven[0].id, "Tue 3 Dec 4:05PM", "abc0" }));
    EXPECT_EQ(full.rows[4].dateText, "Tue 3 Dec 12:05PM");

    // While a checkpoint is being taken the indicator replaces the button.
    const CheckpointSectionModel creating = checkpointSectionModel(seven, true, dates);
    EXPECT_TRUE(creating.showsProgress);
    EXPECT_FALSE(creating.showsCreateButton);
    // The creating flag changes the button and the indicator but leaves the rows as they were.
    EXPECT_EQ(creating.rows, full.rows);
}

TEST(CheckpointSectionModelTest, AFailureIsShownInGitsWordsWithinBounds)
{
    const AgentDateFormatter dates("en_US", "UTC");
    // Nine newline-ended lines, to check the cap of eight lines followed by an ellipsis.
    std::string nine;
    for (int i = 1; i <= 9; ++i)
        nine += "line " + std::to_string(i) + "\n";
    // The 1000-x case keeps 589 x's after the 11-character "Git error: " prefix, so 600 characters
    // come before the ellipsis. The last case also stops at 600 characters: it keeps one é after
    // 599 x's rather than splitting the two bytes of the second.
    const struct
    {
        std::optional<std::string> failure;
        std::string shown;
    } cases[] = {
        { std::nullopt, "" },
        { "Git error: fatal: not a git repository", "Git error: fatal: not a git repository" },
        // Blank lines and the spaces around lines go; the lines stay.
        { "Git error: Author identity unknown\n\n*** Please tell me who you are.\n\n  git config user.email\n",
          "Git error: Author identity unknown\n*** Please tell me who you are.\ngit config user.email" },
        { nine, "line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\u2026" },
        { "Git error: " + std::string(1000, 'x'), "Git error: " + std::string(589, 'x') + "\u2026" },
        // Cut between characters, never inside one.
        { std::string(599, 'x') + "\u00e9\u00e9", std::string(599, 'x') + "\u00e9\u2026" },
    };
    for (const auto &c : cases) {
        // The failure is the optional fourth argument. With no checkpoints, only failureText
        // varies between cases.
        const CheckpointSectionModel model = checkpointSectionModel({}, false, dates, c.failure);
        EXPECT_EQ(model.failureText, c.shown);
    }
}

TEST(CheckpointSectionModelTest, DatesFollowTheZone)
{
    const sys_seconds tuesday = sys_days(year(2024) / December / 3) + hours(16) + minutes(5);
    // 16:05 UTC falls at 11:05 in New York on that date, five hours behind.
    EXPECT_EQ(AgentDateFormatter("en_US", "America/New_York").checkpointDate(tuesday), "Tue 3 Dec 11:05AM");
    // The locale changes the day and month names, but this expectation keeps the 12-hour time with
    // AM/PM.
    EXPECT_EQ(AgentDateFormatter("de_DE", "UTC").checkpointDate(tuesday), "Di. 3 Dez. 4:05PM");
}

TEST(CheckpointSectionModelTest, ClearMessageNamesTheProjectAsGiven)
{
    // The project name goes in verbatim, markup included. The view test checks that it is then
    // shown as plain text.
    EXPECT_EQ(clearCheckpointsMessage("app"), "This will delete all checkpoints for app. This cannot be undone.");
    EXPECT_EQ(clearCheckpointsMessage("<b>x</b>"),
              "This will delete all checkpoints for <b>x</b>. This cannot be undone.");
}

} // namespace
