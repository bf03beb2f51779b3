#pragma once

// What the item views reach outside themselves with. The tile's owner fills it once and hands
// it down with the action services; a member left null is done without: pictures show their
// placeholder, links and copies do nothing, a confirmation reads as cancelled, timed changes
// (a copy's confirmation ending) stay until the next update, and the time read is the wall clock.

namespace quillpane {

class Clipboard;
class Clock;
class Confirmer;
class ImageLoader;
class Scheduler;
class SecondTicker;
class UrlOpener;

struct ItemViewServices
{
    ImageLoader *images = nullptr;
    UrlOpener *opener = nullptr;
    Confirmer *confirmer = nullptr;
    Clipboard *clipboard = nullptr;
    const Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
    // The one tick of every timer view; without it a timer shows the time it was last given.
    SecondTicker *ticker = nullptr;
};

} // namespace quillpane
