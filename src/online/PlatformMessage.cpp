/*
 * Drains the native inbox once per update and passes each text to CallBackHandle, which finds the
 * handler by name. The two maps share their keys: registering fills both, and the last delivery
 * erases both.
 */
#include "online/PlatformMessage.h"

#include "engine/core/Log.h"
#include "platform/android/NativeCall.h"

void PlatformMessage::RegPlatformMsg(const std::string& msgID, std::function<void(std::string)> msgHandle,
                                     int msgTimes) {
    msgHandleList.erase(msgID);
    msgHandleTimes.erase(msgID);
    msgHandleList[msgID] = std::move(msgHandle);
    msgHandleTimes[msgID] = msgTimes;
}

void PlatformMessage::CallBackHandle(const std::string& back) {
    size_t split = back.find(';');
    if (split == std::string::npos) return;
    // Only the first semicolon splits, so "a;b;c" gives the name "a" and the argument "b;c".
    std::string name = back.substr(0, split);
    std::string argument = back.substr(split + 1);
    auto it = msgHandleList.find(name);
    if (it == msgHandleList.end()) return;
    // Copy: the handler may register again under its own name.
    auto handler = it->second;
    if (handler) handler(argument);
    auto times = msgHandleTimes.find(name);
    if (times == msgHandleTimes.end()) return;
    times->second -= 1;
    // A count of 2 lasts two deliveries (1, then 0); a count of 0 drops to -1 and ends after one.
    if (times->second <= 0) {
        msgHandleList.erase(name);
        msgHandleTimes.erase(name);
    }
}

void PlatformMessage::Update() {
    NativeMessages& inbox = NativeCall::Instance().Messages();
    if (int dropped = inbox.TakeDropped()) {
        engine::Log("PlatformMessage: dropped " + std::to_string(dropped) + " native messages (too long or too many)");
    }
    for (const std::string& message : inbox.TakeAll()) CallBackHandle(message);
}
