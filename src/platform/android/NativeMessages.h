#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

/// The texts the plug-in sends into the game ("name;argument"), waiting for the main thread. The plug-in
/// posts from any Java thread; the game takes them between frames and hands them to `PlatformMessage`.
/// The texts come from outside the game, so their size and number are bounded: what does not fit is
/// dropped and counted, and the main thread reports the count (a Java thread may not log).
class NativeMessages {
public:
    /// Longest text kept, in bytes of UTF-8.
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    /// Most texts waiting at once (the game takes them every frame, so only a flood reaches this).
    static constexpr std::size_t kMaxPending = 1024;

    /// Queues one text; any thread. False (and counted) when the text is too long or the queue is full.
    bool Post(std::string text);
    /// Counts a text refused before it was read (too long to copy).
    void Drop();
    /// Every waiting text, oldest first, leaving the queue empty.
    std::vector<std::string> TakeAll();
    /// How many texts were dropped since the last call.
    int TakeDropped();

private:
    std::mutex mutex_;
    std::deque<std::string> pending_;
    int dropped_ = 0;
};
