package io.ketu.Native;

import android.app.Activity;
import java.util.ArrayList;
import java.util.List;

/**
 * The test's plug-in: every method records how it was reached (its name, its JNI descriptor as the JVM
 * dispatched it, and its arguments, the activity shown by what it is) and answers with a text naming
 * itself. The test reads the records back with takeCalls().
 */
public final class NativeCall {
    private static final List<String> calls = new ArrayList<>();
    /** The name of a method that throws instead of answering ("" for none). */
    public static volatile String failing = "";

    private NativeCall() {}

    private static String record(Activity activity, String... texts) {
        StackWalker.StackFrame caller = StackWalker.getInstance(StackWalker.Option.RETAIN_CLASS_REFERENCE)
                                            .walk(frames -> frames.skip(1).findFirst())
                                            .get();
        String name = caller.getMethodName();
        StringBuilder line = new StringBuilder(name).append('\t').append(caller.getMethodType().toMethodDescriptorString());
        line.append('\t').append(activity == null ? "null" : activity == GamePlayer.currentActivity ? "activity" : "other");
        for (String text : texts) line.append('\t').append(text);
        synchronized (calls) {
            calls.add(line.toString());
        }
        if (name.equals(failing)) throw new IllegalStateException("refused " + name);
        return name + " answered";
    }

    public static String RegPlayOpenADinfo(Activity a, String info) { return record(a, info); }
    public static void CopyToClipboard(Activity a, String info) { record(a, info); }
    public static String ToRateApp(Activity a, String language) { return record(a, language); }
    public static String GetCountry(Activity a) { return record(a); }
    public static String ReadTxtInSystem(Activity a, String text) { return record(a, text) + ": " + text; }
    public static String StopTxtRead(Activity a) { return record(a); }
    public static String ShareClip(Activity a, String clip) { return record(a, clip); }
    public static String RegUMuserID(Activity a, String info) { return record(a, info); }
    public static String PlayEventInfo(Activity a, String info) { return record(a, info); }
    public static String JumpGameCenter(Activity a) { return record(a); }
    public static String GetDeviceType(Activity a) { return record(a); }
    public static String PhoneVibration(Activity a, String level) { return record(a, level); }

    /** A method the game never calls, answering null. */
    public static String AnswersNull(Activity a) {
        record(a);
        return null;
    }

    public static String[] takeCalls() {
        synchronized (calls) {
            String[] taken = calls.toArray(new String[0]);
            calls.clear();
            return taken;
        }
    }

    public static native void sendToGame(String message);

    /** Sends each message from a Java thread of its own, and returns once they are all sent. */
    public static void sendFromThread(String[] messages) throws InterruptedException {
        Thread sender = new Thread(() -> {
            for (String message : messages) sendToGame(message);
        }, "plugin-sender");
        sender.start();
        sender.join();
    }
}
