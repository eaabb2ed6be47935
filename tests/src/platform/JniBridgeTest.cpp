/*
 * Runs NativeCall's operations through JniBridge into a live JVM, and brings messages from Java
 * back into the game. An operation on the NativeCall singleton goes to whichever bridge is
 * installed, which calls a static Java method; the Java test class keeps one tab-separated record
 * per call, and testjvm::TakeCalls drains these for comparison. The other way, text sent from a
 * Java thread waits in an inbox until a frame runs on the main thread. The JVM, its records and
 * the singleton outlive a single test, so the fixtures install a bridge and clear old output and
 * records before each test body.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestJvm.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/GlobalHandle.h"
#include "online/PlatformMessage.h"
#include "platform/android/JniBridge.h"
#include "platform/android/NativeCall.h"
#include "support/FreshContext.h"
#include "support/GameFixture.h"

namespace {

const std::string kActivity = "Landroid/app/Activity;";
const std::string kString = "Ljava/lang/String;";

/// Log lines of the test, the JVM's own output checked clean at the end (no JNI check warnings).
class LogAndJvmCheck {
public:
    // Besides listening to the log, this drains what an earlier test left in the JVM's output and
    // records and clears the method set to fail, since all three live as long as the JVM does.
    LogAndJvmCheck() {
        engine::SetLogToStderr(false);
        // The sink holds this object's address, so the object must stay where it is until the
        // destructor removes the sink.
        sink_ = engine::AddLogSink([this](std::string_view t) { lines.emplace_back(t); });
        testjvm::TakeOutput();
        testjvm::TakeCalls();
        testjvm::SetFailing("");
    }
    ~LogAndJvmCheck() {
        // Goes first, so no log line can reach an object that is being destroyed.
        engine::RemoveLogSink(sink_);
        // The first complaint says enough (a repeated one can run to thousands of lines).
        EXPECT_EQ(testjvm::TakeOutput().substr(0, 1000), "") << "the JVM complained";
    }
    // Counts lines that contain the part, not occurrences: a line holding it twice adds one.
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    int sink_ = 0;
};

// The order of members matters. The log check is built before the constructor body installs the
// bridge, so complaints from installing are caught, and it is destroyed before the fresh context
// it was built on.
class JniBridgeTest : public ::testing::Test {
protected:
    JniBridgeTest() {
        EXPECT_NE(testjvm::Vm(), nullptr) << "no JVM";
        bridge = &JniBridge::Install(testjvm::Vm());
    }
    /// A bridge over other class names, installed in place of the default one.
    JniBridge& InstallWith(JniNames names) {
        // The new bridge gets the inbox NativeCall already shares, so messages keep arriving at
        // the same place after the swap.
        auto b = std::make_unique<JniBridge>(testjvm::Vm(), NativeCall::Instance().SharedMessages(), names);
        // Taken before the move, after which NativeCall owns the bridge and this class only
        // borrows it. The borrowed pointer is good until another bridge is set.
        bridge = b.get();
        NativeCall::Instance().SetBridge(std::move(b));
        return *bridge;
    }

    testsupport::FreshContext fresh;
    LogAndJvmCheck check;
    JniBridge* bridge = nullptr;
};

// Builds the line the Java test class writes for a call: method, descriptor, the activity, then
// each text, parted by tabs. Record("PhoneVibration", one, {"1"}) ends in "\tactivity\t1"; with no
// texts the line ends at "activity".
std::string Record(const std::string& method, const std::string& descriptor, std::vector<std::string> texts) {
    std::string line = method + "\t" + descriptor + "\tactivity";
    for (const auto& t : texts) line += "\t" + t;
    return line;
}

TEST_F(JniBridgeTest, EveryOperationCallsItsMethodByExactSignatureWithTheActivityFirst) {
    NativeCall& n = NativeCall::Instance();
    // Spelled out, this is (Landroid/app/Activity;Ljava/lang/String;)Ljava/lang/String; and JNI
    // finds a method only if every character of it matches.
    const std::string one = "(" + kActivity + kString + ")" + kString;
    const std::string none = "(" + kActivity + ")" + kString;
    struct Case {
        std::function<std::string()> call;
        std::string record;
        std::string answer;
    };
    // The comma operator lets a case set the language before its call, or give "void" as the
    // answer of an operation that returns nothing. Expected texts show what NativeCall does on the
    // way: zh-CN becomes "cn" while en-US and zh-TW both become "en", and an event's name and
    // value are joined by a comma that stays when the value is empty. The literal with the bad
    // byte is split in two because "\xffb" would be read as one longer hex escape.
    const std::vector<Case> cases = {
        {[&] { return n.RegPlayOpenADinfo("YES"); }, Record("RegPlayOpenADinfo", one, {"YES"}),
         "RegPlayOpenADinfo answered"},
        {[&] { return n.CopyToClipboard("copied"), std::string("void"); },
         Record("CopyToClipboard", "(" + kActivity + kString + ")V", {"copied"}), "void"},
        {[&] { return engine::Device::SetLanguageOverride("en-US"), n.NativeToRate(); },
         Record("ToRateApp", one, {"en"}), "ToRateApp answered"},
        {[&] { return engine::Device::SetLanguageOverride("zh-CN"), n.NativeToRate(); },
         Record("ToRateApp", one, {"cn"}), "ToRateApp answered"},
        {[&] { return engine::Device::SetLanguageOverride("zh-TW"), n.NativeToRate(); },
         Record("ToRateApp", one, {"en"}), "ToRateApp answered"},
        {[&] { return n.NativeGetCounrty(); }, Record("GetCountry", none, {}), "GetCountry answered"},
        {[&] { return n.ReadTxtInSystem("中文 😀"); }, Record("ReadTxtInSystem", one, {"中文 😀"}),
         "ReadTxtInSystem answered: 中文 😀"},
        {[&] {
             return n.ReadTxtInSystem(
                 "a\xff"
                 "b");
         },
         Record("ReadTxtInSystem", one, {"a\uFFFDb"}), "ReadTxtInSystem answered: a\uFFFDb"},
        {[&] { return n.StopTxtRead(); }, Record("StopTxtRead", none, {}), "StopTxtRead answered"},
        {[&] { return n.RegUMuserID("u42"); }, Record("RegUMuserID", one, {"u42"}), "RegUMuserID answered"},
        {[&] { return n.PlayEventInfo("ShowFullAD", "0"); }, Record("PlayEventInfo", one, {"ShowFullAD,0"}),
         "PlayEventInfo answered"},
        {[&] { return n.PlayEventInfo("ToGetShowAD", ""); }, Record("PlayEventInfo", one, {"ToGetShowAD,"}),
         "PlayEventInfo answered"},
        {[&] { return n.JumpGameCenter(); }, Record("JumpGameCenter", none, {}), "JumpGameCenter answered"},
        {[&] { return n.GetDeviceType(); }, Record("GetDeviceType", none, {}), "GetDeviceType answered"},
        {[&] { return n.PhoneVibration("1"); }, Record("PhoneVibration", one, {"1"}), "PhoneVibration answered"},
        {[&] { return n.ShareClip("/data/clips/counter-1.mp4"); },
         Record("ShareClip", one, {"/data/clips/counter-1.mp4"}), "ShareClip answered"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.answer) << c.record;
        // Comparing the whole drained list also proves that the operation made exactly one Java
        // call.
        EXPECT_EQ(testjvm::TakeCalls(), std::vector<std::string>{c.record});
    }
    // The three lines come from the three ToRateApp cases; the other operations must log nothing.
    EXPECT_EQ(check.lines, std::vector<std::string>(3, "Rate:开始"));
    // A null answer reads as empty.
    EXPECT_EQ(bridge->CallStatic("AnswersNull", {}, true), "");
    // The empty text above came from a real call and not from a failed lookup, which would leave
    // no record.
    EXPECT_EQ(testjvm::TakeCalls().size(), 1u);
}

TEST_F(JniBridgeTest, HandlesAreLookedUpOnceHoweverManyCallsFollow) {
    NativeCall& n = NativeCall::Instance();
    for (int i = 0; i < 40; ++i) {
        n.PhoneVibration(std::to_string(i % 2));
        n.GetDeviceType();
        n.PlayEventInfo("k", std::to_string(i));
    }
    // 40 rounds of three calls make 120 records, while the counts below stay at one lookup per
    // class, field and method.
    EXPECT_EQ(testjvm::TakeCalls().size(), 120u);
    const JniBridge::Lookups& looked = bridge->Counts();
    EXPECT_EQ(looked.pluginClass, 1);
    EXPECT_EQ(looked.playerClass, 1);
    EXPECT_EQ(looked.activityField, 1);
    EXPECT_EQ(looked.methods, 3) << "one per method";
    EXPECT_EQ(looked.attachedThreads, 0) << "the main thread is attached already";
}

TEST_F(JniBridgeTest, MissingMethodWrongSignatureAndThrowingMethodAreLoggedAndLaterCallsWork) {
    // The last argument asks for a text answer and so decides the return type in the descriptor
    // that is looked up.
    EXPECT_EQ(bridge->CallStatic("NoSuchMethod", {"x"}, true), "");
    // CopyToClipboard exists, but returns void: asked for a text it is another method.
    EXPECT_EQ(bridge->CallStatic("CopyToClipboard", {"x"}, true), "");
    // One for each of the two failed lookups above.
    EXPECT_EQ(check.Count("NoSuchMethodError"), 2);
    // The log names the full descriptor too, so a wrong signature can be told from a wrong name.
    // The open bracket keeps this from matching the error's own name.
    EXPECT_EQ(check.Count("NoSuchMethod(" + kActivity + kString + ")" + kString), 1);

    testjvm::SetFailing("GetCountry");
    EXPECT_EQ(NativeCall::Instance().NativeGetCounrty(), "");
    EXPECT_EQ(check.Count("GetCountry threw: java.lang.IllegalStateException: refused GetCountry"), 1);
    // JNI forbids most calls while a Java exception is pending, so this works only if the bridge
    // cleared the one thrown by GetCountry.
    EXPECT_EQ(NativeCall::Instance().GetDeviceType(), "GetDeviceType answered") << "the next call works";

    testjvm::SetFailing("");
    EXPECT_EQ(NativeCall::Instance().NativeGetCounrty(), "GetCountry answered") << "a throw is not remembered";
    // A method known to be missing is not looked up again.
    const int methods = bridge->Counts().methods;
    // The first failure is remembered, so asking again gives the same empty answer and leaves the
    // lookup count as it was.
    EXPECT_EQ(bridge->CallStatic("NoSuchMethod", {"x"}, true), "");
    EXPECT_EQ(bridge->Counts().methods, methods);
    // The throwing GetCountry, GetDeviceType and the GetCountry that answered. The test class
    // records a call before it throws, and failed lookups never reach it.
    EXPECT_EQ(testjvm::TakeCalls().size(), 3u);
}

TEST_F(JniBridgeTest, MissingPluginOrPlayerClassIsLoggedOnceAndTheGameGoesOn) {
    JniNames noPlugin;
    noPlugin.pluginClass = "io/ketu/Native/Missing";
    // NativeCall owns the bridge, so each reference in this test is read before the next
    // InstallWith puts another bridge in its place.
    JniBridge& missing = InstallWith(noPlugin);
    EXPECT_EQ(NativeCall::Instance().GetDeviceType(), "");
    EXPECT_EQ(NativeCall::Instance().NativeGetCounrty(), "");
    // Two operations were tried but the class was looked up once: a failed lookup is kept just
    // like a good one.
    EXPECT_EQ(missing.Counts().pluginClass, 1);
    EXPECT_EQ(check.Count("NoClassDefFoundError: io/ketu/Native/Missing"), 1);

    // Without the player class the plug-in still hears from the game, with no activity.
    JniNames noPlayer;
    noPlayer.playerClass = "io/ketu/Native/NoPlayer";
    JniBridge& playerless = InstallWith(noPlayer);
    EXPECT_EQ(NativeCall::Instance().GetDeviceType(), "GetDeviceType answered");
    EXPECT_EQ(NativeCall::Instance().GetDeviceType(), "GetDeviceType answered");
    // The calls made without the plug-in class left no records, so these two are the whole list.
    // The activity argument is passed as null.
    EXPECT_EQ(testjvm::TakeCalls(),
              std::vector<std::string>(2, "GetDeviceType\t(" + kActivity + ")" + kString + "\tnull"));
    EXPECT_EQ(playerless.Counts().playerClass, 1);
    EXPECT_EQ(check.Count("io/ketu/Native/NoPlayer"), 1);

    JniNames wrongField;
    wrongField.activityField = "lastActivity";
    JniBridge& fieldless = InstallWith(wrongField);
    // A missing field is treated like a missing player class: the plug-in is called all the same,
    // and the failure is logged once.
    EXPECT_EQ(NativeCall::Instance().GetDeviceType(), "GetDeviceType answered");
    EXPECT_EQ(fieldless.Counts().activityField, 1);
    EXPECT_EQ(check.Count("NoSuchFieldError: lastActivity"), 1);
}

TEST_F(JniBridgeTest, AnActivityNotYetPublishedIsReadAgainUntilItIs) {
    JniNames late;
    late.playerClass = "io/ketu/Native/LatePlayer";
    JniBridge& b = InstallWith(late);
    NativeCall::Instance().GetDeviceType();
    // Fills the field from the Java side between two calls, as happens when the plug-in is used
    // before the activity exists.
    testjvm::CallStaticVoid("io/ketu/Native/LatePlayer", "publish");
    NativeCall::Instance().GetDeviceType();
    NativeCall::Instance().GetDeviceType();
    auto calls = testjvm::TakeCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].ends_with("\tnull"));
    EXPECT_TRUE(calls[1].ends_with("\tactivity"));
    EXPECT_TRUE(calls[2].ends_with("\tactivity"));
    // The first call reads null, the second reads the activity, and the third uses the one already
    // held, which makes two reads.
    EXPECT_EQ(b.Counts().activityField, 2) << "read again only while empty";
}

TEST_F(JniBridgeTest, AThreadNotAttachedIsAttachedForItsCall) {
    std::string answer;
    std::thread other([&] { answer = NativeCall::Instance().GetDeviceType(); });
    // The join orders the write of the answer before the read below, so the string needs no lock.
    other.join();
    EXPECT_EQ(answer, "GetDeviceType answered");
    EXPECT_EQ(bridge->Counts().attachedThreads, 1);
    EXPECT_EQ(NativeCall::Instance().GetDeviceType(), "GetDeviceType answered");
    // The main thread is attached already, so its call adds nothing to the count.
    EXPECT_EQ(bridge->Counts().attachedThreads, 1);
    EXPECT_EQ(testjvm::TakeCalls().size(), 2u);
}

TEST_F(JniBridgeTest, MessagesFromAJavaThreadWaitForTheFrameAndTooLongOnesAreDropped) {
    engine::Engine e;
    auto* pm = e.GetScene().CreateGameObject("PlatformMessage")->AddComponent<PlatformMessage>();
    std::vector<std::string> got;
    pm->RegPlatformMsg(
        "Echo", [&](std::string a) { got.push_back(a); }, 10);
    // A bridge that replaces another keeps the way back open (the old one unbinds only its own).
    InstallWith(JniNames{});
    // The middle message is one byte over the limit. It alone is dropped and counted, and its
    // neighbours still arrive in order.
    testjvm::SendFromJavaThread({"Echo;1", std::string(NativeMessages::kMaxBytes + 1, 'x'), "Echo;2"});
    // The Java thread has finished by now, so an empty list shows that the messages are waiting in
    // the inbox, not merely late.
    EXPECT_TRUE(got.empty()) << "nothing runs on the Java thread";
    e.Frame(1.0f / 60.0f);
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(check.Count("dropped 1 native messages"), 1);

    // Once the bridge is gone its messages have nowhere to go, and nothing breaks.
    NativeCall::Instance().SetBridge(std::make_unique<DesktopBridge>());
    // Java can still send after the bridge is replaced; the frame below must find nothing new, so
    // the list stays at two.
    testjvm::SendFromJavaThread({"Echo;3"});
    e.Frame(1.0f / 60.0f);
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(JniBridgeTest, TheShippedPluginDeclaresEveryMethodTheBridgeLooksUp) {
    // What each operation asks for, taken from the operations themselves.
    auto recorder = std::make_unique<DesktopBridge>();
    // Kept to read the recorded calls later, since the move below gives the recorder to
    // NativeCall. It stays good because no other bridge is set in this test.
    DesktopBridge* asked = recorder.get();
    NativeCall& n = NativeCall::Instance();
    n.SetBridge(std::move(recorder));
    n.RegPlayOpenADinfo("YES");
    n.CopyToClipboard("x");
    n.NativeToRate();
    n.NativeGetCounrty();
    n.ReadTxtInSystem("x");
    n.StopTxtRead();
    n.RegUMuserID("x");
    n.PlayEventInfo("k", "v");
    n.JumpGameCenter();
    n.GetDeviceType();
    n.PhoneVibration("0");
    n.ShareClip("/x.mp4");  // our own, beside the eleven
    // Stops here if an operation made no call or more than one, as the loop below would otherwise
    // check a wrong list without a sign of it.
    ASSERT_EQ(asked->calls.size(), 12u);

    const std::vector<std::string> plugin = testjvm::ShippedMembers("io.ketu.Native.NativeCall");
    auto declares = [&](const std::string& member) {
        return std::find(plugin.begin(), plugin.end(), member) != plugin.end();
    };
    for (const DesktopBridge::Call& c : asked->calls) {
        // Builds the descriptor with the bridge's own Signature, from the number of texts and the
        // return kind, so the shipped jar is held against what the bridge really asks for. The
        // texts passed above play no part.
        std::string member = c.method + "\t" + JniBridge::Signature(kActivity, c.args.size(), c.returnsText);
        EXPECT_TRUE(declares(member)) << member;
    }
    EXPECT_TRUE(declares("sendToGame\t(" + kString + ")V\tnative")) << "the way back";

    const std::vector<std::string> player = testjvm::ShippedMembers("io.ketu.Native.GamePlayer");
    // Compares the whole list, so a further public static member in that class fails the test as
    // well.
    EXPECT_EQ(player, std::vector<std::string>{"field\tcurrentActivity\t" + kActivity});
    JniNames names;
    // The default names must be those of the two classes just inspected, written with slashes as
    // JNI wants them; ShippedMembers takes dots.
    EXPECT_EQ(names.pluginClass, "io/ketu/Native/NativeCall");
    EXPECT_EQ(names.playerClass, "io/ketu/Native/GamePlayer");
}

/// The real game with its hub, over the JVM.
class JniGameTest : public testsupport::GameFixture {
protected:
    // Runs before a test calls StartGame, so the calls made during start-up already go through
    // this bridge.
    JniGameTest() { JniBridge::Install(testjvm::Vm()); }
    LogAndJvmCheck check;
};

TEST_F(JniGameTest, AMessageFromAJavaThreadReachesItsHandlerOnTheMainThreadBetweenFrames) {
    StartGame();
    RunSeconds(0.1f);
    ASSERT_NE(GlobalHandle::Instance(), nullptr);
    // Start-up reported the ads setting to the plug-in, once (other services may call it too).
    const std::string setting = GlobalHandle::Instance()->needShowAD == 1 ? "YES" : "NO";
    const std::vector<std::string> calls = testjvm::TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(),
                         Record("RegPlayOpenADinfo", "(" + kActivity + kString + ")" + kString, {setting})),
              1);

    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
    // The last argument limits how many messages the handler takes: with 2 it gets "gold;5" and an
    // empty text, and "late" is not delivered.
    GlobalHandle::PlatformMessage()->RegPlatformMsg(
        "Reward",
        [&](std::string a) {
            got.push_back(a);
            threads.push_back(std::this_thread::get_id());
        },
        2);
    // The name ends at the first semicolon, so "Reward;gold;5" carries "gold;5". "Other" has no
    // handler here and must not disturb the messages after it.
    testjvm::SendFromJavaThread({"Reward;gold;5", "Other;x", "Reward;", "Reward;late"});
    EXPECT_TRUE(got.empty());
    RunSeconds(kFrame);
    EXPECT_EQ(got, (std::vector<std::string>{"gold;5", ""}));
    EXPECT_EQ(threads, (std::vector<std::thread::id>(2, main)));

    // The hub and its inbox survive a reload of the play scene.
    Reload();
    // Registered anew because the first handler has used up its two messages.
    GlobalHandle::PlatformMessage()->RegPlatformMsg(
        "Reward", [&](std::string a) { got.push_back(a); }, 1);
    testjvm::SendFromJavaThread({"Reward;again"});
    RunSeconds(kFrame);
    EXPECT_EQ(got.back(), "again");
}

}  // namespace
