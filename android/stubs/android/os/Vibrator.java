package android.os;

/** Stand-in for the Android SDK class. */
public abstract class Vibrator {
    public abstract boolean hasVibrator();
    @Deprecated
    public void vibrate(long milliseconds) { throw new RuntimeException("Stub!"); }
    public void vibrate(VibrationEffect vibe) { throw new RuntimeException("Stub!"); }
}
