#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"

/// Receives the one-line messages the Android plug-in sends into the game ("name;argument") and
/// hands each to the handler registered under its name, a limited number of times. The plug-in's texts
/// wait in NativeCall's inbox (posted from Java threads) and are delivered here on the main thread, at
/// the start of a frame's updates.
class PlatformMessage : public engine::Component {
public:
    std::map<std::string, std::function<void(std::string)>> msgHandleList;
    std::map<std::string, int> msgHandleTimes;

    /// Registers `msgHandle` for `msgTimes` deliveries (0 or less: one), replacing an earlier one.
    void RegPlatformMsg(const std::string& msgID, std::function<void(std::string)> msgHandle, int msgTimes);
    /// Delivers one message; messages without ";" or without a handler are dropped.
    void CallBackHandle(const std::string& back);

    /// Delivers every text the plug-in sent since the last frame, oldest first.
    void Update() override;
    /// Before the other updates, so a message's effect is seen within the same frame.
    int ExecutionOrder() const override { return -100; }
};
