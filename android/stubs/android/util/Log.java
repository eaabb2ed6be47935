package android.util;

/** Stand-in for the Android SDK class: lines go to standard error, as "W/tag: message". */
public final class Log {
    private Log() {}

    public static int i(String tag, String msg) { return print("I", tag, msg); }
    public static int w(String tag, String msg) { return print("W", tag, msg); }

    private static int print(String level, String tag, String msg) {
        String line = level + "/" + tag + ": " + msg;
        System.err.println(line);
        return line.length();
    }
}
