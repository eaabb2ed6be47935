package android.content;

/** Stand-in for the Android SDK class. */
public class ClipData {
    public static ClipData newPlainText(CharSequence label, CharSequence text) { throw new RuntimeException("Stub!"); }
}
