package android.content;

/** Stand-in for the Android SDK class. */
public class ClipboardManager {
    public void setPrimaryClip(ClipData clip) { throw new RuntimeException("Stub!"); }
}
